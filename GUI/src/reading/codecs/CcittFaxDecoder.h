#pragma once
// Decoder for CCITT fax data: Group 3 one-dimensional (T.4 Modified Huffman),
// Group 3 two-dimensional (T.4 Modified READ) and Group 4 (T.6), including
// T.6 uncompressed mode. Produces a 1-bit bitmap: rows of (Columns + 7) / 8
// bytes, top to bottom, first pixel in the most significant bit.
//
// Errors in the data are logged and never reported to the caller: the output
// is always the full bitmap, white wherever decoding did not reach, and the
// rows decoded before an error are kept.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

// The decoding parameters of a CCITTFaxDecode filter.
struct CcittParams {
    int k = 0;                     // < 0 Group 4, 0 Group 3 1-D, > 0 Group 3 2-D
    int columns = 0;
    int rows = 0;
    bool encodedByteAlign = false; // every row starts on a byte boundary
    bool blackIs1 = false;         // output 1 bits are black (else 0 bits are)
};

// Decodes `data` with `params` and returns the bitmap; empty (with a log
// line) when Columns or Rows is not positive or the bitmap is too large.
QByteArray ccittFaxDecode(const QByteArray& data, const CcittParams& params);

class CcittFaxDecoder {
public:
    CcittFaxDecoder() = default;
    ~CcittFaxDecoder() { Free(); }
    CcittFaxDecoder(const CcittFaxDecoder&) = delete;
    CcittFaxDecoder& operator=(const CcittFaxDecoder&) = delete;

    // Prepares decoding into `output` (appended to, not owned): allocates the
    // zeroed bitmap and the two changing-element arrays. Returns false, with
    // a log line, when the size is not positive or past the image bounds.
    bool Init(QByteArray* output, int k, int columns, int rows, bool encodedByteAlign,
              bool blackIs1);
    // Decodes `length` bytes at `data` (kept only for the call), then writes
    // the whole bitmap to the output. Returns the number of bytes written
    // (0 when Init failed).
    std::int64_t Decode(const unsigned char* data, std::size_t length);
    // Releases the bitmap and the arrays.
    void Free();

private:
    enum class RowEnd { Complete, Short, Error, Fatal };
    enum class RunRead { Ok, Eol, Invalid };

    void Decode1D();
    void Decode2D();
    void DecodeG4();

    RowEnd decode1DRow(unsigned char* row);
    RowEnd decode2DRow(unsigned char* row, bool group4);
    RowEnd uncompressedMode(unsigned char* row, int* a0, int* colour);
    RunRead readRun(int colour, int* run);
    bool ReadEol(int* tag);
    int eolLength() const;
    bool record(int position);
    void finishRow();
    void startRow();
    void SetToBlack(unsigned char* row, int from, int to) const;

    std::uint32_t peekBits(int n) const;
    std::uint32_t ReadBits(int n);
    void skipBits(int n) { bit_ += std::uint64_t(n); }
    void alignToByte() { bit_ = (bit_ + 7) & ~std::uint64_t(7); }
    bool atEnd() const { return bit_ >= totalBits_; }

    QByteArray* output_ = nullptr;
    std::vector<unsigned char> bitmap_;
    int k_ = 0, columns_ = 0, rows_ = 0;
    std::int64_t outputSize_ = 0;
    int stride_ = 0;
    bool encodedByteAlign_ = false, blackIs1_ = false;
    bool ready_ = false;

    // Changing elements of the reference line and of the current line, each
    // list followed by three entries of Columns so that b1 and b2 always exist.
    std::vector<int> reference_, current_;
    int referenceIndex_ = 0;   // where the search for b1 resumes
    int currentCount_ = 0;

    const unsigned char* data_ = nullptr;
    std::uint64_t totalBits_ = 0;
    std::uint64_t bit_ = 0;
    // A search for an EOL that failed from here on fails from any later place.
    std::uint64_t noEolFrom_ = UINT64_MAX;
    // Where the last row stopped on an invalid code: a row starting there
    // again cannot get further.
    std::uint64_t lastErrorBit_ = UINT64_MAX;
    bool eolMissingLogged_ = false;
    // Group 3 1-D data with an EOL before every row.
    bool eolMode_ = false;
};
