/*
 * Takes a picture as plain rows or as a JPEG in memory, makes bands of four-byte pixels in BGR
 * order and passes them to the caller's OrientedRowWriter. Both entry points take the writer
 * through Prepare, Begin and WriteRows from the top row down. Finish follows even after a failure,
 * and its own error is returned only if nothing failed before it.
 */
#include "EmbeddedPreview.h"

#include <stdio.h>

#include <jpeglib.h>
#include <setjmp.h>

#include <algorithm>
#include <climits>
#include <vector>

using namespace translators;

namespace {

const uint32 kBandRows = 64;

// The manager has to stay the first member: jpeg_error_exit gets a pointer to it and casts that to
// the whole struct.
struct JPEGErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void jpeg_error_exit(j_common_ptr info)
{
    longjmp(((JPEGErrors*)info->err)->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

// Runs libjpeg once the object is set up; a libjpeg error comes back here.
status_t decode_jpeg(jpeg_decompress_struct* info, JPEGErrors* errors, OrientedRowWriter* writer,
                     const PictureLimits& limits, std::vector<uint8>* rows)
{
    if (setjmp(errors->jump))
        return B_ILLEGAL_DATA;
    jpeg_read_header(info, TRUE);
    info->out_color_space = JCS_EXT_BGRX;
    // The size is known once the header is read; a refusal here comes before jpeg_start_decompress
    // allocates its working memory.
    status_t status = writer->Prepare(info->image_width, info->image_height, false, limits);
    if (status != B_OK)
        return status;
    jpeg_start_decompress(info);
    if (info->output_components != 4)
        return B_ILLEGAL_DATA;
    size_t rowBytes = (size_t)info->output_width * 4;
    rows->resize(rowBytes * info->rec_outbuf_height);
    status = writer->Begin();
    while (status == B_OK && info->output_scanline < info->output_height) {
        JSAMPROW pointers[16];
        int count = std::min(info->rec_outbuf_height, 16);
        for (int i = 0; i < count; i++)
            pointers[i] = rows->data() + (size_t)i * rowBytes;
        uint32 first = info->output_scanline;
        uint32 got = jpeg_read_scanlines(info, pointers, (JDIMENSION)count);
        if (got == 0)
            return B_ILLEGAL_DATA;
        status = writer->WriteRows(first, got, rows->data(), rowBytes);
    }
    // libjpeg raises an error when finished before the last scanline is read, so a stopped decode
    // goes straight to jpeg_destroy_decompress.
    if (status == B_OK)
        jpeg_finish_decompress(info);
    return status;
}

}  // namespace

status_t write_rgb_picture(const uint8* pixels, uint32 width, uint32 height, int channels, size_t rowBytes,
                           OrientedRowWriter* writer, const PictureLimits& limits)
{
    status_t status = writer->Prepare(width, height, false, limits);
    if (status == B_OK)
        status = writer->Begin();
    std::vector<uint8> band((size_t)width * 4 * kBandRows);
    for (uint32 top = 0; status == B_OK && top < height; top += kBandRows) {
        // The last band may be shorter: 150 rows go out as 64, 64 and 22.
        uint32 rows = std::min(kBandRows, height - top);
        for (uint32 row = 0; row < rows; row++) {
            const uint8* in = pixels + (size_t)(top + row) * rowBytes;
            uint8* out = band.data() + (size_t)row * width * 4;
            for (uint32 x = 0; x < width; x++, in += channels, out += 4) {
                // A grey sample fills the three colour bytes; for RGB, bytes 0 and 2 change
                // places.
                out[0] = in[channels == 1 ? 0 : 2];
                out[1] = in[channels == 1 ? 0 : 1];
                out[2] = in[0];
                out[3] = 255;
            }
        }
        status = writer->WriteRows(top, rows, band.data(), (size_t)width * 4);
    }
    status_t finished = writer->Finish();
    return status != B_OK ? status : finished;
}

status_t write_jpeg_picture(const uint8* data, size_t length, OrientedRowWriter* writer, const PictureLimits& limits)
{
    if (length > ULONG_MAX)
        return B_ILLEGAL_DATA;
    jpeg_decompress_struct info;
    JPEGErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpeg_error_exit;
    errors.manager.emit_message = jpeg_quiet;
    jpeg_create_decompress(&info);
    // The memory manager exists only after jpeg_create_decompress, and its limit is a long, so a
    // larger maxBytes is cut to LONG_MAX.
    info.mem->max_memory_to_use = (long)std::min<uint64>(limits.maxBytes, LONG_MAX);
    jpeg_mem_src(&info, data, (unsigned long)length);
    // Owned here and not in decode_jpeg, where a longjmp could pass over its destructor.
    std::vector<uint8> rows;
    status_t status = decode_jpeg(&info, &errors, writer, limits, &rows);
    jpeg_destroy_decompress(&info);
    status_t finished = writer->Finish();
    return status != B_OK ? status : finished;
}
