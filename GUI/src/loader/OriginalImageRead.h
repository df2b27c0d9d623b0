#pragma once
// What a save needs to write an image XObject back as the file stored it:
// where its stream, and the streams its dictionary names, lie in the file,
// and its dictionary as text. Nothing of the streams' data is read here.

#include "OriginalImage.h"

class PdfParser;
class QPDFParser;
class PdfObject;

// The original of the image stream `image` (resolved), when a save can
// write it back as it is: a stream of the file (not an external one) whose
// filters hold no encryption step, whose colour space is named by a
// family or given in full, and whose dictionary and the objects it names
// (masks, profiles, palettes, functions) are within the copy bounds. Null
// otherwise (a stencil mask, which is drawn in its own way, and a parser
// over memory included). An image shown many times is described once per
// load.
OriginalImagePtr originalOf(QPDFParser* loader, PdfObject* image);

// The original of a resource that is a dictionary (a Type 3 font): its
// entries and every stream they name, within the font copy bounds of the
// bounds header; `number` is its object number (0 when given directly).
// Null when it cannot be copied (a file in memory, an entry naming the
// dictionary itself, a stream with an encryption step of its own).
OriginalImagePtr originalDictionaryOf(PdfParser* reader, PdfObject* dict, int number);
