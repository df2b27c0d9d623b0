#pragma once
// The "Search" tab of the side panel: a search field with a "Case
// Sensitive" check box, the count of hits and the list of hits (one line
// per place the searched text stands, two for an object holding it twice). Return (or the magnifier)
// asks the window to search the whole document (searchAll); the hits come
// back page by page through setResults; a click on a line asks to show
// that hit (GotoSearchResult).

#include "SearchResult.h"

#include <QDialog>
#include <QList>
#include <QString>

namespace Ui {
class SearchFormTab;
}

class QCheckBox;
class QListWidgetItem;
class SearchLineEdit;

class SearchFormTab : public QDialog {
    Q_OBJECT
public:
    explicit SearchFormTab(QWidget* parent = nullptr);
    ~SearchFormTab() override;

    // Empties the list and sets the count back to "0 result".
    void clearResults();
    // Appends the hits of one page and updates the count.
    void setResults(const QList<search_st_t>& hits);

    Ui::SearchFormTab* ui = nullptr;
    QCheckBox* caseSensitiveCheck = nullptr;
    SearchLineEdit* searchField = nullptr;
    QList<search_st_t> results;
    QString searchText;
    bool caseSensitive = false;

signals:
    void searchAll(QString text, bool is_CaseSensitive);
    void GotoSearchResult(int page, int shapeNo, QString text, bool is_CaseSensitive, int position);

public slots:
    void findReturnPressed();
    void itemClicked(QListWidgetItem* item);
    void clearText();

protected:
    void changeEvent(QEvent* event) override;
};
