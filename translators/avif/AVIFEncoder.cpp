/*
 * Turns a bitmap stream into one AVIF still: the whole picture is read as BGRA, converted to YUV
 * planes, compressed into memory and then handed to the destination in one write. A failure before
 * that last step therefore leaves the destination untouched. The size check follows directly after
 * the header, before the first picture-sized buffer is allocated.
 */
#include "AVIFEncoder.h"

#include <avif/avif.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "DataIO.h"
#include "RowConversion.h"

using namespace translators;

namespace {

// Frees libavif's objects when the encoding ends, however it ends.
struct AVIFObjects {
    avifImage* image = nullptr;
    avifEncoder* encoder = nullptr;
    avifRWData output = AVIF_DATA_EMPTY;
    // The null checks let this run after an early return, when only some of the objects exist.
    ~AVIFObjects()
    {
        if (image != nullptr)
            avifImageDestroy(image);
        if (encoder != nullptr)
            avifEncoderDestroy(encoder);
        avifRWDataFree(&output);
    }
};

// Quality 100 is the finest quantizer (0), quality 0 the coarsest (63).
int quantizer_for(int quality)
{
    // Integer division rounds down: quality 80 gives 20 * 63 / 100 = 12, and quality 99 gives 0,
    // the same as 100.
    return (100 - quality) * AVIF_QUANTIZER_WORST_QUALITY / 100;
}

}  // namespace

AVIFEncoder::AVIFEncoder(BPositionIO* source, BPositionIO* destination, const AVIFEncoderSettings& settings,
                         const PictureLimits& limits)
    : fReader(source), fDestination(destination), fSettings(settings), fLimits(limits)
{
}

status_t avif_picture_fits(uint32 width, uint32 height, const PictureLimits& limits)
{
    // Eight bytes a pixel, so 1000 x 1000 needs 8,000,000. The cast comes first so that the
    // product is formed in 64 bits.
    return check_buffer_size((uint64)width * height * 4 * 2, limits);
}

status_t AVIFEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status != B_OK)
        return status;
    uint32 width = fReader.Width();
    uint32 height = fReader.Height();
    status = avif_picture_fits(width, height, fLimits);
    if (status != B_OK)
        return status;
    std::vector<uint8> bgra((size_t)width * height * 4);
    bool hasAlpha = false;
    status = fReader.ReadPictureBGRA(bgra.data(), &hasAlpha);
    if (status != B_OK)
        return status;

    AVIFObjects objects;
    avifPixelFormat format = fSettings.lossless ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420;
    objects.image = avifImageCreate(width, height, 8, format);
    if (objects.image == nullptr)
        return B_NO_MEMORY;
    avifImage* image = objects.image;
    image->yuvRange = AVIF_RANGE_FULL;
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    // The conversion to YUV reads these fields, so they must be set before it. Identity leaves the
    // channels unmixed and works only with the 4:4:4 format chosen above.
    image->matrixCoefficients = fSettings.lossless ? AVIF_MATRIX_COEFFICIENTS_IDENTITY : AVIF_MATRIX_COEFFICIENTS_BT601;

    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    // Without transparency the alpha bytes are skipped and no alpha plane is made.
    rgb.ignoreAlpha = hasAlpha ? AVIF_FALSE : AVIF_TRUE;
    rgb.pixels = bgra.data();
    rgb.rowBytes = width * 4;
    avifResult result = avifImageRGBToYUV(image, &rgb);
    if (result != AVIF_RESULT_OK)
        return result == AVIF_RESULT_OUT_OF_MEMORY ? (status_t)B_NO_MEMORY : (status_t)B_ERROR;
    // Swapping with an empty vector gives the BGRA memory back before the encoder runs; clear()
    // would keep it allocated.
    std::vector<uint8>().swap(bgra);

    objects.encoder = avifEncoderCreate();
    if (objects.encoder == nullptr)
        return B_NO_MEMORY;
    avifEncoder* encoder = objects.encoder;
    int quantizer = fSettings.lossless ? AVIF_QUANTIZER_LOSSLESS : quantizer_for(fSettings.quality);
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    // Equal minimum and maximum pin the quantizer. Lossy alpha gets half the colour value: at
    // quality 80, colour uses 12 and alpha 6.
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha =
        fSettings.lossless ? AVIF_QUANTIZER_LOSSLESS : quantizer / 2;
    encoder->speed = fSettings.speed;
    encoder->maxThreads = (int)std::max(1u, std::thread::hardware_concurrency());
    result = avifEncoderWrite(encoder, image, &objects.output);
    if (result != AVIF_RESULT_OK)
        return result == AVIF_RESULT_OUT_OF_MEMORY ? (status_t)B_NO_MEMORY : (status_t)B_ERROR;
    ssize_t written = fDestination->Write(objects.output.data, objects.output.size);
    if (written < 0)
        return (status_t)written;
    return (size_t)written == objects.output.size ? (status_t)B_OK : (status_t)B_IO_ERROR;
}
