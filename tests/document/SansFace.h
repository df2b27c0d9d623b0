#pragma once
// The URW sans face the page tests draw text with, in a FreeType library of
// its own. Both are released with the object.

#include <ft2build.h>
#include FT_FREETYPE_H

struct SansFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    SansFace() = default;
    SansFace(const SansFace&) = delete;
    SansFace& operator=(const SansFace&) = delete;
    ~SansFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Starts FreeType; false when it cannot.
    bool start() { return FT_Init_FreeType(&library) == 0; }
    // Opens the face; false when fonts-urw-base35 is not installed.
    bool open()
    {
        return FT_New_Face(library, "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 0, &face)
               == 0;
    }
};
