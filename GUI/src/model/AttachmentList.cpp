/*
 * Keeps records and size texts as two parallel lists; adding and removing change both, so one
 * position serves either. keepAsRead must directly follow its file's addAttachment, since it marks
 * the last record.
 */
#include "AttachmentList.h"

void AttachmentList::addAttachment(const QString& name, const QString& description, const QString&,
                                   const QString& sizeText, const QByteArray& data, bool isEmbeddedFile, int id)
{
    AttachmentRecord r;
    r.fileName = name;
    r.description = description;
    r.data = data;
    r.isEmbeddedFile = isEmbeddedFile;
    r.id = id;
    m_records.append(r);
    m_sizeTexts.append(sizeText);
}

void AttachmentList::keepAsRead(const std::shared_ptr<const AttachmentAsRead>& original)
{
    if (!m_records.isEmpty())
        m_records.last().asRead = original;
}

void AttachmentList::removeAttachment(int id)
{
    // Backwards, so a removal does not shift entries still to be visited. Document-level files
    // share -1, so that id removes them all.
    for (int i = int(m_records.size()) - 1; i >= 0; --i) {
        if (m_records[i].id == id) {
            m_records.removeAt(i);
            m_sizeTexts.removeAt(i);
        }
    }
}

bool AttachmentList::hasEmbeddedFiles() const
{
    for (const AttachmentRecord& r : m_records)
        if (r.isEmbeddedFile)
            return true;
    return false;
}
