#pragma once
// The XPS page interpreter: walks a loaded FixedPage tree (resource
// dictionaries, Canvas groups, Path and Glyphs elements, brushes) and hands
// what it draws to the XpsDrawState. Coordinates here are XPS units.
//
// Hostile pages: nesting of canvases and visual brushes, and chains of
// dictionaries through Source, are bounded by bounds::kMaxXpsNesting; a
// dictionary part already being read is not read again; tiling brushes draw
// at most bounds::kMaxXpsTilesPerBrush tiles. Past a bound the element is
// skipped with a log line.
//
// Threads: the XPS loader thread, on the package the page loop holds.

#include "geometry.h"
#include "package_part.h"
#include "xps_package.h"

#include <string>
#include <vector>

class QByteArray;
class QImage;
class XpsDrawState;
struct xml_node;

inline constexpr int kXpsUriSize = 1024;

// What every drawing function is handed: the output, the package, and the
// document and page being drawn (set by xps_draw_fixed_page).
struct XpsPageDrawer {
    XpsDrawState* draw_state = nullptr;
    XpsContext* ctx = nullptr;
    XpsDocument* doc = nullptr;
    XpsPageEntry* page = nullptr;
    // Canvases and visuals open around the element being drawn.
    int depth = 0;
    // Tiles the page's brushes have drawn (bounds::kMaxXpsTilesPerPage).
    long long tiles_drawn = 0;
    // Dictionary parts being read (a Source chain), to refuse a cycle.
    std::vector<std::string> dictionary_parts;
};

void xps_draw_fixed_page(XpsPageDrawer* drawer, XpsDocument* doc, XpsPageEntry* page);
void xps_draw_canvas(XpsPageDrawer* drawer, matrix ctm, rect area, const char* base_uri, resource_entry* dict,
                     xml_node* root);
void xps_draw_path(XpsPageDrawer* drawer, matrix ctm, const char* base_uri, resource_entry* dict, xml_node* root);
void xps_draw_glyphs(XpsPageDrawer* drawer, matrix ctm, const char* base_uri, resource_entry* dict, xml_node* root);
// Path, Glyphs or Canvas by name; anything else is ignored.
void xps_draw_element(XpsPageDrawer* drawer, matrix ctm, rect area, const char* base_uri, resource_entry* dict,
                      xml_node* node);
// 0 with a new dictionary in *out (its parent: `parent`), -1 when none.
int xps_parse_resource_dictionary(XpsPageDrawer* drawer, resource_entry** out, resource_entry* parent,
                                  const char* base_uri, xml_node* root);
// Pushes one clip level from the Clip text or else the clip element.
void xps_clip(XpsPageDrawer* drawer, matrix ctm, resource_entry* dict, const char* clip_text, xml_node* clip_node);

// Brushes other than solid colours (ImageBrush, VisualBrush, gradients)
// over `area` (XPS page space).
void xps_parse_brush(XpsPageDrawer* drawer, matrix ctm, rect area, const char* base_uri, resource_entry* dict,
                     xml_node* node);

// Decodes a picture part (any format QImageReader knows); false when none.
// *resolutionStored (when given) tells whether the file names its
// resolution; a picture that does not is 96 dpi, whatever the screen.
bool xps_read_image(QImage* out, const QByteArray& bytes, bool* resolutionStored = nullptr);

// The part name an attribute names, resolved against the base URI; the
// "{ColorConvertedBitmap image profile}" form names its image.
void xps_resolve_uri(char* out, const char* base_uri, const char* text);
