/*
 * Finds the pages of an XPS package and loads them on demand. Opening walks from the package
 * relationships to the start part, then through each fixed document it lists, and every
 * PageContent met on the way adds a page entry. Parts come from the zip as one entry or, failing
 * that, joined from interleaved pieces. A page's element tree is parsed at its first load and kept
 * on the entry until the page is freed or the document closed; a non-null root is what marks a
 * page as loaded.
 */
#include "xps_package.h"

#include "font.h"
#include "graphics_log.h"
#include "input_bounds.h"
#include "memory.h"
#include "part_name.h"
#include "string_util.h"
#include "xml.h"
#include "ZipReader.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kNameSize = 1024;
// The page-side bound, in the 1/96-inch units of a FixedPage.
constexpr double kMaxPageSideXps = bounds::kMaxPageSide * 96.0 / 72.0;

// The number at the start of a Width or Height value: XPS lengths are real
// numbers (a page of 595 points is 793.333... units), so the fraction is
// kept. Leading blanks and a sign are taken, the rest after the number is
// ignored; no number, NaN or an infinity gives 0, and values beyond the
// range of a double saturate.
double read_side(const char* text)
{
    if (!text)
        return 0;
    const char* s = text;
    while (*s == ' ' || *s == '\t') ++s;
    bool negative = false;
    // Either sign is stepped over, but only a minus sets the flag, so "-12.5" is read as 12.5 and
    // negated at the end.
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    // from_chars would also read "inf" and "nan"; a length starts with a
    // digit or a point.
    if (!((*s >= '0' && *s <= '9') || *s == '.'))
        return 0;
    double value = 0;
    // from_chars ignores the locale and accepts no leading plus sign, hence the sign handling
    // above. "793.33in" gives 793.33 and the unit is left unread.
    const auto [stop, error] = std::from_chars(s, s + std::strlen(s), value);
    if (error == std::errc::invalid_argument || stop == s)
        return 0;
    if (error == std::errc::result_out_of_range) {
        // Too small to hold reads as 0, too large as the largest double.
        const char* e = std::find_if(s, stop, [](char c) { return c == 'e' || c == 'E'; });
        // from_chars leaves value untouched on a range error, so the exponent's sign decides:
        // 1e-400 gives 0 and 1e400 the largest double. The test on e comes first so that e[1] is
        // read only inside the number.
        const bool tiny = e + 1 < stop && e[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::max();
    }
    if (!std::isfinite(value))
        return 0;
    return negative ? -value : value;
}

// Appends a page unless the page limit is reached or the part is already listed, so the first
// mention of a part fixes its place. The sides are those of the PageContent element, 0 when
// absent, until xps_load_page replaces them with the page's own.
void add_page(XpsDocument* doc, const char* name, double width, double height)
{
    if (doc->page_count >= bounds::kMaxPages || !doc->page_names.insert(name).second)
        return;
    // Raw memory with no constructor run, so the pointers are set by hand and the entry is later
    // released with std::free.
    auto* page = static_cast<XpsPageEntry*>(mem_alloc(sizeof(XpsPageEntry)));
    if (!page)
        return;
    page->name = str_duplicate(name);
    if (!page->name) {
        std::free(page);
        return;
    }
    page->width = width;
    page->height = height;
    page->root = nullptr;
    page->next = nullptr;
    if (doc->last_page)
        doc->last_page->next = page;
    else
        doc->first_page = page;
    doc->last_page = page;
    // The list and the index hold the same entries in the same order, and page_count grows with
    // them; page_at relies on that for its bounds check.
    doc->page_index.push_back(page);
    ++doc->page_count;
}

void look_at_element(XpsDocument* doc, const xml_node* node)
{
    char resolved[kNameSize];
    if (std::strcmp(node->name, "Relationship") == 0) {
        const char* target = xml_attribute_get(node, "Target");
        const char* type = xml_attribute_get(node, "Type");
        if (target && type) {
            url_resolve(resolved, doc->walk_base, target, sizeof resolved);
            if (std::strcmp(type, kXpsFixedRepresentationType) == 0) {
                // A later relationship of this type replaces an earlier one, whose name is freed
                // first.
                std::free(doc->start_part);
                doc->start_part = str_duplicate(resolved);
            }
        }
    } else if (std::strcmp(node->name, "DocumentReference") == 0) {
        if (const char* source = xml_attribute_get(node, "Source")) {
            url_resolve(resolved, doc->walk_base, source, sizeof resolved);
            bool listed = false;
            // Listing each fixed document once is also what lets the loop in xps_open_document end
            // when documents refer to each other.
            for (const std::string& d : doc->fixed_documents)
                listed = listed || d == resolved;
            if (!listed)
                doc->fixed_documents.emplace_back(resolved);
        }
    } else if (std::strcmp(node->name, "PageContent") == 0) {
        const double width = read_side(xml_attribute_get(node, "Width"));
        const double height = read_side(xml_attribute_get(node, "Height"));
        if (const char* source = xml_attribute_get(node, "Source")) {
            url_resolve(resolved, doc->walk_base, source, sizeof resolved);
            add_page(doc, resolved, width, height);
        }
    }
}

// Children before the element itself, then its following siblings; walked
// with the parent links, so nesting depth costs nothing.
void visit_elements(XpsDocument* doc, const xml_node* root)
{
    const xml_node* node = root;
    while (node && node->down) node = node->down;
    while (node) {
        look_at_element(doc, node);
        if (node->next) {
            node = node->next;
            while (node->down) node = node->down;
        } else {
            // A parent is reached only after its last child, so it is looked at without descending
            // again: A holding B and C is visited as B, C, A.
            node = node->up;
        }
    }
}

bool walk_part(XpsContext* ctx, XpsDocument* doc, const char* name)
{
    part_buffer* part = xps_read_part(ctx, name);
    if (!part)
        return false;
    // The folder that relative names in this part start from: /Documents/1/FixedDocument.fdoc
    // gives /Documents/1. A relationships part counts from the folder above its _rels, so
    // /_rels/.rels gives an empty base.
    char base[kNameSize];
    str_copy_bounded(base, name, sizeof base);
    if (char* slash = std::strrchr(base, '/'))
        *slash = 0;
    else
        base[0] = 0;
    if (char* rels = std::strstr(base, "/_rels"))
        *rels = 0;

    xml_node* root = xml_parse(part->data, part->size);
    if (!root) {
        part_buffer_release(part);
        return false;
    }
    doc->walk_base = base;
    doc->walk_part = name;
    visit_elements(doc, root);
    // Both pointers refer to storage valid only during this walk, so they are cleared before
    // returning.
    doc->walk_base = nullptr;
    doc->walk_part = nullptr;
    xml_node_release(root);
    part_buffer_release(part);
    return true;
}

QByteArray readXpsPieces(ZipReader* reader, const QString& name);

// The zip entry name of a part name: without its leading "/" and leading
// "../" steps (only whole steps: a name such as "1..fpage" is kept).
QString zipEntryName(const QString& partName)
{
    QString name = partName;
    // The slash goes first, so that "/../Documents/a.fpage" also loses its step and becomes
    // "Documents/a.fpage".
    if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    while (name.startsWith(QLatin1String("../")))
        name.remove(0, 3);
    return name;
}

XpsPageEntry* page_at(XpsDocument* doc, int index)
{
    return index >= 0 && index < doc->page_count ? doc->page_index[std::size_t(index)] : nullptr;
}

} // namespace

QByteArray readXpsPart(ZipReaderHandle* zip, const QString& partName)
{
    if (!zip || !zip->reader)
        return {};
    const QString name = zipEntryName(partName);
    const QByteArray data = zip->reader->fileData(name);
    return data.isEmpty() ? readXpsPieces(zip->reader.get(), name) : data;
}

namespace {

// Joins pieces in number order. The first number without a .piece entry is the one tried as
// .last.piece: with pieces 0 and 1 present, [2].last.piece ends the part. A part in a single piece
// is just [0].last.piece, and no pieces at all give an empty result.
QByteArray readXpsPieces(ZipReader* reader, const QString& name)
{
    QByteArray data;
    int i = 0;
    for (;; ++i) {
        const QByteArray piece = reader->fileData(name + QStringLiteral("/[%1].piece").arg(i));
        if (piece.isEmpty())
            break;
        data += piece;
    }
    data += reader->fileData(name + QStringLiteral("/[%1].last.piece").arg(i));
    return data;
}

} // namespace

QByteArray readXpsPartPrefix(ZipReaderHandle* zip, const QString& partName, qint64 maxBytes)
{
    if (!zip || !zip->reader)
        return {};
    const QString name = zipEntryName(partName);
    const QByteArray data = zip->reader->fileDataPrefix(name, maxBytes);
    if (!data.isEmpty())
        return data;
    // Only the first piece is used, so the result can be shorter than maxBytes even when more
    // pieces follow.
    const QByteArray piece = zip->reader->fileDataPrefix(name + QStringLiteral("/[0].piece"), maxBytes);
    if (!piece.isEmpty())
        return piece;
    return zip->reader->fileDataPrefix(name + QStringLiteral("/[0].last.piece"), maxBytes);
}

QByteArray xps_read_part_bytes(XpsContext* ctx, const char* name)
{
    return readXpsPart(&ctx->zip, QString::fromLatin1(name));
}

// Returns a buffer the caller releases with part_buffer_release, or null when nothing could be
// read.
part_buffer* xps_read_part(XpsContext* ctx, const char* name)
{
    // A whole part is read once, into the buffer it is handed over in.
    ZipReader* reader = ctx->zip.reader.get();
    if (!reader)
        return nullptr;
    const QString entry = zipEntryName(QString::fromLatin1(name));
    part_buffer* part = nullptr;
    const qint64 size = reader->fileDataInto(entry, [&](qint64 n) {
        part = part_buffer_create(name, n);
        return part ? part->data : nullptr;
    });
    if (size > 0)
        return part;
    // The buffer may have been created before the read failed, so it is given back before the
    // pieces get one of their own.
    part_buffer_release(part);
    // Not there whole (or refused): interleaved pieces, joined.
    const QByteArray data = readXpsPieces(reader, entry);
    if (data.isEmpty())
        return nullptr;
    part = part_buffer_create(name, data.size());
    if (part)
        std::memcpy(part->data, data.constData(), std::size_t(data.size()));
    return part;
}

// Always returns a document, which the caller closes with xps_close_document; on failure it holds
// whatever pages were found so far, possibly none. The order matters: the relationships name the
// start part, and the start part lists the fixed documents.
XpsDocument* xps_open_document(XpsContext* ctx)
{
    auto* doc = new XpsDocument;
    if (!walk_part(ctx, doc, "/_rels/.rels") || !doc->start_part)
        return doc;
    if (!walk_part(ctx, doc, doc->start_part))
        return doc;
    // The list may grow while it is walked (a fixed document naming another).
    for (std::size_t i = 0; i < doc->fixed_documents.size(); ++i) {
        // A copy, because the walk can append to the vector and move its strings while the name is
        // still in use.
        const std::string name = doc->fixed_documents[i];
        // An unreadable fixed document ends the walk, and pages of the earlier ones stay.
        if (!walk_part(ctx, doc, name.c_str()))
            break;
    }
    return doc;
}

int xps_count_pages(XpsContext*, XpsDocument* doc)
{
    return doc ? doc->page_count : 0;
}

namespace {

// The page sides as xps_load_page takes them from the FixedPage element:
// false when the element is not a FixedPage or a side is missing or not
// positive; sides past the page bound are cut to it with a log line.
bool page_sides(const char* element, const char* width_text, const char* height_text, double* width,
                double* height)
{
    double w = read_side(width_text), h = read_side(height_text);
    if (std::strcmp(element, "FixedPage") != 0 || !width_text || !height_text || w <= 0 || h <= 0)
        return false;
    // Each side is cut on its own, so a page too long in one direction keeps its other side.
    if (w > kMaxPageSideXps || h > kMaxPageSideXps) {
        graphics_log("xps: page larger than the page bound, cut to it");
        w = std::min(w, kMaxPageSideXps);
        h = std::min(h, kMaxPageSideXps);
    }
    *width = w;
    *height = h;
    return true;
}

} // namespace

// Gives a page's size without loading it: the stored sides if its tree is present, otherwise those
// in the first start tag of the part's head. Nothing is stored on the entry. Returns 0, or -1 with
// both outputs untouched.
int xps_read_page_size(XpsContext* ctx, XpsDocument* doc, int index, double* width, double* height)
{
    XpsPageEntry* page = doc ? page_at(doc, index) : nullptr;
    if (!page)
        return -1;
    if (page->root) {
        *width = page->width;
        *height = page->height;
        return 0;
    }
    const QByteArray head = readXpsPartPrefix(&ctx->zip, QString::fromLatin1(page->name), kXpsPageHeadBytes);
    QXmlStreamReader xml(head);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Also reached when the head ends before the first start tag is complete.
        if (token == QXmlStreamReader::Invalid)
            return -1;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QByteArray element = xml.name().toUtf8();
        const QXmlStreamAttributes attributes = xml.attributes();
        const bool hasWidth = attributes.hasAttribute(QLatin1String("Width"));
        const bool hasHeight = attributes.hasAttribute(QLatin1String("Height"));
        const QByteArray w = attributes.value(QLatin1String("Width")).toUtf8();
        const QByteArray h = attributes.value(QLatin1String("Height")).toUtf8();
        double pw = 0, ph = 0;
        if (!page_sides(element.constData(), hasWidth ? w.constData() : nullptr,
                        hasHeight ? h.constData() : nullptr, &pw, &ph))
            return -1;
        *width = pw;
        *height = ph;
        return 0;
    }
    return -1;
}

// Parses a page's part unless its tree is already there. The entry is handed out before the part
// is read, so *out is set even when loading fails; it stays owned by the document.
int xps_load_page(XpsContext* ctx, XpsPageEntry** out, XpsDocument* doc, int index)
{
    XpsPageEntry* page = doc ? page_at(doc, index) : nullptr;
    if (!page)
        return -1;
    *out = page;
    if (page->root)
        return 0;
    part_buffer* part = xps_read_part(ctx, page->name);
    if (!part)
        return -1;
    xml_node* root = xml_parse(part->data, part->size);
    part_buffer_release(part);
    if (!root)
        return -1;
    double width = 0, height = 0;
    if (!page_sides(root->name, xml_attribute_get(root, "Width"), xml_attribute_get(root, "Height"), &width,
                    &height)) {
        xml_node_release(root);
        return -1;
    }
    // Stored only after every check has passed, so a failed load leaves the entry as it was and
    // can be tried again.
    page->width = width;
    page->height = height;
    page->root = root;
    return 0;
}

void xps_free_page(XpsContext*, XpsPageEntry* page)
{
    if (!page)
        return;
    xml_node_release(page->root);
    // Marks the page as not loaded; otherwise the next load would hand out the released tree and
    // closing would release it again. Name and sides stay, so the page can be loaded anew.
    page->root = nullptr;
}

void xps_close_document(XpsContext*, XpsDocument* doc)
{
    if (!doc)
        return;
    for (XpsFontCacheEntry* f = doc->font_cache; f;) {
        XpsFontCacheEntry* next = f->next;
        if (f->face) {
            // Makes the release below count as the last one, whatever the count was, so faces from
            // this cache must not be used after closing.
            f->face->refs = 1;
            font_release(f->face);
        }
        std::free(f->name);
        std::free(f);
        f = next;
    }
    // Frees the entries through the list alone; page_index points at the same ones. The next
    // pointer is read before its entry goes.
    for (XpsPageEntry* p = doc->first_page; p;) {
        XpsPageEntry* next = p->next;
        xml_node_release(p->root);
        std::free(p->name);
        std::free(p);
        p = next;
    }
    std::free(doc->start_part);
    delete doc;
}
