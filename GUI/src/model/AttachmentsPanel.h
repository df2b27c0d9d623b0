#pragma once
// The list of embedded files a document shows beside its pages, as the
// loader and the page undo see it: files are added as they are read or put
// back, and removed with their attachment objects. The side panel implements
// it; the loader and the model know only this interface.

#include "AttachmentRecord.h"

#include <QByteArray>
#include <QString>

#include <memory>

class AttachmentsPanel {
public:
    virtual ~AttachmentsPanel() = default;
    virtual void addAttachment(const QString& name, const QString& description, const QString& date,
                               const QString& sizeText, const QByteArray& data, bool compressed,
                               int objectNumber) = 0;
    virtual void removeAttachment(int objectNumber) = 0;
    // The file of the row added last as the file held it, kept for the
    // save (AttachmentRecord::asRead); a list that hands no records to a
    // save keeps nothing.
    virtual void keepAsRead(const std::shared_ptr<const AttachmentAsRead>&) {}
};
