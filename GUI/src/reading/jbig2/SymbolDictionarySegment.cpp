/*
 * Decodes a dictionary of symbol bitmaps and selects the ones it exports. Read takes the header,
 * gathers the input symbols from the dictionaries referred to, and hands both to DecodeSymbols,
 * which may run a second time under another reading of single refinements. One list numbers the
 * input symbols first and the new ones after them, and refinements, aggregates and export runs all
 * use that numbering. New bitmaps are owned here, while the working and exported lists hold plain
 * pointers, some of them into other dictionaries, which must therefore outlive this one.
 */
#include "SymbolDictionarySegment.h"

#include "JBIG2BitReader.h"
#include "JBIG2StreamDecoder.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <string>

namespace {

// Smallest number of bits that can number count symbols: 5 symbols need 3 bits, and a count of 0
// or 1 needs none.
int codeLengthFor(std::int64_t count)
{
    int n = 0;
    while ((std::int64_t(1) << n) < count) ++n;
    return n;
}

} // namespace

void SymbolDictionarySegment::Read()
{
    JBIG2BitReader& r = Reader();
    JBIG2Decoders* dec = Decoders();
    ArithmeticDecoder* arith = dec->arithmetic;

    m_flags.Parse(r.ReadUInt16());
    const bool sdHuff = m_flags.GetValue("SD_HUFF") != 0;
    const bool refAgg = m_flags.GetValue("SD_REF_AGG") != 0;
    const int sdTemplate = m_flags.GetValue("SD_TEMPLATE");
    const int sdrTemplate = m_flags.GetValue("SD_R_TEMPLATE");
    // Adaptive pixels are present only with arithmetic coding: four pairs for template 0, one for
    // the others. The order of these header reads is the layout of the data.
    if (!sdHuff) {
        const int pairs = sdTemplate == 0 ? 4 : 1;
        for (int i = 0; i < pairs; ++i) {
            m_atX[i] = ReadSignedByte();
            m_atY[i] = ReadSignedByte();
        }
    }
    if (refAgg && sdrTemplate == 0) {
        m_refAtX[0] = ReadSignedByte();
        m_refAtY[0] = ReadSignedByte();
        m_refAtX[1] = ReadSignedByte();
        m_refAtY[1] = ReadSignedByte();
    }
    m_numExported = r.ReadUInt32();
    m_numNew = r.ReadUInt32();
    // Checked before either count is used for sizing or looping.
    if (m_numExported > bounds::kMaxJbig2Symbols || m_numNew > bounds::kMaxJbig2Symbols) {
        const std::string msg = "JBIG2: symbol dictionary with too many symbols (" +
                                std::to_string(m_numNew) + " new, " +
                                std::to_string(m_numExported) + " exported)";
        pdfLog(msg.c_str());
        return;
    }

    // Input symbols: the exported symbols of every referred-to dictionary.
    std::vector<JBIG2Bitmap*> symbols;
    SymbolDictionarySegment* inputDictionary = nullptr;
    for (std::uint32_t number : m_header.referredToSegments) {
        Segment* s = m_decoder->FindSegment(number);
        // The type test is what makes the cast below valid. A dictionary naming itself is passed
        // over, as are numbers that match no segment.
        if (!s || s->Type() != jbig2type::kSymbolDictionary || s == this) continue;
        auto* d = static_cast<SymbolDictionarySegment*>(s);
        if (std::int64_t(symbols.size() + d->m_exported.size()) > bounds::kMaxJbig2Symbols) {
            pdfLog("JBIG2: symbol dictionary with too many input symbols");
            return;
        }
        symbols.insert(symbols.end(), d->m_exported.begin(), d->m_exported.end());
        // Ends up as the last dictionary referred to, the one whose retained statistics may be
        // taken over.
        inputDictionary = d;
    }
    m_numInput = std::int64_t(symbols.size());
    if (m_numInput + m_numNew > bounds::kMaxJbig2Symbols) {
        pdfLog("JBIG2: symbol dictionary with too many symbols");
        return;
    }
    // The length covers the input and all new symbols from the start, although fewer exist while
    // decoding: 5 input and 4 new symbols give 4 bits for every number.
    const int codeLength = codeLengthFor(m_numInput + m_numNew);

    // Some early encoders code a refined symbol of one instance like an
    // aggregate of one; data that fails the standard reading is read again
    // that way before it is given up.
    const std::int64_t dataStart = r.Position();
    bool sawSingle = false;
    // The list is passed by value, so a second attempt starts again from the input symbols alone.
    // It is made only when a single refinement was met and the budget is not spent.
    if (!DecodeSymbols(symbols, inputDictionary, codeLength, false, &sawSingle) && refAgg && sawSingle &&
        !dec->overBudget) {
        pdfLog("JBIG2: symbol dictionary read again with single refinements as aggregates");
        // The exported pointers may refer to bitmaps owned here, so both lists are emptied
        // together before the data is read again.
        m_owned.clear();
        m_exported.clear();
        r.SetPosition(dataStart);
        DecodeSymbols(symbols, inputDictionary, codeLength, true, &sawSingle);
    }

    if (!sdHuff && m_flags.GetValue("BITMAP_CC_RETAINED")) {
        // Kept for a later dictionary; a set always starts reset when used.
        m_retainedGeneric = std::make_unique<ArithmeticDecoderStats>(arith->genericRegionStats.ContextCount());
        pdfLog("rithmeticDecoderStats::copy");
        if (refAgg) {
            m_retainedRefinement =
                std::make_unique<ArithmeticDecoderStats>(arith->refinementRegionStats.ContextCount());
            pdfLog("rithmeticDecoderStats::copy");
        }
    }
    r.ConsumeRemainingBits();
}

// Decodes the new symbols by height class, then the export runs. Returns true only if every
// declared symbol was decoded and exactly the declared number exported; on false, what was decoded
// so far remains in the members. Throughout the main loop m_owned holds one entry per decoded
// symbol and symbols holds the input count more, so a symbol that fails must still add a null to
// both.
bool SymbolDictionarySegment::DecodeSymbols(std::vector<JBIG2Bitmap*> symbols,
                                            SymbolDictionarySegment* inputDictionary, int codeLength,
                                            bool singlesAsAggregates, bool* sawSingle)
{
    JBIG2BitReader& r = Reader();
    JBIG2Decoders* dec = Decoders();
    ArithmeticDecoder* arith = dec->arithmetic;
    HuffmanDecoder* huff = dec->huffman;
    const bool sdHuff = m_flags.GetValue("SD_HUFF") != 0;
    const bool refAgg = m_flags.GetValue("SD_REF_AGG") != 0;
    const int sdTemplate = m_flags.GetValue("SD_TEMPLATE");
    const int sdrTemplate = m_flags.GetValue("SD_R_TEMPLATE");
    const HuffmanTableLine* tableDH = nullptr;
    const HuffmanTableLine* tableDW = nullptr;
    const HuffmanTableLine* tableBMSize = StandardHuffmanTable(1);
    const HuffmanTableLine* tableAggInst = StandardHuffmanTable(1);
    if (sdHuff) {
        const int dh = m_flags.GetValue("SD_HUFF_DH");
        const int dw = m_flags.GetValue("SD_HUFF_DW");
        // Selections other than the two standard tables leave null here, which the check below
        // turns into a failure.
        tableDH = dh == 0 ? StandardHuffmanTable(4) : dh == 1 ? StandardHuffmanTable(5) : nullptr;
        tableDW = dw == 0 ? StandardHuffmanTable(2) : dw == 1 ? StandardHuffmanTable(3) : nullptr;
        if (!tableDH || !tableDW || m_flags.GetValue("SD_HUFF_BM_SIZE") != 0 ||
            (refAgg && m_flags.GetValue("SD_HUFF_AGG_INST") != 0)) {
            pdfLog("JBIG2: symbol dictionary uses a custom Huffman table, which is not supported");
            return false;
        }
    } else {
        // Statistics carry over only when the flag asks for it and an input dictionary exists;
        // otherwise null is passed.
        const ArithmeticDecoderStats* retained =
            (m_flags.GetValue("BITMAP_CC_USED") && inputDictionary)
                ? inputDictionary->m_retainedGeneric.get() : nullptr;
        arith->ResetGenericStats(sdTemplate, retained);
        arith->ResetIntStats(codeLength);
        // Starts the decoder once for all arithmetic-coded symbols, which then form one continuous
        // run of data. The Huffman path starts it anew for each refined bitmap instead.
        arith->Start();
    }
    // Needed with Huffman coding too, because refinement bitmaps are arithmetic-coded in both
    // modes.
    if (refAgg) {
        const ArithmeticDecoderStats* retained =
            (m_flags.GetValue("BITMAP_CC_USED") && inputDictionary)
                ? inputDictionary->m_retainedRefinement.get() : nullptr;
        arith->ResetRefinementStats(sdrTemplate, retained);
    }

    auto exhausted = [&]() { return sdHuff ? r.Exhausted() : arith->Exhausted(); };
    auto decodeInt = [&](const HuffmanTableLine* table, ArithmeticDecoderStats* stats,
                         std::int32_t* v) {
        return sdHuff ? huff->DecodeInt(table, v) : arith->DecodeInt(stats, v);
    };

    // The cap keeps a large declared count from reserving memory before any data has borne it out;
    // the vector grows past it when needed.
    m_owned.reserve(m_numNew < 4096 ? m_numNew : 4096);
    std::int64_t classHeight = 0;
    std::int64_t decoded = 0;
    bool stop = false;
    // Each complaint about sizes is said once per dictionary.
    bool reportedHeight = false, reportedWidth = false, reportedSize = false;
    while (decoded < m_numNew && !stop && !dec->overBudget) {
        if (exhausted()) {
            pdfLog("JBIG2: symbol dictionary data ended early");
            break;
        }
        std::int32_t dh = 0;
        if (!decodeInt(tableDH, &arith->iadhStats, &dh)) {
            pdfLog("JBIG2: bad height class in symbol dictionary");
            break;
        }
        // True when the new height would be zero or less, as with height 3 and delta -3. It is
        // only reported: the height is still applied, and a negative one leaves the symbols empty.
        if (dh < 0 && classHeight <= -std::int64_t(dh) && !reportedHeight) {
            pdfLog("Bad delta-height value in JBIG2 symbol dictionary");
            reportedHeight = true;
        }
        classHeight += dh;
        // Widths are coded as differences within a class and start from zero in each one, while
        // the height carries over between classes.
        std::int64_t symbolWidth = 0;
        std::int64_t totalWidth = 0;
        const std::int64_t classStart = decoded;
        std::vector<std::int64_t> widths;
        for (;;) {
            if (exhausted() || dec->overBudget) {
                stop = true;
                break;
            }
            std::int32_t dw = 0;
            if (!decodeInt(tableDW, &arith->iadwStats, &dw)) break;   // end of the class
            // Tested after the delta is read, so that the end mark of the last class is consumed
            // before the export runs begin.
            if (decoded >= m_numNew) {
                pdfLog("JBIG2: symbol dictionary holds more symbols than it declares");
                stop = true;
                break;
            }
            if (dw < 0 && symbolWidth <= -std::int64_t(dw) && !reportedWidth) {
                pdfLog("Bad delta-width value in JBIG2 symbol dictionary");
                reportedWidth = true;
            }
            symbolWidth += dw;
            std::unique_ptr<JBIG2Bitmap> bitmap;
            const bool validSize = symbolWidth >= 0 && classHeight >= 0;
            // In this mode a class lists all its widths first and its pixels afterwards as one
            // collective bitmap. The nulls hold the symbols' places until the slices are cut.
            if (sdHuff && !refAgg) {
                widths.push_back(symbolWidth);
                totalWidth += symbolWidth;
                m_owned.push_back(nullptr);
                symbols.push_back(nullptr);
                ++decoded;
                continue;
            }
            if (refAgg) {
                std::int32_t instances = 0;
                if (!decodeInt(tableAggInst, &arith->iaaiStats, &instances)) {
                    pdfLog("JBIG2: bad aggregate instance count in symbol dictionary");
                    stop = true;
                    break;
                }
                // Tells Read that the data holds the one construct with two readings, so a retry
                // could make a difference.
                if (instances == 1) *sawSingle = true;
                if (instances != 1 || singlesAsAggregates) {
                    if (validSize)
                        bitmap = JBIG2Bitmap::Create(symbolWidth, classHeight, dec, "symbol");
                    // An aggregate that cannot be decoded ends the dictionary, because its coded
                    // data would remain unread and everything after it would be misread.
                    if (bitmap && instances > 0 && instances <= bounds::kMaxJbig2Instances) {
                        TextRegionParams p;
                        p.huffman = sdHuff;
                        p.refine = true;
                        p.numInstances = instances;
                        p.logStrips = 0;
                        // Only symbols that exist so far may be used. The code length still covers
                        // the whole dictionary, so a number pointing ahead can be read and is then
                        // rejected by the text region.
                        p.numSymbols = std::int64_t(symbols.size());
                        p.symbolCodeLength = codeLength;
                        p.symbols = &symbols;
                        p.defaultPixel = 0;
                        p.combinationOperator = 0;
                        p.transposed = false;
                        p.referenceCorner = JBIG2Bitmap::kTopLeft;
                        p.dsOffset = 0;
                        // The tables matter only with Huffman coding; with arithmetic coding the
                        // text region uses the shared integer statistics.
                        p.tableFS = StandardHuffmanTable(6);
                        p.tableDS = StandardHuffmanTable(8);
                        p.tableDT = StandardHuffmanTable(11);
                        p.tableRDW = p.tableRDH = p.tableRDX = p.tableRDY = StandardHuffmanTable(15);
                        p.tableRSIZE = StandardHuffmanTable(1);
                        p.refinementTemplate = sdrTemplate;
                        p.refinementAtX[0] = m_refAtX[0];
                        p.refinementAtX[1] = m_refAtX[1];
                        p.refinementAtY[0] = m_refAtY[0];
                        p.refinementAtY[1] = m_refAtY[1];
                        bitmap->ReadTextRegion(p);
                    } else {
                        pdfLog("JBIG2: aggregate symbol cannot be decoded");
                        stop = true;
                        break;
                    }
                } else {
                    // A single refinement is coded briefly: a symbol number and two offsets, with
                    // no strip or size data. The refined bitmap takes the size of the current
                    // symbol, not that of its reference.
                    std::uint32_t id = 0;
                    std::int32_t rdx = 0, rdy = 0, bmSize = 0;
                    std::int64_t refStart = 0;
                    if (sdHuff) {
                        id = r.ReadBits(codeLength);
                        huff->DecodeInt(StandardHuffmanTable(15), &rdx);
                        huff->DecodeInt(StandardHuffmanTable(15), &rdy);
                        huff->DecodeInt(StandardHuffmanTable(1), &bmSize);
                        // The refinement data begins on a byte boundary, and its start is kept so
                        // that the declared size can be skipped from there.
                        r.ConsumeRemainingBits();
                        refStart = r.Position();
                        arith->Start();
                    } else {
                        id = arith->DecodeIAID(codeLength, &arith->iaidStats);
                        arith->DecodeInt(&arith->iardxStats, &rdx);
                        arith->DecodeInt(&arith->iardyStats, &rdy);
                    }
                    // The entry can be null as well as out of range, since symbols that failed to
                    // decode keep their number.
                    if (id >= symbols.size() || !symbols[id]) {
                        pdfLog("JBIG2: symbol dictionary refines a symbol it does not have");
                        stop = true;
                        break;
                    }
                    if (validSize)
                        bitmap = JBIG2Bitmap::Create(symbolWidth, classHeight, dec, "symbol");
                    if (bitmap)
                        bitmap->ReadGenericRefinementRegion(sdrTemplate, false, *symbols[id], rdx, rdy,
                                                            m_refAtX, m_refAtY);
                    // Moves to the declared end of the bitmap even if none was made, as the
                    // arithmetic decoder may have stopped anywhere.
                    if (sdHuff) r.SetPosition(refStart + std::int64_t(std::uint32_t(bmSize)));
                }
            } else {
                if (validSize) bitmap = JBIG2Bitmap::Create(symbolWidth, classHeight, dec, "symbol");
                if (bitmap)
                    bitmap->ReadBitmap(false, sdTemplate, false, false, nullptr, m_atX, m_atY, 0);
            }
            // Only a negative size is reported here. Decoding goes on with an empty symbol, so
            // that later symbols keep their numbers.
            if (!bitmap && !validSize && !reportedSize) {
                pdfLog("JBIG2: symbol of negative size left empty");
                reportedSize = true;
            }
            // The plain pointer has to be taken before the move on the next line, which leaves
            // bitmap null.
            symbols.push_back(bitmap.get());
            m_owned.push_back(std::move(bitmap));
            ++decoded;
        }
        // Skipped when the class was cut short, because the reader then does not stand at the
        // bitmap size.
        if (sdHuff && !refAgg && !widths.empty() && !stop) {
            std::int32_t bmSize = 0;
            huff->DecodeInt(tableBMSize, &bmSize);
            r.ConsumeRemainingBits();
            const std::int64_t dataStart = r.Position();
            std::unique_ptr<JBIG2Bitmap> collective;
            bool widthsOk = true;
            for (std::int64_t w : widths)
                if (w < 0) widthsOk = false;
            // One negative width rules out the collective bitmap, as the positions of the slices
            // are sums of the widths. The symbols of the class then stay null.
            if (widthsOk && classHeight >= 0)
                collective = JBIG2Bitmap::Create(totalWidth, classHeight, dec, "collective bitmap");
            if (bmSize == 0) {
                // Stored uncompressed: rows of whole bytes, most significant bit first.
                const std::int64_t rowBytes = (totalWidth + 7) / 8;
                // Each row starts on a new byte: a total width of 21 takes 3 bytes per row.
                if (collective) {
                    for (std::int64_t y = 0; y < classHeight; ++y) {
                        for (std::int64_t bx = 0; bx < rowBytes; ++bx) {
                            const int byte = r.ReadByte();
                            for (int k = 0; k < 8; ++k)
                                if (byte & (0x80 >> k)) collective->SetPixel(bx * 8 + k, y, 1);
                        }
                        if (r.Exhausted()) break;
                    }
                }
            } else {
                if (collective)
                    collective->ReadBitmap(true, 0, false, false, nullptr, m_atX, m_atY,
                                           std::int64_t(std::uint32_t(bmSize)));
                // The declared size, not the amount the decoder used, decides where the next
                // height class starts.
                r.SetPosition(dataStart + std::int64_t(std::uint32_t(bmSize)));
            }
            // Slices follow each other without gaps: widths 5, 7 and 9 start at 0, 5 and 12.
            std::int64_t x = 0;
            for (std::size_t i = 0; i < widths.size(); ++i) {
                const std::size_t index = std::size_t(classStart) + i;
                if (collective) {
                    m_owned[index] = collective->GetSlice(x, 0, widths[i], classHeight);
                    // The working list has the input symbols in front, so the same symbol lies
                    // m_numInput places later there than in m_owned.
                    symbols[std::size_t(m_numInput) + index] = m_owned[index].get();
                }
                x += widths[i];
            }
        }
    }

    // Export flags: alternate runs, the first not exported.
    const std::int64_t total = std::int64_t(symbols.size());
    // Runs cover the whole list, input symbols included. With 10 symbols, runs of 4 and 6 export
    // the last six, and runs of 0 and 10 export all.
    std::int64_t i = 0;
    bool exportRun = false;
    bool exportOk = true;
    m_exported.reserve(m_numExported < 4096 ? m_numExported : 4096);
    while (i < total) {
        // Checked on every pass because a run of zero leaves i unchanged, so the loop cannot count
        // on progress to end.
        if (exhausted()) {
            pdfLog("JBIG2: symbol dictionary data ended early");
            exportOk = false;
            break;
        }
        std::int32_t run = 0;
        if (!decodeInt(StandardHuffmanTable(1), &arith->iaexStats, &run) || run < 0) {
            pdfLog("JBIG2: bad export run in symbol dictionary");
            exportOk = false;
            break;
        }
        std::int64_t n = run;
        // A run reaching past the end of the list is cut to what is left, which keeps the indexing
        // below in range and ends the loop.
        if (n > total - i) n = total - i;
        if (exportRun) {
            for (std::int64_t k = 0; k < n; ++k) {
                // Leaves only the inner loop; the position still moves past the whole run. The
                // surplus is dropped, so the size test at the end can still succeed.
                if (std::int64_t(m_exported.size()) >= std::int64_t(m_numExported)) {
                    pdfLog("JBIG2: symbol dictionary exports more symbols than it declares");
                    break;
                }
                // Copies the pointer alone, and it may be null for a symbol that was left empty.
                // Users of the exported list have to allow for that.
                m_exported.push_back(symbols[std::size_t(i + k)]);
            }
        }
        i += n;
        exportRun = !exportRun;
    }
    return !stop && decoded == std::int64_t(m_numNew) && exportOk &&
           std::int64_t(m_exported.size()) == std::int64_t(m_numExported);
}
