#include "font.h"

#include "memory.h"
#include "string_util.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <mutex>

namespace {

// The one FreeType library of the process and the number of fonts using it.
// Several threads make and drop fonts at once (a page load beside an import
// or a second load), and FreeType's own face list in the library is not
// guarded: g_library_lock covers the handle, the count and every face
// creation and destruction.
std::mutex g_library_lock;
FT_Library g_library = nullptr;
int g_library_users = 0;

// With g_library_lock held.
void library_drop_user()
{
    if (--g_library_users == 0) {
        FT_Done_FreeType(g_library);
        g_library = nullptr;
    }
}

// Makes face `index` of the data, counting one more user of the library;
// null when FreeType cannot be initialised or cannot open the data.
FT_Face new_face(const unsigned char* data, std::int32_t size, int index)
{
    std::lock_guard<std::mutex> hold(g_library_lock);
    if (!g_library) {
        if (FT_Init_FreeType(&g_library) != 0) {
            g_library = nullptr;
            return nullptr;
        }
    }
    // The count is raised before the face exists, so a failure gives it
    // back, or the library would outlive its last font.
    ++g_library_users;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(g_library, data, size, index, &face) != 0) {
        library_drop_user();
        return nullptr;
    }
    return face;
}

void done_face(FT_Face face)
{
    std::lock_guard<std::mutex> hold(g_library_lock);
    FT_Done_Face(face);
    library_drop_user();
}

} // namespace

int font_create_from_memory(font** out, const unsigned char* data, std::int32_t size, int index)
{
    if (!out || !data || size <= 0)
        return -1;
    FT_Face face = new_face(data, size, index);
    if (!face)
        return -1;

    font* f = static_cast<font*>(mem_alloc(sizeof(font)));
    if (!f) {
        done_face(face);
        return -1;
    }
    f->refs = 1;
    str_copy_bounded(f->name, face->family_name ? face->family_name : "NULL", sizeof f->name);
    f->resource_name[0] = 0;
    f->object_number = 0;
    f->ft_face = face;
    f->ft_substitute = 0;
    f->stands_in = 0;
    f->ft_data = nullptr;
    f->ft_size = 0;
    f->bbox = rect_empty;
    f->program_id = 0;
    const long upem = face->units_per_EM;
    if (upem != 0) {
        f->bbox.x0 = static_cast<float>(face->bbox.xMin * 1000 / upem);
        f->bbox.y0 = static_cast<float>(face->bbox.yMin * 1000 / upem);
        f->bbox.x1 = static_cast<float>(face->bbox.xMax * 1000 / upem);
        f->bbox.y1 = static_cast<float>(face->bbox.yMax * 1000 / upem);
    }
    *out = f;
    return 0;
}

font* font_retain(font* f)
{
    if (f)
        ++f->refs;
    return f;
}

void font_release(font* f)
{
    if (!f)
        return;
    if (--f->refs > 0)
        return;
    done_face(f->ft_face);
    std::free(f->ft_data);
    std::free(f);
}

int font_library_users()
{
    std::lock_guard<std::mutex> hold(g_library_lock);
    return g_library_users;
}
