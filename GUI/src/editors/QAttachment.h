#pragma once
// The attachments panel of the side panel's "Attachment" tab: one table row
// per file attached to the document (document-level embedded files and the
// files of file-attachment objects on pages), kept in step with one
// AttachmentRecord per row: row i shows record i.
//
// GUI thread only. The loader hands rows it finds on its own thread over
// queued (see QPDFParser::attachmentsPanel).

#include "AttachmentRecord.h"
#include "PageNeighbours.h"

#include <QVector>
#include <QWidget>

class EditTableColumnDelegate;
class NonEditTableColumnDelegate;
class QAction;
class QGridLayout;
class QMenu;
class QTableWidget;

class QAttachment : public QWidget, public AttachmentsPanel {
    Q_OBJECT
public:
    explicit QAttachment(QWidget* parent = nullptr);
    ~QAttachment() override;

    // Appends a row (name, description, size text) and its record; the date
    // is neither shown nor kept.
    void addAttachment(const QString& fileName, const QString& description, const QString& date,
                       const QString& sizeText, const QByteArray& data, bool isEmbeddedFile, int id) override;
    // Removes every row whose record has this id.
    void removeAttachment(int id) override;
    void keepAsRead(const std::shared_ptr<const AttachmentAsRead>& original) override;
    // The records, with the descriptions as the table shows them now.
    QVector<AttachmentRecord> attachments();
    // True when a document-level file is listed.
    bool hasAttachments() const;
    void clear();

    QTableWidget* table() const { return m_table; }

    // ---- the commands without their dialogs ----
    // Adds the file at path as a document-level attachment: false (and no
    // row) when it cannot be read.
    bool insertFile(const QString& path);
    // Writes the data of row `row` to path, replacing the file only once the
    // whole data is written: false when that failed.
    bool saveAttachment(int row, const QString& path) const;
    // Deletes row `row` (emitting deleteAttach for a page object's file).
    void deleteRow(int row);
    // The name Save As proposes for a stored name: its last path component
    // without control characters.
    static QString safeFileName(const QString& storedName);

signals:
    void editingFinishedAttach(QString text, int id);
    void deleteAttach(int id);
    // The list changed through the user: a file added, a row deleted or a
    // description edited to another text (what a save writes changed).
    void attachmentsChanged();

public slots:
    void editingFinished();
    void contextMenuEvent(QContextMenuEvent* event) override;
    void add_file(bool);
    void save_file(bool);
    void delete_file(bool);

private:
    int selectedRow() const;

    EditTableColumnDelegate* m_descriptionDelegate = nullptr;
    NonEditTableColumnDelegate* m_readOnlyDelegate = nullptr;
    QTableWidget* m_table = nullptr;
    QGridLayout* m_layout = nullptr;
    QVector<AttachmentRecord> m_records;
    QAction* m_insertAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_saveAction = nullptr;
    QMenu* m_menu = nullptr;
};
