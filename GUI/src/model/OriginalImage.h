#pragma once
// An image XObject as the file holds it, kept beside the picture decoded
// from it so that a save writes the image back as it came (no second JPEG
// pass; its own pixel size, colour space, bit depth, masks and
// /Interpolate) while the picture is not edited.
//
// Nothing of the stream is read when the record is made: it says where the
// image's stream, and every stream its dictionary names (a soft or stencil
// mask, an ICC profile, a palette, a colour space's functions, JBIG2
// globals), lie in the source file, and the dictionaries as PDF text. A
// save reads the bytes then (PdfSourceFile), and writes the picture it holds
// instead when the file has changed since it was opened.
//
// An inline image follows the same record: its data bytes are held in it
// (they lie inside a content stream, not at a place of the file), and its
// dictionary is written with the names an image XObject uses.
//
// Shared between the objects that show the image, and never changed once
// made. The same record carries a resource that is a dictionary rather than
// a stream (a Type 3 font): `dictionary` then holds its entries, and the
// streams are the ones it names.

#include <QByteArray>
#include <QList>

#include <memory>

class PdfSourceFile;

// One stream of the source file to write again as it is stored.
struct CopiedStream {
    // The dictionary's entries but /Length, as PDF text (direct values;
    // streams and strings by the marks below).
    QByteArray entries;
    // Where its bytes lie in the source file (see PdfStreamPlace).
    qint64 offset = 0;
    qint64 length = 0;
    int objectNumber = 0;
    int generation = 0;
    bool encrypted = false;
    // Stored without a filter: a save compresses it with Flate.
    bool unfiltered = false;
    // The stream's bytes themselves, when they lie in no place of the file
    // of their own (an inline image, inside a content stream): written as
    // they are, and identical ones once. Empty for a stream of the file.
    QByteArray held;
    // Not a stream: an object of the file that a kept dictionary names
    // (KeptDocument.h), its whole value in `entries`, written as an object
    // of its own so that every entry naming it names one object. `offset`
    // is then minus its object number; nothing is read from the file.
    bool plain = false;
};

struct OriginalImage {
    // The file the streams are read from.
    std::shared_ptr<const PdfSourceFile> source;
    // The streams the image needs, each once, every one before those that
    // name it: the image's own stream is the last. An entry names stream k
    // of this list as "\x01k\x01" (written as a reference) and string k of
    // `strings` as "\x02k\x02" (written as a string, encrypted in an
    // encrypted file). The copies of interactive and kept dictionaries name
    // an annotation or field of the file (and kept dictionaries an embedded
    // file of the document) by its object number n as "\x03n\x03" and a
    // page as "\x04n\x04" (written as the objects this save writes for
    // them, one number each whichever names them, else null), and put a destination, or an entry
    // or item holding one, between "\x05n\x05" and "\x06", n its page:
    // all of it is left out when the save does not write that page. An
    // entry or item naming an object whose own road may leave it out (an
    // embedded file of the document, an article thread or bead, marked
    // "\x03n\x03") goes between "\x07n\x07" and "\x06", n that object: left
    // out when the save does not write it (QPDFWriter::keptObjectsPlanned).
    QList<CopiedStream> streams;
    QList<QByteArray> strings;     // decrypted bytes
    int width = 0;                 // the image's pixels
    int height = 0;
    // A dictionary resource's own entries, marked as a stream's entries
    // are, written as the object the content names; empty for an image,
    // whose own stream is the last of `streams`.
    QByteArray dictionary;
    // The dictionary resource's own object in the source file; 0 when it
    // is given directly inside another object.
    int objectNumber = 0;
};

using OriginalImagePtr = std::shared_ptr<const OriginalImage>;
