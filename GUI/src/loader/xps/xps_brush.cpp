// Brushes of XPS paths and glyph runs other than solid colours: image and
// visual brushes through the tiling rules, and linear and radial gradients.
#include "xps_page.h"

#include "PdfLog.h"
#include "XpsDrawState.h"
#include "graphics_log.h"
#include "input_bounds.h"
#include "path.h"
#include "string_util.h"
#include "xml.h"
#include "xps_resource.h"
#include "xps_values.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool named(const xml_node* node, const char* name)
{
    return node && std::strcmp(node->name, name) == 0;
}

// Two numbers "x,y"; missing ones keep the defaults.
void read_point(const char* text, float* x, float* y)
{
    if (!text)
        return;
    const char* end = text;
    const float a = parse_float_end(text, &end);
    if (end == text)
        return;
    *x = a;
    const char* s = end;
    while (*s == ' ' || *s == ',')
        ++s;
    const float b = parse_float_end(s, &end);
    if (end != s)
        *y = b;
}

// ---- tiling ---------------------------------------------------------------

struct TileContent {
    const QImage* image = nullptr;
    bool image_resolution = false;   // the picture's file names its resolution
    xml_node* visual = nullptr;
    const char* base_uri = nullptr;
    resource_entry* dict = nullptr;
};

// The image fills its natural size (pixels at its resolution, in 1/96 inch)
// under the tile matrix; a picture whose file names no resolution is 96 dpi
// (the image decoder would otherwise give it the screen's).
void draw_image(XpsPageDrawer* drawer, matrix tile, const QImage& image, bool resolutionStored)
{
    double dpi_x = 96, dpi_y = 96;
    if (resolutionStored) {
        dpi_x = image.dotsPerMeterX() * 0.0254;
        dpi_y = image.dotsPerMeterY() * 0.0254;
    }
    if (!(std::lround(dpi_x) > 0))
        dpi_x = 96;
    if (!(std::lround(dpi_y) > 0))
        dpi_y = 96;
    // Kept with its fraction: a viewbox of the natural size then maps the
    // whole picture onto the viewport.
    const float w = float(image.width() * 96.0 / dpi_x);
    const float h = float(image.height() * 96.0 / dpi_y);
    const matrix m = {w, 0, 0, -h, 0, h};
    drawer->draw_state->addImage(image, matrix_multiply(m, tile));
}

void draw_visual(XpsPageDrawer* drawer, matrix tile, rect viewbox, const TileContent& content)
{
    if (drawer->depth >= bounds::kMaxXpsNesting) {
        graphics_log("xps: visual brushes nested deeper than the bound: skipped");
        return;
    }
    path* p = path_create();
    if (!p)
        return;
    // Counter to path_rect's turn: the clip keeps the order its saved
    // outline has always had.
    path_move_to(p, viewbox.x0, viewbox.y0);
    path_line_to(p, viewbox.x0, viewbox.y1);
    path_line_to(p, viewbox.x1, viewbox.y1);
    path_line_to(p, viewbox.x1, viewbox.y0);
    path_close(p);
    drawer->draw_state->pushClip(p, false, tile);
    ++drawer->depth;
    xps_draw_element(drawer, tile, viewbox, content.base_uri, content.dict, content.visual);
    --drawer->depth;
    drawer->draw_state->popClip();
    path_release(p);
}

void draw_tile(XpsPageDrawer* drawer, matrix tile, rect viewbox, const TileContent& content)
{
    if (content.image)
        draw_image(drawer, tile, *content.image, content.image_resolution);
    else
        draw_visual(drawer, tile, viewbox, content);
}

// One cell with its mirrored copies.
void draw_cell(XpsPageDrawer* drawer, matrix cell, rect vb, int mode, const TileContent& content)
{
    draw_tile(drawer, cell, vb, content);
    if (mode == 2 || mode == 4)
        draw_tile(drawer, matrix_multiply(matrix{-1, 0, 0, 1, 2 * vb.x1, 0}, cell), vb, content);
    if (mode == 3 || mode == 4)
        draw_tile(drawer, matrix_multiply(matrix{1, 0, 0, -1, 0, 2 * vb.y1}, cell), vb, content);
    if (mode == 4)
        draw_tile(drawer, matrix_multiply(matrix{-1, 0, 0, -1, 2 * vb.x1, 2 * vb.y1}, cell), vb, content);
}

void tiling_brush(XpsPageDrawer* drawer, matrix ctm, rect area, resource_entry* dict, xml_node* root,
                  const TileContent& content)
{
    const char* viewbox_att = xml_attribute_get(root, "Viewbox");
    const char* viewport_att = xml_attribute_get(root, "Viewport");
    const char* mode_att = xml_attribute_get(root, "TileMode");
    const char* transform_att = xml_attribute_get(root, "Transform");
    xml_node* transform_tag = nullptr;
    for (xml_node* node = root->down; node; node = node->next)
        if (named(node, "ImageBrush.Transform") || named(node, "VisualBrush.Transform"))
            transform_tag = node->down;
    xps_resolve_resource(dict, &transform_att, &transform_tag, nullptr);

    matrix transform = matrix_identity;
    if (transform_att)
        xps_parse_render_transform(transform_att, &transform);
    else if (transform_tag)
        xps_parse_matrix_transform(transform_tag, &transform);

    rect viewbox = rect_unit, viewport = rect_unit;
    if (viewbox_att)
        xps_parse_rectangle(viewbox_att, &viewbox);
    if (viewport_att)
        xps_parse_rectangle(viewport_att, &viewport);
    const float vbw = viewbox.x1 - viewbox.x0, vbh = viewbox.y1 - viewbox.y0;
    const float vpw = viewport.x1 - viewport.x0, vph = viewport.y1 - viewport.y0;
    if (!(std::fabs(vbw) >= 0.01f && std::fabs(vbh) >= 0.01f && std::fabs(vpw) >= 0.01f && std::fabs(vph) >= 0.01f))
        return;

    int mode = 0;
    if (mode_att) {
        if (std::strcmp(mode_att, "Tile") == 0) mode = 1;
        else if (std::strcmp(mode_att, "FlipX") == 0) mode = 2;
        else if (std::strcmp(mode_att, "FlipY") == 0) mode = 3;
        else if (std::strcmp(mode_att, "FlipXY") == 0) mode = 4;
    }
    const float xstep = (mode == 2 || mode == 4) ? 2 * vbw : vbw;
    const float ystep = (mode == 3 || mode == 4) ? 2 * vbh : vbh;

    matrix m = matrix_translation(-viewbox.x0, -viewbox.y0);
    m = matrix_multiply(m, matrix_scaling(vpw / vbw, vph / vbh));
    m = matrix_multiply(m, matrix_translation(viewport.x0, viewport.y0));
    m = matrix_multiply(m, transform);
    m = matrix_multiply(m, ctm);

    if (mode == 0) {
        if (drawer->tiles_drawn++ < bounds::kMaxXpsTilesPerPage)
            draw_cell(drawer, m, viewbox, mode, content);
        return;
    }
    // Tiles are counted in the brush's own space, so its transform must be
    // invertible.
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    if (!(std::fabs(det) > 1e-9)) {
        graphics_log("xps: tiling brush with a singular transform: not drawn");
        return;
    }
    const rect r = rect_transform(matrix_inverse(m), area);
    const double c0 = std::floor(r.x0 / xstep), c1 = std::ceil(r.x1 / xstep);
    const double r0 = std::floor(r.y0 / ystep), r1 = std::ceil(r.y1 / ystep);
    const double tiles = (c1 - c0) * (r1 - r0);
    if (!(tiles >= 0 && tiles <= double(bounds::kMaxXpsTilesPerBrush))) {
        graphics_log("xps: tiling brush needs more tiles than the bound: not drawn");
        return;
    }
    for (double row = r0; row < r1; ++row) {
        for (double col = c0; col < c1; ++col) {
            if (drawer->tiles_drawn >= bounds::kMaxXpsTilesPerPage) {
                graphics_log("xps: page draws more tiles than the bound: the rest skipped");
                return;
            }
            ++drawer->tiles_drawn;
            const matrix cell = matrix_multiply(matrix_translation(float(col * xstep), float(row * ystep)), m);
            draw_cell(drawer, cell, viewbox, mode, content);
        }
    }
}

// ---- gradients --------------------------------------------------------------

struct Stop {
    float offset;
    float rgba[4];
};

Stop mix(const Stop& a, const Stop& b, float d)
{
    Stop s = a;
    for (int i = 0; i < 4; ++i)
        s.rgba[i] = a.rgba[i] + (b.rgba[i] - a.rgba[i]) * d;
    return s;
}

// The stops of a GradientStops list, sorted and normalised so that they run
// from offset 0 to offset 1 (at least two).
std::vector<Stop> gradient_stops(xml_node* first)
{
    std::vector<Stop> stops;
    for (xml_node* node = first; node && stops.size() < 254; node = node->next) {
        if (!named(node, "GradientStop"))
            continue;
        const char* offset = xml_attribute_get(node, "Offset");
        const char* color = xml_attribute_get(node, "Color");
        if (!offset || !color)
            continue;
        colorspace* cs = nullptr;
        float samples[XPS_COLOR_SAMPLES];
        xps_parse_color(color, &cs, samples);
        Stop s{parse_float(offset), {0, 0, 0, samples[0]}};
        color_convert(cs, samples + 1, colorspace_device_rgb, s.rgba);
        stops.push_back(s);
    }
    if (stops.empty())
        return {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}};
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.offset < b.offset; });

    int before = -1, after = -1;
    for (int i = 0; i < int(stops.size()); ++i) {
        if (stops[i].offset < 0)
            before = i;
        if (stops[i].offset > 1) {
            after = i;
            break;
        }
    }
    if (before > 0) {
        stops.erase(stops.begin(), stops.begin() + before);
        if (after >= 0)
            after -= before;
    }
    if (after >= 0)
        stops.resize(std::size_t(after) + 1);
    if (stops.size() == 1) {
        Stop s = stops[0];
        s.offset = 0;
        stops = {s, s};
        stops[1].offset = 1;
        return stops;
    }
    if (stops[0].offset < 0) {
        const float d = -stops[0].offset / (stops[1].offset - stops[0].offset);
        stops[0] = mix(stops[0], stops[1], d);
        stops[0].offset = 0;
    }
    const std::size_t n = stops.size();
    if (stops[n - 1].offset > 1) {
        const float d = (1 - stops[n - 2].offset) / (stops[n - 1].offset - stops[n - 2].offset);
        stops[n - 1] = mix(stops[n - 2], stops[n - 1], d);
        stops[n - 1].offset = 1;
    }
    if (stops.front().offset > 0) {
        Stop s = stops.front();
        s.offset = 0;
        stops.insert(stops.begin(), s);
    }
    if (stops.back().offset < 1) {
        Stop s = stops.back();
        s.offset = 1;
        stops.push_back(s);
    }
    return stops;
}

void sample_stops(const std::vector<Stop>& stops, XpsGradient* g)
{
    for (int i = 0; i < 256; ++i) {
        const float t = float(i) / 255.0f;
        std::size_t k = 1;
        while (k + 1 < stops.size() && stops[k].offset < t)
            ++k;
        const Stop& p = stops[k - 1];
        const Stop& q = stops[k];
        const float span = q.offset - p.offset;
        // Stops at one offset: the later one holds from there on.
        const float f = span > 0 ? std::clamp((t - p.offset) / span, 0.0f, 1.0f) : 1.0f;
        for (int c = 0; c < 4; ++c)
            g->table[i][c] = p.rgba[c] + (q.rgba[c] - p.rgba[c]) * f;
    }
}

void gradient_brush(XpsPageDrawer* drawer, matrix ctm, rect area, resource_entry* dict, xml_node* root, bool linear)
{
    const char* transform_att = xml_attribute_get(root, "Transform");
    xml_node* transform_tag = nullptr;
    xml_node* stops_tag = nullptr;
    bool has_stops = false;
    for (xml_node* node = root->down; node; node = node->next) {
        if (named(node, "LinearGradientBrush.Transform") || named(node, "RadialGradientBrush.Transform"))
            transform_tag = node->down;
        if (named(node, "LinearGradientBrush.GradientStops") || named(node, "RadialGradientBrush.GradientStops")) {
            stops_tag = node->down;
            has_stops = true;
        }
    }
    xps_resolve_resource(dict, &transform_att, &transform_tag, nullptr);
    if (!has_stops)
        return;
    matrix transform = matrix_identity;
    if (transform_tag)
        xps_parse_matrix_transform(transform_tag, &transform);
    else if (transform_att)
        xps_parse_render_transform(transform_att, &transform);

    XpsGradient g;
    g.transform = matrix_multiply(transform, ctm);
    if (linear) {
        g.x1 = 1;
        g.y1 = 1;
        read_point(xml_attribute_get(root, "StartPoint"), &g.x0, &g.y0);
        read_point(xml_attribute_get(root, "EndPoint"), &g.x1, &g.y1);
    } else {
        float cx = 0, cy = 0;
        read_point(xml_attribute_get(root, "Center"), &cx, &cy);
        float fx = cx, fy = cy;
        read_point(xml_attribute_get(root, "GradientOrigin"), &fx, &fy);
        const char* rx_att = xml_attribute_get(root, "RadiusX");
        const char* ry_att = xml_attribute_get(root, "RadiusY");
        const float rx = rx_att ? parse_float(rx_att) : 1.0f;
        const float ry = ry_att ? parse_float(ry_att) : 1.0f;
        // A circle of no size paints nothing.
        if (!(std::fabs(rx) > 1e-6f && std::fabs(ry) > 1e-6f))
            return;
        g.radial = true;
        g.transform = matrix_multiply(matrix_scaling(1, ry / rx), g.transform);
        g.x0 = fx;
        g.y0 = fy * rx / ry;
        g.x1 = cx;
        g.y1 = cy * rx / ry;
        g.r1 = std::fabs(rx);
    }
    sample_stops(gradient_stops(stops_tag), &g);
    drawer->draw_state->fillWithGradient(g, area);
}

} // namespace

namespace {

int be16(const QByteArray& b, qsizetype at)
{
    return at + 2 <= b.size() ? (quint8(b[at]) << 8) | quint8(b[at + 1]) : -1;
}

int le16(const QByteArray& b, qsizetype at)
{
    return at + 2 <= b.size() ? quint8(b[at]) | (quint8(b[at + 1]) << 8) : -1;
}

// True when the picture's bytes name its resolution where the decoder reads
// it: a PNG pHYs chunk before the image data, a JPEG JFIF density in dots
// per inch or centimetre, a TIFF XResolution tag in the first directory.
bool namesResolution(const QByteArray& b)
{
    if (b.startsWith("\x89PNG\r\n\x1a\n")) {
        for (qsizetype at = 8; at + 8 <= b.size();) {
            const qint64 length = (qint64(be16(b, at)) << 16) | be16(b, at + 2);
            const QByteArray type = b.mid(at + 4, 4);
            if (type == "pHYs")
                return true;
            if (type == "IDAT" || length < 0)
                return false;
            at += 12 + length;
        }
        return false;
    }
    if (b.startsWith("\xff\xd8")) {
        for (qsizetype at = 2; at + 4 <= b.size();) {
            if (quint8(b[at]) != 0xff)
                return false;
            const int marker = quint8(b[at + 1]);
            const int length = be16(b, at + 2);
            if (marker == 0xda || length < 2)
                return false;
            if (marker == 0xe0 && b.mid(at + 4, 5) == QByteArray("JFIF", 5))
                return at + 16 <= b.size() && quint8(b[at + 11]) != 0 && be16(b, at + 12) > 0;
            at += 2 + length;
        }
        return false;
    }
    const bool intel = b.startsWith("II*");
    if (intel || b.startsWith("MM\0*")) {
        auto u16 = [&](qsizetype at) { return intel ? le16(b, at) : be16(b, at); };
        auto u32 = [&](qsizetype at) {
            const int lo = u16(intel ? at : at + 2), hi = u16(intel ? at + 2 : at);
            return lo < 0 || hi < 0 ? qint64(-1) : (qint64(hi) << 16) | lo;
        };
        const qint64 ifd = u32(4);
        const int entries = ifd >= 0 ? u16(ifd) : -1;
        for (int i = 0; i < entries; ++i)
            if (u16(ifd + 2 + 12 * i) == 282)
                return true;
        return false;
    }
    return false;
}

} // namespace

bool xps_read_image(QImage* out, const QByteArray& bytes, bool* resolutionStored)
{
    if (resolutionStored)
        *resolutionStored = namesResolution(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    *out = image;
    return true;
}

void xps_parse_brush(XpsPageDrawer* drawer, matrix ctm, rect area, const char* base_uri, resource_entry* dict,
                     xml_node* node)
{
    if (named(node, "ImageBrush")) {
        char part_name[kXpsUriSize];
        xps_resolve_uri(part_name, base_uri, xml_attribute_get(node, "ImageSource"));
        QImage image;
        bool resolution = false;
        if (!xps_read_image(&image, xps_read_part_bytes(drawer->ctx, part_name), &resolution)) {
            pdfLog((QByteArray("error load image data ") + QByteArray(base_uri ? base_uri : "")).constData());
            return;
        }
        TileContent content;
        content.image = &image;
        content.image_resolution = resolution;
        tiling_brush(drawer, ctm, area, dict, node, content);
    } else if (named(node, "LinearGradientBrush")) {
        gradient_brush(drawer, ctm, area, dict, node, true);
    } else if (named(node, "RadialGradientBrush")) {
        gradient_brush(drawer, ctm, area, dict, node, false);
    } else if (named(node, "VisualBrush")) {
        const char* visual_att = xml_attribute_get(node, "Visual");
        xml_node* visual = nullptr;
        for (xml_node* child = node->down; child; child = child->next)
            if (named(child, "VisualBrush.Visual"))
                visual = child->down;
        xps_resolve_resource(dict, &visual_att, &visual, nullptr);
        if (!visual)
            return;
        TileContent content;
        content.visual = visual;
        content.base_uri = base_uri;
        content.dict = dict;
        tiling_brush(drawer, ctm, area, dict, node, content);
    }
}
