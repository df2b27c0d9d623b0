#include "JpegCompress.h"

#include "input_bounds.h"
#include "PdfLog.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg reports errors through error_exit, which must not return; this
// manager jumps back to the compressor's frame instead of exiting.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf back;
};

void onError(j_common_ptr cinfo)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->back, 1);
}

void onMessage(j_common_ptr) {}  // warnings are not worth a log line here

// Destination writing straight into a growing QByteArray.
struct Sink {
    jpeg_destination_mgr pub;
    QByteArray* out;
};

void sinkInit(j_compress_ptr cinfo)
{
    Sink* sink = reinterpret_cast<Sink*>(cinfo->dest);
    sink->pub.next_output_byte = reinterpret_cast<JOCTET*>(sink->out->data());
    sink->pub.free_in_buffer = size_t(sink->out->size());
}

boolean sinkGrow(j_compress_ptr cinfo)
{
    Sink* sink = reinterpret_cast<Sink*>(cinfo->dest);
    const qsizetype used = sink->out->size();
    std::int64_t grown = 0;
    if (!bounds::mulFits(used, 2, &grown) || grown > bounds::kMaxJpegStreamBytes) {
        cinfo->err->msg_code = JERR_FILE_WRITE;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    sink->out->resize(qsizetype(grown));
    sink->pub.next_output_byte = reinterpret_cast<JOCTET*>(sink->out->data()) + used;
    sink->pub.free_in_buffer = size_t(grown - used);
    return TRUE;
}

void sinkTerm(j_compress_ptr cinfo)
{
    Sink* sink = reinterpret_cast<Sink*>(cinfo->dest);
    sink->out->resize(sink->out->size() - qsizetype(sink->pub.free_in_buffer));
}

// Runs the compressor. Only plain data lives in this frame between setjmp
// and the calls that may jump back, so the jump skips no destructor.
bool compress(const uchar* rgb, int width, int height, int quality, QByteArray* out)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    Sink sink;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    if (setjmp(err.back)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);

    sink.out = out;
    sink.pub.init_destination = sinkInit;
    sink.pub.empty_output_buffer = sinkGrow;
    sink.pub.term_destination = sinkTerm;
    cinfo.dest = &sink.pub;

    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.optimize_coding = TRUE;
    jpeg_set_quality(&cinfo, quality, TRUE);

    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = size_t(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg does not write through the row pointer.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QByteArray jpegCompressRgb(const uchar* rgb, int width, int height, int quality)
{
    if (!rgb || !bounds::fitsSamples(width, height, 3)) {
        pdfLog("jpegCompressRgb: image size out of bounds");
        return QByteArray();
    }
    // A first guess; the stream grows past it when headers or noise need more.
    QByteArray out;
    out.resize(qsizetype(4096 + std::int64_t(width) * height * 3 / 8));
    if (!compress(rgb, width, height, quality, &out)) {
        pdfLog("jpegCompressRgb: libjpeg refused the image");
        return QByteArray();
    }
    return out;
}
