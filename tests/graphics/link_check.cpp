// Links the graphics core into a program without Qt: the library must stand
// on FreeType and the C++ library alone.
#include "font.h"
#include "path.h"
#include "pixmap.h"

int main()
{
    path* p = path_create();
    path_move_to(p, 0, 0);
    path_line_to(p, 1, 1);
    const rect r = path_bounds(p, nullptr, matrix_rotation(90));
    path_release(p);
    pixmap* pix = pixmap_create(colorspace_device_rgb, 2, 2);
    pixmap_fill(pix, 255);
    const int ok = pix->samples[0] == 255 && r.x0 == -1 && font_library_users() == 0;
    pixmap_release(pix);
    return ok ? 0 : 1;
}
