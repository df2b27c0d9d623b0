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
// begins with FF D8, otherwise the data unchanged. A picture of more than
// bounds::kMaxFullImagePixels pixels is decoded at 1/2, 1/4 or 1/8 of its
// size on each side (rounded up) by the library's scaled transform, never
// built at full size; *reduction (when given) receives that divisor, 1 for
// a full-size decoding or data left unchanged.
QByteArray dctDecode(const QByteArray& data, int* reduction = nullptr);

class JpegDecodeContext {
public:
    // Decoded rows are appended to `output` (not owned).
    explicit JpegDecodeContext(QByteArray* output) : output_(output) {}

    // Decodes `length` bytes of JPEG data, each row straight into its place.
    // Failures are logged and end the decoding; the rows already appended
    // stay: a header that cannot be read leaves the output empty, a fatal
    // library error keeps the rows decoded before it. Data that ends early
    // decodes to the full height, the missing part as the library fills it.
    // The output buffer is sized for the whole image once the header is read.
    void Run(const unsigned char* data, std::size_t length);

    // The divisor of the last Run's output size (see dctDecode).
    int Reduction() const { return reduction_; }

private:
    QByteArray* output_;
    int reduction_ = 1;
    // Where this Run's rows begin in the output, their size and how many are
    // decoded: members, so that they hold after the library's long jump.
    qsizetype start_ = 0;
    qsizetype rowBytes_ = 0;
    qsizetype rowsDone_ = 0;
    bool decoding_ = false;
};
