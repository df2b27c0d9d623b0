/*
 * Edits one bookmark on a working copy. Loading fills both m_original and m_edited and shows the
 * latter; from then on the widget slots write into m_edited alone, and bookmark() picks one of the
 * two by the dialog's result. Action changes go through ActionTree, which keeps the tree rows and
 * m_edited.actions matched, and recomputePage() runs after them.
 */
#include "BookmarksDialogProp.h"

#include "QtColorComboBox.h"
#include "ui_BookmarksDialogProp.h"

#include <QEvent>

BookmarksDialogProp::BookmarksDialogProp(QWidget* parent) : QDialog(parent), ui(new Ui::BookmarksDialogProp)
{
    qRegisterMetaType<pdf_bookmarks>("pdf_bookmarks");
    ui->setupUi(this);
    m_colorBox = new QtColorComboBox(ui->groupBox, nullptr, true);
    ui->gridLayout_2->addWidget(m_colorBox, 3, 1);
    m_colorBox->setStandardColors();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_colorBox, &QtColorComboBox::activated, this, &BookmarksDialogProp::comboColor_highlighted);
    connect(ui->lineEdit, &QLineEdit::textEdited, this, &BookmarksDialogProp::lineEdit_Text);
    connect(ui->comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &BookmarksDialogProp::comboBox_style);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &BookmarksDialogProp::tabCurrentChanged);
    connect(ui->pushButton_addAction, &QPushButton::clicked, this, &BookmarksDialogProp::pushButton_addAction);
    connect(ui->pushButton_action_edit, &QPushButton::clicked, this, &BookmarksDialogProp::pushButton_action_edit);
    connect(ui->pushButton_action_delete, &QPushButton::clicked, this, &BookmarksDialogProp::pushButton_action_delete);
    connect(ui->treeWidget_action, &QTreeWidget::itemClicked, this, &BookmarksDialogProp::itemClicked);
    ui->tabWidget->setCurrentIndex(0);
    // The tab widget signals only a change of index, so with tab 0 already current this direct
    // call gives the dialog its first size.
    tabCurrentChanged(0);
}

BookmarksDialogProp::~BookmarksDialogProp()
{
    delete ui;
}

void BookmarksDialogProp::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

pdf_bookmarks BookmarksDialogProp::bookmark() const
{
    return result() == QDialog::Accepted ? m_edited : m_original;
}

void BookmarksDialogProp::showRecord(const pdf_bookmarks& b)
{
    // setCurrentIndex() signals for changes made by code too; the flag keeps comboBox_style() from
    // taking them for the user's choice.
    m_loading = true;
    ui->lineEdit->setText(b.title);
    // A style without an entry shows as no selection, and comboBox_style() ignores -1: with 4
    // entries, a style of 7 stays 7 until the user chooses one.
    ui->comboBox->setCurrentIndex(b.style >= 0 && b.style < ui->comboBox->count() ? b.style : -1);
    ui->treeWidget_action->clear();
    ActionTree::fill(ui->treeWidget_action, b.actions);
    m_loading = false;
}

void BookmarksDialogProp::setBookmark(const pdf_bookmarks& bookmark)
{
    m_original = bookmark;
    m_edited = bookmark;
    showRecord(m_edited);
    // Masking keeps each part within 0..255 for the box (300 shows as 44); m_edited keeps the
    // number as it came until an entry is chosen.
    m_colorBox->setCurrentColor(QColor(bookmark.red & 255, bookmark.green & 255, bookmark.blue & 255));
}

void BookmarksDialogProp::setNewBookmark(const pdf_bookmarks& bookmark)
{
    m_original = bookmark;
    m_edited = bookmark;
    // Goes into m_edited only, so Cancel hands the bookmark back without this action.
    pdf_action_t first = ActionTree::newAction(QStringLiteral("GoTo"), QStringLiteral("A"));
    first.page = 1;
    m_edited.actions.append(first);
    m_edited.page = 1;
    showRecord(m_edited);
    ui->lineEdit->selectAll();
    ui->lineEdit->setFocus();
}

void BookmarksDialogProp::lineEdit_Text(const QString& text)
{
    m_edited.title = text;
}

void BookmarksDialogProp::comboBox_style(int index)
{
    if (!m_loading && index >= 0)
        m_edited.style = index;
}

void BookmarksDialogProp::comboColor_highlighted(const QColor& color)
{
    if (!color.isValid())
        return;
    m_edited.red = color.red();
    m_edited.green = color.green();
    m_edited.blue = color.blue();
}

void BookmarksDialogProp::tabCurrentChanged(int index)
{
    // Equal minimum and maximum fix the size. resize() is still bound by the previous tab's
    // limits, so from 425x285 to 480x450 the new minimum enlarges the window, and on the way back
    // the new maximum shrinks it.
    const QSize size = index == 0 ? QSize(425, 285) : QSize(480, 450);
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
}

void BookmarksDialogProp::itemClicked(QTreeWidgetItem* item, int)
{
    const bool action = ActionTree::holdsAction(item);
    ui->pushButton_action_edit->setEnabled(action);
    ui->pushButton_action_delete->setEnabled(action);
}

void BookmarksDialogProp::pushButton_addAction(bool)
{
    const pdf_action_t fresh = ActionTree::newAction(ActionTree::kindForEntry(ui->comboBox_action->currentIndex()),
                                                     QStringLiteral("A"));
    ActionTree::addAction(ui->treeWidget_action, m_edited.actions, fresh, m_fieldNames, runActionEditor);
    recomputePage();
}

void BookmarksDialogProp::pushButton_action_edit(bool)
{
    QTreeWidgetItem* row = ui->treeWidget_action->currentItem();
    if (!row)
        return;
    ActionTree::editRow(row, m_edited.actions, m_fieldNames, runActionEditor);
    recomputePage();
}

void BookmarksDialogProp::pushButton_action_delete(bool)
{
    ActionTree::deleteRow(ui->treeWidget_action->currentItem(), m_edited.actions);
    // The row is gone and no itemClicked() follows, so both buttons wait for the next click on an
    // action row.
    ui->pushButton_action_edit->setEnabled(false);
    ui->pushButton_action_delete->setEnabled(false);
    recomputePage();
}

void BookmarksDialogProp::recomputePage()
{
    // The loop runs to the end so that the last match wins: GoTo pages 3 and 7 give 7, and a list
    // without a GoTo gives -1.
    m_edited.page = -1;
    for (const pdf_action_t& a : m_edited.actions)
        if (a.kind == QLatin1String("GoTo"))
            m_edited.page = a.page;
}
