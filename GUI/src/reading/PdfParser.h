#pragma once
// One opened PDF file (or a memory buffer of PDF syntax): the byte device,
// the tokenizer over it, the cross-reference table and the trailer. Objects
// are loaded on demand, every time afresh: a lookup hands out a new object
// with the caller-owns flag set, which the caller destroys. Only decoded
// object streams are kept, for the life of the parser. Every stream handed
// out already holds its decoded data.
//
// Failures are results: null objects, false, empty devices, with one line
// through pdfLog. A parser is used by one thread at a time.

#include "PdfDevice.h"
#include "PdfObject.h"
#include "PdfPageEntry.h"
#include "PdfSourceFile.h"
#include "PdfXRefEntry.h"
#include "PdfXRefTable.h"

#include <QHash>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

class PdfTokenizer;
class PdfDecryptor;
class PdfInfo;

class PdfParser {
public:
    // Opens the file read-only and reads its header, cross-reference table
    // and trailer, sets up the security handler with `password`, and reads
    // the catalog and the page tree. IsOk() tells whether all that worked;
    // when it did not and IsEncrypted() is true, the password was needed or
    // wrong.
    PdfParser(const QString& fileName, const QString& password);
    // A parser over a copy of `length` bytes, positioned at 0. It reads no
    // header or table; references resolve to null.
    PdfParser(const char* data, int length);
    virtual ~PdfParser();
    PdfParser(const PdfParser&) = delete;
    PdfParser& operator=(const PdfParser&) = delete;

    bool IsOk() const;
    bool IsEncrypted() const { return m_encrypted; }
    // True when the file is encrypted in a way the reader does not support
    // (no password would open it); IsOk() is then false.
    bool IsUnsupportedEncryption() const;
    QString GetVersion() const { return m_version; }
    std::int64_t GetFileSize() const { return m_fileSize; }
    // The document trailer, owned by the parser (null when none was read).
    PdfDictionary* GetTrailer() const { return m_trailer; }
    const PdfXRefTable& GetXRef() const { return m_xref; }
    PdfTokenizer* GetTokenizer() const { return m_tokenizer; }
    // The security handler, null when the file is not encrypted.
    const PdfDecryptor* GetDecryptor() const { return m_decryptor.get(); }
    // The file the parser reads, kept for reading stream bytes again after
    // the parser is gone (see PdfSourceFile); null for a parser over memory
    // or a file that could not be kept.
    const std::shared_ptr<const PdfSourceFile>& SourceFile() const { return m_sourceFile; }

    // ---- document structure ----
    // Pages count from 0. GetPageRotate and the box getters require
    // 0 <= i < GetPageCount().
    int GetPageCount() const { return int(m_pages.size()); }
    int GetPageRotate(int i) const { return m_pages[i]->rotation; }
    void GetPageMediaBox(int i, float box[4]) const;
    void GetPageCropBox(int i, float box[4]) const;
    // Appends page i's content objects to `list`; each is caller-owned.
    void GetPageContents(int i, QList<PdfObject*>& list);
    // /Resources inherited through /Parent; null when none. The result is
    // caller-owned when its flag says so.
    PdfObject* GetPageResources(int i);
    PdfObject* GetPageAnnots(int i);
    // Page i's own dictionary, owned by the parser (null past the pages).
    PdfObject* GetPageDictionary(int i) const { return i >= 0 && i < m_pages.size() ? m_pages[i]->page : nullptr; }
    // Page i's object number (0 past the pages).
    int GetPageObjectNumber(int i) const { return i >= 0 && i < m_pages.size() ? m_pages[i]->objectNumber : 0; }
    // 1-based position of the first page with that object number, or -1.
    // The table behind it is made at the first look-up (destinations name
    // their pages by object number: one look-up per link and outline
    // entry, none for the open). The thread that uses the reader.
    int FindPageIndex(int objectNumber) const;

    // The catalog, owned by the parser (null when not read).
    PdfObject* GetCatalog() const { return m_catalog; }
    QString GetPageMode();
    PdfObject* GetNames();
    PdfObject* GetDests();
    PdfObject* GetOpenAction();
    PdfObject* GetAcroForm();
    PdfObject* GetOutlines();
    PdfObject* GetPageLabels();   // the /PageLabels number tree; caller-owned when loaded
    PdfObject* GetMetadata();     // the catalog's /Metadata stream; caller-owned when loaded
    // Fills the eight information strings present in /Info, and those /Info
    // lacks from the catalog's XMP /Metadata (XmpInfo.h); false when the file
    // has neither.
    bool ReadInfo(PdfInfo& info);

    // ---- cross-reference reading (newest section first, then /Prev) ----
    bool ParseXRef();
    bool ParseXRefStream(std::int64_t offset, bool first);
    PdfDictionary* ParseXRefSection();     // caller owns the trailer returned
    void ResizeXRef(std::int64_t n);
    // True when the table was rebuilt by scanning the file (PdfXRefScan.cpp).
    bool WasRebuilt() const { return m_rebuilt; }

    // ---- objects ----
    PdfObject* ParseObject();              // next object at the tokenizer's position
    PdfDictionary* ParseDictionary();      // body after "<<"
    PdfArray* ParseArray();                // body after "["
    PdfDictionary* ParseInlineImageDict(); // dictionary + /Subtype /Image
    // How a load treats a stream: its data read and decoded, or its
    // dictionary alone (the data neither read nor decoded; GetDevice() null).
    enum class StreamData { Decoded, DictionaryOnly };
    // Through the table; caller-owns not set.
    PdfObject* ParseSingleObject(int n, StreamData data = StreamData::Decoded);
    PdfObject* GetObject(int n);           // caller-owns set, or null
    PdfObject* Resolve(PdfObject* obj);    // follows one reference level
    // Follows one reference level for a walk along the links of a structure
    // (/Parent, /Kids, /Next, /First): a stream met on the way comes back as
    // its dictionary alone, so a walk never decodes data it does not read.
    PdfObject* ResolveLink(PdfObject* obj);
    // Streams whose filter chain has run since the parser was made (object
    // streams included).
    std::int64_t DecodedStreamCount() const { return m_decodedStreams; }
    // Objects looked up by number through the table since the parser was
    // made (each a parse of the object's text).
    std::int64_t ParsedObjectCount() const { return m_parsedObjects; }
    void ReadStreamData(PdfStream* stream);
    // The stream's bytes as the file stores them (decrypted, not decoded),
    // read again from the file; empty for a stream not read from the file.
    QByteArray EncodedStreamBytes(PdfStream* stream);
    // Where the stream's bytes lie in the file, as EncodedStreamBytes reads
    // them, without reading them; false for a stream not read from the file
    // or whose /Length does not fit in it.
    bool EncodedStreamPlace(PdfStream* stream, PdfStreamPlace* place);
    // Object k of an object stream, parsed as object `objectNumber`.
    PdfObject* ParseOneObjStm(PdfStream* stream, int k, int objectNumber);
    // The value under key (or altKey) of a dictionary or stream, resolved,
    // truncated toward zero; 0 when it is not a number.
    int GetInt(PdfObject* obj, const char* key, const char* altKey = "");

    // ---- stream filters ----
    // Runs the stream's filter chain and puts the decoded bytes in place of
    // the raw ones. A failed or unknown filter leaves the data as it was
    // before that filter and the chain goes on.
    void GetStreamBytes(PdfStream* stream);
    // Decoders: read `in` from its current position to its end and return a
    // new memory device (caller owns), `in` itself, or null.
    PdfDevice* FlateDecode(PdfDevice* in);
    PdfDevice* LZWDecode(PdfDevice* in);
    PdfDevice* DecodePredictor(PdfDevice* in, PdfObject* params);
    // JPEG data (beginning FF D8) to raw samples; other data unchanged. A
    // picture past the full-resolution bound is decoded at a reduced size,
    // which `stream` (when given) records as its decoded reduction.
    PdfDevice* DCTDecode(PdfDevice* in, PdfStream* stream);
    // CCITT fax data to a 1-bit bitmap, with the filter's parameters
    // dictionary and the image size from the stream dictionary; `in` itself
    // when `params` is not a dictionary.
    PdfDevice* CCITTFaxDecode(PdfDevice* in, PdfObject* params, int height, int width);

    // Page 1 of the JBIG2 data, after the segments of `globals` (or null):
    // one byte per pixel, 0xFF black; empty when no page was decoded. A page
    // past the full-resolution bound comes out reduced (each output pixel the
    // mean of its block of page pixels, so 0x00..0xFF), which `stream` (when
    // given) records as its decoded reduction.
    PdfDevice* JBIG2Decode(PdfDevice* in, PdfDevice* globals, PdfStream* stream);

    // RunLength never fails; the ASCII decoders return null on bad input
    // (the stream then keeps the data it had before them).
    PdfDevice* RunLengthDecode(PdfDevice* in);
    PdfDevice* ASCII85Decode(PdfDevice* in);
    PdfDevice* ASCIIHexDecode(PdfDevice* in);

private:
    bool ReadDocument();
    // Builds the decryptor from /Encrypt and authenticates the password;
    // true when the file is not encrypted or the password was accepted.
    bool SetupDecryptor();
    // False for the streams the security handler leaves in the clear.
    bool StreamIsEncrypted(const PdfStream* stream) const;

    // Inherited page attributes of a page-tree node.
    struct PageAttributes {
        float mediaBox[4];
        float cropBox[4];
        int rotation;
    };
    // Attributes of the page-tree root, through its /Parent chain.
    PageAttributes GetPageAttributes(PdfObject* node);
    // Attributes of an intermediate node met during the walk: its own
    // entries, else `inherited`.
    PageAttributes NodeAttributes(PdfDictionary* node, const PageAttributes& inherited);
    void GetInheritedBox(const char* key, PdfObject* node, float out[4]);
    int GetInheritedInt(const char* key, PdfObject* node);
    bool ParsePageTree(PdfObject* node, const PageAttributes& inherited, int depth);
    void AddPage(PdfObject* page, const PageAttributes& inherited);
    // Resolves a catalog entry; caller-owned when loaded.
    PdfObject* CatalogEntry(const char* key);
    // The stream's data read from the file (decrypted); caller owns.
    PdfDevice* ReadStreamDevice(PdfStream* stream);
    void Init();
    // One filter of a chain: the device the step yields (a new one, `in`
    // itself when the data stays as it is, or null when the step failed).
    PdfDevice* DecodeFilterStep(const QString& name, PdfDevice* in, PdfObject* params, PdfStream* stream);
    // Runs the predictor named by `params` over a decoder's result.
    PdfDevice* ApplyPredictor(PdfDevice* decoded, PdfObject* params);
    // True while `produced` decoded bytes from `consumed` input bytes are
    // still within the decompression-bomb bound of the current chain.
    bool PlausibleOutput(std::int64_t consumed, std::int64_t produced) const;
    // Reads "n g obj" and the object after it at `offset`; null on failure.
    PdfObject* ParseObjectAt(std::int64_t offset);
    PdfStream* LoadObjectStream(int streamNumber);
    bool ReadXRefStreamAt(std::int64_t offset, bool first, std::int64_t* prev);
    // Reads the section at `offset` and the older ones its /Prev chain names,
    // classic or stream; false when the newest one is not a section.
    bool ReadXRefChain(std::int64_t offset);
    void ClearXRef();
    void GrowToSize(std::int64_t size);   // /Size of a trailer or stream

    // ---- repair by scanning (PdfXRefScan.cpp) ----
    // Scans the whole file once for "N G obj" headers (the last definition
    // of a number wins) and notes the trailers, catalogs, object streams
    // and cross-reference streams met on the way.
    void ScanObjectHeaders();
    // Where the scan found object `number` (and its generation), or -1.
    std::int64_t ScannedOffset(int number, int* generation);
    // Replaces the table by the scanned objects (and the objects of the
    // object streams found), and the trailer by the newest one whose /Root
    // names a dictionary, else by one made around the last catalog found.
    // False, the table and trailer unchanged, when the scan found no object
    // or no catalog. Logs one line when the table was rebuilt.
    bool RebuildXRefByScan();
    // Object `n` as the table places it at `offset`; when nothing parses
    // there or another number stands there, the object where the scan found
    // it (the first time logged). Leaves its numbers in m_currentObject and
    // m_currentGeneration.
    PdfObject* ParseObjectOrScanned(int n, std::int64_t offset);
    // The catalog and the page tree, read afresh. When the page tree is
    // lost or yields no page, the pages are the /Type /Page objects a scan
    // of the file finds, in file order: in a rebuilt file, and in one not
    // known damaged (a damaged one is rebuilt first).
    bool ReadCatalogAndPages();
    bool ReadInfoDictionary(PdfInfo& info);
    bool ReadScannedPages();
    bool ScannedPagesAllowed() const;
    void ReleasePages();

    bool m_ok = false;
    std::int64_t m_fileSize = 0;
    QString m_fileName;
    QString m_password;
    QString m_version;
    PdfDevice m_device;
    PdfTokenizer* m_tokenizer = nullptr;
    PdfDictionary* m_trailer = nullptr;

    // Security handler. The parser owns the decryptor; while it is null
    // (no /Encrypt, or no handler), strings and streams are taken as read.
    bool m_encrypted = false;
    std::shared_ptr<PdfDecryptor> m_decryptor;
    std::shared_ptr<const PdfSourceFile> m_sourceFile;
    // Object number of the encryption dictionary, whose strings are never
    // encrypted (-1 when it is direct or absent).
    int m_encryptObject = -1;

    PdfObject* m_catalog = nullptr;
    QVector<PdfPageEntry*> m_pages;
    // Object number -> 1-based page position, made for m_pageIndexSize pages.
    mutable QHash<int, int> m_pageIndex;
    mutable qsizetype m_pageIndexSize = -1;
    // Page-tree nodes and pages met during the walk: a node met twice ends
    // that branch (a loop, or a page listed twice).
    QSet<int> m_pageTreeSeen;
    bool m_pageLimitReached = false;
    bool m_pageTreeLoopLogged = false;

    // Key of the object being parsed, for decryption. Each load keeps it
    // for its own duration: the guard gives the caller's key back.
    int m_currentObject = -1;
    int m_currentGeneration = 0;
    class CurrentObjectGuard {
    public:
        explicit CurrentObjectGuard(PdfParser* p)
            : m_parser(p), m_object(p->m_currentObject), m_generation(p->m_currentGeneration) {}
        ~CurrentObjectGuard() { m_parser->m_currentObject = m_object; m_parser->m_currentGeneration = m_generation; }
        CurrentObjectGuard(const CurrentObjectGuard&) = delete;
        CurrentObjectGuard& operator=(const CurrentObjectGuard&) = delete;
    private:
        PdfParser* m_parser;
        int m_object;
        int m_generation;
    };

    PdfXRefTable m_xref;
    QMap<int, PdfStream*> m_objectStreams;   // decoded object streams, owned

    // Guards against hostile structure.
    QSet<int> m_loading;                // objects being loaded (cycle check)
    int m_nesting = 0;                  // array/dictionary depth of the current parse
    bool m_tooDeep = false;             // the current parse passed the nesting bound
    QSet<std::int64_t> m_xrefOffsetsRead;
    // Encoded size of the stream whose chain is running (-1 outside a
    // chain): decoders measure their output against it, so a chain of
    // filters cannot multiply past the decompression-bomb bound.
    std::int64_t m_chainEncodedBytes = -1;
    std::int64_t m_decodedStreams = 0;
    std::int64_t m_parsedObjects = 0;
    int m_xrefSectionsRead = 0;

    struct ScannedObject {
        std::int64_t offset = 0;
        int generation = 0;
    };
    bool m_scanDone = false;
    bool m_rebuilt = false;
    // The table was not where startxref said, or a cross-reference stream
    // was short of its /Index: the file is damaged, and a catalog or page
    // tree that cannot be read sends it to the rebuild.
    bool m_xrefRepaired = false;
    bool m_scanFallbackLogged = false;
    QHash<int, ScannedObject> m_scanned;
    QList<int> m_scannedObjectStreams;      // object numbers
    QList<int> m_scannedCatalogs;           // object numbers
    struct ScannedPage {
        std::int64_t offset = 0;
        int number = 0;
    };
    QList<ScannedPage> m_scannedPages;
    QList<std::int64_t> m_scannedXRefStreams;   // header offsets
    QList<std::int64_t> m_scannedTrailers;      // offsets after the keyword
};
