#include "SearchFormTab.h"

#include "SearchLineEdit.h"
#include "ui_SearchFormTab.h"

#include <QCheckBox>
#include <QEvent>

SearchFormTab::SearchFormTab(QWidget* parent) : QDialog(parent), ui(new Ui::SearchFormTab)
{
    ui->setupUi(this);
    searchField = new SearchLineEdit(ui->groupBox);
    searchField->setStyleSheet(QStringLiteral("QLineEdit {padding: 0 16px;} "));
    caseSensitiveCheck = new QCheckBox(ui->groupBox);
    caseSensitiveCheck->setText(tr("Case Sensitive"));
    caseSensitiveCheck->setChecked(false);
    ui->gridLayout_2->addWidget(searchField, 0, 0);
    ui->gridLayout_2->addWidget(caseSensitiveCheck, 1, 0);
    connect(searchField, &QLineEdit::returnPressed, this, &SearchFormTab::findReturnPressed);
    connect(searchField, &SearchLineEdit::ClearText, this, &SearchFormTab::clearText);
    connect(ui->searchList, &QListWidget::itemClicked, this, &SearchFormTab::itemClicked);
}

SearchFormTab::~SearchFormTab()
{
    delete caseSensitiveCheck;
    delete searchField;
    delete ui;
}

void SearchFormTab::findReturnPressed()
{
    caseSensitive = caseSensitiveCheck->isChecked();
    const QString text = searchField->text();
    if (!text.isEmpty())
        emit searchAll(text, caseSensitive);
}

void SearchFormTab::itemClicked(QListWidgetItem*)
{
    const int row = ui->searchList->currentRow();
    if (row < 0 || row >= results.size())
        return;
    const search_st_t& hit = results[row];
    emit GotoSearchResult(hit.page, hit.shapeNo, searchText, caseSensitive, hit.position);
}

void SearchFormTab::clearText()
{
    clearResults();
}

void SearchFormTab::clearResults()
{
    results.clear();
    ui->searchList->clear();
    ui->label->setText(tr("0 result"));
}

void SearchFormTab::setResults(const QList<search_st_t>& hits)
{
    searchText = searchField->text();
    results += hits;
    const qsizetype n = results.size();
    ui->label->setText(QString::number(n) + (n == 1 ? tr(" result") : tr(" results")));
    for (const search_st_t& hit : hits)
        ui->searchList->addItem(hit.text);
}

void SearchFormTab::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Form"));
        ui->groupBox->setTitle(tr("Search"));
        ui->label->setText(tr("0 result"));
    }
}
