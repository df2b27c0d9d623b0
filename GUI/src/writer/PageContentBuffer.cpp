/*
 * Draws images upright in y-down page space and lists their resources.
 */
#include "PageContentBuffer.h"

void PageContentBuffer::streamImage(int width, int height, int object)
{
    *this << width << "0 0 " << -height << "0 " << height << "cm /Im" << object << " Do\n";
    // A repeat would duplicate its /XObject key.
    if (!images.contains(object))
        images.append(object);
}
