#pragma once
// DCT (baseline and progressive JPEG) decoding from memory with libjpeg.
//
// The output is raw samples: rows top to bottom, each output width x
// components bytes, 8 bits per sample, in libjpeg's default output colour
// space (1 component gray, 3 RGB converted from YCbCr, 4 CMYK exactly as
// stored, without inverting Adobe-style CMYK).

#include <QByteArray>

#include <cstddef>

// What a DCTDecode filter makes of `data`: decoded samples when the data
// begins with FF D8, otherwise the data unchanged.
QByteArray dctDecode(const QByteArray& data);

class JpegDecodeContext {
public:
    // Decoded rows are appended to `output` (not owned).
    explicit JpegDecodeContext(QByteArray* output) : output_(output) {}

    // Decodes `length` bytes of JPEG data, appending one row at a time.
    // Failures are logged and end the decoding; the rows already appended
    // stay: a header that cannot be read leaves the output empty, a fatal
    // library error keeps the rows decoded before it. Data that ends early
    // decodes to the full height, the missing part as the library fills it.
    void Run(const unsigned char* data, std::size_t length);

private:
    QByteArray* output_;
};
