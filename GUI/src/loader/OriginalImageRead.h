#pragma once
// What a save needs to write an image XObject back as the file stored it:
// its encoded bytes and the dictionary entries that say how to read them.

#include "OriginalImage.h"

class QPDFParser;
class PdfObject;

// The original of the image stream `image` (resolved, with its data), when
// a save can write it back as it is: filters without a JPEG 2000 or
// encryption step and parameters without streams; a device, ICC-based or
// Indexed colour space over one of those; 1, 2, 4, 8 or 16 bits per
// component; a soft mask of the same kind in DeviceGray or a colour key.
// Null otherwise (a stencil, a stencil /Mask, a CIE, Separation or DeviceN
// space, a JPEG 2000 stream), and for data past the bounds.
OriginalImagePtr originalOf(QPDFParser* loader, PdfObject* image);
