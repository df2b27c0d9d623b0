#pragma once
// The scan converter's edge list. Everything is in integer sub-samples:
// device x times 17 and device y times 15, so one pixel holds 255
// sub-samples and a count of covered sub-samples is an 8-bit coverage.
//
// One fill: edge_list_reset (scissor), path_fill_flatten or a stroker,
// edge_list_sort, edge_list_bounds intersected with the scissor, and when
// that box is not empty edge_list_rasterize with it. The arrays only grow
// (by 512 edges and 64 active slots, or by half once they are larger),
// so a reused list allocates nothing once warm.
//
// A fill or stroke that would add more than bounds::kMaxRasterEdges edges,
// or whose edges cannot be allocated, marks the list overflowed: its bounds
// are then empty and nothing of it is drawn.

#include "geometry.h"

#include <cstdint>

struct path;
struct pixmap;

inline constexpr int EDGE_AA_HSCALE = 17;   // sub-samples across a pixel
inline constexpr int EDGE_AA_VSCALE = 15;   // sub-samples down a pixel
inline constexpr int EDGE_COORD_LIMIT = 1 << 20;

// One straight segment, stepped from top to bottom with Bresenham's method.
struct edge {
    std::int32_t x;        // current x in sub-samples
    std::int32_t e;        // error term
    std::int32_t h;        // sub-sample rows still to cover
    std::int32_t y;        // first sub-sample row
    std::int32_t adj_up;   // error increment per row
    std::int32_t adj_down; // error decrement on an extra x step
    std::int32_t xmove;    // whole x step per row (0 for a steep edge)
    std::int32_t xdir;     // +1 or -1
    std::int32_t ydir;     // +1 given top to bottom, -1 bottom to top
};

struct EdgeList {
    ::bbox clip;           // in sub-samples; edges are cut to it
    ::bbox bbox;           // extent of the edges since the last reset
    std::int32_t cap, len;
    edge* edges;
    std::int32_t acap, alen;
    edge** active;
    bool overflowed;       // a bound or an allocation failed since the reset
};

// New list with room for 512 edges and 64 active slots; null when memory is
// out.
EdgeList* edge_list_create();
// Forgets every edge and sets the clip to the pixel box (finite) times the grid.
void edge_list_reset(EdgeList* list, bbox clip);
// Adds one segment given in device pixels.
void edge_list_add_line(EdgeList* list, float x0, float y0, float x1, float y1);
// Marks the list overflowed (logging why once): what was added since the
// reset is not drawn. Used by producers that pass a bound of their own.
void edge_list_overflow(EdgeList* list, const char* why);
// Orders the edges by their first row.
void edge_list_sort(EdgeList* list);
// Pixel box of the edges; 0,0,0,0 when there are none or the list overflowed.
bbox edge_list_bounds(const EdgeList* list);
// True for exactly two vertical edges over the same rows.
bool edge_list_is_rectangle(const EdgeList* list);
// Scan-converts the sorted edges into dest inside the pixel box clip (also
// kept inside the edges' bounds and dest's area). colour is dest->n bytes,
// alpha last and not premultiplied; null writes the coverage itself into a
// one-channel dest. Returns false, drawing nothing, when dest's component
// count does not fit (no colour needs n == 1) or the row buffers cannot be had.
bool edge_list_rasterize(EdgeList* list, bool even_odd, bbox clip, pixmap* dest,
                         const unsigned char* colour);
// Frees the list; null does nothing.
void edge_list_release(EdgeList* list);

// Adds the edges of the path filled under the matrix; every subpath is
// closed. flatness is in the path's own units.
void path_fill_flatten(EdgeList* list, const path* p, matrix m, float flatness);
