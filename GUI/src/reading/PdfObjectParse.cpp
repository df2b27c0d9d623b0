// Turning tokens into objects, loading objects through the cross-reference
// table (from the file or out of an object stream), and reading stream data.

#include "PdfParser.h"

#include <memory>

#include "PdfLog.h"
#include "PdfTokenizer.h"
#include "input_bounds.h"
#include "security/PdfDecryptor.h"

#include <QByteArray>

namespace {

// The cast to qint64 picks one QByteArray::number overload on platforms where std::int64_t is a
// different built-in type of the same width.
void logWithNumber(const char* text, std::int64_t n)
{
    pdfLog((QByteArray(text) + QByteArray::number(qint64(n))).constData());
}

// Cuts at the first zero byte: for bytes 'A', 'B', 0, 'C' indexOf gives 2 and the text is "AB".
// With no zero byte indexOf gives -1 and all the bytes are taken.
QString latin1UpToZero(const QByteArray& bytes)
{
    const int zero = int(bytes.indexOf('\0'));
    return QString::fromLatin1(bytes.constData(), zero >= 0 ? zero : int(bytes.size()));
}

} // namespace

// Reads one value from the current tokenizer and returns a new object that the caller must delete
// or hand to a container. Containers recurse through ParseArray and ParseDictionary, which call
// back here for each element. Null means that no token was left or that the nesting limit was hit;
// a token that is no value comes back as a PdfLiteral, not as null.
PdfObject* PdfParser::ParseObject()
{
    // Only an outermost call clears the flag. Inside a container it stays set, so every enclosing
    // loop stops without reading further tokens.
    if (m_nesting == 0) m_tooDeep = false;
    if (m_tooDeep) return nullptr;
    PdfTokenizer* t = m_tokenizer;
    if (!t->NextValidToken()) return nullptr;

    switch (t->Kind()) {
    case PdfTokenBoolean:
        return new PdfBoolean(t->IsKeyword("true"));
    case PdfTokenNumber:
        return new PdfNumber(t->TokenToReal());
    case PdfTokenString: {
        QByteArray bytes = t->Bytes();
        const bool hex = t->IsHex();
        int length = int(bytes.size());
        // Strings of the encryption dictionary itself are never encrypted.
        if (m_encrypted && m_decryptor && length > 0 && m_currentObject != m_encryptObject) {
            // Decrypts in place under the number and generation of the object being parsed, so
            // both must be set before the parse starts. The result can be shorter than the input,
            // hence the truncation to the returned length.
            length = m_decryptor->DecryptData(m_currentObject, m_currentGeneration,
                                              reinterpret_cast<unsigned char*>(bytes.data()), length,
                                              PdfCryptTarget::String);
            bytes.truncate(length);
        }
        PdfString* s = new PdfString(bytes.constData(), length);
        s->SetHex(hex);
        return s;
    }
    case PdfTokenName:
        return new PdfName(latin1UpToZero(t->Bytes()));
    case PdfTokenArrayOpen:
        return ParseArray();
    case PdfTokenDictOpen: {
        PdfDictionary* dict = ParseDictionary();
        // Remembers the position after the dictionary, because finding out whether a stream
        // follows costs a token that may belong to the caller.
        const std::int64_t here = t->Pos();
        if (t->NextToken() && t->IsKeyword("stream")) {
            PdfDevice* d = t->GetDevice();
            const int c = d->GetChar();
            // The data starts after the line end that follows the keyword. With CR LF both bytes
            // are consumed, with LF alone just the one; after a lone CR the second byte read is
            // already data and goes back, so that Pos() below gives the true start.
            if (d->GetLastCount() >= 1 && c != '\n') {
                const int c2 = d->GetChar();
                if (d->GetLastCount() >= 1 && c2 != '\n') t->Unget(c2);
            }
            PdfStream* stream = new PdfStream(t->Pos());
            stream->SetDictionary(dict);
            return stream;
        }
        t->Seek(here);
        return dict;
    }
    case PdfTokenReference:
        return new PdfIndirectReference(t->RefNumber(), t->RefGeneration());
    default:
        // The negated token kind keeps literals apart from the positive PdfObjectType tags.
        // ParseArray and ParseDictionary recognise their closing brackets by these negative tags.
        return new PdfLiteral(-t->Kind(), QString::fromLatin1(t->Bytes()));
    }
}

// Reads key and value pairs, with the opening bracket already consumed. The result is never null:
// on bad input or end of data it holds the pairs read so far, and past the nesting limit it is
// returned without reading any.
PdfDictionary* PdfParser::ParseDictionary()
{
    PdfDictionary* dict = new PdfDictionary;
    if (++m_nesting > bounds::kMaxObjectNesting) {
        if (!m_tooDeep) pdfLog("PdfParser::ParseDictionary: Objects nested too deeply.");
        m_tooDeep = true;
    }
    while (!m_tooDeep) {
        // Any token that is not a name ends the dictionary, the regular closing bracket included,
        // and that token is consumed.
        if (!m_tokenizer->NextValidToken() || m_tokenizer->Kind() != PdfTokenName) break;
        const QString key = latin1UpToZero(m_tokenizer->Bytes());
        PdfObject* value = ParseObject();
        if (!value) break;
        // Reached when a key has no value, as in "<< /A 1 /B >>": the bracket read as the value of
        // B is the one that closes this dictionary, so B is dropped and A kept.
        if (value->GetTag() == -PdfTokenDictClose) {
            pdfLog("PdfParser::ParseDictionary: Unexpected '>>'.");
            delete value;
            break;
        }
        if (value->GetTag() == -PdfTokenArrayClose) {
            pdfLog("PdfParser::ParseDictionary: Unexpected ']'.");
            delete value;
            break;
        }
        dict->Set(key, value);
    }
    --m_nesting;
    return dict;
}

// Same contract as ParseDictionary: never null, and cut short at the first thing that cannot be an
// element. Other literals, such as the keyword null, are appended, so "[1 null 3]" has three
// elements and later indexes do not shift.
PdfArray* PdfParser::ParseArray()
{
    PdfArray* array = new PdfArray;
    if (++m_nesting > bounds::kMaxObjectNesting) {
        if (!m_tooDeep) pdfLog("PdfParser::ParseArray: Objects nested too deeply.");
        m_tooDeep = true;
    }
    while (!m_tooDeep) {
        PdfObject* item = ParseObject();
        if (!item) break;
        if (item->GetTag() == -PdfTokenArrayClose) {
            delete item;
            break;
        }
        if (item->GetTag() == -PdfTokenDictClose) {
            pdfLog("PdfParser::ParseArray: Unexpected '>>'.");
            delete item;
            break;
        }
        array->Append(item);
    }
    --m_nesting;
    return array;
}

// Expects no opening bracket: the pairs run until the first token that is not a name, which is
// consumed. Subtype is set last, so it replaces any value the pairs gave.
PdfDictionary* PdfParser::ParseInlineImageDict()
{
    PdfDictionary* dict = ParseDictionary();
    dict->Set("Subtype", new PdfName("Image"));
    return dict;
}

// Expects "number generation obj" at the offset, then parses the value behind it. Null means that
// one of these three tokens did not match or that no value followed.
PdfObject* PdfParser::ParseObjectAt(std::int64_t offset)
{
    PdfTokenizer* t = m_tokenizer;
    t->Seek(offset);
    if (!t->NextValidToken() || t->Kind() != PdfTokenNumber) {
        pdfLog("PdfParser::ParseSingleObject: Invalid object number.");
        return nullptr;
    }
    const int number = pdfTruncToInt(t->TokenToReal());
    if (!t->NextValidToken() || t->Kind() != PdfTokenNumber) {
        pdfLog("PdfParser::ParseSingleObject: Invalid generation number.");
        return nullptr;
    }
    const int generation = pdfTruncToInt(t->TokenToReal());
    if (!t->NextValidToken() || !t->IsKeyword("obj")) {
        pdfLog("PdfParser::ParseSingleObject: Token 'obj' expected.");
        return nullptr;
    }
    // Set before the value is parsed, since ParseObject decrypts strings with this key.
    m_currentObject = number;
    m_currentGeneration = generation;
    return ParseObject();
}

// Returns a stream that stays in m_objectStreams and is handed out again on the next call, so
// callers must not delete it. Only entries of type 1, those with a file offset, are accepted; an
// object stream stored inside another one is refused.
PdfStream* PdfParser::LoadObjectStream(int streamNumber)
{
    auto cached = m_objectStreams.constFind(streamNumber);
    if (cached != m_objectStreams.constEnd()) return cached.value();
    if (streamNumber < 0 || streamNumber >= m_xref.size() || m_xref[streamNumber].GetType() != 1) {
        logWithNumber("PdfParser::ParseSingleObject: No object stream in the file under number ", streamNumber);
        return nullptr;
    }
    PdfObject* obj = ParseObjectOrScanned(streamNumber, m_xref[streamNumber].GetOffset());
    if (!obj || obj->GetTag() != PdfTypeStream) {
        logWithNumber("PdfParser::ParseSingleObject: Not an object stream: ", streamNumber);
        delete obj;
        return nullptr;
    }
    PdfStream* stream = static_cast<PdfStream*>(obj);
    // The numbers must be on the stream before its data is read, because ReadStreamDevice takes
    // the decryption key from them.
    stream->SetObjectNumber(streamNumber, m_currentGeneration);
    ReadStreamData(stream);
    GetStreamBytes(stream);
    m_objectStreams.insert(streamNumber, stream);
    return stream;
}

// Loads object n afresh on each call and gives it to the caller, without setting the caller-owns
// flag; GetObject, Resolve and ResolveLink do that. m_loading holds the numbers being loaded
// further up the call stack, and each number inserted here must be removed before returning.
PdfObject* PdfParser::ParseSingleObject(int n, StreamData data)
{
    if (n < 0 || n >= m_xref.size()) return nullptr;
    const PdfXRefEntry entry = m_xref[n];
    // Free entries, and numbers no section described, hold no object.
    if (entry.GetType() != 1 && entry.GetType() != 2) return nullptr;
    ++m_parsedObjects;
    // Example: stream 5 whose Length is "5 0 R". Reading its data resolves the length, which
    // arrives here again with n = 5 and gets null, so the length counts as 0 instead of recursing
    // without end.
    if (m_loading.contains(n)) {
        logWithNumber("PdfParser::ParseSingleObject: Object refers back to itself while loading: ", n);
        return nullptr;
    }
    if (m_loading.size() >= bounds::kMaxReferenceChain) {
        logWithNumber("PdfParser::ParseSingleObject: Chain of loads too deep at object ", n);
        return nullptr;
    }
    m_loading.insert(n);
    // The key of the object being parsed belongs to this call: the loads
    // nested in it (an indirect /Length, /N or /First) set their own and
    // give the caller's back when they return.
    const CurrentObjectGuard keep(this);

    PdfObject* obj = nullptr;
    int number = n;
    int generation = 0;
    if (entry.GetType() == 2) {
        const int s = entry.GetStreamNumber();
        // As n is already in the set, this also catches an entry that names the object itself as
        // its stream.
        if (m_loading.contains(s)) {
            logWithNumber("PdfParser::ParseSingleObject: Object stream refers back to itself: ", s);
        } else {
            // The object stream stays marked while it is read, so that its
            // /Length, /First or /N cannot lead back into it.
            m_loading.insert(s);
            PdfStream* objStm = LoadObjectStream(s);
            if (objStm) obj = ParseOneObjStm(objStm, entry.GetIndex(), n);
            m_loading.remove(s);
        }
    } else {
        obj = ParseObjectOrScanned(n, entry.GetOffset());
        // The key that the parse left in the parser is stamped on the object, not n itself. For a
        // stream it is also the key its data is decrypted with below.
        number = m_currentObject;
        generation = m_currentGeneration;
    }

    if (obj) {
        // A reference keeps its target's numbers in these fields: stamping
        // the loaded number on it would make it point at itself.
        if (!obj->IsReference()) obj->SetObjectNumber(number, generation);
        if (obj->GetTag() == PdfTypeStream && data == StreamData::Decoded) {
            PdfStream* stream = static_cast<PdfStream*>(obj);
            ReadStreamData(stream);
            GetStreamBytes(stream);
        }
    }
    m_loading.remove(n);
    return obj;
}

PdfObject* PdfParser::GetObject(int n)
{
    if (n < 0 || n >= m_xref.size()) return nullptr;
    PdfObject* obj = ParseSingleObject(n);
    if (obj) obj->SetCallerOwned(true);
    return obj;
}

// Follows a single reference; if the target is itself a reference, that reference is returned.
// Anything else comes back as the same pointer and still belongs to its container, so callers pair
// this with pdfReleaseResolved, giving both pointers.
PdfObject* PdfParser::Resolve(PdfObject* obj)
{
    if (!obj || !obj->IsReference()) return obj;
    PdfObject* target = ParseSingleObject(obj->GetObjectNumber());
    if (target) target->SetCallerOwned(true);
    return target;
}

// Like Resolve, but a stream target comes without its data read, for callers that need only its
// dictionary.
PdfObject* PdfParser::ResolveLink(PdfObject* obj)
{
    if (!obj || !obj->IsReference()) return obj;
    PdfObject* target = ParseSingleObject(obj->GetObjectNumber(), StreamData::DictionaryOnly);
    if (target) target->SetCallerOwned(true);
    return target;
}

int PdfParser::GetInt(PdfObject* obj, const char* key, const char* altKey)
{
    PdfObject* value = nullptr;
    if (obj && obj->GetTag() == PdfTypeDictionary) value = static_cast<PdfDictionary*>(obj)->Get(key, altKey);
    else if (obj && obj->GetTag() == PdfTypeStream) value = static_cast<PdfStream*>(obj)->DictGet(key, altKey);
    PdfObject* resolved = Resolve(value);
    const int result = PdfObject::GetInt(resolved);
    // The number must be read before this, as the release may delete the object holding it.
    pdfReleaseResolved(resolved, value);
    return result;
}

void PdfParser::ReadStreamData(PdfStream* stream)
{
    if (!stream) return;
    stream->SetDevice(ReadStreamDevice(stream));
}

// Gives the stream's bytes decrypted but with no filter applied. They are read into a separate
// device, so whatever data the stream already holds is left alone.
QByteArray PdfParser::EncodedStreamBytes(PdfStream* stream)
{
    if (!stream || stream->GetDataOffset() <= 0) return QByteArray();
    std::unique_ptr<PdfDevice> data(ReadStreamDevice(stream));
    if (!data) return QByteArray();
    data->Seek(0);
    return data->ReadAll();
}

// Finds where the stream's bytes lie in the file without reading them. A missing or non-numeric
// Length counts as 0. The place is filled only on success, and its object number and generation
// are what decryption needs when the encrypted flag is set.
bool PdfParser::EncodedStreamPlace(PdfStream* stream, PdfStreamPlace* place)
{
    if (!stream || !place || stream->GetDataOffset() <= 0) return false;
    PdfObject* lengthObj = stream->DictGet("Length");
    PdfObject* resolved = Resolve(lengthObj);
    const std::int64_t length = (resolved && resolved->IsNumber()) ? pdfTruncToInt64(PdfObject::GetReal(resolved)) : 0;
    pdfReleaseResolved(resolved, lengthObj);
    const std::int64_t offset = stream->GetDataOffset();
    // A stream of no bytes (an empty glyph) has a place too.
    if (length < 0 || length > bounds::kMaxDecodedStreamBytes || length > m_fileSize - offset) return false;
    place->offset = offset;
    place->length = length;
    place->objectNumber = stream->GetObjectNumber();
    place->generation = stream->GetGeneration();
    place->encrypted = m_encrypted && m_decryptor && StreamIsEncrypted(stream);
    return true;
}

// Returns a new device that the caller owns, holding the bytes as stored in the file, decrypted
// where needed.
PdfDevice* PdfParser::ReadStreamDevice(PdfStream* stream)
{
    PdfObject* lengthObj = stream->DictGet("Length");
    PdfObject* resolved = Resolve(lengthObj);
    std::int64_t length = (resolved && resolved->IsNumber()) ? pdfTruncToInt64(PdfObject::GetReal(resolved)) : 0;
    pdfReleaseResolved(resolved, lengthObj);
    if (length > bounds::kMaxDecodedStreamBytes) {
        logWithNumber("PdfParser::ReadStreamData: Stream too long: ", length);
        length = 0;
    }
    // The seek has to follow the Length lookup, since resolving a reference may load another
    // object and move this same tokenizer.
    m_tokenizer->Seek(stream->GetDataOffset());
    PdfDevice* data = m_tokenizer->ReadToDevice(length);
    if (m_encrypted && m_decryptor && length >= 1 && StreamIsEncrypted(stream)) {
        QByteArray bytes;
        // Fewer bytes than Length promised are not decrypted at all: the stream then ends up with
        // an empty device.
        if (data->Size() == length) {
            data->Seek(0);
            bytes = data->ReadAll();
        }
        delete data;
        data = new PdfDevice;
        if (!bytes.isEmpty()) {
            int plain = m_decryptor->DecryptData(stream->GetObjectNumber(), stream->GetGeneration(),
                                                 reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size()),
                                                 PdfCryptTarget::Stream);
            if (plain > 0) data->Write(bytes.constData(), plain);
        }
        data->Close();
    }
    return data;
}

bool PdfParser::StreamIsEncrypted(const PdfStream* stream) const
{
    // Cross-reference streams are never encrypted, and metadata streams are
    // left in the clear when the handler says so.
    const QString type = stream->GetText("Type");
    if (type == QLatin1String("XRef")) return false;
    if (type == QLatin1String("Metadata") && !m_decryptor->EncryptMetadata()) return false;
    return true;
}

// Parses the k-th object of an object stream by pointing the parser at the decoded data for a
// while. The first call also reads the offsets table at the start of that data and stores it on
// the stream, so later calls need only First.
PdfObject* PdfParser::ParseOneObjStm(PdfStream* stream, int k, int objectNumber)
{
    if (!stream) return nullptr;
    if (!stream->GetDevice()) {
        ReadStreamData(stream);
        GetStreamBytes(stream);
    }
    // Read /First and /N before the tokenizer is swapped: resolving them may
    // load objects from the file.
    auto resolvedNumber = [this, stream](const char* key, double* out) {
        PdfObject* value = stream->DictGet(key);
        PdfObject* resolved = Resolve(value);
        const bool ok = resolved && resolved->IsNumber();
        if (ok) *out = PdfObject::GetReal(resolved);
        pdfReleaseResolved(resolved, value);
        return ok;
    };
    double firstValue = 0, countValue = 0;
    const bool haveFirst = resolvedNumber("First", &firstValue);
    // N only sizes the reading of the table, so it is not looked up once the offsets are known.
    const bool haveCount = stream->OffsetsRead() || resolvedNumber("N", &countValue);
    const std::int64_t first = pdfTruncToInt64(firstValue);
    const std::int64_t count = pdfTruncToInt64(countValue);
    if (!haveFirst || !haveCount || first < 0 || count < 0 || count > bounds::kMaxObjectStreamObjects) {
        pdfLog("PdfParser::ParseOneObjStm: Error reading ObjStm.");
        return nullptr;
    }

    // Objects inside an object stream have generation 0.
    m_currentObject = objectNumber;
    m_currentGeneration = 0;
    const bool savedEncrypted = m_encrypted;
    PdfTokenizer* savedTokenizer = m_tokenizer;
    PdfTokenizer local(stream->GetDevice());
    // Strings in here were decrypted along with the whole stream, and a second pass would garble
    // them.
    m_encrypted = false;
    m_tokenizer = &local;

    PdfObject* result = nullptr;
    bool ok = true;
    if (!stream->OffsetsRead()) {
        local.Seek(0);
        QVector<std::int64_t> offsets;
        for (std::int64_t i = 0; i < count && ok; ++i) {
            ok = local.NextToken() && local.Kind() == PdfTokenNumber;
            ok = ok && local.NextToken() && local.Kind() == PdfTokenNumber;
            // The table holds pairs of object number and offset relative to First. With First = 20
            // and the table "11 0 12 34" the stored offsets are 20 and 54, so k = 1 is parsed at
            // 54. The object number is skipped, not compared.
            if (ok) offsets.append(first + local.TokenToInt64());
        }
        // A table that breaks off is not stored, so the next call reads it again rather than using
        // a partial one.
        if (ok) stream->SetOffsets(offsets);
    }
    const std::int64_t offset = ok ? stream->GetObjectOffset(k) : -1;
    if (!ok || offset < 1) {
        pdfLog("PdfParser::ParseOneObjStm: Error reading ObjStm.");
    } else {
        local.Seek(offset);
        result = ParseObject();
        if (result && result->GetTag() == PdfTypeStream) {
            // A stream cannot live inside an object stream: its data offset
            // would point into the decoded buffer, not the file.
            pdfLog("PdfParser::ParseOneObjStm: Stream inside an object stream.");
            delete result;
            result = nullptr;
        }
    }

    // The local tokenizer dies with this call, so every path after the swap must come through
    // here; the early returns all lie before it.
    m_tokenizer = savedTokenizer;
    m_encrypted = savedEncrypted;
    return result;
}
