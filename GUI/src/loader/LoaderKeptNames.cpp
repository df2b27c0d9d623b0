// What the catalog's /Names and /AF hold that the program does not model,
// kept for the save (KeptDocument.h): the name trees but the destinations
// and the embedded files (document JavaScript among them, kept and never
// run), and the document's associated files, each either one of the
// embedded files (its object) or kept whole.

#include "QPDFParser.h"

#include "HeldObject.h"
#include "NameTreeWalk.h"
#include "OriginalImageRead.h"
#include "KeptDocument.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"

#include <QSet>
#include <QVector>

namespace {

// The name trees the save writes from the model.
const char* const kNamesModelled[] = {"Dests", "EmbeddedFiles", nullptr};

} // namespace

void QPDFParser::readEmbeddedFileObjects()
{
    m_embeddedFileObjects.clear();
    HeldObject names(m_reader->GetNames());
    if (!names.isDict())
        return;
    HeldObject tree(m_reader, names.entry("EmbeddedFiles"));
    if (tree)
        walkNameTree(m_reader, tree.get(), "QPDFParser::readEmbeddedFileObjects", [this](PdfArray* arr) {
            for (int i = 1; i < arr->GetSize(); i += 2) {
                PdfObject* entry = arr->At(i);
                if (entry && entry->IsReference())
                    m_embeddedFileObjects.insert(entry->GetObjectNumber());
            }
        });
}

void QPDFParser::readKeptNames(KeptDocument& kept)
{
    PdfObject* catalog = m_reader->GetCatalog();
    if (!catalog || catalog->GetTag() != PdfTypeDictionary)
        return;
    HeldObject names(m_reader->GetNames());
    if (names.isDict())
        kept.names = keptEntriesOf(m_reader, names.get(), kNamesModelled);

    HeldObject list(m_reader, static_cast<PdfDictionary*>(catalog)->Get("AF"));
    PdfArray* entries = list.array();
    if (!entries)
        return;
    // An entry naming one of the embedded files is that file.
    const QSet<int>& embedded = m_embeddedFileObjects;
    int count = entries->GetSize();
    if (count > bounds::kMaxKeptObjects) {
        pdfLog("associated files: too many entries; the rest left out");
        count = bounds::kMaxKeptObjects;
    }
    QVector<PdfObject*> others;
    for (int i = 0; i < count; ++i) {
        PdfObject* entry = entries->At(i);
        KeptAssociatedFile file;
        if (entry && entry->IsReference() && embedded.contains(entry->GetObjectNumber()))
            file.attachmentObject = entry->GetObjectNumber();
        else
            others.append(entry);
        kept.associatedFiles.append(file);
    }
    if (others.isEmpty())
        return;
    QVector<QByteArray> texts;
    kept.associatedCopies = keptValuesOf(m_reader, others, &texts);
    // Each entry kept whole takes its text; one that cannot be copied goes.
    QVector<KeptAssociatedFile> files;
    qsizetype next = 0;
    for (KeptAssociatedFile& file : kept.associatedFiles) {
        if (!file.attachmentObject) {
            file.value = texts.value(next++);
            if (file.value.isEmpty())
                continue;
        }
        files.append(std::move(file));
    }
    kept.associatedFiles = std::move(files);
}
