/*
 * Decodes a picture held in memory with libavif, libheif, libjxl, LibRaw or libjpeg, one
 * independent function for each. Each sets up its library's decoder, has it read the header before
 * the pixels, and frees decoder and pixels before returning. The pixels only pass through
 * DoNotOptimize, which keeps the compiler from dropping the work, so a caller gets nothing but a
 * bool.
 */
#include "LibraryDecodes.h"

#include <stdio.h>

#include <avif/avif.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <libheif/heif.h>
#include <libraw.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

int hardware_threads()
{
    // hardware_concurrency() may return 0 when the count is unknown; the floor of 1 keeps the
    // thread count valid.
    return (int)std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

bool avif_library_decode(const std::vector<uint8_t>& file)
{
    avifDecoder* decoder = avifDecoderCreate();
    decoder->maxThreads = hardware_threads();
    // The order matters: parsing needs the input set, and decoding the first image needs the
    // parsed header. The chain stops at the first failure, and decoder->image is read only when
    // all three succeed.
    bool ok = avifDecoderSetIOMemory(decoder, file.data(), file.size()) == AVIF_RESULT_OK
              && avifDecoderParse(decoder) == AVIF_RESULT_OK && avifDecoderNextImage(decoder) == AVIF_RESULT_OK;
    if (ok) {
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, decoder->image);
        rgb.format = AVIF_RGB_FORMAT_BGRA;
        rgb.depth = 8;
        rgb.rowBytes = decoder->image->width * 4;
        // For 6000 x 4000 a row is 24000 bytes and the buffer 96000000; the size_t cast makes the
        // product 64-bit on a 64-bit build.
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[(size_t)rgb.rowBytes * decoder->image->height]);
        rgb.pixels = pixels.get();
        ok = avifImageYUVToRGB(decoder->image, &rgb) == AVIF_RESULT_OK;
        benchmark::DoNotOptimize(pixels.get());
    }
    avifDecoderDestroy(decoder);
    return ok;
}

bool heif_library_decode(const std::vector<uint8_t>& file)
{
    heif_context* context = heif_context_alloc();
    heif_context_set_max_decoding_threads(context, hardware_threads());
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    // The context reads straight from file's bytes, so file must outlive it; it is freed below,
    // before the return.
    bool ok =
        heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok
        && heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code
               == heif_error_Ok;
    if (ok) {
        int stride = 0;
        benchmark::DoNotOptimize(heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride));
        heif_image_release(image);
    }
    // The handle can exist although decoding failed, so its release depends on the pointer and not
    // on ok.
    if (handle != nullptr)
        heif_image_handle_release(handle);
    heif_context_free(context);
    return ok;
}

bool jxl_library_decode(const std::vector<uint8_t>& file)
{
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    void* runner = JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    JxlDecoderSetParallelRunner(decoder, JxlThreadParallelRunner, runner);
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(decoder, file.data(), file.size());
    // Says that no more bytes will follow, so the decoder need not expect more input after the end
    // of file.
    JxlDecoderCloseInput(decoder);
    JxlBasicInfo info;
    std::unique_ptr<uint8_t[]> pixels;
    bool ok = false;
    // The decoder stops at each subscribed event. Basic info comes first and gives the size, then
    // the request for a buffer of that size, then the full image. Any other status, such as an
    // error or a need for more input, ends the loop with ok false. The first full image ends it
    // too, so later frames of an animation are not decoded.
    for (;;) {
        JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
        if (status == JXL_DEC_BASIC_INFO) {
            JxlDecoderGetBasicInfo(decoder, &info);
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
            size_t size = (size_t)info.xsize * info.ysize * 4;
            pixels.reset(new uint8_t[size]);
            JxlDecoderSetImageOutBuffer(decoder, &format, pixels.get(), size);
        } else {
            ok = status == JXL_DEC_FULL_IMAGE;
            break;
        }
    }
    benchmark::DoNotOptimize(pixels.get());
    JxlThreadParallelRunnerDestroy(runner);
    JxlDecoderDestroy(decoder);
    return ok;
}

bool raw_library_decode(const std::vector<uint8_t>& file)
{
    std::unique_ptr<LibRaw> raw(new LibRaw);
    libraw_output_params_t& params = raw->imgdata.params;
    params.output_bps = 8;
    params.output_color = 1;
    // An inverse power of 1/2.4 with a toe slope of 12.92 is the sRGB curve, matching output_color
    // 1, which selects sRGB primaries.
    params.gamm[0] = 1 / 2.4;
    params.gamm[1] = 12.92;
    params.use_camera_wb = 1;
    if (raw->open_buffer((void*)file.data(), file.size()) != LIBRAW_SUCCESS || raw->unpack() != LIBRAW_SUCCESS
        || raw->dcraw_process() != LIBRAW_SUCCESS)
        return false;
    int error = 0;
    libraw_processed_image_t* image = raw->dcraw_make_mem_image(&error);
    if (image == nullptr)
        return false;
    benchmark::DoNotOptimize(image->data);
    // The picture from dcraw_make_mem_image belongs to the caller and is not freed with the LibRaw
    // object.
    LibRaw::dcraw_clear_mem(image);
    return true;
}

bool jpeg_library_decode(const std::vector<uint8_t>& file)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_decompress, which can already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    // Must come after jpeg_read_header, which sets the default colour space, and before
    // jpeg_start_decompress, which fixes the output format. BGRX takes four bytes a pixel, hence
    // the row size below.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    size_t rowBytes = (size_t)info.output_width * 4;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[rowBytes * info.output_height]);
    // jpeg_read_scanlines advances output_scanline, so it serves as both loop counter and row
    // index.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.get() + info.output_scanline * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.get());
    return true;
}
