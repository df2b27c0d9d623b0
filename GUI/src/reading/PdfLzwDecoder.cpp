/*
 * Rebuilds byte strings from LZW codes with a table whose entries are a prefix code plus one last
 * byte, so a long string still takes one slot. Decode pulls codes from a bit buffer, Emit writes a
 * code's string, and AddEntry records the previous string extended by the current one's first
 * byte. The number of entries sets the width of the next code, so a skipped or extra entry would
 * misread all that follows until a clear code. LZWDecode returns a new device, or the input device
 * itself when the data is refused.
 */
#include "PdfLzwDecoder.h"

#include "PdfDevice.h"
#include "PdfLog.h"
#include "PdfParser.h"
#include "input_bounds.h"

PdfLzwDecoder::PdfLzwDecoder()
{
    ResetTable();
}

PdfLzwDecoder::~PdfLzwDecoder() = default;

void PdfLzwDecoder::ResetTable()
{
    for (int i = 0; i < 256; ++i) {
        m_prefix[i] = -1;
        m_last[i] = m_first[i] = static_cast<unsigned char>(i);
        m_length[i] = 1;
    }
    for (int i = 256; i < kTableSize; ++i) {
        m_prefix[i] = -1;
        m_last[i] = m_first[i] = 0;
        m_length[i] = 0;
    }
    // 256 and 257 are control codes and keep length 0, so the first free slot is 258.
    m_nextCode = 258;
    m_codeWidth = 9;
}

void PdfLzwDecoder::AddEntry(int prefix, unsigned char last)
{
    if (m_nextCode >= kTableSize) return;   // full until the next clear code
    m_prefix[m_nextCode] = prefix;
    m_last[m_nextCode] = last;
    m_first[m_nextCode] = m_first[prefix];
    m_length[m_nextCode] = m_length[prefix] + 1;
    ++m_nextCode;
    // Storing entry 510 moves m_nextCode to 511, and the very next code is read with 10 bits.
    if (m_nextCode >= 2047) m_codeWidth = 12;
    else if (m_nextCode >= 1023) m_codeWidth = 11;
    else if (m_nextCode >= 511) m_codeWidth = 10;
}

void PdfLzwDecoder::Emit(int code)
{
    const int n = m_length[code];
    const qsizetype at = m_output.size();
    m_output.resize(at + n);
    char* p = m_output.data() + at + n;
    // The prefix chain yields the last byte first, so the string is filled from its end backwards.
    for (int c = code; c >= 0 && p > m_output.data() + at; c = m_prefix[c]) *--p = char(m_last[c]);
}

bool PdfLzwDecoder::Decode(PdfDevice* in, PdfDevice* out)
{
    const QByteArray data = in->ReadAll();
    if (data.size() >= 2 && data[0] == 0 && data[1] == 1) {
        pdfLog("PdfLzwDecoder::Decode: LZW flavour not supported.");
        return false;
    }
    ResetTable();
    m_output.clear();

    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const std::int64_t size = data.size();
    std::int64_t pos = 0;
    std::uint32_t bitBuffer = 0;
    int bitCount = 0;
    auto nextCode = [&]() -> int {
        while (bitCount < m_codeWidth) {
            if (pos >= size) return 257;   // input used up: end of data
            bitBuffer = (bitBuffer << 8) | bytes[pos++];
            bitCount += 8;
        }
        bitCount -= m_codeWidth;
        return int((bitBuffer >> bitCount) & ((1u << m_codeWidth) - 1));
    };

    int previous = -1;
    for (;;) {
        int code = nextCode();
        if (code == 257) break;
        if (code == 256) {
            ResetTable();
            previous = -1;
            continue;
        }
        if (code < m_nextCode && m_length[code] > 0) {
            Emit(code);
            if (previous >= 0) AddEntry(previous, m_first[code]);
        } else if (code == m_nextCode && previous >= 0) {
            // The code names the entry about to be made: after a clear, 65 then 258 stores 258 as
            // "AA" and emits it, so the entry must come first.
            AddEntry(previous, m_first[previous]);
            Emit(code);
        } else {
            pdfLog("PdfLzwDecoder::Decode: Invalid code, data ends here.");
            break;
        }
        previous = code;
        if (!bounds::plausibleExpansion(m_encodedBytes >= 0 ? m_encodedBytes : size, m_output.size())) {
            pdfLog("PdfLzwDecoder::Decode: Decoded data too large, stopped.");
            break;
        }
    }
    int length = int(qMin<qsizetype>(m_output.size(), INT32_MAX));
    out->Write(m_output.constData(), length);
    m_output.clear();
    return true;
}

PdfDevice* PdfParser::LZWDecode(PdfDevice* in)
{
    PdfLzwDecoder decoder;
    if (m_chainEncodedBytes >= 0) decoder.SetEncodedBytes(m_chainEncodedBytes);
    PdfDevice* out = new PdfDevice;
    if (!decoder.Decode(in, out)) {
        delete out;
        return in;
    }
    out->Close();
    return out;
}
