#pragma once
// PDF images as pixmaps of the graphics core: image XObjects (Do), inline
// images (BI ... ID ... EI), their soft masks, stencil masks and colour keys,
// JPEG 2000 data through OpenJPEG, and the painting of a loaded image with
// the current graphics state.
//
// Pixmaps: the colour components in the colour space's order followed by
// alpha (premultiplied), 8 bits each; one channel for an image without a
// colour space (a stencil or a soft mask). An indexed image comes back
// expanded into its base space. A JBIG2 image comes back as a gray image of
// one-bit look (or as a stencil when it is an image mask).
//
// Limits (every refusal is one log line and -1): Width and Height 1..65536,
// BitsPerComponent 1, 2, 4, 8 or 16 (0 is read as 1), samples within
// bounds::fitsSamples checked before anything is allocated, a mask of a
// mask of a mask is not loaded.
//
// Runs on the thread of the content run; keeps no state between calls.

#include "geometry.h"

class PdfObject;
class QPDFParser;
struct InterpreterState;
struct pixmap;
struct colorspace;

// Loads an image XObject with its /SMask or /Mask stream.
int load_image_xobject(QPDFParser* loader, pixmap** out, PdfObject* image);
// Loads an inline image: /ColorSpace may name an entry of the resources'
// /ColorSpace; mask streams are not loaded, a colour-key array applies.
int load_inline_image(QPDFParser* loader, pixmap** out, PdfObject* resources, PdfObject* image);
// 0 with a new pixmap (one reference, the caller's), or -1. `image` is a
// stream. In soft-mask mode the image has no colour space: its samples are
// the mask's alpha.
int load_image(QPDFParser* loader, pixmap** out, PdfObject* resources, PdfObject* image, bool softMaskMode,
               bool skipMaskStreams);
// A JPXDecode image with its soft mask.
int load_jpx_image(QPDFParser* loader, pixmap** out, PdfObject* image);
// Decodes JPEG 2000 data into a new pixmap: `cs` is used when its component
// count fits, else the space follows the count (gray, RGB, CMYK). Samples
// of precision p below 8 are scaled by 255 / (2^p - 1), above 8 shifted
// down. 0, or -1 (nothing logged).
int decodeJpx(pixmap** out, const unsigned char* data, int length, colorspace* cs);

bool filter_has_jbig2(PdfObject* image);
bool filter_has_jpx(PdfObject* image);

// Colour-key masking on the packed samples before they are scaled: every
// pixel whose first n samples each lie within their [min, max] (2 x n
// integers, both ends included, on the scale 0 .. 2^bits - 1) becomes fully
// transparent (all channels 0). `packed` holds pix->h rows of `stride`
// bytes, `bits` per sample.
void apply_color_key(pixmap* pix, const unsigned char* packed, int stride, int bits, int n, const int* ranges);

// A new pixmap in the Indexed space's base space: entry min(index, hival) of
// the palette, premultiplied by the pixel's alpha; mask and interpolate flag
// carried over. Null when `pix` is not indexed or memory is out.
pixmap* expand_indexed_pixmap(const pixmap* pix);

// Paints a loaded image with the current graphics state: an image with a
// colour space through SplashQPainter::fillImage, a stencil in the fill
// colour through SplashQPainter::fillImageMask. The caller still owns pix.
void show_image(QPDFParser* loader, InterpreterState* state, pixmap* pix);

// Draws image XObject `number` from the picture an earlier draw of it made
// (QPDFParser::cachedPicture), as show_image would draw the decoded image
// with the current state, counted against the page's picture bound. False,
// with nothing drawn, when there is no such picture or this draw needs the
// decoded image: a soft mask or blend mode of the state, a stencil painted
// with a pattern or shading, another opacity or colour, pixels below.
bool show_cached_image(QPDFParser* loader, InterpreterState* state, int number);
// Decodes the image of an XObject table entry and draws it with the current
// state (show_image), keeping the picture its object got for the next draws
// of the same object. The time spent reading and decoding the stream counts
// in the device's image work.
void show_image_xobject(QPDFParser* loader, InterpreterState* state, PdfObject* entry);
