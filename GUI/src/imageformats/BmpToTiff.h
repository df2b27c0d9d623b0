#pragma once
// One BMP file (a rendered page) into a one-page TIFF file.
//
// Reads BMP files with the Windows (40-byte and larger) or the OS/2 core
// (12-byte) header; 1, 4, 8, 16 (5-5-5), 24 and 32 bits per pixel;
// uncompressed, RLE8 and RLE4 data. The TIFF carries the BMP's resolution in
// dots per inch (ResolutionUnit inch; 96 dpi when the BMP gives none).
//
// Layout of the TIFF by BMP depth: 1, 4 and 8 bits become a palette image
// (a ColorMap from the BMP palette), 16, 24 and 32 bits become 8-bit RGB.
// Compression codes: 3 and 4 (CCITT Group 3 and 4) need a 1-bit BMP and are
// written with Photometric MinIsWhite, so palette index 0 reads as white;
// 5 (LZW) and 8 / 32946 (Deflate) use horizontal differencing for RGB;
// 7 (JPEG) at `quality`; any other code writes the pixels uncompressed.
//
// GUI thread or any other: the routine keeps no state.

// Results of bmpToTiff; everything but kBmpToTiffOk leaves no TIFF behind.
enum BmpToTiffResult : int {
    kBmpToTiffOk = 0,
    kBmpCannotOpen = -1,       // the BMP file cannot be opened or read
    kBmpNotBmp = -2,           // no "BM" signature, or a header cut short
    kBmpUnsupported = -3,      // a bit count, compression or header we do not read
    kBmpTooLarge = -4,         // a size past the bounds, or one that overflows
    kBmpDamaged = -5,          // palette, pixel data or RLE runs do not fit the header
    kTiffCannotCreate = -6,    // the TIFF file cannot be created
    kTiffWriteFailed = -7,     // libtiff refused the tags or a row
};

int bmpToTiff(const char* bmpPath, const char* tiffPath, unsigned short compression, int quality);
