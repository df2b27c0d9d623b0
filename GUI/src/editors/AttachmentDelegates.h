#pragma once
// Item delegates of the attachments table: the Name and Size columns cannot
// be edited; the Description column edits in a one-line editor and reports
// when editing ends.

#include <QItemDelegate>

class NonEditTableColumnDelegate : public QItemDelegate {
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return nullptr;
    }
};

class EditTableColumnDelegate : public QItemDelegate {
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

signals:
    void EditingFinished();

public slots:
    void editingFinished() { emit EditingFinished(); }
};
