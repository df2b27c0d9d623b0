#pragma once
// Image sample decoding into an 8-bit pixmap created by the image loader:
// unpacking packed stream samples and applying a Decode array.

struct pixmap;

// Fills dst row by row from the packed stream src, which holds dst->h rows of
// `stride` bytes; each row has dst->w pixels of `components` samples of
// `bits` bits, most significant first. scale 0 takes the default (255 for 1
// bit, 85 for 2, 17 for 4); 8-bit samples are copied and 16-bit ones keep
// their high byte. When dst has one component more than the stream, an
// opaque alpha byte follows each pixel. Depths other than 1, 2, 4, 8 and 16
// give colour 0. Returns false (nothing written) when dst->n fits neither
// components nor components + 1, or the stride is too short for a row.
bool pixmap_unpack_samples(pixmap* dst, const unsigned char* src, int components, int bits, int stride, int scale);

// Maps each colour component (all but the alpha; the only one when n is 1)
// through its pair of `decode` (two floats per component: the values of the
// smallest and the largest sample). Nothing happens for the identity.
void pixmap_decode(pixmap* p, const float* decode);

// As pixmap_decode for the index component(s) of an indexed image in index
// units, maxval = 2^bits - 1.
void pixmap_decode_indexed(pixmap* p, const float* decode, int maxval);
