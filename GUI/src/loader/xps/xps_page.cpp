#include "xps_page.h"

#include "XpsDrawState.h"
#include "graphics_log.h"
#include "input_bounds.h"
#include "memory.h"
#include "part_name.h"
#include "path.h"
#include "string_util.h"
#include "text_span.h"
#include "xml.h"
#include "xps_fonts.h"
#include "xps_geometry.h"
#include "xps_resource.h"
#include "xps_values.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool named(const xml_node* node, const char* name)
{
    return node && std::strcmp(node->name, name) == 0;
}

// The folder of a part name, up to and including its last '/'.
void folder_of(char* out, const char* name)
{
    str_copy_bounded(out, name, kXpsUriSize);
    if (char* slash = std::strrchr(out, '/'))
        slash[1] = 0;
    else
        out[0] = 0;
}

// The transform of an element: the text, replaced by the element.
matrix element_transform(const char* text, const xml_node* node)
{
    matrix m = matrix_identity;
    if (node)
        xps_parse_matrix_transform(node, &m);
    else if (text)
        xps_parse_render_transform(text, &m);
    return m;
}

struct SolidBrush {
    const char* color = nullptr;
    const char* opacity = nullptr;
};

// A SolidColorBrush element becomes colour text and opacity.
void solid_brush(xml_node** node, const char** color, const char** opacity)
{
    if (named(*node, "SolidColorBrush")) {
        *opacity = xml_attribute_get(*node, "Opacity");
        *color = xml_attribute_get(*node, "Color");
        *node = nullptr;
    }
}

void read_color(const char* text, const char* opacity, colorspace** cs, float* samples)
{
    xps_parse_color(text, cs, samples);
    if (opacity)
        samples[0] = parse_float(opacity);
}

struct Depth {
    explicit Depth(XpsPageDrawer* d) : drawer(d) { ++drawer->depth; }
    ~Depth() { --drawer->depth; }
    XpsPageDrawer* drawer;
};

bool too_deep(XpsPageDrawer* drawer)
{
    if (drawer->depth < bounds::kMaxXpsNesting)
        return false;
    graphics_log("xps: content nested deeper than the bound: skipped");
    return true;
}

} // namespace

void xps_resolve_uri(char* out, const char* base_uri, const char* text)
{
    char name[kXpsUriSize];
    str_copy_bounded(name, text ? text : "", sizeof name);
    // "{ColorConvertedBitmap image profile}": the image part.
    const char kConverted[] = "{ColorConvertedBitmap ";
    if (std::strncmp(name, kConverted, sizeof kConverted - 1) == 0) {
        std::memmove(name, name + sizeof kConverted - 1, std::strlen(name + sizeof kConverted - 1) + 1);
        if (char* end = std::strpbrk(name, " }"))
            *end = 0;
    }
    // Base URIs end in '/'; the resolver joins with one of its own.
    char base[kXpsUriSize];
    str_copy_bounded(base, base_uri ? base_uri : "", sizeof base);
    const std::size_t n = std::strlen(base);
    if (n > 0 && base[n - 1] == '/')
        base[n - 1] = 0;
    url_resolve(out, base, name, kXpsUriSize);
}

int xps_parse_resource_dictionary(XpsPageDrawer* drawer, resource_entry** out, resource_entry* parent,
                                  const char* base_uri, xml_node* root)
{
    *out = nullptr;
    if (!root)
        return -1;
    if (const char* source = xml_attribute_get(root, "Source")) {
        char part_name[kXpsUriSize];
        xps_resolve_uri(part_name, base_uri, source);
        if (drawer->dictionary_parts.size() >= std::size_t(bounds::kMaxXpsNesting)) {
            graphics_log("xps: resource dictionaries chained deeper than the bound: skipped");
            return -1;
        }
        for (const std::string& open : drawer->dictionary_parts) {
            if (str_compare_nocase(open.c_str(), part_name) == 0) {
                graphics_log("xps: resource dictionary that sources itself: skipped");
                return -1;
            }
        }
        part_buffer* part = xps_read_part(drawer->ctx, part_name);
        if (!part)
            return -1;
        xml_node* tree = xml_parse(part->data, part->size);
        part_buffer_release(part);
        if (!named(tree, "ResourceDictionary")) {
            xml_node_release(tree);
            return -1;
        }
        char folder[kXpsUriSize];
        folder_of(folder, part_name);
        drawer->dictionary_parts.push_back(part_name);
        resource_entry* dict = nullptr;
        const int r = xps_parse_resource_dictionary(drawer, &dict, parent, folder, tree);
        drawer->dictionary_parts.pop_back();
        if (r != 0) {
            xml_node_release(tree);
            return -1;
        }
        // The head entry owns the part's tree.
        if (dict->base_xml)
            xml_node_release(tree);
        else
            dict->base_xml = tree;
        *out = dict;
        return 0;
    }

    resource_entry* head = nullptr;
    for (xml_node* node = root->down; node; node = node->next) {
        const char* key = xml_attribute_get(node, "x:Key");
        if (!key)
            continue;
        auto* entry = static_cast<resource_entry*>(mem_alloc(sizeof(resource_entry)));
        if (!entry)
            break;
        entry->name = key;
        entry->base_uri = nullptr;
        entry->base_xml = nullptr;
        entry->data = node;
        entry->next = head;
        entry->parent = nullptr;
        head = entry;
    }
    if (!head)
        return -1;
    head->base_uri = str_duplicate(base_uri ? base_uri : "");
    head->parent = parent;
    *out = head;
    return 0;
}

void xps_clip(XpsPageDrawer* drawer, matrix ctm, resource_entry* dict, const char* clip_text, xml_node* clip_node)
{
    int fill_rule = 0;
    path* p = nullptr;
    if (clip_text)
        p = xps_parse_abbreviated_geometry(clip_text, &fill_rule);
    else if (clip_node)
        p = xps_parse_path_geometry(dict, clip_node, &fill_rule);
    if (!p)
        p = path_create();
    drawer->draw_state->pushClip(p, fill_rule == 0, ctm);
    path_release(p);
}

void xps_draw_fixed_page(XpsPageDrawer* drawer, XpsDocument* doc, XpsPageEntry* page)
{
    drawer->doc = doc;
    drawer->page = page;
    drawer->depth = 0;
    drawer->tiles_drawn = 0;
    drawer->dictionary_parts.clear();
    if (!page || !page->root)
        return;
    char base_uri[kXpsUriSize];
    folder_of(base_uri, page->name);
    const rect area = {0, 0, float(page->width), float(page->height)};
    resource_entry* dict = nullptr;
    for (xml_node* node = page->root->down; node; node = node->next) {
        if (named(node, "FixedPage.Resources")) {
            if (!dict && node->down)
                xps_parse_resource_dictionary(drawer, &dict, nullptr, base_uri, node->down);
        } else {
            xps_draw_element(drawer, matrix_identity, area, base_uri, dict, node);
        }
    }
    resource_list_release(dict);
}

void xps_draw_element(XpsPageDrawer* drawer, matrix ctm, rect area, const char* base_uri, resource_entry* dict,
                      xml_node* node)
{
    if (named(node, "Path"))
        xps_draw_path(drawer, ctm, base_uri, dict, node);
    else if (named(node, "Glyphs"))
        xps_draw_glyphs(drawer, ctm, base_uri, dict, node);
    else if (named(node, "Canvas"))
        xps_draw_canvas(drawer, ctm, area, base_uri, dict, node);
}

void xps_draw_canvas(XpsPageDrawer* drawer, matrix ctm, rect area, const char* base_uri, resource_entry* dict,
                     xml_node* root)
{
    if (too_deep(drawer))
        return;
    const char* transform_att = xml_attribute_get(root, "RenderTransform");
    const char* clip_att = xml_attribute_get(root, "Clip");
    xml_node* transform_tag = nullptr;
    xml_node* clip_tag = nullptr;
    xml_node* resources_tag = nullptr;
    for (xml_node* node = root->down; node; node = node->next) {
        if (named(node, "Canvas.Resources"))
            resources_tag = node->down;
        else if (named(node, "Canvas.Clip"))
            clip_tag = node->down;
        else if (named(node, "Canvas.RenderTransform"))
            transform_tag = node->down;
    }
    resource_entry* own = nullptr;
    if (resources_tag && xps_parse_resource_dictionary(drawer, &own, dict, base_uri, resources_tag) == 0)
        dict = own;
    xps_resolve_resource(dict, &transform_att, &transform_tag, nullptr);
    xps_resolve_resource(dict, &clip_att, &clip_tag, nullptr);

    const matrix m = matrix_multiply(element_transform(transform_att, transform_tag), ctm);
    const bool clipped = clip_att || clip_tag;
    if (clipped)
        xps_clip(drawer, m, dict, clip_att, clip_tag);
    {
        Depth depth(drawer);
        for (xml_node* node = root->down; node; node = node->next)
            xps_draw_element(drawer, m, area, base_uri, dict, node);
    }
    if (clipped)
        drawer->draw_state->popClip();
    resource_list_release(own);
}

void xps_draw_path(XpsPageDrawer* drawer, matrix ctm, const char* base_uri, resource_entry* dict, xml_node* root)
{
    const char* transform_att = xml_attribute_get(root, "RenderTransform");
    const char* clip_att = xml_attribute_get(root, "Clip");
    const char* data_att = xml_attribute_get(root, "Data");
    const char* fill_att = xml_attribute_get(root, "Fill");
    const char* stroke_att = xml_attribute_get(root, "Stroke");
    const char* dash_array = xml_attribute_get(root, "StrokeDashArray");
    const char* dash_cap = xml_attribute_get(root, "StrokeDashCap");
    const char* dash_offset = xml_attribute_get(root, "StrokeDashOffset");
    const char* end_cap = xml_attribute_get(root, "StrokeEndLineCap");
    const char* start_cap = xml_attribute_get(root, "StrokeStartLineCap");
    const char* line_join = xml_attribute_get(root, "StrokeLineJoin");
    const char* miter_limit = xml_attribute_get(root, "StrokeMiterLimit");
    const char* thickness = xml_attribute_get(root, "StrokeThickness");
    xml_node* transform_tag = nullptr;
    xml_node* clip_tag = nullptr;
    xml_node* fill_tag = nullptr;
    xml_node* stroke_tag = nullptr;
    xml_node* data_tag = nullptr;
    for (xml_node* node = root->down; node; node = node->next) {
        if (named(node, "Path.RenderTransform"))
            transform_tag = node->down;
        else if (named(node, "Path.Clip"))
            clip_tag = node->down;
        else if (named(node, "Path.Fill"))
            fill_tag = node->down;
        else if (named(node, "Path.Stroke"))
            stroke_tag = node->down;
        else if (named(node, "Path.Data"))
            data_tag = node->down;
    }
    const char* fill_uri = base_uri;
    const char* stroke_uri = base_uri;
    xps_resolve_resource(dict, &data_att, &data_tag, nullptr);
    xps_resolve_resource(dict, &clip_att, &clip_tag, nullptr);
    xps_resolve_resource(dict, &transform_att, &transform_tag, nullptr);
    xps_resolve_resource(dict, &fill_att, &fill_tag, &fill_uri);
    xps_resolve_resource(dict, &stroke_att, &stroke_tag, &stroke_uri);
    if (!data_att && !data_tag)
        return;

    const char* fill_opacity = nullptr;
    const char* stroke_opacity = nullptr;
    solid_brush(&fill_tag, &fill_att, &fill_opacity);
    solid_brush(&stroke_tag, &stroke_att, &stroke_opacity);

    StrokeStyle style;
    style.start_cap = xps_line_cap(start_cap);
    style.dash_cap = xps_line_cap(dash_cap);
    style.end_cap = xps_line_cap(end_cap);
    style.line_join = line_join && std::strcmp(line_join, "Round") == 0   ? 1
                      : line_join && std::strcmp(line_join, "Bevel") == 0 ? 2
                                                                          : 0;
    style.line_width = thickness ? parse_float(thickness) : 1.0f;
    style.miter_limit = miter_limit ? parse_float(miter_limit) : 10.0f;
    style.dash_phase = dash_offset ? parse_float(dash_offset) * style.line_width : 0.0f;
    if (dash_array) {
        const char* s = dash_array;
        while (*s && style.dash_count < STROKE_MAX_DASHES) {
            while (*s == ' ' || *s == ',' || *s == '\t' || *s == '\r' || *s == '\n')
                ++s;
            if (!*s)
                break;
            const char* end = s;
            const float v = parse_float_end(s, &end);
            if (end == s) {
                ++s;
                continue;
            }
            style.dashes[style.dash_count++] = v * style.line_width;
            s = end;
        }
    }

    const matrix m = matrix_multiply(element_transform(transform_att, transform_tag), ctm);
    const bool clipped = clip_att || clip_tag;
    if (clipped)
        xps_clip(drawer, m, dict, clip_att, clip_tag);

    int fill_rule = 0;
    path* p = data_att ? xps_parse_abbreviated_geometry(data_att, &fill_rule)
                       : xps_parse_path_geometry(dict, data_tag, &fill_rule);
    if (p) {
        const bool has_stroke = stroke_att || stroke_tag;
        const rect area = path_bounds(p, has_stroke ? &style : nullptr, m);
        XpsDrawState* out = drawer->draw_state;
        colorspace* cs = nullptr;
        float samples[XPS_COLOR_SAMPLES];
        if (fill_att) {
            read_color(fill_att, fill_opacity, &cs, samples);
            out->fillPath(p, fill_rule == 0, m, cs, samples + 1, samples[0]);
        }
        if (fill_tag) {
            const rect fill_area = path_bounds(p, nullptr, m);
            out->pushClip(p, fill_rule == 0, m);
            xps_parse_brush(drawer, m, fill_area, fill_uri, dict, fill_tag);
            out->popClip();
        }
        if (stroke_att) {
            read_color(stroke_att, stroke_opacity, &cs, samples);
            out->strokePath(p, style, m, cs, samples + 1, samples[0]);
        }
        if (stroke_tag)
            xps_parse_brush(drawer, m, area, stroke_uri, dict, stroke_tag);
        path_release(p);
    }
    if (clipped)
        drawer->draw_state->popClip();
}

void xps_draw_glyphs(XpsPageDrawer* drawer, matrix ctm, const char* base_uri, resource_entry* dict, xml_node* root)
{
    const char* bidi_level_att = xml_attribute_get(root, "BidiLevel");
    const char* fill_att = xml_attribute_get(root, "Fill");
    const char* font_uri_att = xml_attribute_get(root, "FontUri");
    const char* font_size_att = xml_attribute_get(root, "FontRenderingEmSize");
    const char* sideways_att = xml_attribute_get(root, "IsSideways");
    const char* transform_att = xml_attribute_get(root, "RenderTransform");
    const char* clip_att = xml_attribute_get(root, "Clip");
    const char* origin_x_att = xml_attribute_get(root, "OriginX");
    const char* origin_y_att = xml_attribute_get(root, "OriginY");
    const char* indices_att = xml_attribute_get(root, "Indices");
    const char* unicode_att = xml_attribute_get(root, "UnicodeString");
    xml_node* transform_tag = nullptr;
    xml_node* clip_tag = nullptr;
    xml_node* fill_tag = nullptr;
    for (xml_node* node = root->down; node; node = node->next) {
        if (named(node, "Glyphs.RenderTransform"))
            transform_tag = node->down;
        else if (named(node, "Glyphs.Clip"))
            clip_tag = node->down;
        else if (named(node, "Glyphs.Fill"))
            fill_tag = node->down;
    }
    const char* fill_uri = base_uri;
    xps_resolve_resource(dict, &transform_att, &transform_tag, nullptr);
    xps_resolve_resource(dict, &clip_att, &clip_tag, nullptr);
    xps_resolve_resource(dict, &fill_att, &fill_tag, &fill_uri);
    if (!font_uri_att || !font_size_att || !origin_x_att || !origin_y_att || (!indices_att && !unicode_att))
        return;
    const bool sideways = sideways_att && std::strcmp(sideways_att, "true") == 0;
    int bidi_level = 0;
    if (bidi_level_att)
        bidi_level = std::atoi(bidi_level_att);

    char part_name[kXpsUriSize];
    xps_resolve_uri(part_name, base_uri, font_uri_att);
    int face_index = 0;
    if (char* hash = std::strrchr(part_name, '#')) {
        face_index = std::atoi(hash + 1);
        *hash = 0;
    }
    font* f = xps_load_font(drawer->ctx, drawer->doc, part_name, face_index);
    if (!f)
        return;

    const bool transformed = transform_att || transform_tag;
    const matrix m = transformed ? matrix_multiply(element_transform(transform_att, transform_tag), ctm) : ctm;
    const bool clipped = clip_att || clip_tag;
    if (clipped)
        xps_clip(drawer, m, dict, clip_att, clip_tag);

    const float size = parse_float(font_size_att);
    text_span* span = xps_layout_glyphs(f, size, parse_float(origin_x_att), parse_float(origin_y_att),
                                        sideways ? 1 : 0, bidi_level, indices_att, unicode_att);
    if (span) {
        const rect area = text_span_bounds(span, m);
        const char* fill_opacity = nullptr;
        solid_brush(&fill_tag, &fill_att, &fill_opacity);
        if (fill_att) {
            colorspace* cs = nullptr;
            float samples[XPS_COLOR_SAMPLES];
            read_color(fill_att, fill_opacity, &cs, samples);
            drawer->draw_state->addGlyphs(span, m, cs, samples + 1, samples[0]);
        }
        if (fill_tag)
            xps_parse_brush(drawer, m, area, fill_uri, dict, fill_tag);
        text_span_release(span);
    }
    if (clipped)
        drawer->draw_state->popClip();
    font_release(f);
}
