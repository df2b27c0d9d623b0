#pragma once
// An XPS package held open for reading: the part lookup every XPS reader
// uses, the walk that finds the fixed documents and their pages, and the
// loading of one page's FixedPage tree. Plain records, plain functions.
//
// Threads: a package is opened on the GUI thread and afterwards used only by
// the XPS loader thread, which also closes it. Nothing here locks.

#include "ZipHandle.h"
#include "package_part.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

struct font;
struct xml_node;
class XpsDrawState;

// The relationship type that marks the start part (the fixed document
// sequence) in XPS 1.0.
inline constexpr char kXpsFixedRepresentationType[] =
    "http://schemas.microsoft.com/xps/2005/06/fixedrepresentation";

// The draw state (not owned) and the package's zip reader (owned).
struct XpsContext {
    XpsDrawState* draw_state = nullptr;
    ZipReaderHandle zip;
};

struct XpsPageEntry {
    char* name;             // owned, resolved, with its leading "/"
    double width, height;   // XPS units (1/96 inch), fraction kept
    xml_node* root;         // the loaded FixedPage tree, null while not loaded
    XpsPageEntry* next;
};

// One loaded font of the document (filled by the font code).
struct XpsFontCacheEntry {
    char* name;             // owned part name
    font* face;             // one reference held
    XpsFontCacheEntry* next;
};

struct XpsDocument {
    char* start_part = nullptr;              // owned; null when none was found
    std::vector<std::string> fixed_documents;
    XpsPageEntry* first_page = nullptr;
    XpsPageEntry* last_page = nullptr;
    int page_count = 0;
    std::vector<XpsPageEntry*> page_index;   // the list's entries by index
    std::unordered_set<std::string> page_names;
    XpsFontCacheEntry* font_cache = nullptr;
    // Set only while a part is walked.
    const char* walk_base = nullptr;
    const char* walk_part = nullptr;
};

// The bytes of a part, empty when it is missing. A leading "/" and leading
// "../" steps are removed before the lookup; a part missing whole is looked
// for as interleaved pieces name/[0].piece, name/[1].piece ... and
// name/[n].last.piece, joined.
QByteArray readXpsPart(ZipReaderHandle* zip, const QString& name);
// The part in a new part_buffer (zero-terminated), or null when it is
// missing or empty.
part_buffer* xps_read_part(XpsContext* ctx, const char* name);
QByteArray xps_read_part_bytes(XpsContext* ctx, const char* name);

// Walks "/_rels/.rels", the start part and the fixed documents; never null.
// Whatever was found before a part failed is kept.
XpsDocument* xps_open_document(XpsContext* ctx);
int xps_count_pages(XpsContext* ctx, XpsDocument* doc);
// 0 with *page loaded (its FixedPage tree parsed, its width and height
// taken from the tree), -1 when the index is out of range or the part is
// missing, unparsable, not a FixedPage, or without a positive Width and
// Height. Sides above the page-side bound (bounds::kMaxPageSide points, in
// 1/96-inch units) are cut to it with a log line.
int xps_load_page(XpsContext* ctx, XpsPageEntry** page, XpsDocument* doc, int index);
// Width and height (1/96 inch) of page `index` from the start tag of its
// part, read from at most the part's first kXpsPageHeadBytes (inflating no
// further) with the checks and the cut of xps_load_page: 0, or -1 when the
// start tag is not there or fails them (the caller may load the page to
// know). The page is not loaded, so opening a package does not inflate
// every page in full before the pages are drawn.
inline constexpr qint64 kXpsPageHeadBytes = 64 * 1024;
int xps_read_page_size(XpsContext* ctx, XpsDocument* doc, int index, double* width, double* height);
// The first maxBytes bytes of a part (or of its first piece), as
// readXpsPart finds it.
QByteArray readXpsPartPrefix(ZipReaderHandle* zip, const QString& name, qint64 maxBytes);
// Releases the page's tree; the entry stays in the list.
void xps_free_page(XpsContext* ctx, XpsPageEntry* page);
// Releases the font cache (every font destroyed whatever references
// remain), the page and document lists and the record.
void xps_close_document(XpsContext* ctx, XpsDocument* doc);
