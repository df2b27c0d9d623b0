#pragma once
// The attachments panel as a plain list, for a document opened without
// views: the files the loader reports, in the order it reports them, with
// the size text the panel would show. GUI thread only (the loader queues its
// calls there).

#include "AttachmentRecord.h"
#include "AttachmentsPanel.h"

#include <QStringList>
#include <QVector>

class AttachmentList : public AttachmentsPanel {
public:
    void addAttachment(const QString& name, const QString& description, const QString& date,
                       const QString& sizeText, const QByteArray& data, bool isEmbeddedFile, int id) override;
    // Removes every file with that attachment number.
    void removeAttachment(int id) override;
    void keepAsRead(const std::shared_ptr<const AttachmentAsRead>& original) override;

    const QVector<AttachmentRecord>& records() const { return m_records; }
    // The size text of each record, by position.
    const QStringList& sizeTexts() const { return m_sizeTexts; }
    // True when a document-level embedded file is listed.
    bool hasEmbeddedFiles() const;

private:
    QVector<AttachmentRecord> m_records;
    QStringList m_sizeTexts;
};
