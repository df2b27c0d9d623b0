// Reading the cross-reference table: classic sections, cross-reference
// streams, hybrid files and /Prev chains mixing both, newest first, with one
// repair attempt when the offset after startxref leads to no section.

#include "PdfParser.h"

#include "PdfLog.h"
#include "PdfTokenizer.h"
#include "input_bounds.h"

#include <QByteArray>

namespace {

// Next raw token that is not a comment.
bool nextRaw(PdfTokenizer* t)
{
    for (;;) {
        // NextToken also returns false for a token over its length limit, so false means no usable
        // token, not strictly the end of the file.
        if (!t->NextToken()) return false;
        if (t->Kind() != PdfTokenComment) return true;
    }
}

void logWithNumber(const char* text, std::int64_t n)
{
    pdfLog((QByteArray(text) + QByteArray::number(qint64(n))).constData());
}

} // namespace

// Only ever grows. A request above kMaxXrefEntries is logged and leaves the table as it was, so a
// caller that has not bounded n itself must compare it with m_xref.size() before indexing.
void PdfParser::ResizeXRef(std::int64_t n)
{
    if (n <= m_xref.size()) return;
    if (n > bounds::kMaxXrefEntries) {
        logWithNumber("PdfParser::ResizeXRef: Too many cross-reference entries: ", n);
        return;
    }
    // Storage stays dense up to one entry per byte of the file; numbers
    // beyond go to the table's sparse part.
    m_xref.setDenseLimit(qMax<qsizetype>(m_device.Size(), bounds::kMinDenseXrefEntries));
    m_xref.grow(n);
}

// With a file of 1000 bytes and a /Size of 5000000 the table grows to 1000 entries; a section that
// then describes object 1200 still grows it to 1201. A negative size changes nothing.
void PdfParser::GrowToSize(std::int64_t size)
{
    // Entries that no section describes hold nothing, so a /Size claim alone
    // never grows the table past one entry per byte of the file; entries that
    // sections do describe grow it as they are read.
    const std::int64_t plausible = m_fileSize > 0 ? m_fileSize : m_device.Size();
    if (size > plausible) {
        logWithNumber("PdfParser::ParseXRef: /Size larger than the file, not taken: ", size);
        size = plausible;
    }
    ResizeXRef(size);
}

// Deletes the trailer, so a caller that wants to keep it must set m_trailer to null first, as
// RebuildXRefByScan does. Emptying the offsets and the section count lets the next attempt visit
// the same offsets again with a full section budget.
void PdfParser::ClearXRef()
{
    m_xref.clear();
    delete m_trailer;
    m_trailer = nullptr;
    m_xrefOffsetsRead.clear();
    m_xrefSectionsRead = 0;
}

// Returns true once the newest section has been read, even if an older one in the chain is broken.
// m_xrefRepaired tells whether the startxref route failed on the way.
bool PdfParser::ParseXRef()
{
    ClearXRef();

    m_tokenizer->Seek(m_tokenizer->GetStartXRef());
    // Stays -1 when no number follows startxref, and is then what the repair message reports.
    std::int64_t offset = -1;
    if (!m_tokenizer->NextToken() || !m_tokenizer->IsKeyword("startxref")) {
        pdfLog("PdfParser::ParseXRef: 'startxref' not found.");
    } else if (!nextRaw(m_tokenizer) || m_tokenizer->Kind() != PdfTokenNumber) {
        pdfLog("PdfParser::ParseXRef:'startxref' is not followed by a number.");
    } else {
        offset = m_tokenizer->TokenToInt64();
        if (ReadXRefChain(offset)) return true;
    }

    // Repair: whatever the chain filled is discarded, and reading starts
    // again at the newest standalone "xref" keyword near the end of the file.
    logWithNumber("PdfParser::ParseXRef: No cross-reference section at the startxref offset, repairing: ", offset);
    // Entries are only written where the table is still empty, so leftovers of the failed attempt
    // would win over the correct ones read next.
    ClearXRef();
    m_xrefRepaired = true;
    m_tokenizer->ReadXRef();
    // ReadXRef reports through the tokenizer's position; a negative one counts as no keyword
    // found.
    const std::int64_t found = m_tokenizer->Pos();
    if (found < 0 || !ReadXRefChain(found)) return false;
    return true;
}

// Fails only when the newest section cannot be read, which is what sends ParseXRef to its repair.
// Trouble further down the chain is logged and ends the walk with true, because the newer entries
// already in the table remain usable.
bool PdfParser::ReadXRefChain(std::int64_t offset)
{
    // Each section names the one before it with /Prev, whichever kind either
    // is: classic tables and cross-reference streams mix in one chain.
    const std::int64_t fileSize = m_device.Size();
    for (bool newest = true;; newest = false) {
        if (offset < 0 || offset >= fileSize) {
            if (newest) return false;
            logWithNumber("PdfParser::ParseXRef: /Prev outside the file: ", offset);
            return true;
        }
        // Ends a circular chain: with sections at 9000 and 500 that name each other, the walk
        // reads 9000, then 500, and stops when 9000 comes up again.
        if (m_xrefOffsetsRead.contains(offset)) {
            logWithNumber("PdfParser::ParseXRef: /Prev chain comes back to offset ", offset);
            return true;
        }
        if (m_xrefSectionsRead >= bounds::kMaxXrefSections) {
            pdfLog("PdfParser::ParseXRef: Too many cross-reference sections.");
            return true;
        }
        std::int64_t prev = -1;
        m_tokenizer->Seek(offset);
        // A look ahead to choose the reader. The second Seek is needed because both readers start
        // from the section's first byte, and ParseXRefSection records that position as the
        // section's offset.
        const bool classic = m_tokenizer->NextValidToken() && m_tokenizer->IsKeyword("xref");
        m_tokenizer->Seek(offset);
        PdfDictionary* trailer = classic ? ParseXRefSection() : nullptr;
        if (trailer) {
            PdfObject* prevObj = trailer->Get("Prev");
            // /Prev has to be taken out before the trailer is handed over or deleted below. Only
            // the newest trailer is kept, and m_trailer then owns it.
            if (prevObj && prevObj->IsNumber()) prev = pdfTruncToInt64(PdfObject::GetReal(prevObj));
            if (newest) m_trailer = trailer;
            else delete trailer;
        } else if (classic || !ReadXRefStreamAt(offset, newest, &prev)) {
            if (newest) return false;
            logWithNumber("PdfParser::ParseXRef: No cross-reference section at the /Prev offset ", offset);
            return true;
        }
        // Negative means no numeric /Prev, the normal end of a chain; 0 is still followed as an
        // offset.
        if (prev < 0) return true;
        offset = prev;
    }
}

// Reads one classic section from the current position and returns its trailer, owned by the
// caller, or null. On null, the entries read before the error stay in the table; /Prev is left to
// the caller.
PdfDictionary* PdfParser::ParseXRefSection()
{
    const std::int64_t start = m_tokenizer->Pos();
    if (!m_tokenizer->NextValidToken() || !m_tokenizer->IsKeyword("xref")) {
        pdfLog("PdfParser::ParseXRefSection: xref subsection not found.");
        return nullptr;
    }
    if (++m_xrefSectionsRead > bounds::kMaxXrefSections) {
        pdfLog("PdfParser::ParseXRefSection: Too many cross-reference sections.");
        return nullptr;
    }
    // Recorded before the entries and trailer are read, so an /XRefStm or /Prev that points back
    // at this section is recognised as already visited.
    m_xrefOffsetsRead.insert(start);

    for (;;) {
        if (!nextRaw(m_tokenizer)) {
            pdfLog("PdfParser::ParseXRefSection: Unexpected end of file.");
            return nullptr;
        }
        if (m_tokenizer->IsKeyword("trailer")) {
            PdfObject* obj = ParseObject();
            PdfDictionary* trailer = nullptr;
            if (obj && obj->GetTag() == PdfTypeDictionary) {
                trailer = static_cast<PdfDictionary*>(obj);
            } else if (obj && obj->GetTag() == PdfTypeStream) {
                // The dictionary is taken out of the stream first, so that deleting the stream
                // does not delete the trailer too.
                trailer = static_cast<PdfStream*>(obj)->TakeDictionary();
                delete obj;
            } else {
                delete obj;
                pdfLog("PdfParser::ParseXRefSection: Trailer dictionary not found.");
                return nullptr;
            }
            PdfObject* size = trailer->Get("Size");
            if (size && size->IsNumber()) GrowToSize(pdfTruncToInt64(PdfObject::GetReal(size)));
            PdfObject* xrefStm = trailer->Get("XRefStm");
            if (xrefStm && xrefStm->IsNumber()) {
                // Only fills gaps; its result does not matter.
                const std::int64_t at = pdfTruncToInt64(PdfObject::GetReal(xrefStm));
                // Runs after this section's own entries and before the caller follows /Prev, so
                // the stream ranks between the two. Passing false keeps its dictionary from
                // becoming m_trailer, which belongs to the classic trailer.
                ParseXRefStream(at, false);
            }
            return trailer;
        }
        if (m_tokenizer->Kind() != PdfTokenNumber) {
            pdfLog("PdfParser::ParseXRefSection: Object number of the first object in this xref subsection not found.");
            return nullptr;
        }
        std::int64_t first = m_tokenizer->TokenToInt64();
        if (!nextRaw(m_tokenizer) || m_tokenizer->Kind() != PdfTokenNumber) {
            pdfLog("PdfParser::ParseXRefSection: Number of entries in this xref subsection not found.");
            return nullptr;
        }
        const std::int64_t count = m_tokenizer->TokenToInt64();
        // Compared without adding: both numbers may be near the largest integer.
        if (first < 0 || count < 0 || first > bounds::kMaxXrefEntries || count > bounds::kMaxXrefEntries - first) {
            pdfLog("PdfParser::ParseXRefSection: Invalid xref subsection range.");
            return nullptr;
        }
        if (first == 1 && count > 0) {
            // "1 n" whose first entry is "0000000000 65535 f": really starts at 0.
            const std::int64_t here = m_tokenizer->Pos();
            if (nextRaw(m_tokenizer) && m_tokenizer->Kind() == PdfTokenNumber && m_tokenizer->TokenToInt64() == 0 &&
                nextRaw(m_tokenizer) && m_tokenizer->Kind() == PdfTokenNumber && m_tokenizer->TokenToInt64() == 65535)
                first = 0;
            // The look ahead consumed up to two numbers of the first entry, so the loop must start
            // over from here. With "1 5" and such a first entry, the objects are 0 to 4 instead of
            // 1 to 5.
            m_tokenizer->Seek(here);
        }
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t n = first + i;
            // Entries are read as tokens, not as fixed-width records, so unusual spacing or line
            // ends do no harm. Once ok is false no further token is read, and one bad entry
            // rejects the whole section.
            bool ok = nextRaw(m_tokenizer) && m_tokenizer->Kind() == PdfTokenNumber;
            const std::int64_t offset = ok ? m_tokenizer->TokenToInt64() : 0;
            ok = ok && nextRaw(m_tokenizer) && m_tokenizer->Kind() == PdfTokenNumber;
            const int generation = ok ? m_tokenizer->TokenToInt() : 0;
            ok = ok && nextRaw(m_tokenizer);
            const bool inUse = ok && m_tokenizer->IsKeyword("n");
            if (!ok || (!inUse && !m_tokenizer->IsKeyword("f"))) {
                pdfLog("PdfParser:ReadXRefSection: Invalid cross-reference entry in this xref subsection.");
                return nullptr;
            }
            ResizeXRef(n + 1);
            // A free entry stores -1 as its second field so that it does not count as empty;
            // otherwise an older section could bring a deleted object back. An "n" entry with
            // offset 0 and generation 0 does count as empty and can still be filled later.
            m_xref.setIfEmpty(n, inUse ? PdfXRefEntry(1, offset, generation) : PdfXRefEntry(0, -1, 0));
        }
    }
}

// Follows a chain made of cross-reference streams alone; a /Prev that leads to a classic table
// makes it return false. Entries read up to that point stay in the table.
bool PdfParser::ParseXRefStream(std::int64_t offset, bool first)
{
    for (;;) {
        if (offset < 0 || m_xrefOffsetsRead.contains(offset)) {
            // A chain that comes back ends here, keeping what was read.
            logWithNumber("PdfParser::ParseXRefStream: Cross-reference chain comes back to offset ", offset);
            return true;
        }
        if (m_xrefSectionsRead >= bounds::kMaxXrefSections) {
            pdfLog("PdfParser::ParseXRefStream: Too many cross-reference sections.");
            return true;
        }
        std::int64_t prev = -1;
        if (!ReadXRefStreamAt(offset, first, &prev)) return false;
        if (prev < 0) return true;
        offset = prev;
        first = false;
    }
}

namespace {

// Big-endian: the three bytes 00 1A 2C give 0x1A2C, which is 6700. A width of 0 gives 0, the value
// used for a second or third field that /W leaves out.
std::uint64_t readField(const unsigned char* p, int width)
{
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | p[i];
    return v;
}

} // namespace

// Reads the single cross-reference stream at offset and puts its /Prev, or -1, into *prev without
// following it. With first set, its dictionary becomes the trailer if there is none yet. The
// current object number and generation are left at this stream's.
bool PdfParser::ReadXRefStreamAt(std::int64_t offset, bool first, std::int64_t* prev)
{
    m_tokenizer->Seek(offset);
    if (!m_tokenizer->NextToken() || m_tokenizer->Kind() != PdfTokenNumber) return false;
    const int number = m_tokenizer->TokenToInt();
    if (!m_tokenizer->NextToken() || m_tokenizer->Kind() != PdfTokenNumber) return false;
    const int generation = m_tokenizer->TokenToInt();
    if (!m_tokenizer->NextToken() || !m_tokenizer->IsKeyword("obj")) return false;

    m_xrefOffsetsRead.insert(offset);
    ++m_xrefSectionsRead;

    m_currentObject = number;
    m_currentGeneration = generation;
    PdfObject* obj = ParseObject();
    // The tag test refuses a /Type written as the string (XRef), whose text alone would match. It
    // comes after the text test, so DictGet is dereferenced only once a matching value is known to
    // exist.
    if (!obj || obj->GetTag() != PdfTypeStream ||
        static_cast<PdfStream*>(obj)->GetText("Type") != QLatin1String("XRef") ||
        static_cast<PdfStream*>(obj)->DictGet("Type")->GetTag() != PdfTypeName) {
        delete obj;
        return false;
    }
    PdfStream* stream = static_cast<PdfStream*>(obj);
    stream->SetObjectNumber(number, generation);

    // /W: three byte widths.
    PdfObject* w = stream->DictGet("W");
    if (PdfObject::GetArraySize(w) < 3) {
        delete stream;
        return false;
    }
    int widths[3];
    for (int i = 0; i < 3; ++i) {
        PdfObject* item = PdfObject::GetArrayItem(w, i);
        const double v = (item && item->IsNumber()) ? PdfObject::GetReal(item) : -1.0;
        // The range is checked on the double, before the conversion to int. A fractional width is
        // cut down, so 2.5 counts as 2.
        if (!item || !item->IsNumber() || v < 0 || v > bounds::kMaxXrefFieldWidth) {
            pdfLog("PdfParser::ParseXRefStream: Invalid /W entry.");
            delete stream;
            return false;
        }
        widths[i] = int(v);
    }
    const int recordBytes = widths[0] + widths[1] + widths[2];

    PdfObject* sizeObj = stream->DictGet("Size");
    std::int64_t size = -1;
    if (sizeObj && sizeObj->IsNumber()) {
        // The claimed size is kept unreduced for the default /Index below; only the growth of the
        // table is held to the file's size.
        size = pdfTruncToInt64(PdfObject::GetReal(sizeObj));
        GrowToSize(size);
    }

    // /Index pairs, or 0 and /Size.
    QVector<std::int64_t> pairs;
    PdfObject* index = stream->DictGet("Index");
    if (PdfObject::IsArray(index)) {
        const int n = PdfObject::GetArraySize(index);
        // /Index [0 3 10 2] describes objects 0, 1, 2, 10 and 11. A last number without a partner
        // is ignored.
        for (int i = 0; i + 1 < n; i += 2) {
            pairs.append(pdfTruncToInt64(PdfObject::NumberValue(PdfObject::GetArrayItem(index, i))));
            pairs.append(pdfTruncToInt64(PdfObject::NumberValue(PdfObject::GetArrayItem(index, i + 1))));
        }
    } else {
        pairs.append(0);
        pairs.append(size > 0 ? size : 0);
    }

    PdfObject* prevObj = stream->DictGet("Prev");
    *prev = (prevObj && prevObj->IsNumber()) ? pdfTruncToInt64(PdfObject::GetReal(prevObj)) : -1;

    // The stream's /Length may be indirect, and may point back at this very
    // object: keep it marked as being loaded while its data is read.
    const bool marked = !m_loading.contains(number);
    if (marked) m_loading.insert(number);
    ReadStreamData(stream);
    GetStreamBytes(stream);
    if (marked) m_loading.remove(number);

    QByteArray data;
    stream->GetData(data);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    std::int64_t pos = 0;
    // With /W [0 0 0] the position would never advance and the end of the data would never be
    // noticed, so such a stream adds no entries.
    bool stop = recordBytes == 0;
    // A stream whose data ends before its /Index does, or whose /Index
    // cannot be read, describes only part of the file: the file counts as
    // damaged, so that a catalog or page tree it cannot reach sends it to
    // the rebuild by scanning.
    bool damaged = false;
    for (int p = 0; p + 1 < pairs.size() && !stop; p += 2) {
        const std::int64_t start = pairs[p];
        const std::int64_t count = pairs[p + 1];
        if (start < 0 || count < 0) {
            pdfLog("PdfParser::ParseXRefStream: Invalid /Index entry.");
            damaged = true;
            break;
        }
        for (std::int64_t j = 0; j < count; ++j) {
            // Only whole records are taken: with /W [1 2 1] a record is 4 bytes, so 10 bytes of
            // data give two entries and the last 2 bytes are dropped.
            if (pos + recordBytes > data.size()) {
                stop = true;
                damaged = recordBytes > 0;
                break;
            }
            // A type field of width 0 means type 1, so such a stream can list only plain objects.
            const std::uint64_t f0 = widths[0] ? readField(bytes + pos, widths[0]) : 1;
            const std::uint64_t f1 = readField(bytes + pos + widths[0], widths[1]);
            const std::uint64_t f2 = readField(bytes + pos + widths[0] + widths[1], widths[2]);
            pos += recordBytes;
            const std::int64_t n = start + j;
            if (n >= bounds::kMaxXrefEntries) {
                logWithNumber("PdfParser::ParseXRefStream: Too many cross-reference entries: ", n);
                stop = true;
                break;
            }
            ResizeXRef(n + 1);
            // The size test covers a table that did not grow. Entries already set came from a
            // newer section, or from earlier in this one, and are kept.
            if (n >= m_xref.size() || !m_xref[n].IsEmpty()) continue;
            if (f0 == 1) {
                // Values that do not fit the entry's fields are skipped, which leaves the number
                // empty for an older section to fill.
                if (f1 > std::uint64_t(INT64_MAX) || f2 > std::uint64_t(INT32_MAX)) continue;
                m_xref.setIfEmpty(n, PdfXRefEntry(1, std::int64_t(f1), int(f2)));
            } else if (f0 == 2) {
                if (f1 > std::uint64_t(INT32_MAX) || f2 > std::uint64_t(INT32_MAX)) continue;
                // The fields change places: the record holds the object stream's number and then
                // the index, the entry the index first. A record 2, 15, 3 becomes PdfXRefEntry(2,
                // 3, 15), the object at index 3 of stream 15.
                m_xref.setIfEmpty(n, PdfXRefEntry(2, std::int64_t(f2), int(f1)));
            } else if (f0 == 0) {
                m_xref.setIfEmpty(n, PdfXRefEntry(0, -1, 0));
            }
        }
    }

    if (damaged) {
        logWithNumber("PdfParser::ParseXRefStream: cross-reference stream shorter than its /Index, "
                      "the file is taken as damaged: ", number);
        m_xrefRepaired = true;
    }
    // Taken before the stream is deleted, since m_trailer has to outlive it.
    if (first && !m_trailer) m_trailer = stream->TakeDictionary();
    delete stream;
    return true;
}
