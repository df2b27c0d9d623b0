#pragma once
// Every image inside the JBIG2 decoder: one byte per pixel, 0x00 clear
// (white), 0xFF set (black), rows from the top, no padding. A bitmap owns
// its pixels; whoever creates one owns it unless it hands it to a list.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "JBIG2Decoders.h"

struct HuffmanTableLine;
class HuffmanSymbolTable;

// Inputs of the text region decoding procedure (T.88 6.4).
struct TextRegionParams {
    bool huffman = false;
    bool refine = false;
    std::int64_t numInstances = 0;
    int logStrips = 0;
    std::int64_t numSymbols = 0;
    const HuffmanSymbolTable* symbolIdTable = nullptr;   // Huffman; null: plain bits
    int symbolCodeLength = 0;
    const std::vector<class JBIG2Bitmap*>* symbols = nullptr;
    int defaultPixel = 0;
    int combinationOperator = 0;
    bool transposed = false;
    int referenceCorner = 0;
    int dsOffset = 0;
    const HuffmanTableLine* tableFS = nullptr;
    const HuffmanTableLine* tableDS = nullptr;
    const HuffmanTableLine* tableDT = nullptr;
    const HuffmanTableLine* tableRDW = nullptr;
    const HuffmanTableLine* tableRDH = nullptr;
    const HuffmanTableLine* tableRDX = nullptr;
    const HuffmanTableLine* tableRDY = nullptr;
    const HuffmanTableLine* tableRSIZE = nullptr;
    int refinementTemplate = 0;
    int refinementAtX[2] = {-1, -1};
    int refinementAtY[2] = {-1, -1};
};

class JBIG2Bitmap {
public:
    // Reference corners of text regions.
    enum { kBottomLeft = 0, kTopLeft = 1, kBottomRight = 2, kTopRight = 3 };

    // How a new bitmap's pixels start: clear, or unset for a caller that
    // writes every pixel before any is read (Clear, or arithmetic generic
    // decoding). Filling a page-sized bitmap that is overwritten anyway costs
    // as much as decoding it.
    enum class Start { Clear, Unset };

    // Sizes must have passed bounds::fitsJbig2Bitmap; use Create() for sizes
    // taken from a file.
    JBIG2Bitmap(int width, int height, JBIG2Decoders* decoders, Start start = Start::Clear);
    // Null (with a message naming `what`) when the size is out of bounds or
    // the work budget is spent.
    static std::unique_ptr<JBIG2Bitmap> Create(std::int64_t width, std::int64_t height,
                                               JBIG2Decoders* decoders, const char* what,
                                               Start start = Start::Clear);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::int64_t Size() const { return std::int64_t(m_width) * m_height; }
    const std::uint8_t* Data() const { return m_data.data(); }
    std::int32_t BitmapNumber() const { return m_number; }
    void SetBitmapNumber(std::int32_t number) { m_number = number; }

    void Clear(int value);
    // Grows to newHeight rows (kept rows unchanged, new rows as Clear sets
    // them); false when the new size is out of bounds.
    bool Expand(std::int64_t newHeight, int value);
    // w x h copy of the area at (x, y); clear outside this bitmap. Null when
    // the size is out of bounds.
    std::unique_ptr<JBIG2Bitmap> GetSlice(std::int64_t x, std::int64_t y, std::int64_t w,
                                          std::int64_t h) const;
    // Combines `source` at (x, y): 0 OR, 1 AND, 2 XOR, 3 XNOR, 4 REPLACE; any
    // other operator changes nothing. Pixels outside this bitmap are dropped.
    void Combine(const JBIG2Bitmap& source, std::int64_t x, std::int64_t y, int op);
    void DuplicateRow(int destinationRow, int sourceRow);

    int GetPixel(std::int64_t x, std::int64_t y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
        return m_data[std::size_t(y * m_width + x)] & 1;
    }
    void SetPixel(std::int64_t x, std::int64_t y, int value)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
        m_data[std::size_t(y * m_width + x)] = value ? 0xFF : 0x00;
    }

    // Generic region decoding (T.88 6.2). atX/atY: four offsets for template
    // 0, one otherwise. mmrDataLength < 0: the data ends with an EOFB code.
    // Stops early (keeping the rows decoded) when the coded data runs out.
    // Arithmetic decoding writes every pixel (rows it does not reach are
    // cleared), so it may start on an Unset bitmap; MMR needs a clear one.
    void ReadBitmap(bool useMMR, int genericTemplate, bool typicalPrediction, bool useSkip,
                    const JBIG2Bitmap* skipBitmap, const int* atX, const int* atY,
                    std::int64_t mmrDataLength);
    // Generic refinement region decoding (T.88 6.3) against `reference`.
    void ReadGenericRefinementRegion(int refinementTemplate, bool typicalPrediction,
                                     const JBIG2Bitmap& reference, std::int64_t referenceDx,
                                     std::int64_t referenceDy, const int* atX, const int* atY);
    // Text region decoding (T.88 6.4) into this bitmap.
    void ReadTextRegion(const TextRegionParams& p);

    JBIG2Decoders* Decoders() const { return m_decoders; }

private:
    void ReadGeneric(bool useMMR, int genericTemplate, bool typicalPrediction, bool useSkip,
                     const JBIG2Bitmap* skipBitmap, const int* atX, const int* atY,
                     std::int64_t mmrDataLength);
    void ReadMMR(std::int64_t mmrDataLength);
    void ReadArithmetic(int genericTemplate, bool typicalPrediction, bool useSkip,
                        const JBIG2Bitmap* skipBitmap, const int* atX, const int* atY);

    int m_width = 0;
    int m_height = 0;
    std::int32_t m_number = 0;
    // Resizing writes no new bytes unless a value is given; storage comes
    // zeroed from calloc, which for a large block hands over fresh pages
    // without writing them, so a cleared page costs nothing until drawn on.
    template <typename T>
    struct UnsetAllocator : std::allocator<T> {
        template <typename U> struct rebind { using other = UnsetAllocator<U>; };
        UnsetAllocator() = default;
        template <typename U> UnsetAllocator(const UnsetAllocator<U>&) {}
        T* allocate(std::size_t n)
        {
            void* p = std::calloc(n, sizeof(T));
            if (!p) throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        void deallocate(T* p, std::size_t) { std::free(p); }
        template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
        template <typename U, typename... Args> void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>> m_data;
    bool m_unset = false;   // made Unset and not yet written
    JBIG2Decoders* m_decoders = nullptr;
};
