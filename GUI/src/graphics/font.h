#pragma once
// The core font: one FreeType face created from a font file held in memory.
// All fonts share one FreeType library, which exists while at least one font
// exists: made with the first font, destroyed with the last one.
//
// One font is used and released by one thread at a time (the thread that
// loads its pages); different threads may create and release their own fonts
// at once: the shared library handle, its user count and the creation and
// destruction of faces are guarded by one lock inside.

#include "geometry.h"

#include <cstdint>

typedef struct FT_FaceRec_* FT_Face;

inline constexpr int FONT_NAME_SIZE = 32;
inline constexpr int FONT_RESOURCE_NAME_SIZE = 1024;

struct font {
    std::int32_t refs;                              // 1 at creation
    char name[FONT_NAME_SIZE];                      // family name, or "NULL"
    char resource_name[FONT_RESOURCE_NAME_SIZE];    // empty at creation
    std::int32_t object_number;                     // 0 at creation
    FT_Face ft_face;                                // owned
    std::int32_t ft_substitute;                     // 0 at creation
    // 1 when the face stands in for a font the document did not embed: its
    // glyphs are drawn narrowed to the document's widths. 0 at creation.
    std::int32_t stands_in;
    // The font file the face reads from, owned once the creator stores it
    // (freed with std::free at release); it must outlive the face.
    unsigned char* ft_data;
    std::int32_t ft_size;
    // The face's box in thousandths of an em; 0,0,0,0 for a face without
    // units per em (bitmap only).
    rect bbox;
    // 0 for a font known by its names. A program made again under the names
    // of an earlier one (a font of outlines that grows as glyphs are first
    // shown) has a number of its own, unique in the process, by which its
    // runs find its own entry in the document's font list.
    std::uint32_t program_id;
};

// Creates a face from `size` bytes at `data` (face `index`). Returns 0 and
// stores the new font in *out, or -1 when FreeType cannot be initialised or
// cannot open the data; then no font exists and the data stays the caller's.
// On success the caller hands the data over by storing it in ft_data and
// ft_size (allocated with malloc or mem_alloc).
int font_create_from_memory(font** out, const unsigned char* data, std::int32_t size, int index);
font* font_retain(font* f);
// Null does nothing. The last release destroys the face, frees ft_data and
// the record, and drops the library's user count (destroying the library
// when no font is left).
void font_release(font* f);

// Number of fonts using the shared FreeType library (0 when it does not
// exist). For tests and diagnostics.
int font_library_users();
