// Flate (zlib) decoding.

#include "PdfParser.h"

#include "PdfLog.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <utility>

#include <zlib.h>

namespace {

// Inflates one whole buffer into an output device, a chunk at a time.
class InflateContext {
public:
    // `plausible(consumed, produced)` says whether the output may still grow.
    InflateContext(PdfDevice* out, std::function<bool(std::int64_t, std::int64_t)> plausible)
        : m_out(out), m_plausible(std::move(plausible)) {}
    void Run(const char* data, std::int64_t length);

private:
    static constexpr int kChunk = 64 * 1024;
    char m_buffer[kChunk];
    PdfDevice* m_out;
    std::function<bool(std::int64_t, std::int64_t)> m_plausible;
};

void InflateContext::Run(const char* data, std::int64_t length)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        pdfLog("ERROR inflateInit ");
        return;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = uInt(length);
    std::int64_t produced = 0;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(m_buffer);
        zs.avail_out = kChunk;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        int got = kChunk - int(zs.avail_out);
        if (got > 0) {
            m_out->Write(m_buffer, got);
            produced += got;
        }
        if (rc == Z_DATA_ERROR) {
            pdfLog("ERROR inflate : Z_DATA_ERROR");
            break;
        }
        if (rc == Z_NEED_DICT || rc == Z_MEM_ERROR) {
            pdfLog("ERROR inflate : Z_MEM_ERROR | Z_NEED_DICT");
            pdfLog("ERROR inflate : Z_DATA_ERROR");
            break;
        }
        // Any other error, or the end of the zlib stream, also ends it: the
        // output so far is the result.
        if (rc != Z_OK) break;
        if (!m_plausible(length, produced)) {
            pdfLog("PdfParser::FlateDecode: Decoded data too large, stopped.");
            break;
        }
        if (zs.avail_out != 0) break;
    }
    inflateEnd(&zs);
}

} // namespace

PdfDevice* PdfParser::FlateDecode(PdfDevice* in)
{
    const QByteArray data = in->ReadAll();
    PdfDevice* out = new PdfDevice;
    if (data.size() <= std::int64_t(UINT32_MAX)) {
        auto ctx = std::make_unique<InflateContext>(
            out, [this](std::int64_t consumed, std::int64_t produced) { return PlausibleOutput(consumed, produced); });
        ctx->Run(data.constData(), data.size());
    }
    out->Close();
    return out;
}
