#pragma once
// An image with its own mask (a soft mask, or an explicit stencil loaded as
// one) turned into one image whose alpha carries the mask, so that whatever
// scales, converts and paints the image places the mask with it, pixel for
// pixel.

struct pixmap;

// A new pixmap of the image's colour space, each pixel (colour and alpha,
// premultiplied) multiplied by the mask byte over it. When the image and
// its mask differ in size (the PDF loader fits them, other callers need
// not), the smaller is stretched over the larger. The result has no mask and
// keeps the image's position and interpolate flag. Null when the image has
// no usable mask, its channels do not match its colour space, or the
// stretching or the new pixmap cannot be made. The caller owns the result.
pixmap* pixmap_apply_own_mask(const pixmap* image);
