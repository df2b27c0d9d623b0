/*
 * Turns MMR code bits into run lengths and two-dimensional modes. The code lists are expanded once
 * into tables indexed by a fixed number of upcoming bits, so one lookup gives both the value and
 * the true code length. Every getter peeks that many bits and then consumes only the length found.
 * Reset must come first for each bitmap, because it records the start that SkipTo and
 * FinishWithEndOfBlock count from. Bytes taken ahead into the buffer are given back only by those
 * two, so the shared reader's position is not meaningful to others until one of them has run.
 */
#include "MMRDecoder.h"

#include "JBIG2BitReader.h"

#include <vector>

namespace {

// One code as written in the standard's tables. The value is a run length in the colour lists and
// a Mode in the mode list.
struct Code {
    int length;
    const char* bits;   // the code, most significant first
    int value;
};

// ITU-T T.4 Tables 2 and 3: white codes.
const Code kWhiteCodes[] = {
    {8, "00110101", 0}, {6, "000111", 1}, {4, "0111", 2}, {4, "1000", 3}, {4, "1011", 4},
    {4, "1100", 5}, {4, "1110", 6}, {4, "1111", 7}, {5, "10011", 8}, {5, "10100", 9},
    {5, "00111", 10}, {5, "01000", 11}, {6, "001000", 12}, {6, "000011", 13},
    {6, "110100", 14}, {6, "110101", 15}, {6, "101010", 16}, {6, "101011", 17},
    {7, "0100111", 18}, {7, "0001100", 19}, {7, "0001000", 20}, {7, "0010111", 21},
    {7, "0000011", 22}, {7, "0000100", 23}, {7, "0101000", 24}, {7, "0101011", 25},
    {7, "0010011", 26}, {7, "0100100", 27}, {7, "0011000", 28}, {8, "00000010", 29},
    {8, "00000011", 30}, {8, "00011010", 31}, {8, "00011011", 32}, {8, "00010010", 33},
    {8, "00010011", 34}, {8, "00010100", 35}, {8, "00010101", 36}, {8, "00010110", 37},
    {8, "00010111", 38}, {8, "00101000", 39}, {8, "00101001", 40}, {8, "00101010", 41},
    {8, "00101011", 42}, {8, "00101100", 43}, {8, "00101101", 44}, {8, "00000100", 45},
    {8, "00000101", 46}, {8, "00001010", 47}, {8, "00001011", 48}, {8, "01010010", 49},
    {8, "01010011", 50}, {8, "01010100", 51}, {8, "01010101", 52}, {8, "00100100", 53},
    {8, "00100101", 54}, {8, "01011000", 55}, {8, "01011001", 56}, {8, "01011010", 57},
    {8, "01011011", 58}, {8, "01001010", 59}, {8, "01001011", 60}, {8, "00110010", 61},
    {8, "00110011", 62}, {8, "00110100", 63},
    {5, "11011", 64}, {5, "10010", 128}, {6, "010111", 192}, {7, "0110111", 256},
    {8, "00110110", 320}, {8, "00110111", 384}, {8, "01100100", 448}, {8, "01100101", 512},
    {8, "01101000", 576}, {8, "01100111", 640}, {9, "011001100", 704}, {9, "011001101", 768},
    {9, "011010010", 832}, {9, "011010011", 896}, {9, "011010100", 960},
    {9, "011010101", 1024}, {9, "011010110", 1088}, {9, "011010111", 1152},
    {9, "011011000", 1216}, {9, "011011001", 1280}, {9, "011011010", 1344},
    {9, "011011011", 1408}, {9, "010011000", 1472}, {9, "010011001", 1536},
    {9, "010011010", 1600}, {6, "011000", 1664}, {9, "010011011", 1728},
};

// ITU-T T.4 Tables 2 and 3: black codes.
const Code kBlackCodes[] = {
    {10, "0000110111", 0}, {3, "010", 1}, {2, "11", 2}, {2, "10", 3}, {3, "011", 4},
    {4, "0011", 5}, {4, "0010", 6}, {5, "00011", 7}, {6, "000101", 8}, {6, "000100", 9},
    {7, "0000100", 10}, {7, "0000101", 11}, {7, "0000111", 12}, {8, "00000100", 13},
    {8, "00000111", 14}, {9, "000011000", 15}, {10, "0000010111", 16},
    {10, "0000011000", 17}, {10, "0000001000", 18}, {11, "00001100111", 19},
    {11, "00001101000", 20}, {11, "00001101100", 21}, {11, "00000110111", 22},
    {11, "00000101000", 23}, {11, "00000010111", 24}, {11, "00000011000", 25},
    {12, "000011001010", 26}, {12, "000011001011", 27}, {12, "000011001100", 28},
    {12, "000011001101", 29}, {12, "000001101000", 30}, {12, "000001101001", 31},
    {12, "000001101010", 32}, {12, "000001101011", 33}, {12, "000011010010", 34},
    {12, "000011010011", 35}, {12, "000011010100", 36}, {12, "000011010101", 37},
    {12, "000011010110", 38}, {12, "000011010111", 39}, {12, "000001101100", 40},
    {12, "000001101101", 41}, {12, "000011011010", 42}, {12, "000011011011", 43},
    {12, "000001010100", 44}, {12, "000001010101", 45}, {12, "000001010110", 46},
    {12, "000001010111", 47}, {12, "000001100100", 48}, {12, "000001100101", 49},
    {12, "000001010010", 50}, {12, "000001010011", 51}, {12, "000000100100", 52},
    {12, "000000110111", 53}, {12, "000000111000", 54}, {12, "000000100111", 55},
    {12, "000000101000", 56}, {12, "000001011000", 57}, {12, "000001011001", 58},
    {12, "000000101011", 59}, {12, "000000101100", 60}, {12, "000001011010", 61},
    {12, "000001100110", 62}, {12, "000001100111", 63},
    {10, "0000001111", 64}, {12, "000011001000", 128}, {12, "000011001001", 192},
    {12, "000001011011", 256}, {12, "000000110011", 320}, {12, "000000110100", 384},
    {12, "000000110101", 448}, {13, "0000001101100", 512}, {13, "0000001101101", 576},
    {13, "0000001001010", 640}, {13, "0000001001011", 704}, {13, "0000001001100", 768},
    {13, "0000001001101", 832}, {13, "0000001110010", 896}, {13, "0000001110011", 960},
    {13, "0000001110100", 1024}, {13, "0000001110101", 1088}, {13, "0000001110110", 1152},
    {13, "0000001110111", 1216}, {13, "0000001010010", 1280}, {13, "0000001010011", 1344},
    {13, "0000001010100", 1408}, {13, "0000001010101", 1472}, {13, "0000001011010", 1536},
    {13, "0000001011011", 1600}, {13, "0000001100100", 1664}, {13, "0000001100101", 1728},
};

// Extended make-up codes shared by both colours, and end of line (-2).
const Code kSharedCodes[] = {
    {11, "00000001000", 1792}, {11, "00000001100", 1856}, {11, "00000001101", 1920},
    {12, "000000010010", 1984}, {12, "000000010011", 2048}, {12, "000000010100", 2112},
    {12, "000000010101", 2176}, {12, "000000010110", 2240}, {12, "000000010111", 2304},
    {12, "000000011100", 2368}, {12, "000000011101", 2432}, {12, "000000011110", 2496},
    {12, "000000011111", 2560}, {12, "000000000001", -2},
};

// Two-dimensional mode codes (T.4 Table 4).
const Code kModeCodes[] = {
    {4, "0001", MMRDecoder::kPass}, {3, "001", MMRDecoder::kHorizontal},
    {1, "1", MMRDecoder::kV0}, {3, "011", MMRDecoder::kVR1}, {3, "010", MMRDecoder::kVL1},
    {6, "000011", MMRDecoder::kVR2}, {6, "000010", MMRDecoder::kVL2},
    {7, "0000011", MMRDecoder::kVR3}, {7, "0000010", MMRDecoder::kVL3},
};

// The 16-bit fields suffice because the largest value stored is the run length 2560.
struct Entry {
    std::int16_t length = 0;   // 0: no code
    std::int16_t value = 0;
};

// A lookup table indexed by the next `bits` bits.
struct LookupTable {
    // Must be at least the length of the longest code in the lists, or the count of free bits in
    // the constructor would go negative.
    int bits;
    std::vector<Entry> entries;

    // Each code fills every entry that begins with it. In the 7-bit mode table, "001" has 4 free
    // bits and so fills entries 16 to 31. No code is a prefix of another, so no entry is claimed
    // twice, and entries left at length 0 mark patterns that begin no code.
    LookupTable(int indexBits, std::initializer_list<std::pair<const Code*, int>> lists)
        : bits(indexBits), entries(std::size_t(1) << indexBits)
    {
        for (const auto& [codes, count] : lists) {
            for (int i = 0; i < count; ++i) {
                const Code& c = codes[i];
                std::uint32_t code = 0;
                for (int k = 0; k < c.length; ++k) code = (code << 1) | std::uint32_t(c.bits[k] == '1');
                const int free = indexBits - c.length;
                for (std::uint32_t tail = 0; tail < (1u << free); ++tail) {
                    Entry& e = entries[(code << free) | tail];
                    e.length = std::int16_t(c.length);
                    e.value = std::int16_t(c.value);
                }
            }
        }
    }
};

// Takes the element count from the array type, so a code list can be edited without a separate
// count to keep in step.
template <std::size_t N>
std::pair<const Code*, int> list(const Code (&a)[N])
{
    return {a, int(N)};
}

const LookupTable& whiteTable()
{
    // Built on the first call and kept for the life of the program. White codes need at most 9
    // bits; the shared codes raise the index to 12.
    static const LookupTable t(12, {list(kWhiteCodes), list(kSharedCodes)});
    return t;
}

const LookupTable& blackTable()
{
    // The longer black make-up codes need 13 bits, so each 12-bit code fills two entries.
    static const LookupTable t(13, {list(kBlackCodes), list(kSharedCodes)});
    return t;
}

const LookupTable& modeTable()
{
    static const LookupTable t(7, {list(kModeCodes)});
    return t;
}

// Looks up bits already peeked and reports through consume how many of them the caller must drop;
// it leaves the buffer alone.
int runCode(MMRDecoder* d, const LookupTable& table, std::uint32_t peek, int* consume)
{
    const Entry& e = table.entries[peek];
    // Covers both a pattern without a code and the end-of-line code, whose value is negative.
    // Dropping one bit keeps a caller that loops over runs moving forward, and the returned 1
    // cannot be told from a genuine run of one.
    if (e.length == 0 || e.value < 0) {
        *consume = 1;
        return 1;
    }
    *consume = e.length;
    return e.value;
}

} // namespace

void MMRDecoder::Reset()
{
    m_buffer = 0;
    m_count = 0;
    m_taken = 0;
    // The reader must already stand on the first byte of the coded data when this is called, as
    // all later skips are measured from here.
    m_start = m_reader->Position();
}

// The unread bits are the low m_count bits of the buffer; consumed ones stay above them until
// shifted out. The largest request is 24 bits, so at most 31 are held, well within 64.
void MMRDecoder::Fill(int bits)
{
    while (m_count < bits) {
        m_buffer = (m_buffer << 8) | std::uint64_t(m_reader->ReadByte());
        m_count += 8;
        ++m_taken;
    }
}

std::uint32_t MMRDecoder::Peek(int bits)
{
    Fill(bits);
    // Shifts away the unread bits beyond the request and masks off the consumed ones above. With
    // 16 unread bits and a request for 7, the shift is 9 and the mask 0x7F.
    return std::uint32_t((m_buffer >> (m_count - bits)) & ((std::uint64_t(1) << bits) - 1));
}

// Peeks 7 bits whatever the code's length: a leading 1 is kV0, which consumes one bit and leaves
// the other six for the next call.
int MMRDecoder::Get2DCode()
{
    const LookupTable& t = modeTable();
    const Entry& e = t.entries[Peek(t.bits)];
    if (e.length == 0) return kInvalid;
    Consume(e.length);
    return e.value;
}

// Gives one code per call, so a longer run arrives in parts: 100 white pixels come as the make-up
// value 64 followed by the terminating value 36.
int MMRDecoder::GetWhiteCode()
{
    const LookupTable& t = whiteTable();
    int consume = 0;
    const int v = runCode(this, t, Peek(t.bits), &consume);
    Consume(consume);
    return v;
}

int MMRDecoder::GetBlackCode()
{
    const LookupTable& t = blackTable();
    int consume = 0;
    const int v = runCode(this, t, Peek(t.bits), &consume);
    Consume(consume);
    return v;
}

std::uint32_t MMRDecoder::Get24Bits()
{
    return Peek(24);
}

void MMRDecoder::SkipTo(std::int64_t n)
{
    // The buffered bits belong to the old position and must be dropped with the move. Setting the
    // byte count to n keeps the start plus the bytes taken equal to the reader's position.
    m_reader->SetPosition(m_start + n);
    m_buffer = 0;
    m_count = 0;
    m_taken = n;
}

bool MMRDecoder::FinishWithEndOfBlock()
{
    // The pattern is two end-of-line codes, 000000000001, back to back. The peek may take bytes
    // that belong to whatever follows; the skip below returns them.
    const bool found = Get24Bits() == 0x001001;
    if (found) Consume(24);
    // Bits taken less bits unread, rounded up to whole bytes: 5 bytes taken with 13 bits unread
    // are 27 bits used, so the reader goes to byte 4.
    const std::int64_t bitsUsed = m_taken * 8 - m_count;
    SkipTo((bitsUsed + 7) / 8);
    return found;
}
