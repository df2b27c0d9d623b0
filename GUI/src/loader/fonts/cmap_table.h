#pragma once
// One table for the three sorts of CMap the fonts use: encoding CMaps
// (bytes -> character code -> CID), ToUnicode CMaps (code or CID -> one or
// more Unicode values) and glyph CMaps (CID -> Unicode value for a lookup in
// a Unicode charmap).
//
// A CMap is built completely (ranges added, then cmap_sort) before anything
// is looked up in it, and is not changed afterwards. It is counted: the
// creator holds one reference; a CMap used through "usecmap" holds one on the
// CMap it is based on. Built and read on the thread that runs the page.

#include <cstdint>
#include <vector>

inline constexpr int CMAP_NAME_SIZE = 32;
inline constexpr int CMAP_MAX_CODESPACES = 39;
// A range covers at most this many codes (extent and kind share 16 bits).
inline constexpr int CMAP_MAX_RANGE_EXTENT = 16383;
inline constexpr int CMAP_MAX_TABLE_VALUES = 65535;
// cmap_lookup_full writes at most this many values.
inline constexpr int CMAP_MAX_MULTI = 8;

enum CmapRangeKind { CmapSingle = 0, CmapRange = 1, CmapTable = 2, CmapMulti = 3 };

struct codespace_range {
    std::uint16_t byte_count;
    std::uint16_t low;
    std::uint16_t high;
};

struct cmap_range {
    std::uint16_t low;
    std::uint16_t extent_kind;   // (high - low) << 2 | kind
    std::uint16_t offset;
};

struct cmap_table {
    std::int32_t refs;
    char cmap_name[CMAP_NAME_SIZE];
    char usecmap_name[CMAP_NAME_SIZE];
    cmap_table* usecmap;
    std::int32_t wmode;
    std::int32_t codespace_count;
    codespace_range codespaces[CMAP_MAX_CODESPACES + 1];
    std::int32_t range_count, range_capacity;
    cmap_range* ranges;
    std::int32_t table_count, table_capacity;
    std::uint16_t* table;
};

inline int cmap_range_kind(const cmap_range& r) { return r.extent_kind & 3; }
inline int cmap_range_high(const cmap_range& r) { return r.low + (r.extent_kind >> 2); }

cmap_table* cmap_create();
// Null does nothing; a negative count marks a CMap that is never freed.
void drop_cmap(cmap_table* cmap);

// Reads one code from [bytes, end): returns the code and stores its length
// (1 to 4) in *length. Bytes past end are never read.
unsigned cmap_decode_code(const cmap_table* cmap, const unsigned char* bytes, const unsigned char* end,
                          int* length);
// The mapped value, or -1 (unmapped or a one-to-many mapping). The used
// CMaps are searched when this one has no range for the code.
int cmap_lookup(const cmap_table* cmap, unsigned code);
// Writes up to CMAP_MAX_MULTI values; returns how many (0 when unmapped).
int cmap_lookup_full(const cmap_table* cmap, unsigned code, int* out);

// The codes that have a range in this CMap or along its used CMaps, as
// disjoint spans in increasing order: every code cmap_lookup_full maps lies
// in one of them.
struct code_span {
    unsigned low, high;
};
std::vector<code_span> cmap_mapped_spans(const cmap_table* cmap);

void cmap_add_codespace(cmap_table* cmap, unsigned low, unsigned high, int byteCount);
void cmap_add_range(cmap_table* cmap, unsigned low, unsigned high, int kind, unsigned offset);
void cmap_add_table_value(cmap_table* cmap, unsigned value);
void cmap_map_range(cmap_table* cmap, unsigned low, unsigned high, unsigned offset);
void cmap_map_one_to_many(cmap_table* cmap, unsigned code, const int* values, int count);
// Sorts the ranges by their first code and merges neighbours whose codes
// and values continue.
void cmap_sort(cmap_table* cmap);
// Drops the previous used CMap and takes a reference on `used` (may be
// null); a CMap without codespace ranges takes the used one's.
void cmap_set_usecmap(cmap_table* cmap, cmap_table* used);
