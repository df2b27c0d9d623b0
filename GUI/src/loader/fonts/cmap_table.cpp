/*
 * Stores code mappings as packed 16-bit ranges and answers lookups by binary search, first in the
 * CMap asked and then along the CMaps it uses. Building only appends codespaces and ranges, so
 * cmap_sort must run before the first lookup or codes can be missed. Decoding cuts the bytes into
 * codes by the codespaces; a lookup then turns a code into one value or several. Values that do
 * not run on with their codes sit in a side table, and a range refers to them by index, which is
 * meaningful only with the CMap that owns the range.
 */
#include "cmap_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kInitialCapacity = 256;

// Capacities run 0, 256, 384, 576: growing by half keeps reallocations few as items are added one
// by one.
int growCapacity(int capacity)
{
    return capacity == 0 ? kInitialCapacity : capacity * 3 / 2;
}

// The range holding `code` in this CMap alone, or null.
const cmap_range* findRange(const cmap_table* cmap, unsigned code)
{
    // The halving relies on ranges sorted by low. With no ranges r starts at -1 and the loop is
    // skipped.
    int l = 0, r = cmap->range_count - 1;
    while (l <= r) {
        const int m = (l + r) / 2;
        const cmap_range& range = cmap->ranges[m];
        if (code < range.low)
            r = m - 1;
        else if (code > unsigned(cmap_range_high(range)))
            l = m + 1;
        else
            return &range;
    }
    return nullptr;
}

// The range for `code` along the chain of used CMaps, with the CMap that
// holds it.
const cmap_range* findInChain(const cmap_table* cmap, unsigned code, const cmap_table** owner)
{
    // A chain is depth-limited when it is loaded; the loop bound only guards
    // against a cycle built by hand.
    for (int depth = 0; cmap && depth < 64; cmap = cmap->usecmap, ++depth) {
        // The nearest CMap wins, so a range here overrides what a used CMap says for the same
        // code.
        if (const cmap_range* r = findRange(cmap, code)) {
            *owner = cmap;
            return r;
        }
    }
    return nullptr;
}

// An index past the end reads as 0, so a range whose offset is too large cannot reach outside the
// array.
unsigned tableValue(const cmap_table* cmap, unsigned index)
{
    return index < unsigned(cmap->table_count) ? cmap->table[index] : 0u;
}

} // namespace

cmap_table* cmap_create()
{
    // calloc leaves the counts, pointers and wmode at zero, so the new CMap is empty and can be
    // dropped at once.
    auto* c = static_cast<cmap_table*>(std::calloc(1, sizeof(cmap_table)));
    if (!c)
        throw std::bad_alloc();
    c->refs = 1;
    return c;
}

void drop_cmap(cmap_table* cmap)
{
    if (!cmap || cmap->refs < 0)
        return;
    if (--cmap->refs > 0)
        return;
    // The last reference also gives up the one held on the used CMap, which may free further CMaps
    // down the chain.
    drop_cmap(cmap->usecmap);
    std::free(cmap->ranges);
    std::free(cmap->table);
    std::free(cmap);
}

unsigned cmap_decode_code(const cmap_table* cmap, const unsigned char* bytes, const unsigned char* end,
                          int* length)
{
    unsigned c = 0;
    // Codes are tried shortest first, with the bytes joined high byte first. Given a one-byte
    // range 00-7F and a two-byte range 8140-FEFE, the bytes 82 A0 fail as 0x82 and then match as
    // 0x82A0 with length 2.
    for (int n = 1; n <= 4; ++n) {
        if (bytes + n > end)
            break;
        c = (c << 8) | bytes[n - 1];
        for (int i = 0; i < cmap->codespace_count; ++i) {
            const codespace_range& s = cmap->codespaces[i];
            if (s.byte_count == n && c >= s.low && c <= s.high) {
                *length = n;
                return c;
            }
        }
    }
    *length = 1;
    // One byte counts as consumed when nothing matched, so a caller stepping by the length moves
    // on. The length is 1 even when no bytes were left, so the caller has to test for the end
    // itself.
    return 0;
}

int cmap_lookup(const cmap_table* cmap, unsigned code)
{
    const cmap_table* owner = nullptr;
    const cmap_range* r = findInChain(cmap, code, &owner);
    if (!r)
        return -1;
    switch (cmap_range_kind(*r)) {
    case CmapSingle:
    // A range from 0x20 with offset 100 maps 0x25 to 105.
    case CmapRange: return int(r->offset + (code - r->low));
    // The index belongs to the CMap that holds the range, which need not be the one that was
    // asked.
    case CmapTable: return int(tableValue(owner, r->offset + (code - r->low)));
    default: return -1;
    }
}

int cmap_lookup_full(const cmap_table* cmap, unsigned code, int* out)
{
    const cmap_table* owner = nullptr;
    const cmap_range* r = findInChain(cmap, code, &owner);
    if (!r)
        return 0;
    switch (cmap_range_kind(*r)) {
    case CmapSingle:
    case CmapRange: out[0] = int(r->offset + (code - r->low)); return 1;
    case CmapTable: out[0] = int(tableValue(owner, r->offset + (code - r->low))); return 1;
    default: {
        // The entry at the offset is the number of values and the values follow it: with offset
        // 10, table[10] = 2 puts them at 11 and 12. The cap keeps the writes within an out array
        // of CMAP_MAX_MULTI.
        int n = int(tableValue(owner, r->offset));
        n = std::min(n, CMAP_MAX_MULTI);
        for (int i = 0; i < n; ++i)
            out[i] = int(tableValue(owner, r->offset + 1 + unsigned(i)));
        return n;
    }
    }
}

std::vector<code_span> cmap_mapped_spans(const cmap_table* cmap)
{
    std::vector<code_span> spans;
    for (int depth = 0; cmap && depth < 64; cmap = cmap->usecmap, ++depth)
        for (int i = 0; i < cmap->range_count; ++i)
            spans.push_back({cmap->ranges[i].low, unsigned(cmap_range_high(cmap->ranges[i]))});
    // The spans come from several CMaps and may interleave; the single merging pass below needs
    // them ordered by low.
    std::sort(spans.begin(), spans.end(), [](const code_span& a, const code_span& b) { return a.low < b.low; });
    std::vector<code_span> merged;
    for (const code_span& s : spans) {
        // Spans that merely touch are joined too: 10-20 and 21-30 become 10-30. The second high is
        // compared because a span may lie wholly inside the one before it.
        if (!merged.empty() && s.low <= merged.back().high + 1)
            merged.back().high = std::max(merged.back().high, s.high);
        else
            merged.push_back(s);
    }
    return merged;
}

void cmap_add_codespace(cmap_table* cmap, unsigned low, unsigned high, int byteCount)
{
    if (cmap->codespace_count >= CMAP_MAX_CODESPACES)
        return;
    codespace_range& s = cmap->codespaces[cmap->codespace_count++];
    s.byte_count = std::uint16_t(byteCount);
    s.low = std::uint16_t(low);
    s.high = std::uint16_t(high);
}

void cmap_add_table_value(cmap_table* cmap, unsigned value)
{
    if (cmap->table_count >= CMAP_MAX_TABLE_VALUES)
        return;
    if (cmap->table_count + 1 > cmap->table_capacity) {
        // The last step is cut to the table's limit, which keeps every index within the 16 bits of
        // a range's offset.
        const int capacity = std::min(growCapacity(cmap->table_capacity), CMAP_MAX_TABLE_VALUES);
        void* p = std::realloc(cmap->table, size_t(capacity) * sizeof(std::uint16_t));
        if (!p)
            throw std::bad_alloc();
        // Stored only after the null test: a failed realloc leaves the old block valid and still
        // owned by the CMap.
        cmap->table = static_cast<std::uint16_t*>(p);
        cmap->table_capacity = capacity;
    }
    cmap->table[cmap->table_count++] = std::uint16_t(value);
}

namespace {

void appendRange(cmap_table* cmap, unsigned low, unsigned high, int kind, unsigned offset)
{
    if (cmap->range_count + 1 > cmap->range_capacity) {
        const int capacity = growCapacity(cmap->range_capacity);
        void* p = std::realloc(cmap->ranges, size_t(capacity) * sizeof(cmap_range));
        if (!p)
            throw std::bad_alloc();
        cmap->ranges = static_cast<cmap_range*>(p);
        cmap->range_capacity = capacity;
    }
    cmap_range& r = cmap->ranges[cmap->range_count++];
    r.low = std::uint16_t(low);
    // The kind takes the low two bits and leaves 14 for the extent, hence the limit of 16383,
    // which the caller must have applied. 0x20 to 0x7E as CmapRange is 94 * 4 + 1 = 377.
    r.extent_kind = std::uint16_t(((high - low) << 2) | unsigned(kind));
    r.offset = std::uint16_t(offset);
}

} // namespace

void cmap_add_range(cmap_table* cmap, unsigned low, unsigned high, int kind, unsigned offset)
{
    // Codes are 16 bits: a range starting past them maps nothing, one ending
    // past them ends at 0xFFFF.
    if (low > 0xFFFF || high < low)
        return;
    high = std::min(high, 0xFFFFu);
    // Neighbouring pieces share their boundary code, which gets the same value from either:
    // 0-20000 with offset 0 becomes 0-16383 with offset 0 and 16383-20000 with offset 16383.
    while (high - low > unsigned(CMAP_MAX_RANGE_EXTENT)) {
        appendRange(cmap, low, low + CMAP_MAX_RANGE_EXTENT, kind, offset);
        low += CMAP_MAX_RANGE_EXTENT;
        offset += CMAP_MAX_RANGE_EXTENT;
    }
    appendRange(cmap, low, high, kind, offset);
}

void cmap_map_range(cmap_table* cmap, unsigned low, unsigned high, unsigned offset)
{
    cmap_add_range(cmap, low, high, low == high ? CmapSingle : CmapRange, offset);
}

void cmap_map_one_to_many(cmap_table* cmap, unsigned code, const int* values, int count)
{
    if (count <= 0)
        return;
    // Stored as a plain single so that cmap_lookup, which answers -1 for CmapMulti, can find it
    // too.
    if (count == 1) {
        cmap_add_range(cmap, code, code, CmapSingle, unsigned(values[0]));
        return;
    }
    // A high and a low surrogate together are one character past U+FFFF, not two values; no range
    // is added for them.
    if (count == 2 && values[0] >= 0xD800 && values[0] <= 0xDBFF && values[1] >= 0xDC00
        && values[1] <= 0xDFFF)
        return;
    count = std::min(count, CMAP_MAX_MULTI);
    // Room is checked before the first write, because cmap_add_table_value drops values silently
    // and a count must not stand in the table without its values.
    if (cmap->table_count + count > CMAP_MAX_TABLE_VALUES - 2)
        return;
    const unsigned at = unsigned(cmap->table_count);
    cmap_add_table_value(cmap, unsigned(count));
    for (int i = 0; i < count; ++i)
        cmap_add_table_value(cmap, unsigned(values[i]));
    cmap_add_range(cmap, code, code, CmapMulti, at);
}

void cmap_sort(cmap_table* cmap)
{
    if (cmap->range_count == 0)
        return;
    std::stable_sort(cmap->ranges, cmap->ranges + cmap->range_count,
                     [](const cmap_range& x, const cmap_range& y) { return x.low < y.low; });
    // With the table full the ranges stay sorted but unmerged, which lookups can use just as well.
    if (cmap->table_count >= CMAP_MAX_TABLE_VALUES)
        return;
    auto setExtent = [](cmap_range& r, unsigned high, int kind) {
        r.extent_kind = std::uint16_t(((high - r.low) << 2) | unsigned(kind));
    };
    // Merging works in place: out never passes i, and b is a copy, so writing an output range
    // cannot spoil the one being read.
    int out = 0;   // index of a, the last output range
    for (int i = 1; i < cmap->range_count; ++i) {
        cmap_range& a = cmap->ranges[out];
        const cmap_range b = cmap->ranges[i];
        const int ak = cmap_range_kind(a), bk = cmap_range_kind(b);
        const unsigned ah = unsigned(cmap_range_high(a)), bh = unsigned(cmap_range_high(b));
        bool merged = false;
        if (bk != CmapMulti && ak != CmapMulti && ah + 1 == b.low) {
            // Codes 10-12 at offset 50 run on into code 13 at 53, since 50 + 2 + 1 = 53, and
            // become 10-13 at 50.
            const bool valuesContinue = unsigned(a.offset) + (ah - a.low) + 1 == b.offset;
            const bool fits = bh - a.low <= unsigned(CMAP_MAX_RANGE_EXTENT);
            if (valuesContinue && (ak == CmapSingle || ak == CmapRange) && fits) {
                setExtent(a, bh, CmapRange);
                merged = true;
            } else if (!valuesContinue && ak == CmapSingle && bk == CmapSingle
                       && cmap->table_count + 2 <= CMAP_MAX_TABLE_VALUES) {
                // Neighbouring singles with unrelated values share one range through the table: 5
                // to 70 and 6 to 40 become range 5-6, whose offset is the index where 70 and then
                // 40 are stored.
                const unsigned at = unsigned(cmap->table_count);
                cmap_add_table_value(cmap, a.offset);
                cmap_add_table_value(cmap, b.offset);
                a.offset = std::uint16_t(at);
                setExtent(a, bh, CmapTable);
                merged = true;
            } else if (ak == CmapTable && bk == CmapSingle && fits
                       && cmap->table_count < CMAP_MAX_TABLE_VALUES
                       && unsigned(a.offset) + (ah - a.low) + 1 == unsigned(cmap->table_count)) {
                // This works only while a's values are the last in the table, as tested above; the
                // new value then lands right behind them, where the index for b's code points.
                cmap_add_table_value(cmap, b.offset);
                setExtent(a, bh, CmapTable);
                merged = true;
            }
        }
        if (!merged)
            cmap->ranges[++out] = b;
    }
    cmap->range_count = out + 1;
}

void cmap_set_usecmap(cmap_table* cmap, cmap_table* used)
{
    drop_cmap(cmap->usecmap);
    cmap->usecmap = used;
    if (!used)
        return;
    // A negative count marks a CMap that drop_cmap never frees, so it must not be counted up
    // either.
    if (used->refs >= 0)
        ++used->refs;
    // The codespaces are copied, not shared, so the used CMap must have its own in place before
    // this call.
    if (cmap->codespace_count == 0) {
        cmap->codespace_count = used->codespace_count;
        std::memcpy(cmap->codespaces, used->codespaces, sizeof cmap->codespaces);
    }
}
