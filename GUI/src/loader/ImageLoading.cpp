#include "ImageLoading.h"

#include "ColorSpaceLoading.h"
#include "OriginalImageRead.h"
#include "InterpreterState.h"
#include "QPDFParser.h"
#include "ResolvedObject.h"
#include "SplashQPainter.h"
#include "TilingPatterns.h"

#include "PdfDevice.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "codecs/J2kDecoder.h"
#include "input_bounds.h"
#include "pixmap.h"
#include "raster/pixmap_paint.h"
#include "raster/sample_unpack.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

PdfParser* readerOf(QPDFParser* loader)
{
    return loader ? loader->reader() : nullptr;
}

// A number entry (with its short form), resolved and truncated; 0 when
// absent or not a number.
int numberEntry(QPDFParser* loader, PdfObject* dict, const char* key, const char* alt)
{
    PdfObject* value = GetDictValue(dict, key);
    if (!value)
        value = GetDictValue(dict, alt);
    ResolvedObject r(readerOf(loader), value);
    return r && r->IsNumber() ? PdfObject::GetInt(r.get()) : 0;
}

bool boolEntry(QPDFParser* loader, PdfObject* dict, const char* key, const char* alt)
{
    PdfObject* value = GetDictValue(dict, key);
    if (!value)
        value = GetDictValue(dict, alt);
    ResolvedObject r(readerOf(loader), value);
    return r && r->GetTag() == PdfTypeBoolean && static_cast<PdfBoolean*>(r.get())->GetValue();
}

bool filterNamed(PdfObject* image, const char* name)
{
    PdfObject* f = GetDictValue(image, "Filter");
    if (!f)
        return false;
    if (f->GetTag() == PdfTypeName)
        return PdfObject::GetText(f) == QLatin1String(name);
    for (int i = 0; i < PdfObject::GetArraySize(f); ++i)
        if (PdfObject::GetText(PdfObject::GetArrayItem(f, i)) == QLatin1String(name))
            return true;
    return false;
}

// Sample `index` of a packed row at 1, 2, 4, 8 or 16 bits, on its own scale.
int rawSample(const unsigned char* row, std::int64_t index, int bits)
{
    switch (bits) {
    case 1: return (row[index >> 3] >> (7 - (index & 7))) & 1;
    case 2: return (row[index >> 2] >> ((3 - (index & 3)) * 2)) & 3;
    case 4: return (row[index >> 1] >> ((1 - (index & 1)) * 4)) & 15;
    case 8: return row[index];
    case 16: return (row[index * 2] << 8) | row[index * 2 + 1];
    default: return 0;
    }
}

// Stores `value` as sample `index` of a packed row at 1, 2, 4, 8 or 16 bits.
void putRawSample(unsigned char* row, std::int64_t index, int bits, int value)
{
    switch (bits) {
    case 1: row[index >> 3] |= (unsigned char)((value & 1) << (7 - (index & 7))); break;
    case 2: row[index >> 2] |= (unsigned char)((value & 3) << ((3 - (index & 3)) * 2)); break;
    case 4: row[index >> 1] |= (unsigned char)((value & 15) << ((1 - (index & 1)) * 4)); break;
    case 8: row[index] = (unsigned char)value; break;
    case 16:
        row[index * 2] = (unsigned char)(value >> 8);
        row[index * 2 + 1] = (unsigned char)value;
        break;
    default: break;
    }
}

// Every step-th sample of every step-th row of `data` (rows of `stride`
// bytes, pixels of n samples at `bits`), as packed rows of w pixels: as
// many of the h rows as the data holds whole.
QByteArray reducedSamples(const QByteArray& data, std::int64_t stride, int n, int bits, int step, int w, int h,
                          std::int64_t* reducedStride)
{
    const std::int64_t outStride = (std::int64_t(bits) * w * n + 7) / 8;
    *reducedStride = outStride;
    int rows = 0;
    while (rows < h && std::int64_t(rows) * step * stride + stride <= data.size())
        ++rows;
    QByteArray out(qsizetype(outStride * rows), '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    for (int y = 0; y < rows; ++y) {
        const std::int64_t source = std::int64_t(y) * step * stride;
        const unsigned char* row = in + source;
        auto* target = reinterpret_cast<unsigned char*>(out.data()) + std::int64_t(y) * outStride;
        if (bits == 8) {
            for (int x = 0; x < w; ++x)
                std::memcpy(target + std::int64_t(x) * n, row + std::int64_t(x) * step * n, size_t(n));
            continue;
        }
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < n; ++k)
                putRawSample(target, std::int64_t(x) * n + k, bits,
                             rawSample(row, std::int64_t(x) * step * n + k, bits));
    }
    return out;
}

// The mask resampled (nearest sample) to w x h, so that every later reader
// finds one mask byte per image pixel. Null when memory is out.
pixmap* fitMask(pixmap* mask, int w, int h)
{
    if (mask->w == w && mask->h == h)
        return pixmap_retain(mask);
    pixmap* fitted = pixmap_create(nullptr, w, h);
    if (!fitted)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        const int sy = int(std::int64_t(y) * mask->h / h);
        for (int x = 0; x < w; ++x) {
            const int sx = int(std::int64_t(x) * mask->w / w);
            fitted->samples[std::int64_t(y) * w + x] = mask->samples[(std::int64_t(sy) * mask->w + sx) * mask->n];
        }
    }
    return fitted;
}

// Attaches `mask` (taken over) to pix, resampled to pix's size when the two
// differ. False when the resampled mask cannot be made.
bool attachMask(pixmap* pix, pixmap* mask)
{
    if (!mask)
        return true;
    if (mask->w != pix->w || mask->h != pix->h)
        pdfLog("image mask size differs from the image: mask resampled");
    pixmap* fitted = mask->w > 0 && mask->h > 0 && pix->w > 0 && pix->h > 0 ? fitMask(mask, pix->w, pix->h)
                                                                             : nullptr;
    pixmap_release(mask);
    if (!fitted)
        return false;
    pixmap_release(pix->mask);
    pix->mask = fitted;
    return true;
}

int loadImage(QPDFParser* loader, pixmap** out, PdfObject* resources, PdfObject* image, bool softMaskMode,
              bool skipMaskStreams, int maskDepth);

// Unpacks the first `rows` packed rows into pix; the rows after them (the
// data ran out) are made from one row of zero samples, copied.
bool unpackRows(pixmap* pix, const unsigned char* packed, int rows, int n, int bpc, std::int64_t stride, int scale)
{
    if (rows >= pix->h)
        return pixmap_unpack_samples(pix, packed, n, bpc, int(stride), scale);
    const std::int64_t rowBytes = std::int64_t(pix->w) * pix->n;
    // Views of pix's rows: the data's rows, then the first missing one.
    pixmap* held = pixmap_create_with_data(pix->colorspace, pix->w, rows, pix->samples);
    pixmap* first = pixmap_create_with_data(pix->colorspace, pix->w, 1, pix->samples + rows * rowBytes);
    const std::vector<unsigned char> zero(size_t(stride), 0);
    const bool unpacked = held && first && (rows == 0 || pixmap_unpack_samples(held, packed, n, bpc, int(stride), scale))
                          && pixmap_unpack_samples(first, zero.data(), n, bpc, int(stride), scale);
    pixmap_release(held);
    pixmap_release(first);
    if (!unpacked)
        return false;
    const unsigned char* model = pix->samples + rows * rowBytes;
    for (int y = rows + 1; y < pix->h; ++y)
        std::memcpy(pix->samples + y * rowBytes, model, size_t(rowBytes));
    return true;
}

// The /SMask, else /Mask, stream of an image as a one-channel pixmap.
// 0 with *mask set (or left null when there is no mask stream), -1 when a
// mask stream is present but cannot be loaded.
int loadMaskStream(QPDFParser* loader, PdfObject* resources, PdfObject* mask, int maskDepth, pixmap** result)
{
    *result = nullptr;
    if (!mask || mask->GetTag() != PdfTypeStream)
        return 0;
    if (maskDepth >= bounds::kMaxImageMaskNesting) {
        pdfLog("image masks nested too deeply: mask ignored");
        return 0;
    }
    return loadImage(loader, result, resources, mask, true, false, maskDepth + 1);
}

int loadJpx(QPDFParser* loader, pixmap** out, PdfObject* image, int maskDepth)
{
    if (!image || image->GetTag() != PdfTypeStream)
        return -1;
    QByteArray data;
    static_cast<PdfStream*>(image)->GetData(data);
    colorspace* cs = nullptr;
    if (PdfObject* entry = GetDictValue(image, "ColorSpace")) {
        if (load_colorspace_object(loader, &cs, entry) < 0)
            cs = nullptr;   // the decoder picks a space itself
    }
    pixmap* pix = nullptr;
    const int r = decodeJpx(&pix, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), cs);
    colorspace_release(cs);
    if (r < 0)
        return -1;
    pix->source_size = int(data.size());

    PdfObject* maskEntry = GetDictValue(image, "SMask");
    if (!maskEntry)
        maskEntry = GetDictValue(image, "Mask");
    ResolvedObject mask(readerOf(loader), maskEntry);
    if (mask && mask->GetTag() == PdfTypeStream) {
        pixmap* m = nullptr;
        if (loadMaskStream(loader, nullptr, mask.get(), maskDepth, &m) < 0 || !attachMask(pix, m)) {
            pixmap_release(pix);
            return -1;
        }
    } else if (PdfObject::IsArray(mask.get())) {
        // The key is on the codestream's own sample scale, which the 8-bit
        // pixmap no longer holds: the image is kept without it.
        pdfLog("colour key of a JPEG 2000 image ignored");
    }
    *out = pix;
    return 0;
}

int loadImage(QPDFParser* loader, pixmap** out, PdfObject* resources, PdfObject* image, bool softMaskMode,
              bool skipMaskStreams, int maskDepth)
{
    if (!image || image->GetTag() != PdfTypeStream)
        return -1;
    const bool jbig2 = filter_has_jbig2(image);
    if (filter_has_jpx(image)) {
        pixmap* pix = nullptr;
        if (loadJpx(loader, &pix, image, maskDepth) < 0) {
            pdfLog("error load jpx image");
            return -1;
        }
        if (!softMaskMode) {
            *out = pix;
            return 0;
        }
        if (pix->n != 2) {
            pixmap_release(pix);
            pdfLog("softmask is mot grayscale");
            return -1;
        }
        pixmap* alpha = pixmap_alpha_from_luminosity(pix, 1);
        pixmap_release(pix);
        if (!alpha)
            return -1;
        *out = alpha;
        return 0;
    }

    int w = numberEntry(loader, image, "Width", "W");
    int h = numberEntry(loader, image, "Height", "H");
    int bpc = numberEntry(loader, image, "BitsPerComponent", "BPC");
    const bool imageMask = boolEntry(loader, image, "ImageMask", "IM");
    const bool interpolate = boolEntry(loader, image, "Interpolate", "I");
    if (imageMask)
        bpc = 1;
    if (w == 0) {
        pdfLog("error load image w=0");
        return -1;
    }
    if (h == 0) {
        pdfLog("error load image h=0");
        return -1;
    }
    if (w < 0 || h < 0 || bpc < 0) {
        pdfLog("error load image: negative size or depth");
        return -1;
    }
    if (bpc == 0) {
        pdfLog("error load image bpc=0");
        bpc = 1;
    } else if (bpc > 16) {
        pdfLog("error load image bpc>16");
        return -1;
    }
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) {
        pdfLog("error load image: unsupported bits per component");
        return -1;
    }
    if (w > bounds::kMaxPdfImageSide) {
        pdfLog("error load image w>max");
        return -1;
    }
    if (h > bounds::kMaxPdfImageSide) {
        pdfLog("error load image h>max");
        return -1;
    }

    // ---- colour space ----
    colorspace* cs = nullptr;
    PdfObject* csEntry = GetDictValue(image, "ColorSpace");
    if (!csEntry)
        csEntry = GetDictValue(image, "CS");
    if (csEntry && !imageMask && !softMaskMode) {
        int r = -1;
        ResolvedObject value(readerOf(loader), csEntry);
        if (value && value->GetTag() == PdfTypeName) {
            ResourceTable table(loader, resources, "ColorSpace");
            PdfObject* named = table ? GetDictValue(table.get(), PdfObject::GetText(value.get()).toLatin1().constData())
                                     : nullptr;
            r = load_colorspace_object(loader, &cs, named ? named : value.get());
        } else if (value) {
            r = load_colorspace_object(loader, &cs, value.get());
        }
        if (r < 0) {
            pdfLog("error load image ColorSpace");
            return -1;
        }
    }
    // JBIG2 data is one byte per pixel: a gray image whatever space was named.
    if (jbig2 && cs && cs->n != 1) {
        pdfLog("JBIG2 image with a colour space of more than one component: shown in gray");
        colorspace_release(cs);
        cs = colorspace_device_gray;
    }
    const int n = cs ? cs->n : 1;
    const bool indexed = colorspace_is_indexed(cs);
    const int maxSample = (1 << bpc) - 1;

    // ---- Decode ----
    std::vector<float> decode(size_t(2 * n));
    PdfObject* decodeEntry = GetDictValue(image, "Decode");
    if (!decodeEntry)
        decodeEntry = GetDictValue(image, "D");
    if (PdfObject::IsArray(decodeEntry)) {
        for (int i = 0; i < 2 * n; ++i) {
            PdfObject* e = PdfObject::GetArrayItem(decodeEntry, i);
            decode[size_t(i)] = e && e->IsNumber() ? float(PdfObject::GetReal(e)) : 0.0f;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            decode[size_t(2 * i)] = 0.0f;
            decode[size_t(2 * i + 1)] = indexed ? float(maxSample) : 1.0f;
        }
    }

    // ---- budget, before anything large is made ----
    const int channels = cs ? n + 1 : 1;
    std::int64_t stride = jbig2 ? std::int64_t(w) : (std::int64_t(bpc) * w * n + 7) / 8;
    if (!bounds::fitsSamples(w, h, channels) || stride * h > bounds::kMaxDecodedStreamBytes) {
        pdfLog("error load image: samples past the image budget");
        colorspace_release(cs);
        return -1;
    }

    // ---- masks ----
    pixmap* mask = nullptr;
    std::vector<int> key;
    {
        PdfObject* maskEntry = GetDictValue(image, "SMask");
        if (!maskEntry)
            maskEntry = GetDictValue(image, "Mask");
        ResolvedObject m(readerOf(loader), maskEntry);
        if (m && m->GetTag() == PdfTypeStream) {
            if (!skipMaskStreams && loadMaskStream(loader, resources, m.get(), maskDepth, &mask) < 0) {
                pdfLog("error load image Mask");
                colorspace_release(cs);
                return -1;
            }
        } else if (PdfObject::IsArray(m.get()) && !softMaskMode && !imageMask) {
            key.resize(size_t(2 * n));
            for (int i = 0; i < 2 * n; ++i)
                key[size_t(i)] = pdfTruncToInt(PdfObject::NumberValue(PdfObject::GetArrayItem(m.get(), i)));
        }
    }

    // ---- samples: what the filter chain delivered, before the picture is
    // built ----
    QByteArray data;
    static_cast<PdfStream*>(image)->GetData(data);
    const int sourceSize = int(std::min<qsizetype>(data.size(), 0x7fffffff));
    const int sampleBits = jbig2 ? 8 : bpc;
    const int sampleCount = jbig2 ? 1 : n;
    const int fullW = w, fullH = h;
    // A codec that can decode at a reduced size did so for a picture past
    // the full-resolution bound; what is still past it is sampled here.
    const int decodedBy = static_cast<PdfStream*>(image)->DecodedReduction();
    if (decodedBy > 1) {
        w = int((std::int64_t(fullW) + decodedBy - 1) / decodedBy);
        h = int((std::int64_t(fullH) + decodedBy - 1) / decodedBy);
        stride = jbig2 ? std::int64_t(w) : (std::int64_t(bpc) * w * n + 7) / 8;
    }
    const int step = bounds::fullImageDivisor(w, h, 1 << 16);
    if (step > 1) {
        w = (w + step - 1) / step;
        h = (h + step - 1) / step;
    }
    if (decodedBy * step > 1)
        pdfLog(("image of " + QByteArray::number(fullW) + " x " + QByteArray::number(fullH)
                + " pixels built at 1/" + QByteArray::number(decodedBy * step) + " of its resolution")
                   .constData());
    if (loader) {
        QPDFParser::PageWork& work = loader->pageWork;
        const std::int64_t pixels = std::int64_t(w) * h;
        if (work.picturePixels + pixels > bounds::kMaxPagePicturePixels) {
            if (!work.picturesLogged) {
                work.picturesLogged = true;
                pdfLog("the page's pictures are past the pixel bound: the rest are not drawn");
            }
            pixmap_release(mask);
            colorspace_release(cs);
            return -1;
        }
        work.picturePixels += pixels;
    }
    if (step > 1) {
        // A reduced picture takes its samples from every step-th row and
        // column; rows its data lacks stay zero.
        std::int64_t reducedStride = 0;
        data = reducedSamples(data, stride, sampleCount, sampleBits, step, w, h, &reducedStride);
        stride = reducedStride;
    }
    // Rows past the end of the data read as zero samples. Where nothing
    // else reads the packed rows again (a colour key, a JBIG2 or stencil
    // image does), the data is not grown: the pixmap's first missing row is
    // unpacked from one zero row and copied to the others.
    const bool zeroRowsCopied = !jbig2 && !imageMask && key.empty() && stride > 0;
    int dataRows = h;
    if (data.size() < stride * h) {
        const qsizetype had = data.size();
        if (zeroRowsCopied) {
            dataRows = int((had + stride - 1) / stride);
            data.resize(qsizetype(stride * dataRows));   // the last row's tail
        } else {
            data.resize(qsizetype(stride * h));
        }
        std::memset(data.data() + had, 0, size_t(data.size() - had));
    }

    pixmap* pix = pixmap_create(cs, w, h);
    colorspace_release(cs);
    if (!pix) {
        pixmap_release(mask);
        pdfLog("error load image: no memory for the samples");
        return -1;
    }
    pix->interpolate = interpolate ? 1 : 0;
    if (!attachMask(pix, mask)) {
        pixmap_release(pix);
        return -1;
    }
    const auto* packed = reinterpret_cast<const unsigned char*>(data.constData());
    if (jbig2) {
        // 0xFF for a set (black) pixel. A mask paints where set; a gray
        // image is black there and white elsewhere, opaque.
        const std::int64_t count = std::int64_t(w) * h;
        if (!cs) {
            std::memcpy(pix->samples, packed, size_t(count));
        } else {
            // Four pixels at a time: four bytes in, eight out.
            unsigned char* o = pix->samples;
            std::int64_t i = 0;
            for (; i + 4 <= count; i += 4, o += 8) {
                unsigned char in[4];
                std::memcpy(in, packed + i, 4);
                const unsigned char px[8] = {(unsigned char)~in[0], 255, (unsigned char)~in[1], 255,
                                             (unsigned char)~in[2], 255, (unsigned char)~in[3], 255};
                std::memcpy(o, px, 8);
            }
            for (; i < count; ++i, o += 2) {
                o[0] = (unsigned char)(255 - packed[i]);
                o[1] = 255;
            }
            pixmap_decode(pix, decode.data());
        }
    } else {
        if (imageMask) {
            for (qsizetype i = 0; i < data.size(); ++i)
                data[i] = char(~data[i]);
            packed = reinterpret_cast<const unsigned char*>(data.constData());
        }
        if (!unpackRows(pix, packed, dataRows, n, bpc, stride, indexed ? 1 : 0)) {
            pixmap_release(pix);
            return -1;
        }
    }

    if (indexed) {
        pixmap_decode_indexed(pix, decode.data(), maxSample);
        pixmap* expanded = expand_indexed_pixmap(pix);
        pixmap_release(pix);
        if (!expanded) {
            pdfLog("error load image: indexed image cannot be expanded");
            return -1;
        }
        pix = expanded;
    } else if (!jbig2) {
        pixmap_decode(pix, decode.data());
    }
    // The key compares the samples as stored, so it may run after the
    // decoding and the palette expansion.
    if (!key.empty() && !jbig2)
        apply_color_key(pix, packed, int(stride), bpc, n, key.data());
    pix->source_size = sourceSize;
    pix->source_bpc = bpc;
    *out = pix;
    return 0;
}

} // namespace

bool filter_has_jbig2(PdfObject* image)
{
    return filterNamed(image, "JBIG2Decode");
}

bool filter_has_jpx(PdfObject* image)
{
    return filterNamed(image, "JPXDecode");
}

namespace {

// A decode counted in the device's work record (outermost calls only: a
// mask decoded for its image is part of the image's time).
thread_local int t_decodeDepth = 0;

template <typename Decode>
int timedDecode(QPDFParser* loader, Decode decode)
{
    int& depth = t_decodeDepth;
    SplashQPainter* device = loader ? loader->device() : nullptr;
    QElapsedTimer timer;
    if (device && depth == 0)
        timer.start();
    ++depth;
    const int result = decode();
    --depth;
    if (device && depth == 0) {
        device->work.imageNanos += timer.nsecsElapsed();
        ++device->work.imagesDecoded;
    }
    return result;
}

} // namespace

int load_image(QPDFParser* loader, pixmap** out, PdfObject* resources, PdfObject* image, bool softMaskMode,
               bool skipMaskStreams)
{
    return timedDecode(loader,
                       [&] { return loadImage(loader, out, resources, image, softMaskMode, skipMaskStreams, 0); });
}

int load_image_xobject(QPDFParser* loader, pixmap** out, PdfObject* image)
{
    return timedDecode(loader, [&] { return loadImage(loader, out, nullptr, image, false, false, 0); });
}

int load_inline_image(QPDFParser* loader, pixmap** out, PdfObject* resources, PdfObject* image)
{
    return timedDecode(loader, [&] { return loadImage(loader, out, resources, image, false, true, 0); });
}

int load_jpx_image(QPDFParser* loader, pixmap** out, PdfObject* image)
{
    return timedDecode(loader, [&] { return loadJpx(loader, out, image, 0); });
}

void apply_color_key(pixmap* pix, const unsigned char* packed, int stride, int bits, int n, const int* ranges)
{
    if (!pix || !packed || !ranges || n < 1)
        return;
    for (int y = 0; y < pix->h; ++y) {
        const unsigned char* row = packed + std::int64_t(y) * stride;
        for (int x = 0; x < pix->w; ++x) {
            bool inside = true;
            for (int k = 0; k < n && inside; ++k) {
                const int v = rawSample(row, std::int64_t(x) * n + k, bits);
                inside = v >= ranges[2 * k] && v <= ranges[2 * k + 1];
            }
            if (inside)
                std::memset(pix->samples + (std::int64_t(y) * pix->w + x) * pix->n, 0, size_t(pix->n));
        }
    }
}

pixmap* expand_indexed_pixmap(const pixmap* pix)
{
    if (!pix || !colorspace_is_indexed(pix->colorspace) || pix->n != 2)
        return nullptr;
    const auto* d = static_cast<const indexed_data*>(pix->colorspace->data);
    pixmap* out = pixmap_create(d->base, pix->w, pix->h);
    if (!out)
        return nullptr;
    const int bn = d->base->n;
    const std::int64_t count = std::int64_t(pix->w) * pix->h;
    const unsigned char* s = pix->samples;
    unsigned char* o = out->samples;
    for (std::int64_t i = 0; i < count; ++i, s += 2, o += out->n) {
        const int index = std::min<int>(s[0], d->hival);
        const int a = s[1];
        const unsigned char* entry = d->lookup + index * bn;
        for (int k = 0; k < bn; ++k) {
            const int t = entry[k] * a + 128;
            o[k] = (unsigned char)((t + (t >> 8)) >> 8);
        }
        o[bn] = (unsigned char)a;
    }
    out->mask = pixmap_retain(pix->mask);
    out->interpolate = pix->interpolate;
    return out;
}

int decodeJpx(pixmap** out, const unsigned char* data, int length, colorspace* cs)
{
    if (!data || length < 2)
        return -1;
    J2kImage img;
    if (!decodeJ2k(data, size_t(length), &img))
        return -1;
    if (img.reduction > 1)
        pdfLog(("JPEG 2000 image built at 1/" + QByteArray::number(img.reduction) + " of its resolution")
                   .constData());
    const int c = int(img.components.size());
    int colours = c;
    bool alpha = false;
    if (c == 4 && (img.colorSpace == J2kImage::SRGB || img.colorSpace == J2kImage::SYCC)) {
        colours = 3;
        alpha = true;
    } else if (c == 2) {
        colours = 1;
        alpha = true;
    } else if (c >= 5) {
        colours = 4;
        alpha = true;
    }
    colorspace* space = cs && cs->n == colours && !colorspace_is_indexed(cs) ? cs
                        : colours == 1                                   ? colorspace_device_gray
                        : colours == 3                                   ? colorspace_device_rgb
                        : colours == 4                                   ? colorspace_device_cmyk
                                                                         : nullptr;
    if (!space)
        return -1;
    pixmap* pix = pixmap_create(space, img.width, img.height);
    if (!pix)
        return -1;
    const int p = img.precision;
    const std::int64_t offset = img.isSigned ? (std::int64_t(1) << (p - 1)) : 0;
    const std::int64_t top = (std::int64_t(1) << p) - 1;
    auto toByte = [&](std::int32_t raw) {
        std::int64_t v = std::clamp<std::int64_t>(std::int64_t(raw) + offset, 0, top);
        if (p < 8)
            return (unsigned char)(v * 255 / top);
        return (unsigned char)(v >> (p - 8));
    };
    const std::int64_t count = std::int64_t(img.width) * img.height;
    const int n = pix->n;
    if (p == 8 && !img.isSigned) {
        // Eight-bit samples only need holding to 0..255: one component at a
        // time, through its whole plane. The alpha byte follows the last
        // colour byte: without an alpha plane, the last colour plane's pass
        // sets it to 255.
        const int planes = alpha ? colours + 1 : colours;
        for (int k = 0; k < planes; ++k) {
            unsigned char* o = pix->samples + k;
            const bool opaqueAfter = !alpha && k == colours - 1;
            // Held to 0..255 without a branch: negatives to 0, then anything
            // past 255 to all ones. Four samples a step.
            auto held = [](std::int32_t v) {
                v &= ~(v >> 31);
                return (unsigned char)(v | ((255 - v) >> 31));
            };
            const std::int32_t* plane = img.components[size_t(k)].data();
            std::int64_t i = 0;
            for (; i + 4 <= count; i += 4, o += 4 * n) {
                std::int32_t four[4];
                std::memcpy(four, plane + i, sizeof four);
                o[0] = held(four[0]);
                o[n] = held(four[1]);
                o[2 * n] = held(four[2]);
                o[3 * n] = held(four[3]);
                if (opaqueAfter)
                    o[1] = o[n + 1] = o[2 * n + 1] = o[3 * n + 1] = 255;
            }
            for (; i < count; ++i, o += n) {
                *o = held(plane[i]);
                if (opaqueAfter)
                    o[1] = 255;
            }
        }
    } else {
        unsigned char* o = pix->samples;
        for (std::int64_t i = 0; i < count; ++i, o += n) {
            for (int k = 0; k < colours; ++k)
                o[k] = toByte(img.components[size_t(k)][size_t(i)]);
            o[colours] = alpha ? toByte(img.components[size_t(colours)][size_t(i)]) : 255;
        }
    }
    if (alpha && colours == 4) {
        pixmap* rgb = pixmap_create(colorspace_device_rgb, pix->w, pix->h);
        if (!rgb || pixmap_convert(pix, rgb) != 0) {
            pixmap_release(rgb);
            pixmap_release(pix);
            return -1;
        }
        pixmap_release(pix);
        pix = rgb;
    }
    if (alpha)
        pixmap_premultiply(pix);
    *out = pix;
    return 0;
}

void show_image(QPDFParser* loader, InterpreterState* state, pixmap* pix)
{
    SplashQPainter* device = loader ? loader->device() : nullptr;
    if (!device || !pix || !state)
        return;
    const matrix ctm = state->gs().transformation;
    const rect area = rect_transform(ctm, rect_unit);
    begin_paint_effects(loader, state, area);
    const GraphicsState& g = state->gs();
    const PaintSource& paint = g.fillPaint;
    if (pix->colorspace) {
        device->fillImage(pix, ctm, g.fillPaint.alpha);
    } else if (paint.kind == PaintColor) {
        device->fillImageMask(pix, ctm, paint.cs, paint.components, paint.alpha);
    } else if (paint.kind == PaintPattern && paint.pattern) {
        // A stencil painted with a tiling pattern: the pattern's cells over
        // the image's area, seen through the stencil. The cells run in
        // states of their own and leave this one as it was.
        device->clipImageMask(pix, &area, ctm);
        show_pattern(loader, state, paint.pattern, area, 0);
        device->popClip();
    } else if (paint.kind == PaintShading && paint.shading) {
        // A stencil painted with a shading: the shading through the stencil.
        device->clipImageMask(pix, nullptr, ctm);
        device->fillShading(paint.shading, state->baseMatrix, paint.alpha);
        device->popClip();
    }
    end_paint_effects(loader, state);
}

bool show_cached_image(QPDFParser* loader, InterpreterState* state, int number)
{
    const PreparedPicture* picture = loader && number > 0 ? loader->cachedPicture(number) : nullptr;
    SplashQPainter* device = loader ? loader->device() : nullptr;
    if (!picture || !device || !state)
        return false;
    const GraphicsState& g = state->gs();
    // A soft mask or blend mode puts the picture into pixels (see
    // begin_paint_effects); so does a stencil painted with a pattern or a
    // shading.
    if (g.softMask || g.blendMode != 0 || (picture->stencil && g.fillPaint.kind != PaintColor))
        return false;
    bool known = false;
    OriginalImagePtr original = loader->cachedOriginal(number, &known);
    if (!known)
        return false;
    // The page's bound counts every draw, as for a decoded picture.
    QPDFParser::PageWork& work = loader->pageWork;
    const std::int64_t pixels = std::int64_t(picture->image.width()) * picture->image.height();
    if (work.picturePixels + pixels > bounds::kMaxPagePicturePixels)
        return false;
    device->pendingOriginal = std::move(original);
    const PaintSource& paint = g.fillPaint;
    const bool drawn = picture->stencil
                           ? device->drawPrepared(*picture, g.transformation, paint.alpha, paint.cs, paint.components)
                           : device->drawPrepared(*picture, g.transformation, paint.alpha, nullptr, nullptr);
    device->pendingOriginal.reset();
    if (drawn)
        work.picturePixels += pixels;
    return drawn;
}

void show_image_xobject(QPDFParser* loader, InterpreterState* state, PdfObject* entry)
{
    SplashQPainter* device = loader ? loader->device() : nullptr;
    PdfParser* reader = loader ? loader->reader() : nullptr;
    // Reading the stream decodes it (a JPEG's whole decoding happens here):
    // counted with the decoding of its samples.
    QElapsedTimer timer;
    if (device)
        timer.start();
    ResolvedObject full(reader, entry);
    if (device)
        device->work.imageNanos += timer.nsecsElapsed();
    if (!full || full->GetTag() != PdfTypeStream)
        return;
    pixmap* pix = nullptr;
    if (load_image_xobject(loader, &pix, full.get()) < 0) {
        pdfLog("error load image");
        return;
    }
    const int number = entry->IsReference() ? entry->GetObjectNumber() : -1;
    // A stencil (no colour space) goes back as its stream too.
    if (device && pix) {
        device->pendingOriginal = originalOf(loader, full.get());
        device->preparing = number > 0 ? pix : nullptr;
        device->madePicture = PreparedPicture();
    }
    show_image(loader, state, pix);
    if (device) {
        device->pendingOriginal.reset();
        device->preparing = nullptr;
        if (!device->madePicture.image.isNull())
            loader->cachePicture(number, device->madePicture);
        device->madePicture = PreparedPicture();
    }
    pixmap_release(pix);
}

