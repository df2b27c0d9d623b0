#pragma once
// The sans face the page tests draw text with (the program's Helvetica
// substitute, found as the program finds it), in a FreeType library of its
// own. Both are released with the object.

#include "ProgramFonts.h"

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
    // The font file; opens the face from it, false when it cannot.
    static QByteArray file() { return programFontFile("Standart Font: Helvetica"); }
    bool open() { return FT_New_Face(library, file().constData(), 0, &face) == 0; }
};
