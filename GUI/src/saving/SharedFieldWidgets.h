#pragma once
// Which widgets marked sharesField are written as the kids of one field:
// those of a name and kind of which at least two are saved, and those of a
// field with a widget no page shows (kept as read, KeptForm.h, and written
// among its kids). A field left with one widget (the page of the other
// deleted, or outside the pages extracted) is written as one field merged
// with its widget, and a widget never names a parent that lists no kid of
// another page. A widget object that two pages of one copy list
// (PageModel::sourceCopy) where they place it apart (one of them turned)
// is written once for each place, as kids of one field.

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTransform>
#include <QVector>

#include <memory>

class PageModel;
class PdfSourceFile;
struct KeptForm;
struct pdf_field_prop_t;

class SharedFieldWidgets {
public:
    // Counts the marked widgets among the page's objects, and notes where
    // the page places each widget read from a file.
    void count(const PageModel& page);
    // Notes the fields of the form as read that have a widget no page shows.
    void countUnshown(const KeptForm& form);
    // True when the record's widget (on a page of copy `copy`) is one of
    // several saved widgets of its field.
    bool writtenTogether(const pdf_field_prop_t& record, int copy = 0) const;

private:
    QHash<QPair<int, QString>, int> m_widgets;  // (kind, full name) -> marked widgets
    // Widgets read from a file (source, object number, copy): each place a
    // page puts one (page units, and that page's height).
    using WidgetKey = QPair<const void*, QPair<int, int>>;
    QHash<WidgetKey, QVector<QPair<QTransform, double>>> m_places;
    // Object numbers, in `m_unshownSource`, of the fields with a widget no
    // page shows.
    QSet<int> m_withUnshown;
    std::shared_ptr<const PdfSourceFile> m_unshownSource;
};
