#pragma once
// What a save needs to write an image XObject back as the file stored it:
// where its stream, and the streams its dictionary names, lie in the file,
// and its dictionary as text. Nothing of the streams' data is read here.

#include "AsReadDictionary.h"
#include "KeptLayers.h"
#include "OriginalImage.h"

#include <QByteArray>
#include <QSet>
#include <QVector>

class PdfParser;
class QPDFParser;
class PdfObject;

// The original of the image stream `image` (resolved), when a save can
// write it back as it is: a stream of the file (not an external one) whose
// filters hold no encryption step, whose colour space is named by a
// family or given in full, and whose dictionary and the objects it names
// (masks, profiles, palettes, functions) are within the copy bounds. Null
// otherwise (a parser over memory included). A stencil mask is described
// as any image: the writer paints it in its colour. An image shown many
// times is described once per load.
OriginalImagePtr originalOf(QPDFParser* loader, PdfObject* image);

// The original of a resource that is a dictionary (a Type 3 font): its
// entries and every stream they name, within the font copy bounds of the
// bounds header; `number` is its object number (0 when given directly).
// Null when it cannot be copied (a file in memory, an entry naming the
// dictionary itself, a stream with an encryption step of its own).
OriginalImagePtr originalDictionaryOf(PdfParser* reader, PdfObject* dict, int number);
// The same for a dictionary without /Resources whose streams use those of
// the content that shows it (`shownWith`): the copy gets a /Resources of
// the entries of `shownWith` named in `names`, so that it stands alone.
// Without such an entry, or when they cannot be copied, as above.
OriginalImagePtr originalDictionaryOf(PdfParser* reader, PdfObject* dict, int number, PdfObject* shownWith,
                                      const QSet<QByteArray>& names);
// The original of an inline image: its dictionary as the content wrote it
// (`image`, abbreviations and all) and its data bytes, when a save can write
// them as an image XObject: bytes within bounds::kMaxHeldInlineImageBytes,
// a colour space named by a family or given in full (not one of the page's
// resources), no entry it cannot copy. Null otherwise.
OriginalImagePtr inlineOriginalOf(QPDFParser* loader, PdfObject* image, const QByteArray& data);
// An annotation as the file holds it (AsReadDictionary.h), `number` its
// object number (0 when given directly) and `toPage` its page space to page
// units; null when it cannot be copied (a file in memory, a /Rect that is
// not numbers, an appearance or the whole past the annotation copy bounds of
// the bounds header). An entry past those bounds is left out alone, its key
// in `leftOut`; a reference to an object the file does not have is copied
// as null. Without `withAppearances` its /AP is left out and `appearances`
// empty.
AsReadDictionaryPtr asReadAnnotationOf(PdfParser* reader, PdfObject* annotation, int number, const QTransform& toPage,
                                       bool withAppearances = true);
// The appearance streams of a check box's or radio button's widget (every
// state of its /AP /N, /R and /D) into `kept` (AsReadDictionary::faces,
// appearances and rect), copied as an annotation's are; false, with `kept`
// without faces, when it has none or one cannot be copied.
bool keepWidgetFacesOf(PdfParser* reader, PdfObject* widget, AsReadDictionary* kept);

// The entries of a catalog, page or information dictionary that a save
// writes back as they came: every key but those listed in `modelled` (a
// null-ended list), each value with the objects it names kept as objects of
// their own and the streams as stored (KeptDocument.h), a page of the
// document by its mark and a destination between its page's marks
// (OriginalImage.h). An entry that cannot be copied (it names the page
// tree, a page outside it or the catalog, or goes past the kept bounds) is
// left out with a log line. Null when no entry is kept, or for a parser
// over memory. An annotation or a field the entries name, and an object of
// `ownObjects` (the document's embedded files), is named by its mark, the
// save writing it by its own road.
OriginalImagePtr keptEntriesOf(PdfParser* reader, PdfObject* dict, const char* const* modelled,
                               const QSet<int>* ownObjects = nullptr);
// One value by the same road (a group an optional-content mark names):
// its text in `dictionary`, what it names in `streams`.
// The entries of `dict` named in `wanted` (null-terminated), copied as
// keptEntriesOf copies them; null when it has none of them.
OriginalImagePtr keptEntriesNamed(PdfParser* reader, PdfObject* dict, const char* const* wanted);

OriginalImagePtr keptValueOf(PdfParser* reader, PdfObject* value);
// The catalog's /OCProperties as one kept entry, copied as keptEntriesOf
// copies, within the layers' bounds (bounds::kMaxKeptLayers objects and
// strings, bounds::kMaxKeptLayerText bytes); null when the catalog has none
// or it cannot be copied (logged by the caller).
OriginalImagePtr keptLayersOf(PdfParser* reader, PdfObject* catalog);
// The same entry in parts (KeptLayers.h), within the same bounds, for a
// save that adds other files' groups to it; null when the catalog has none
// or it cannot be copied.
KeptLayerPartsPtr keptLayerPartsOf(PdfParser* reader, PdfObject* catalog);
// Several values by that road into one record, within one set of the kept
// bounds: (*texts)[i] is the text of values[i], empty for one that cannot be
// copied (logged). Null for a parser over memory or when none is copied.
OriginalImagePtr keptValuesOf(PdfParser* reader, const QVector<PdfObject*>& values, QVector<QByteArray>* texts);
