/*
 * Decodes whole image files held in memory through libpng, libjpeg, giflib, libtiff and libwebp,
 * and hands back a bool instead of pixels. The PNG, GIF and TIFF functions keep a MemoryReader on
 * their own stack and give the library callbacks that advance its offset, while JPEG and WebP pass
 * the file's bytes straight to the library. Four of the functions reuse a small row buffer, so
 * later rows overwrite earlier ones; WebP fills one picture-sized buffer that outlives the call.
 */
#include "CodecFloors.h"

#include <stdio.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <setjmp.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <cstring>

namespace {

// The vector is borrowed and must outlive the decode; offset is the next byte to hand out.
struct MemoryReader {
    const std::vector<uint8_t>* file;
    size_t offset;
};

// libpng expects exactly length bytes or an error. png_error does not return: it jumps to the
// setjmp in png_floor.
void png_read_memory(png_structp png, png_bytep data, size_t length)
{
    MemoryReader* reader = (MemoryReader*)png_get_io_ptr(png);
    if (reader->offset + length > reader->file->size())
        png_error(png, "end");
    memcpy(data, reader->file->data() + reader->offset, length);
    reader->offset += length;
}

// Near the end of the file this gives a short count: with 10 bytes left and 256 asked for, it
// copies 10 and returns 10.
int gif_read_memory(GifFileType* gif, GifByteType* data, int length)
{
    MemoryReader* reader = (MemoryReader*)gif->UserData;
    size_t available = reader->file->size() - reader->offset;
    size_t take = (size_t)length < available ? (size_t)length : available;
    memcpy(data, reader->file->data() + reader->offset, take);
    reader->offset += take;
    return (int)take;
}

tmsize_t tiff_read(thandle_t handle, void* data, tmsize_t size)
{
    MemoryReader* reader = (MemoryReader*)handle;
    size_t available = reader->file->size() - reader->offset;
    size_t take = (size_t)size < available ? (size_t)size : available;
    memcpy(data, reader->file->data() + reader->offset, take);
    reader->offset += take;
    return (tmsize_t)take;
}

tmsize_t tiff_write(thandle_t, void*, tmsize_t)
{
    return -1;
}
// SEEK_SET uses the offset as it is; the other two modes first turn it into a position from the
// start of the file.
toff_t tiff_seek(thandle_t handle, toff_t offset, int whence)
{
    MemoryReader* reader = (MemoryReader*)handle;
    if (whence == SEEK_CUR)
        offset += reader->offset;
    else if (whence == SEEK_END)
        offset += reader->file->size();
    reader->offset = offset;
    return offset;
}
int tiff_close(thandle_t)
{
    return 0;
}
toff_t tiff_size(thandle_t handle)
{
    return ((MemoryReader*)handle)->file->size();
}
// Returning 0 says that no mapping is available, so libtiff fetches its data through tiff_read and
// tiff_seek.
int tiff_map(thandle_t, void**, toff_t*)
{
    return 0;
}
void tiff_unmap(thandle_t, void*, toff_t) {}

}  // namespace

bool png_floor(const std::vector<uint8_t>& file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader = {&file, 0};
    std::vector<uint8_t> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, png_read_memory);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Adds the fourth byte only where a pixel has no alpha, so with the expansions above each row
    // comes out as 4 bytes a pixel.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Must follow the transformations: it makes png_get_rowbytes count the converted row, 24000
    // bytes for 6000 pixels, rather than the row as stored.
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    for (png_uint_32 y = 0; y < png_get_image_height(png, info); y++)
        png_read_row(png, row.data(), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool jpeg_floor(const std::vector<uint8_t>& file)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // Set between the header, which fills in the default output format, and the start of
    // decompression, which fixes it.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    // Sixteen rows of 4-byte pixels, sized from output_width, which is known once decompression
    // has started.
    std::vector<uint8_t> rows((size_t)info.output_width * 4 * 16);
    JSAMPROW pointers[16];
    for (int i = 0; i < 16; i++)
        pointers[i] = rows.data() + (size_t)i * info.output_width * 4;
    // A call may deliver fewer than 16 rows, so the loop goes by output_scanline, which the
    // library advances.
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, pointers, 16);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool gif_floor(const std::vector<uint8_t>& file)
{
    MemoryReader reader = {&file, 0};
    int error;
    GifFileType* gif = DGifOpen(&reader, gif_read_memory, &error);
    if (gif == nullptr)
        return false;
    GifRecordType type;
    bool ok = false;
    while (DGifGetRecordType(gif, &type) != GIF_ERROR && type != TERMINATE_RECORD_TYPE) {
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* block;
            DGifGetExtension(gif, &code, &block);
            // An extension's data blocks have to be read to their end, marked by a null block,
            // before the next record can be read.
            while (block != nullptr)
                DGifGetExtensionNext(gif, &block);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR)
            break;
        std::vector<GifPixelType> line(gif->Image.Width);
        ok = true;
        for (int y = 0; y < gif->Image.Height && ok; y++)
            ok = DGifGetLine(gif, line.data(), gif->Image.Width) != GIF_ERROR;
        // Only the first image is decoded; a file that ends without one leaves ok false.
        break;
    }
    DGifCloseFile(gif, &error);
    return ok;
}

bool tiff_floor(const std::vector<uint8_t>& file)
{
    MemoryReader reader = {&file, 0};
    TIFF* tiff = TIFFClientOpen("bench", "rm", (thandle_t)&reader, tiff_read, tiff_write, tiff_seek, tiff_close,
                                tiff_size, tiff_map, tiff_unmap);
    if (tiff == nullptr)
        return false;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint8_t> row(TIFFScanlineSize(tiff));
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; y++)
        ok = TIFFReadScanline(tiff, row.data(), y, 0) >= 0;
    TIFFClose(tiff);
    return ok;
}

bool webp_floor(const std::vector<uint8_t>& file)
{
    // A whole decode into one buffer, its pages touched already, as a floor should.
    static std::vector<uint8_t> buffer;
    int width = 0, height = 0;
    if (!WebPGetInfo(file.data(), file.size(), &width, &height))
        return false;
    // Later calls for a picture of the same size find the buffer already that large and do not
    // allocate.
    buffer.resize((size_t)width * height * 4);
    return WebPDecodeBGRAInto(file.data(), file.size(), buffer.data(), buffer.size(), width * 4) != nullptr;
}
