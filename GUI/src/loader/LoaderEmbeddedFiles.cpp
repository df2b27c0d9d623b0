// The document's embedded files: every file dictionary of the catalog's
// /Names /EmbeddedFiles name tree becomes a row of the attachments panel,
// in the order of the tree, however deep the tree is, keeping the file
// dictionary as read for the save.

#include "QPDFParser.h"

#include "HeldObject.h"
#include "NameTreeWalk.h"
#include "AttachmentsPanel.h"
#include "OriginalImageRead.h"

void QPDFParser::readEmbeddedFiles()
{
    HeldObject names(m_reader->GetNames());
    if (!names.isDict())
        return;
    HeldObject tree(m_reader, names.entry("EmbeddedFiles"));
    if (!tree)
        return;
    walkNameTree(m_reader, tree.get(), "QPDFParser::readEmbeddedFiles", [this](PdfArray* arr) {
        for (int i = 0; i < arr->GetSize(); ++i) {
            PdfObject* entry = arr->At(i);
            HeldObject fileEntry(m_reader, entry);
            if (!fileEntry.isDict())
                continue;   // the name-tree key, or something unusable
            // The name: /UF, else /F (older writers give only /F).
            QString name = textStringToQString(fileEntry.entry("UF"));
            if (name.isEmpty())
                name = textStringToQString(fileEntry.entry("F"));
            const QString description = textStringToQString(fileEntry.entry("Desc"));
            HeldObject ef(m_reader, fileEntry.entry("EF"));
            if (!ef.isDict())
                continue;
            HeldObject file(m_reader, ef.entry("F"));
            if (file.tag() != PdfTypeStream)
                continue;
            auto* stream = static_cast<PdfStream*>(file.get());
            QByteArray data;
            stream->GetData(data);
            QString date;
            HeldObject params(m_reader, stream->DictGet("Params"));
            if (params.isDict()) {
                date = dictText(params.get(), "ModDate");
                if (date.size() > 15)
                    date = date.mid(2);
            }
            if (!attachmentsPanel)
                continue;
            attachmentsPanel->addAttachment(name, description, date, attachmentSizeText(data.size()), data, true, -1);
            // The file dictionary and its stream as the file holds them
            // (/Params, /Subtype, the checksum), for the save; its object
            // too, by which the catalog's associated files name it.
            const int number = entry && entry->IsReference() ? entry->GetObjectNumber() : 0;
            auto kept = std::make_shared<AttachmentAsRead>();
            kept->copied = originalDictionaryOf(m_reader, fileEntry.get(), number);
            kept->objectNumber = number;
            if (i > 0) {
                HeldObject key(m_reader, arr->At(i - 1));
                if (key.get() && key.get()->GetTag() == PdfTypeString)
                    kept->key = static_cast<const PdfString*>(key.get())->GetBytes();
            }
            kept->fileName = name;
            kept->description = description;
            kept->data = data;
            attachmentsPanel->keepAsRead(kept);
        }
    });
}
