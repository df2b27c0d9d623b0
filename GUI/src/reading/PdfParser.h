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
#include "PdfXRefEntry.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

#include <cstdint>

class PdfTokenizer;
class PdfDecryptor;

class PdfParser {
public:
    // Opens the file read-only and reads its header, cross-reference table
    // and trailer. IsOk() tells whether that worked.
    PdfParser(const QString& fileName, const QString& password);
    // A parser over a copy of `length` bytes, positioned at 0. It reads no
    // header or table; references resolve to null.
    PdfParser(const char* data, int length);
    virtual ~PdfParser();
    PdfParser(const PdfParser&) = delete;
    PdfParser& operator=(const PdfParser&) = delete;

    bool IsOk() const;
    bool IsEncrypted() const { return m_encrypted; }
    QString GetVersion() const { return m_version; }
    std::int64_t GetFileSize() const { return m_fileSize; }
    // The document trailer, owned by the parser (null when none was read).
    PdfDictionary* GetTrailer() const { return m_trailer; }
    const QVector<PdfXRefEntry>& GetXRef() const { return m_xref; }
    PdfTokenizer* GetTokenizer() const { return m_tokenizer; }

    // ---- cross-reference reading (newest section first, then /Prev) ----
    bool ParseXRef();
    bool ParseXRefStream(std::int64_t offset, bool first);
    PdfDictionary* ParseXRefSection();     // caller owns the trailer returned
    void ResizeXRef(std::int64_t n);

    // ---- objects ----
    PdfObject* ParseObject();              // next object at the tokenizer's position
    PdfDictionary* ParseDictionary();      // body after "<<"
    PdfArray* ParseArray();                // body after "["
    PdfDictionary* ParseInlineImageDict(); // dictionary + /Subtype /Image
    PdfObject* ParseSingleObject(int n);   // through the table; caller-owns not set
    PdfObject* GetObject(int n);           // caller-owns set, or null
    PdfObject* Resolve(PdfObject* obj);    // follows one reference level
    void ReadStreamData(PdfStream* stream);
    PdfObject* ParseOneObjStm(PdfStream* stream, int k);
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

private:
    bool ReadDocument();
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
    void GrowToSize(std::int64_t size);   // /Size of a trailer or stream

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
    PdfDecryptor* m_decryptor = nullptr;

    // Key of the object being parsed, for decryption.
    int m_currentObject = -1;
    int m_currentGeneration = 0;

    QVector<PdfXRefEntry> m_xref;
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
    int m_xrefSectionsRead = 0;
};
