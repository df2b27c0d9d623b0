/*
 * Turns four-byte pixels into a raw JPEG 2000 codestream held in memory. encodeJ2k checks the
 * input, sets the coding parameters, splits the pixels into three component planes and runs the
 * library's setup, start, encode and end in that order. The library delivers its output through
 * the sink callbacks, which share one MemorySink by way of the user pointer. The finished bytes
 * are then copied into an array for the caller, while refused input or a failed library call
 * leaves through fail.
 */
#include "J2kEncoder.h"

#include "PdfLog.h"
#include "input_bounds.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <openjpeg.h>

namespace {

// OpenJPEG writes through callbacks; this keeps the codestream in memory.
struct MemorySink {
    std::vector<unsigned char> bytes;
    // Where the next write lands; after a seek back it lies before the end of `bytes`.
    std::size_t position = 0;
};

OPJ_SIZE_T sinkWrite(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* sink = static_cast<MemorySink*>(user);
    // Grows only when the write passes the end: with 100 bytes held and position 90, writing 20
    // makes 110, while writing 4 overwrites in place and keeps 100.
    if (sink->bytes.size() < sink->position + count) sink->bytes.resize(sink->position + count);
    std::memcpy(sink->bytes.data() + sink->position, buffer, count);
    sink->position += count;
    return count;
}

OPJ_OFF_T sinkSkip(OPJ_OFF_T count, void* user)
{
    auto* sink = static_cast<MemorySink*>(user);
    // From position 10 a skip of -10 reaches the start, while -12 would wrap the unsigned position
    // and is refused with -1.
    if (count < 0 && OPJ_OFF_T(sink->position) < -count) return -1;
    sink->position = std::size_t(OPJ_OFF_T(sink->position) + count);
    // A skip past the end fills the gap with zeros, so `position` never exceeds the size.
    if (sink->bytes.size() < sink->position) sink->bytes.resize(sink->position);
    return count;
}

OPJ_BOOL sinkSeek(OPJ_OFF_T offset, void* user)
{
    auto* sink = static_cast<MemorySink*>(user);
    if (offset < 0) return OPJ_FALSE;
    sink->position = std::size_t(offset);
    if (sink->bytes.size() < sink->position) sink->bytes.resize(sink->position);
    return OPJ_TRUE;
}

unsigned char* fail(int& length)
{
    pdfLog("Failed to encode J2K Image.");
    length = 0;
    return nullptr;
}

} // namespace

unsigned char* encodeJ2k(const unsigned char* pixels, int width, int height,
                         std::ptrdiff_t bytesPerLine, bool lossless, int& length)
{
    length = 0;
    // Rows may be padded but not shorter than four bytes per pixel, or the copy below would read
    // beyond them.
    if (!pixels || !bounds::fitsSamples(width, height, 3)
        || bytesPerLine < std::ptrdiff_t(width) * 4)
        return fail(length);

    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.cp_disto_alloc = 1;   // the layer values are compression ratios
    if (lossless) {
        params.tcp_numlayers = 1;
        params.tcp_rates[0] = 0;  // 0: lossless
        params.irreversible = 0;
    } else {
        // Ratios fall from layer to layer, so each adds detail; at 10, the 24 bits of a pixel come
        // down to about 2.4.
        static const float ratios[] = {1920, 480, 120, 30, 10};
        params.tcp_numlayers = 5;
        std::copy(std::begin(ratios), std::end(ratios), params.tcp_rates);
        params.irreversible = 1;
    }
    params.tcp_mct = 1;
    // Each resolution level halves the image; OpenJPEG refuses more levels
    // than the smaller side allows (the default of six needs 32 pixels).
    while (params.numresolution > 1 && (1 << (params.numresolution - 1)) > std::min(width, height))
        --params.numresolution;

    opj_image_cmptparm_t components[3];
    std::memset(components, 0, sizeof components);
    for (opj_image_cmptparm_t& c : components) {
        // No subsampling: each plane has one sample per pixel, matching the image area set below.
        c.dx = c.dy = 1;
        c.w = OPJ_UINT32(width);
        c.h = OPJ_UINT32(height);
        c.prec = 8;
        c.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(3, components, OPJ_CLRSPC_SRGB);
    if (!image) return fail(length);
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* p = pixels + std::ptrdiff_t(y) * bytesPerLine;
        // The planes are packed without padding, so their index uses the width and not the source
        // stride.
        const std::size_t at = std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x, p += 4) {
            image->comps[0].data[at + std::size_t(x)] = p[2];   // red
            image->comps[1].data[at + std::size_t(x)] = p[1];   // green
            image->comps[2].data[at + std::size_t(x)] = p[0];   // blue
        }
    }

    MemorySink sink;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    bool ok = codec && stream;
    if (ok) {
        // No free function is given, because the sink is a local that outlives the stream.
        opj_stream_set_user_data(stream, &sink, nullptr);
        opj_stream_set_write_function(stream, sinkWrite);
        opj_stream_set_skip_function(stream, sinkSkip);
        opj_stream_set_seek_function(stream, sinkSeek);
        ok = opj_setup_encoder(codec, &params, image) && opj_start_compress(codec, image, stream)
             && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    }
    // Reached on success and failure alike; either pointer may be null if its creation failed.
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok || sink.bytes.empty()
        || sink.bytes.size() > std::size_t(std::numeric_limits<int>::max()))
        return fail(length);

    auto* result = new unsigned char[sink.bytes.size()];
    std::memcpy(result, sink.bytes.data(), sink.bytes.size());
    length = int(sink.bytes.size());
    return result;
}
