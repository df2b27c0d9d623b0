#pragma once
// LZW decoding as PDF uses it: codes written most significant bit first,
// 9 to 12 bits wide, the width growing one code early, 256 clearing the
// table and 257 ending the data. The low-bit-first flavour (data starting
// with 00 01) is refused.

#include <QByteArray>

#include <cstdint>

class PdfDevice;

class PdfLzwDecoder {
public:
    PdfLzwDecoder();
    virtual ~PdfLzwDecoder();

    // Decodes everything from `in`'s current position into `out`. False only
    // for the refused flavour; invalid codes end decoding, keeping the output.
    bool Decode(PdfDevice* in, PdfDevice* out);
    // Encoded size the output is measured against for the decompression-bomb
    // bound; by default the input's own size.
    void SetEncodedBytes(std::int64_t bytes) { m_encodedBytes = bytes; }

private:
    void ResetTable();
    void AddEntry(int prefix, unsigned char last);
    // Appends the bytes of `code` to the output.
    void Emit(int code);

    static constexpr int kTableSize = 4096;   // codes are at most 12 bits
    int m_prefix[kTableSize];
    unsigned char m_last[kTableSize];
    unsigned char m_first[kTableSize];
    int m_length[kTableSize];
    int m_nextCode = 258;
    int m_codeWidth = 9;
    QByteArray m_output;
    std::int64_t m_encodedBytes = -1;
};
