/*
 * Unpacks JBIG2 flag words into integers looked up by name. Each Parse cuts its word into bit
 * fields through Set, and GetValue reads them back later. The names are plain strings shared with
 * the callers, so a misspelt one is not reported but reads as 0.
 */
#include "JBIG2Flags.h"

int Flags::GetValue(const char* name) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? 0 : it->second;
}

void Flags::Set(const char* name, std::uint32_t word, int shift, int bits)
{
    // Shifts the field down to bit 0 and masks it to its width: shift 3, bits 2 on the word 0x14
    // gives (0x14 >> 3) & 3 = 2. A repeated Parse overwrites the earlier value.
    m_values[name] = int((word >> shift) & ((1u << bits) - 1));
}

void PageInformationFlags::Parse(std::uint32_t w)
{
    Set("DEFAULT_PIXEL_VALUE", w, 2, 1);
    Set("DEFAULT_COMBINATION_OPERATOR", w, 3, 2);
}

void RegionFlags::Parse(std::uint32_t w)
{
    // Three bits can hold 0 to 7, but JBIG2Bitmap::Combine acts only on 0 to 4.
    Set("EXTERNAL_COMBINATION_OPERATOR", w, 0, 3);
}

void GenericRegionFlags::Parse(std::uint32_t w)
{
    Set("MMR", w, 0, 1);
    Set("GB_TEMPLATE", w, 1, 2);
    Set("TPGDON", w, 3, 1);
}

void RefinementRegionFlags::Parse(std::uint32_t w)
{
    Set("GR_TEMPLATE", w, 0, 1);
    Set("TPGDON", w, 1, 1);
}

void PatternDictionaryFlags::Parse(std::uint32_t w)
{
    Set("HD_MMR", w, 0, 1);
    Set("HD_TEMPLATE", w, 1, 2);
}

void HalftoneRegionFlags::Parse(std::uint32_t w)
{
    Set("H_MMR", w, 0, 1);
    Set("H_TEMPLATE", w, 1, 2);
    Set("H_ENABLE_SKIP", w, 3, 1);
    Set("H_COMB_OP", w, 4, 3);
    Set("H_DEF_PIXEL", w, 7, 1);
}

void TextRegionFlags::Parse(std::uint32_t w)
{
    Set("SB_HUFF", w, 0, 1);
    Set("SB_REFINE", w, 1, 1);
    Set("LOG_SB_STRIPES", w, 2, 2);
    Set("REF_CORNER", w, 4, 2);
    Set("TRANSPOSED", w, 6, 1);
    Set("SB_COMB_OP", w, 7, 2);
    Set("SB_DEF_PIXEL", w, 9, 1);
    Set("SB_DS_OFFSET", w, 10, 5);
    // The field is a 5-bit two's complement number, while Set yields 0 to 31. Values above 15 are
    // negative: 31 becomes -1 and 16 becomes -16.
    if (m_values["SB_DS_OFFSET"] > 15) m_values["SB_DS_OFFSET"] -= 32;
    Set("SB_R_TEMPLATE", w, 15, 1);
}

void TextRegionHuffmanFlags::Parse(std::uint32_t w)
{
    Set("SB_HUFF_FS", w, 0, 2);
    Set("SB_HUFF_DS", w, 2, 2);
    Set("SB_HUFF_DT", w, 4, 2);
    Set("SB_HUFF_RDW", w, 6, 2);
    Set("SB_HUFF_RDH", w, 8, 2);
    Set("SB_HUFF_RDX", w, 10, 2);
    Set("SB_HUFF_RDY", w, 12, 2);
    Set("SB_HUFF_RSIZE", w, 14, 1);
}

void SymbolDictionaryFlags::Parse(std::uint32_t w)
{
    Set("SD_HUFF", w, 0, 1);
    Set("SD_REF_AGG", w, 1, 1);
    Set("SD_HUFF_DH", w, 2, 2);
    Set("SD_HUFF_DW", w, 4, 2);
    Set("SD_HUFF_BM_SIZE", w, 6, 1);
    Set("SD_HUFF_AGG_INST", w, 7, 1);
    Set("BITMAP_CC_USED", w, 8, 1);
    Set("BITMAP_CC_RETAINED", w, 9, 1);
    Set("SD_TEMPLATE", w, 10, 2);
    Set("SD_R_TEMPLATE", w, 12, 1);
}
