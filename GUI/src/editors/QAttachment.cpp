/*
 * Lists attached files as table rows beside a parallel vector of records, where the row number is
 * the only link between the two. Pairs come in through addAttachment, called from outside or by
 * insertFile, and leave through removeAttachment, deleteRow or clear, which change both sides
 * together. The context menu's commands run a file dialog where one is needed and then hand over
 * to the methods that work without dialogs. A description edit travels from the cell editor
 * through the column delegate to editingFinished, which updates the record. Of these paths,
 * insertFile, deleteRow and editingFinished announce attachmentsChanged; the others stay silent.
 */
#include "QAttachment.h"

#include "AttachmentDelegates.h"
#include "FileUtil.h"
#include "SaveContents.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableWidget>

QWidget* EditTableColumnDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                               const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    // A line edit can report the end of one edit twice, for Return and again on losing focus;
    // QAttachment::editingFinished drops the repeat because the text then equals the record's.
    connect(editor, &QLineEdit::editingFinished, this, &EditTableColumnDelegate::editingFinished);
    return editor;
}

QAttachment::QAttachment(QWidget* parent) : QWidget(parent)
{
    m_table = new QTableWidget(0, 3, this);
    m_table->setHorizontalHeaderLabels({tr("Name"), tr("Description"), tr("Size")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_layout = new QGridLayout(this);
    m_layout->setSpacing(6);
    m_layout->setContentsMargins(11, 11, 11, 11);
    m_layout->addWidget(m_table, 0, 0);

    // A view does not take ownership of its delegates and these have no parent, so the destructor
    // deletes them. One read-only delegate serves both columns 0 and 2.
    m_readOnlyDelegate = new NonEditTableColumnDelegate;
    m_descriptionDelegate = new EditTableColumnDelegate;
    m_table->setItemDelegateForColumn(0, m_readOnlyDelegate);
    m_table->setItemDelegateForColumn(2, m_readOnlyDelegate);
    m_table->setItemDelegateForColumn(1, m_descriptionDelegate);
    connect(m_descriptionDelegate, &EditTableColumnDelegate::EditingFinished, this, &QAttachment::editingFinished);

    m_insertAction = new QAction(tr("Insert"), this);
    m_deleteAction = new QAction(tr("Delete"), this);
    m_saveAction = new QAction(tr("Save As..."), this);
    connect(m_insertAction, &QAction::triggered, this, &QAttachment::add_file);
    connect(m_deleteAction, &QAction::triggered, this, &QAttachment::delete_file);
    connect(m_saveAction, &QAction::triggered, this, &QAttachment::save_file);

    // The menu has no parent either and is deleted by hand. Its actions belong to the panel, so
    // deleting the menu leaves them alone.
    m_menu = new QMenu;
    m_menu->addAction(m_insertAction);
    m_menu->addSeparator();
    m_menu->addAction(m_deleteAction);
    m_menu->addAction(m_saveAction);
}

QAttachment::~QAttachment()
{
    // The table goes first: it still refers to the delegates.
    delete m_table;
    delete m_descriptionDelegate;
    delete m_readOnlyDelegate;
    delete m_menu;
}

void QAttachment::addAttachment(const QString& fileName, const QString& description, const QString&,
                                const QString& sizeText, const QByteArray& data, bool isEmbeddedFile, int id)
{
    // Row and record are both appended, so with three rows the new pair gets index 3 on both
    // sides. Sorting must stay off in this table: it would move rows but not records.
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem(fileName));
    m_table->setItem(row, 1, new QTableWidgetItem(description));
    m_table->setItem(row, 2, new QTableWidgetItem(sizeText));
    AttachmentRecord r;
    r.fileName = fileName;
    r.description = description;
    r.data = data;
    r.isEmbeddedFile = isEmbeddedFile;
    r.id = id;
    m_records.append(r);
}

void QAttachment::keepAsRead(const std::shared_ptr<const AttachmentAsRead>& original)
{
    // Acts on the record added last, so it has to follow its addAttachment call directly. With no
    // records it does nothing.
    if (!m_records.isEmpty())
        m_records.last().asRead = original;
}

void QAttachment::removeAttachment(int id)
{
    // Runs backwards so that a removal does not shift indexes still to be visited: with ids 5, 7,
    // 5 it removes index 2, then 0, and 7 stays. Files from insertFile share the id -1.
    for (int i = int(m_records.size()) - 1; i >= 0; --i) {
        if (m_records[i].id == id) {
            m_table->removeRow(i);
            m_records.removeAt(i);
        }
    }
}

QVector<AttachmentRecord> QAttachment::attachments()
{
    // Takes the cell texts into the records first, without a signal; a row whose description cell
    // has no item keeps the description it had.
    for (int i = 0; i < m_records.size() && i < m_table->rowCount(); ++i)
        if (QTableWidgetItem* item = m_table->item(i, 1))
            m_records[i].description = item->text();
    return m_records;
}

bool QAttachment::hasAttachments() const
{
    // Files of page objects do not count, so the answer can be false while the table has rows.
    for (const AttachmentRecord& r : m_records)
        if (r.isEmbeddedFile)
            return true;
    return false;
}

void QAttachment::clear()
{
    m_table->clearContents();
    m_table->setRowCount(0);
    m_records.clear();
}

int QAttachment::selectedRow() const
{
    // With several rows selected, the commands act on one only. The -1 for no selection is turned
    // away by the range checks in deleteRow and save_file.
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

QString QAttachment::safeFileName(const QString& storedName)
{
    return proposedFileName(storedName);
}

bool QAttachment::insertFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    // readAll returns whatever it got, even after a failure, so the error state is what tells a
    // partial read from a whole one.
    if (file.error() != QFileDevice::NoError)
        return false;
    // The id -1 marks a file without a page object; deleteRow and editingFinished send their id
    // signals only for ids above 0.
    addAttachment(fileNameOfPath(path), QString(), QString(), attachmentSizeText(data.size()), data, true, -1);
    emit attachmentsChanged();
    return true;
}

bool QAttachment::saveAttachment(int row, const QString& path) const
{
    if (row < 0 || row >= m_records.size())
        return false;
    return writeFileContents(path, m_records[row].data);
}

void QAttachment::deleteRow(int row)
{
    if (row < 0 || row >= m_records.size())
        return;
    // The id is sent while the record still exists; attachmentsChanged follows once row and record
    // are both gone.
    if (m_records[row].id > 0)
        emit deleteAttach(m_records[row].id);
    m_table->removeRow(row);
    m_records.removeAt(row);
    emit attachmentsChanged();
}

void QAttachment::editingFinished()
{
    QTableWidgetItem* item = m_table->currentItem();
    if (!item)
        return;
    const int row = item->row();
    if (row < 0 || row >= m_records.size())
        return;
    const QString text = item->text();
    if (text == m_records[row].description)
        return;
    // The record is updated before the signals, so a slot that asks for the records finds the new
    // text.
    m_records[row].description = text;
    if (m_records[row].id > 0)
        emit editingFinishedAttach(text, m_records[row].id);
    emit attachmentsChanged();
}

void QAttachment::contextMenuEvent(QContextMenuEvent*)
{
    const bool any = !m_table->selectedItems().isEmpty();
    m_deleteAction->setEnabled(any);
    m_saveAction->setEnabled(any);
    m_insertAction->setEnabled(true);
    m_menu->exec(QCursor::pos());
}

void QAttachment::add_file(bool)
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Save As..."));
    if (path.isEmpty())
        return;
    if (!insertFile(path))
        QMessageBox::warning(this, tr("Insert"), tr("Can't read the file:") + QLatin1Char('\n') + path);
}

void QAttachment::save_file(bool)
{
    const int row = selectedRow();
    if (row < 0 || row >= m_records.size())
        return;
    const QString path = QFileDialog::getSaveFileName(this, tr("Save As..."), safeFileName(m_records[row].fileName));
    if (path.isEmpty())
        return;
    if (!saveAttachment(row, path))
        QMessageBox::warning(this, tr("Save failed"), cantSaveMessage(path));
}

void QAttachment::delete_file(bool)
{
    deleteRow(selectedRow());
}
