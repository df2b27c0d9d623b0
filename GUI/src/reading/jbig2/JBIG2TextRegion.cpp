// The text region decoding procedure (T.88 6.4) of JBIG2Bitmap, shared by
// text region segments and aggregated symbols of symbol dictionaries.

#include "ArithmeticDecoder.h"
#include "HuffmanDecoder.h"
#include "JBIG2BitReader.h"
#include "JBIG2Bitmap.h"
#include "PdfLog.h"

// Draws symbol instances onto this bitmap strip by strip. T is the coordinate across strips and S
// the one along them; the transposed flag decides which of them is vertical. With arithmetic
// coding the decoder must already be started and its statistics reset, since only the Huffman path
// starts it here. Whatever was drawn before an early return stays in the bitmap.
void JBIG2Bitmap::ReadTextRegion(const TextRegionParams& p)
{
    JBIG2Decoders* dec = m_decoders;
    ArithmeticDecoder* arith = dec->arithmetic;
    HuffmanDecoder* huff = dec->huffman;
    JBIG2BitReader* reader = dec->reader;
    const std::vector<JBIG2Bitmap*>& symbols = *p.symbols;

    // One call serves both codings: Huffman uses only the table, arithmetic only the statistics. A
    // false result is an error for strip T and first S, but marks the end of a strip for delta S.
    auto decodeInt = [&](const HuffmanTableLine* table, ArithmeticDecoderStats* stats,
                         std::int32_t* v) {
        return p.huffman ? huff->DecodeInt(table, v) : arith->DecodeInt(stats, v);
    };
    auto exhausted = [&]() { return p.huffman ? reader->Exhausted() : arith->Exhausted(); };
    auto stopWith = [](const char* msg) { pdfLog(msg); };

    Clear(p.defaultPixel);
    const std::int64_t strips = std::int64_t(1) << p.logStrips;
    std::int32_t v = 0;
    if (!decodeInt(p.tableDT, &arith->iadtStats, &v)) {
        stopWith("JBIG2: bad strip T in text region");
        return;
    }
    // The initial T is stored negated and in units of the strip height: a value of 3 with
    // logStrips 2 gives -12. The first strip's own delta is then added inside the loop.
    std::int64_t stripT = -std::int64_t(v) * strips;
    std::int64_t firstS = 0;
    std::int64_t instances = 0;
    bool reportedBadId = false;
    while (instances < p.numInstances) {
        if (exhausted()) {
            stopWith("JBIG2: text region data ended early");
            return;
        }
        if (!decodeInt(p.tableDT, &arith->iadtStats, &v)) {
            stopWith("JBIG2: bad strip T in text region");
            return;
        }
        stripT += std::int64_t(v) * strips;
        if (!decodeInt(p.tableFS, &arith->iafsStats, &v)) {
            stopWith("JBIG2: bad first S in text region");
            return;
        }
        // First S accumulates from strip to strip, so a new strip starts relative to the start of
        // the previous one, not to where its last symbol ended.
        firstS += v;
        std::int64_t curS = firstS;
        for (;;) {
            // Each instance is charged to the decoder-wide budget, so a large declared count
            // cannot run on unchecked. The message is withheld when the budget is what stopped the
            // region.
            if (exhausted() || dec->overBudget || !dec->Spend(1)) {
                if (!dec->overBudget) stopWith("JBIG2: text region data ended early");
                return;
            }
            std::int64_t curT = 0;
            // A strip of height one has no T offset in the data, so reading one here would shift
            // everything that follows.
            if (strips != 1) {
                if (p.huffman) {
                    curT = reader->ReadBits(p.logStrips);
                } else {
                    arith->DecodeInt(&arith->iaitStats, &v);
                    curT = v;
                }
            }
            const std::int64_t t = stripT + curT;
            std::int64_t id;
            if (p.huffman) {
                if (p.symbolIdTable) {
                    int bits = 0;
                    id = p.symbolIdTable->Decode(reader, &v, &bits) ? v : -1;
                    dec->Spend(bits);
                } else {
                    id = reader->ReadBits(p.symbolCodeLength);
                }
            } else {
                id = arith->DecodeIAID(p.symbolCodeLength, &arith->iaidStats);
            }
            // The number must fit both the declared count and the actual list. A bad one draws
            // nothing and leaves S where it was, but still counts as an instance and still has its
            // delta S read.
            if (id < 0 || id >= p.numSymbols || id >= std::int64_t(symbols.size())) {
                // Said once per region: broken data would repeat it per instance.
                if (!reportedBadId) pdfLog("Invalid symbol number in JBIG2 text region");
                reportedBadId = true;
            } else {
                const JBIG2Bitmap* symbol = symbols[std::size_t(id)];
                std::unique_ptr<JBIG2Bitmap> refined;
                int ri = 0;
                if (p.refine) {
                    if (p.huffman) {
                        ri = reader->ReadBit();
                    } else {
                        arith->DecodeInt(&arith->iariStats, &v);
                        ri = v;
                    }
                }
                std::int64_t w = symbol ? symbol->Width() : 0;
                std::int64_t h = symbol ? symbol->Height() : 0;
                if (ri) {
                    std::int32_t rdw = 0, rdh = 0, rdx = 0, rdy = 0, size = 0;
                    decodeInt(p.tableRDW, &arith->iardwStats, &rdw);
                    decodeInt(p.tableRDH, &arith->iardhStats, &rdh);
                    decodeInt(p.tableRDX, &arith->iardxStats, &rdx);
                    decodeInt(p.tableRDY, &arith->iardyStats, &rdy);
                    std::int64_t dataStart = 0;
                    if (p.huffman) {
                        huff->DecodeInt(p.tableRSIZE, &size);
                        reader->ConsumeRemainingBits();
                        dataStart = reader->Position();
                        arith->Start();
                    }
                    // The size changes even when no refined bitmap can be made, because the
                    // advance of S below depends on the coded size.
                    w += rdw;
                    h += rdh;
                    if (symbol && w >= 0 && h >= 0) {
                        refined = Create(w, h, dec, "refined symbol");
                        // Half the size change, rounded down, is added to the coded offset: rdw 3
                        // and rdx 1 give 2, while rdw -3 and rdx 1 give -1.
                        if (refined)
                            refined->ReadGenericRefinementRegion(
                                p.refinementTemplate, false, *symbol,
                                (std::int64_t(rdw) >> 1) + rdx, (std::int64_t(rdh) >> 1) + rdy,
                                p.refinementAtX, p.refinementAtY);
                    }
                    // The declared size, taken as unsigned, fixes where Huffman reading resumes,
                    // however many bytes the arithmetic decoder took ahead.
                    if (p.huffman) reader->SetPosition(dataStart + std::int64_t(std::uint32_t(size)));
                    symbol = refined.get();
                }
                std::int64_t left, top;
                const bool topCorner = p.referenceCorner == kTopLeft || p.referenceCorner == kTopRight;
                const bool leftCorner = p.referenceCorner == kTopLeft || p.referenceCorner == kBottomLeft;
                if (!p.transposed) {
                    // T names the row of the reference corner. With a bottom corner, t = 10 and h
                    // = 4 put the top at 7, so the symbol covers rows 7 to 10.
                    top = topCorner ? t : t - (h - 1);
                    left = curS;
                } else {
                    left = leftCorner ? t : t - (w - 1);
                    top = curS;
                }
                if (symbol) Combine(*symbol, left, top, p.combinationOperator);
                // S moves to the symbol's last column or row. From S = 20 a symbol 8 wide leaves
                // 27, and a delta of 1 with no extra offset puts the next one at 28, directly
                // beside it.
                curS += p.transposed ? h - 1 : w - 1;
            }
            ++instances;
            // This is read after the last instance too, so that the end mark of the final strip is
            // consumed; a number in its place means surplus instances.
            if (!decodeInt(p.tableDS, &arith->iadsStats, &v)) break;   // end of the strip
            if (instances >= p.numInstances) {
                stopWith("JBIG2: text region holds more symbol instances than it declares");
                return;
            }
            curS += std::int64_t(v) + p.dsOffset;
        }
    }
}
