/*
 * Decodes a JPEG 2000 image held in memory with OpenJPEG and hands its sample planes to a
 * J2kImage. The library pulls its input through read, skip and seek callbacks that share one
 * cursor over the bytes. The header is read first, so that the size can be checked and a lower
 * resolution chosen before decoding. Only after the components have been validated do the planes
 * change owner, and the library's objects are released on success and failure alike.
 */
#include "J2kDecoder.h"

#include "input_bounds.h"

#include <algorithm>
#include <cstring>

#include <openjpeg.h>

namespace {

// OpenJPEG reads through callbacks; this serves the bytes from memory.
struct MemorySource {
    // The bytes are borrowed, not copied. Every callback keeps position at or below length, so
    // length - position cannot wrap around.
    const unsigned char* data;
    std::size_t length;
    std::size_t position;
};

OPJ_SIZE_T sourceRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* s = static_cast<MemorySource*>(user);
    if (s->position >= s->length)
        return OPJ_SIZE_T(-1);   // end of data
    // A short read is normal near the end: with 10 bytes, position 8 and a request for 4, this
    // call gives 2 and the next reports the end.
    const std::size_t n = std::min<std::size_t>(count, s->length - s->position);
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

OPJ_OFF_T sourceSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<MemorySource*>(user);
    // Moving back stops at the start and returns the distance really covered: from position 3, a
    // skip of -5 returns -3.
    if (count < 0) {
        const std::size_t back = std::min<std::size_t>(std::size_t(-count), s->position);
        s->position -= back;
        return -OPJ_OFF_T(back);
    }
    const std::size_t ahead = std::min<std::size_t>(std::size_t(count), s->length - s->position);
    s->position += ahead;
    return OPJ_OFF_T(ahead);
}

OPJ_BOOL sourceSeek(OPJ_OFF_T offset, void* user)
{
    auto* s = static_cast<MemorySource*>(user);
    // An offset equal to the length is accepted; the next read then reports the end of data.
    if (offset < 0 || std::size_t(offset) > s->length)
        return OPJ_FALSE;
    s->position = std::size_t(offset);
    return OPJ_TRUE;
}

// Messages of the library are not ours to print.
void quiet(const char*, void*) {}

J2kImage::ColorSpace spaceOf(OPJ_COLOR_SPACE c)
{
    switch (c) {
    case OPJ_CLRSPC_SRGB: return J2kImage::SRGB;
    case OPJ_CLRSPC_GRAY: return J2kImage::Gray;
    case OPJ_CLRSPC_SYCC: return J2kImage::SYCC;
    case OPJ_CLRSPC_CMYK: return J2kImage::CMYK;
    case OPJ_CLRSPC_UNKNOWN:
    case OPJ_CLRSPC_UNSPECIFIED: return J2kImage::Unknown;
    default: return J2kImage::Other;
    }
}

} // namespace

// The samples were allocated by OpenJPEG, so they must be released with its own function and not
// with delete or free.
J2kPlane::~J2kPlane()
{
    if (m_samples)
        opj_image_data_free(m_samples);
}

bool decodeJ2k(const unsigned char* data, std::size_t length, J2kImage* out)
{
    if (!data || length < 2 || !out)
        return false;
    // FF 4F is the marker that opens a bare codestream; any other start is handed to the JP2 file
    // reader.
    const bool raw = data[0] == 0xFF && data[1] == 0x4F;
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    opj_codec_t* codec = opj_create_decompress(raw ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    if (!codec)
        return false;
    opj_set_info_handler(codec, quiet, nullptr);
    opj_set_warning_handler(codec, quiet, nullptr);
    opj_set_error_handler(codec, quiet, nullptr);
    MemorySource source{data, length, 0};
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    opj_image_t* image = nullptr;
    bool ok = stream && opj_setup_decoder(codec, &params);
    if (ok) {
        // No free function is given because the source is a local variable that outlives the
        // stream.
        opj_stream_set_user_data(stream, &source, nullptr);
        opj_stream_set_user_data_length(stream, length);
        opj_stream_set_read_function(stream, sourceRead);
        opj_stream_set_skip_function(stream, sourceSkip);
        opj_stream_set_seek_function(stream, sourceSeek);
        ok = opj_read_header(stream, codec, &image) && image;
        // The header gives the size: refuse what the bounds refuse before
        // the library allocates the planes.
        int factor = 0;
        if (ok) {
            // Widened to 64 bits before subtracting, since the corners are unsigned 32-bit values
            // and a reversed pair would wrap to a huge size.
            const std::int64_t w = std::int64_t(image->x1) - image->x0;
            const std::int64_t h = std::int64_t(image->y1) - image->y0;
            ok = image->numcomps > 0 && w > 0 && h > 0 && bounds::fitsSamples(w, h, image->numcomps);
            // The library refuses a factor past the resolution levels the
            // main header gives; the lowest level it has is then taken.
            for (int d = ok ? bounds::fullImageDivisor(w, h, 1 << 16) : 1; d > 1; d /= 2)
                ++factor;
            while (factor > 0 && !opj_set_decoded_resolution_factor(codec, OPJ_UINT32(factor)))
                --factor;
        }
        ok = ok && opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
        // A divisor of 4 is halved twice above, giving factor 2 and a reduction of 4; if the
        // library accepts only factor 1, the reduction is 2.
        out->reduction = 1 << factor;
    }
    // The image is an object of its own, so it stays usable after the stream and the codec are
    // gone.
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    if (ok) {
        // Checked again on the decoded planes, whose size can differ from the header's after a
        // reduction.
        const opj_image_comp_t& first = image->comps[0];
        ok = first.data && first.w > 0 && first.h > 0 && first.prec >= 1 && first.prec <= 31
             && bounds::fitsSamples(first.w, first.h, image->numcomps);
        for (OPJ_UINT32 k = 1; ok && k < image->numcomps; ++k) {
            const opj_image_comp_t& c = image->comps[k];
            // The result has one width, height and precision for all planes, so an image with
            // subsampled components is refused.
            ok = c.data && c.w == first.w && c.h == first.h && c.prec == first.prec;
        }
    }
    if (ok) {
        const opj_image_comp_t& first = image->comps[0];
        out->width = int(first.w);
        out->height = int(first.h);
        out->precision = int(first.prec);
        out->isSigned = first.sgnd != 0;
        out->colorSpace = spaceOf(image->color_space);
        out->components.clear();
        out->components.reserve(image->numcomps);
        const std::size_t count = std::size_t(first.w) * first.h;
        // The planes are taken over from the image, not copied.
        for (OPJ_UINT32 k = 0; k < image->numcomps; ++k) {
            out->components.emplace_back(image->comps[k].data, count);
            // Without this, opj_image_destroy below would free samples that the new plane now
            // owns.
            image->comps[k].data = nullptr;
        }
    }
    // Also reached after a failure, where it frees the planes that were not taken over.
    if (image)
        opj_image_destroy(image);
    return ok;
}
