#pragma once
// Joining TIFF files into one multi-page TIFF: every image directory of each
// input is copied, tags and pixels, into the next directory of the output,
// recompressed with the output's compression.
//
// The state of one join lives in a TiffOutput the caller owns, so two
// exports never share a page counter or a strip/tile choice. Each copied
// directory gets PageNumber (index in this output, pageTotal).
//
// Inputs are read in strips or tiles, contiguous or separate planes; the
// output is laid out in tiles exactly when its first input is tiled. One
// thread at a time per TiffOutput; libtiff's own messages and ours ("tiffcp:
// ...") go to standard error.

#include <cstdint>
#include <string>

typedef struct tiff TIFF;

struct TiffOutput {
    TIFF* tif = nullptr;
    std::string path;
    std::uint16_t compression = 5;   // 65535: keep each input's own
    int jpegQuality = 75;
    int pageTotal = 0;
    int pageCounter = 0;
    int tiling = -1;                 // -1 not decided yet, 0 strips, 1 tiles
};

enum TiffJoinResult : int {
    kTiffJoinOk = 0,
    kTiffCopyFailed = 1,       // an input directory could not be copied; the output keeps what was written
    kTiffNoOutput = -2,        // the output cannot be opened (from tiffOpenOutput), or none is open
    kTiffCannotOpenInput = -3, // the input is not a readable TIFF; the output is unchanged
    kTiffCloseFailed = -4,     // the output could not be completed
};

// Opens path for writing (libtiff mode "w"), resetting every counter of out.
// compression is the TIFF compression code of every page; jpegQuality is
// used for JPEG; pageTotal is written as the second PageNumber value.
int tiffOpenOutput(TiffOutput& out, const char* path, unsigned short compression, int pageTotal,
                   int jpegQuality);
// Appends every directory of the TIFF at path. Without an open output it
// touches no file and returns kTiffNoOutput.
int tiffcp(TiffOutput& out, const char* path);
// Closes the output, which completes the file. kTiffNoOutput when none is open.
int tiffCloseOutput(TiffOutput& out);
