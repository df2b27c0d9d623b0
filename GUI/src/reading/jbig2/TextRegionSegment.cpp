/*
 * Decodes a text region: the segment header comes first, then the symbols of the referred-to
 * dictionaries are joined into one list, then either the arithmetic or the Huffman decoder is set
 * up. The results are gathered in a parameter block for ReadTextRegion, which draws into a new
 * bitmap that Place takes over. All fields come from one sequential reader, so the order of the
 * reads is the file format. A failed check returns early and leaves the region without a bitmap.
 */
#include "TextRegionSegment.h"

#include "JBIG2BitReader.h"
#include "JBIG2StreamDecoder.h"
#include "PdfLog.h"
#include "SymbolDictionarySegment.h"
#include "input_bounds.h"

#include <string>

namespace {

// Smallest n with 2^n >= count, the bits needed to number that many symbols: 5 symbols give 3,
// while 0 and 1 give 0.
int codeLengthFor(std::int64_t count)
{
    int n = 0;
    while ((std::int64_t(1) << n) < count) ++n;
    return n;
}

// Standard table for a 2-bit selection, or null for a custom table.
const HuffmanTableLine* pick(int selection, std::initializer_list<int> tables)
{
    // The selection is an index into the list: with {8, 9, 10}, selection 1 gives table 9 and
    // selection 3 runs off the end and gives null.
    int i = 0;
    for (int t : tables) {
        if (i == selection) return StandardHuffmanTable(t);
        ++i;
    }
    return nullptr;
}

} // namespace

void TextRegionSegment::Read()
{
    JBIG2BitReader& r = Reader();
    JBIG2Decoders* dec = Decoders();
    ArithmeticDecoder* arith = dec->arithmetic;
    HuffmanDecoder* huff = dec->huffman;

    ReadRegionInfo();
    m_flags.Parse(r.ReadUInt16());
    const bool sbHuff = m_flags.GetValue("SB_HUFF") != 0;
    const bool refine = m_flags.GetValue("SB_REFINE") != 0;
    // This word exists only in Huffman regions; reading it in another region would shift every
    // later field by two bytes.
    if (sbHuff) m_huffmanFlags.Parse(r.ReadUInt16());
    // Only refinement template 0 stores these offsets; otherwise the members keep their -1
    // defaults and no bytes are read.
    if (refine && m_flags.GetValue("SB_R_TEMPLATE") == 0) {
        m_refAtX[0] = ReadSignedByte();
        m_refAtY[0] = ReadSignedByte();
        m_refAtX[1] = ReadSignedByte();
        m_refAtY[1] = ReadSignedByte();
    }
    m_numInstances = r.ReadUInt32();
    if (m_numInstances > bounds::kMaxJbig2Instances) {
        const std::string msg = "JBIG2: text region with too many symbol instances (" +
                                std::to_string(m_numInstances) + ")";
        pdfLog(msg.c_str());
        return;
    }

    std::vector<JBIG2Bitmap*> symbols;
    // A symbol ID is an index into this joined list, so the order of the referred-to segments
    // matters: if the first dictionary exports 10 symbols, ID 10 is the first symbol of the
    // second. Other segment types are skipped.
    for (std::uint32_t number : m_header.referredToSegments) {
        Segment* s = m_decoder->FindSegment(number);
        if (!s || s->Type() != jbig2type::kSymbolDictionary) continue;
        const auto& exported = static_cast<SymbolDictionarySegment*>(s)->ExportedSymbols();
        if (std::int64_t(symbols.size() + exported.size()) > bounds::kMaxJbig2Symbols) {
            pdfLog("JBIG2: text region with too many symbols");
            return;
        }
        symbols.insert(symbols.end(), exported.begin(), exported.end());
    }
    const std::int64_t numSymbols = std::int64_t(symbols.size());
    const int codeLength = codeLengthFor(numSymbols);

    TextRegionParams p;
    std::vector<HuffmanTableLine> symbolIdTable;
    HuffmanSymbolTable symbolIds;
    if (!sbHuff) {
        arith->ResetIntStats(codeLength);
        arith->Start();
    } else {
        const TextRegionHuffmanFlags& hf = m_huffmanFlags;
        p.tableFS = pick(hf.GetValue("SB_HUFF_FS"), {6, 7});
        p.tableDS = pick(hf.GetValue("SB_HUFF_DS"), {8, 9, 10});
        p.tableDT = pick(hf.GetValue("SB_HUFF_DT"), {11, 12, 13});
        p.tableRDW = pick(hf.GetValue("SB_HUFF_RDW"), {14, 15});
        p.tableRDH = pick(hf.GetValue("SB_HUFF_RDH"), {14, 15});
        p.tableRDX = pick(hf.GetValue("SB_HUFF_RDX"), {14, 15});
        p.tableRDY = pick(hf.GetValue("SB_HUFF_RDY"), {14, 15});
        p.tableRSIZE = pick(hf.GetValue("SB_HUFF_RSIZE"), {1});
        // Refinement tables count only when the region refines, so an unsupported selection here
        // does not reject a plain region.
        const bool refineTables = p.tableRDW && p.tableRDH && p.tableRDX && p.tableRDY && p.tableRSIZE;
        if (!p.tableFS || !p.tableDS || !p.tableDT || (refine && !refineTables)) {
            pdfLog("JBIG2: text region uses a custom Huffman table, which is not supported");
            return;
        }
        // Symbol ID code lengths, themselves coded with a run-code table.
        r.ConsumeRemainingBits();
        // 35 run codes plus one blank closing line: DecodeInt receives the table without a count.
        HuffmanTableLine runCodes[36];
        for (int i = 0; i < 35; ++i) {
            runCodes[i].prefixLength = int(r.ReadBits(4));
            if (i < 32) {
                runCodes[i].rangeLow = i;
                runCodes[i].rangeLength = 0;
            } else {
                static const int kLow[3] = {259, 515, 523};
                static const int kBits[3] = {2, 3, 7};
                runCodes[i].rangeLow = kLow[i - 32];
                runCodes[i].rangeLength = kBits[i - 32];
            }
        }
        runCodes[35] = HuffmanTableLine{};
        HuffmanDecoder::AssignCodes(runCodes, 35);
        symbolIdTable.resize(std::size_t(numSymbols) + 1);
        std::int64_t i = 0;
        while (i < numSymbols) {
            // Checked on each round so that truncated data ends the loop.
            if (r.Exhausted()) {
                pdfLog("JBIG2: text region data ended early");
                return;
            }
            std::int32_t v = 0;
            if (!huff->DecodeInt(runCodes, &v)) {
                pdfLog("JBIG2: bad symbol ID code lengths in text region");
                return;
            }
            std::int64_t repeat = 1;
            int length = v;
            // Values up to 31 are a code length themselves. 517 means five symbols of length 0,
            // and 260 means four more with the previous symbol's length, or 0 when there is no
            // previous symbol.
            if (v >= 513) {
                repeat = v - 512;
                length = 0;
            } else if (v >= 257) {
                repeat = v - 256;
                length = i > 0 ? symbolIdTable[std::size_t(i - 1)].prefixLength : 0;
            }
            // A run that is too long is cut at numSymbols, which keeps the closing line of the
            // table out of its reach.
            for (std::int64_t k = 0; k < repeat && i < numSymbols; ++k, ++i) {
                HuffmanTableLine& line = symbolIdTable[std::size_t(i)];
                // With no extra bits, a decoded code yields rangeLow, here the symbol's index in
                // the joined list.
                line.rangeLow = std::int32_t(i);
                line.prefixLength = length;
                line.rangeLength = 0;
            }
        }
        symbolIdTable[std::size_t(numSymbols)] = HuffmanTableLine{};
        HuffmanDecoder::AssignCodes(symbolIdTable.data(), int(numSymbols));
        r.ConsumeRemainingBits();
        symbolIds.Build(symbolIdTable.data());
        // The parameter block only points to symbolIds and symbols, so both locals must stay alive
        // until ReadTextRegion returns.
        p.symbolIdTable = &symbolIds;
    }
    // Needed in Huffman regions too, since refinement bitmaps are arithmetic coded in both modes.
    if (refine) arith->ResetRefinementStats(m_flags.GetValue("SB_R_TEMPLATE"), nullptr);

    std::unique_ptr<JBIG2Bitmap> bitmap =
        JBIG2Bitmap::Create(m_regionWidth, m_regionHeight, dec, "text region", JBIG2Bitmap::Start::Unset);
    if (!bitmap) return;
    p.huffman = sbHuff;
    p.refine = refine;
    p.numInstances = m_numInstances;
    p.logStrips = m_flags.GetValue("LOG_SB_STRIPES");
    p.numSymbols = numSymbols;
    p.symbolCodeLength = codeLength;
    p.symbols = &symbols;
    p.defaultPixel = m_flags.GetValue("SB_DEF_PIXEL");
    p.combinationOperator = m_flags.GetValue("SB_COMB_OP");
    p.transposed = m_flags.GetValue("TRANSPOSED") != 0;
    p.referenceCorner = m_flags.GetValue("REF_CORNER");
    p.dsOffset = m_flags.GetValue("SB_DS_OFFSET");
    p.refinementTemplate = m_flags.GetValue("SB_R_TEMPLATE");
    p.refinementAtX[0] = m_refAtX[0];
    p.refinementAtX[1] = m_refAtX[1];
    p.refinementAtY[0] = m_refAtY[0];
    p.refinementAtY[1] = m_refAtY[1];
    bitmap->ReadTextRegion(p);
    Place(std::move(bitmap));
    r.ConsumeRemainingBits();
}
