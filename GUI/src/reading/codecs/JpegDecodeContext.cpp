#include "JpegDecodeContext.h"

#include "PdfLog.h"
#include "input_bounds.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg's error manager extended with a place to return to: a fatal error
// must end this decoding, not the program.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf returnTo;
};

void logLibraryMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    pdfLog(text);
}

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    logLibraryMessage(cinfo);
    // Nothing of ours with a destructor lives between here and the setjmp in
    // JpegDecodeContext::Run: only libjpeg's C frames are skipped.
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->returnTo, 1);
}

// A crafted progressive file can repeat scans without end; each one re-reads
// the whole coefficient buffer.
void progressMonitor(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > bounds::kMaxJpegScans) {
        pdfLog("JpegDecodeContext::Run: too many scans");
        std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->returnTo, 1);
    }
}

// ---- jpegMemorySource: the whole JPEG is one buffer ------------------------

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void sourceNoop(j_decompress_ptr) {}

// Called only when the data is used up: warn and hand the library an end
// marker so that it can finish the image with what it has.
boolean sourceFill(j_decompress_ptr cinfo)
{
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

void sourceSkip(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        sourceFill(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= std::size_t(count);
}

void jpegMemorySource(j_decompress_ptr cinfo, jpeg_source_mgr* src, const unsigned char* data,
                      std::size_t length)
{
    src->next_input_byte = data;
    src->bytes_in_buffer = length;
    src->init_source = sourceNoop;
    src->fill_input_buffer = sourceFill;
    src->skip_input_data = sourceSkip;
    src->resync_to_restart = jpeg_resync_to_restart;
    src->term_source = sourceNoop;
    cinfo->src = src;
}

} // namespace

QByteArray dctDecode(const QByteArray& data, int* reduction)
{
    if (reduction) *reduction = 1;
    if (data.size() < 2 || static_cast<unsigned char>(data[0]) != 0xFF
        || static_cast<unsigned char>(data[1]) != 0xD8)
        return data;
    QByteArray out;
    JpegDecodeContext context(&out);
    context.Run(reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()));
    if (reduction) *reduction = context.Reduction();
    return out;
}

void JpegDecodeContext::Run(const unsigned char* data, std::size_t length)
{
    // Everything read after a longjmp lives in these structures, which are
    // not touched by the jump itself.
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;

    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = logLibraryMessage;
    decoding_ = false;
    if (setjmp(err.returnTo)) {
        // A fatal error: the rows decoded so far stay in the output.
        if (decoding_)
            output_->resize(start_ + rowsDone_ * rowBytes_);
        decoding_ = false;
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = bounds::kMaxJpegWorkBytes;
    progress.progress_monitor = progressMonitor;
    cinfo.progress = &progress;
    jpegMemorySource(&cinfo, &source, data, length);

    if (jpeg_read_header(&cinfo, TRUE) <= 0) {
        jpeg_destroy_decompress(&cinfo);
        pdfLog("ERROR jpeg_read_header ");
        return;
    }
    // The scaled inverse transform reaches 1/8 of each side; a picture that
    // needs more is sampled further by the image loader.
    reduction_ = bounds::fullImageDivisor(cinfo.image_width, cinfo.image_height, 8);
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(reduction_);
    jpeg_calc_output_dimensions(&cinfo);
    const int components = cinfo.output_components;
    if (components != 1 && components != 3 && components != 4) {
        pdfLog("ERROR jpeg colors ??? ");
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    // The bound holds for the picture the file describes, whatever size it
    // is decoded at.
    if (!bounds::fitsSamples(cinfo.image_width, cinfo.image_height, components)) {
        pdfLog("JpegDecodeContext::Run: image too large");
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_start_decompress(&cinfo);
    // The output takes the whole image at once; each row is decoded into
    // its place, and what was not decoded is cut off.
    start_ = output_->size();
    rowBytes_ = qsizetype(cinfo.output_width) * qsizetype(cinfo.output_components);
    rowsDone_ = 0;
    output_->resize(start_ + rowBytes_ * qsizetype(cinfo.output_height));
    decoding_ = true;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(output_->data() + start_ + rowsDone_ * rowBytes_);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
        ++rowsDone_;
    }
    output_->resize(start_ + rowsDone_ * rowBytes_);
    decoding_ = false;
    // The decompression is not finished: whatever follows the image is of no use.
    jpeg_destroy_decompress(&cinfo);
}
