/*
 * Drives libraw from a source stream to rows of the bitmap stream. Decode opens the file and, if
 * asked, tries the stored preview; when that reports B_NOT_SUPPORTED it checks memory and develops
 * the full picture. Identify is separate and opens the file with its own stream and LibRaw object.
 * Errors from libraw pass through status_for_libraw, while broken data is noted by a callback in
 * fDataBroken and reported at the end of a full decode.
 */
#include "CameraRawDecoder.h"

#include <algorithm>
#include <cstring>

#include "DataIO.h"
#include "EmbeddedPreview.h"
#include "PictureOrientation.h"

using namespace translators;

namespace {

// libraw holds the raw samples (2 bytes each) and a picture of four 16-bit channels.
const uint64 kRawSampleBytes = 2;
// Four channels of two bytes.
const uint64 kWorkingBytesPerPixel = 8;

// libraw's turn of the picture (dcraw's flip codes) as an orientation.
int orientation_of_flip(int flip)
{
    // Code 3 is a half turn, 5 a quarter turn anticlockwise and 6 a quarter turn clockwise. Other
    // codes leave the picture as stored.
    switch (flip) {
        case 3:
            return 3;
        case 5:
            return 8;
        case 6:
            return 6;
        default:
            return 1;
    }
}

}  // namespace

// B_NOT_SUPPORTED matters to Decode: from the preview path it leads to the full picture. Codes not
// listed count as bad data.
status_t status_for_libraw(int error)
{
    switch (error) {
        case LIBRAW_SUCCESS:
            return B_OK;
        case LIBRAW_FILE_UNSUPPORTED:
            return B_NO_TRANSLATOR;
        case LIBRAW_UNSUFFICIENT_MEMORY:
        case LIBRAW_TOO_BIG:
        case LIBRAW_MEMPOOL_OVERFLOW:
            return B_NO_MEMORY;
        case LIBRAW_IO_ERROR:
            return B_ILLEGAL_DATA;  // libraw's word for data that ends early
        case LIBRAW_NO_THUMBNAIL:
        case LIBRAW_UNSUPPORTED_THUMBNAIL:
        case LIBRAW_NOT_IMPLEMENTED:
            return B_NOT_SUPPORTED;
        default:
            return B_ILLEGAL_DATA;
    }
}

CameraRawDecoder::CameraRawDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                                   const PictureLimits& limits, const CameraRawReadSettings& settings)
    : fStream(source), fWriter(destination, ioExtension), fLimits(limits), fSettings(settings), fDataBroken(false)
{
}

// Called by libraw through a plain function pointer, so the decoder arrives as data, the value
// given in Open.
void CameraRawDecoder::DataError(void* data, const char*, const int)
{
    ((CameraRawDecoder*)data)->fDataBroken = true;
}

// Opens the file without unpacking pixels. All failures become B_NO_TRANSLATOR, and file is filled
// in on success alone.
status_t CameraRawDecoder::Identify(BPositionIO* source, CameraRawFile* file)
{
    RawDataStream stream(source);
    if (stream.InitCheck() != B_OK)
        return B_NO_TRANSLATOR;
    std::unique_ptr<LibRaw> raw(new LibRaw(LIBRAW_OPIONS_NO_DATAERR_CALLBACK));
    if (raw->open_datastream(&stream) != LIBRAW_SUCCESS)
        return B_NO_TRANSLATOR;
    const libraw_data_t& data = raw->imgdata;
    // A result without raw dimensions or a camera maker is not taken as a camera's file.
    if (data.sizes.raw_width == 0 || data.sizes.raw_height == 0 || data.idata.make[0] == '\0')
        return B_NO_TRANSLATOR;
    file->isDNG = data.idata.dng_version != 0;
    snprintf(file->make, sizeof(file->make), "%s", data.idata.make);
    return B_OK;
}

// Creates fRaw, which the other steps use, so it must succeed before them.
status_t CameraRawDecoder::Open()
{
    if (fStream.InitCheck() != B_OK)
        return fStream.InitCheck();
    fRaw.reset(new LibRaw(LIBRAW_OPTIONS_NONE));
    fRaw->set_dataerror_handler(DataError, this);
    libraw_output_params_t& params = fRaw->imgdata.params;
    // Turns bytes into whole megabytes, kept between 1 and what fits in 32 bits: a limit of 500000
    // bytes shifts to 0 and becomes 1.
    params.max_raw_memory_mb = (unsigned)std::max<uint64>(1, std::min<uint64>(fLimits.maxBytes >> 20, UINT32_MAX));
    params.output_bps = 8;
    params.output_color = 1;   // sRGB primaries
    params.gamm[0] = 1 / 2.4;  // and sRGB's curve
    params.gamm[1] = 12.92;
    params.use_camera_wb = 1;
    // With -1 libraw follows the turn the camera recorded; 0 turns nothing.
    params.user_flip = fSettings.applyOrientation ? -1 : 0;
    int error = fRaw->open_datastream(&fStream);
    return error == LIBRAW_SUCCESS ? (status_t)B_OK : status_for_libraw(error);
}

// Needs the sizes that Open obtained. For 6000 by 4000 in both raw and final size, the sum is 48 +
// 192 = 240 million bytes.
status_t CameraRawDecoder::CheckMemory() const
{
    const libraw_image_sizes_t& sizes = fRaw->imgdata.sizes;
    uint64 raw = (uint64)sizes.raw_width * sizes.raw_height * kRawSampleBytes;
    uint64 working = (uint64)sizes.width * sizes.height * kWorkingBytesPerPixel;
    status_t status = check_picture_size(sizes.width, sizes.height, B_RGB32, fLimits);
    if (status == B_OK)
        status = check_buffer_size(raw + working, fLimits);
    return status;
}

// libraw needs this order: unpack the raw data, process it, then make the finished picture in
// memory.
status_t CameraRawDecoder::DecodeFull()
{
    int error = fRaw->unpack();
    if (error == LIBRAW_SUCCESS)
        error = fRaw->dcraw_process();
    if (error != LIBRAW_SUCCESS)
        return status_for_libraw(error);
    libraw_processed_image_t* image = fRaw->dcraw_make_mem_image(&error);
    if (image == nullptr)
        return status_for_libraw(error);
    // Stays the answer if libraw hands back something other than 8-bit grey or RGB.
    status_t status = B_ILLEGAL_DATA;
    if (image->type == LIBRAW_IMAGE_BITMAP && image->bits == 8 && (image->colors == 3 || image->colors == 1)) {
        OrientedRowWriter writer(&fWriter, 1);  // libraw turned it already
        status = write_rgb_picture(image->data, image->width, image->height, image->colors,
                                   (size_t)image->width * image->colors, &writer, fLimits);
    }
    // The picture belongs to this method and is released whether or not writing worked.
    LibRaw::dcraw_clear_mem(image);
    // A write failure keeps its own status; a picture written from broken data ends in
    // B_ILLEGAL_DATA.
    return status == B_OK && fDataBroken ? (status_t)B_ILLEGAL_DATA : status;
}

int CameraRawDecoder::PreviewOrientation() const
{
    return fSettings.applyOrientation ? orientation_of_flip(fRaw->imgdata.sizes.flip) : 1;
}

// Missing previews and formats not handled here give B_NOT_SUPPORTED, which Decode takes as the
// sign to go on.
status_t CameraRawDecoder::DecodePreview()
{
    int error = fRaw->unpack_thumb();
    if (error != LIBRAW_SUCCESS)
        return status_for_libraw(error);
    const libraw_thumbnail_t& thumbnail = fRaw->imgdata.thumbnail;
    if (thumbnail.thumb == nullptr || thumbnail.tlength == 0)
        return B_NOT_SUPPORTED;
    // Unlike the full picture, the preview has not been turned by libraw, so the writer does it.
    OrientedRowWriter writer(&fWriter, PreviewOrientation());
    const uint8* data = (const uint8*)thumbnail.thumb;
    if (thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG)
        return write_jpeg_picture(data, thumbnail.tlength, &writer, fLimits);
    if (thumbnail.tformat == LIBRAW_THUMBNAIL_BITMAP && thumbnail.tcolors == 3) {
        // Checks that the stored length covers the claimed size before rows are read: 160 by 120
        // needs 57600 bytes.
        uint64 needed = (uint64)thumbnail.twidth * thumbnail.theight * 3;
        if (thumbnail.twidth == 0 || needed > thumbnail.tlength)
            return B_ILLEGAL_DATA;
        return write_rgb_picture(data, thumbnail.twidth, thumbnail.theight, 3, (size_t)thumbnail.twidth * 3, &writer,
                                 fLimits);
    }
    return B_NOT_SUPPORTED;
}

status_t CameraRawDecoder::Decode()
{
    status_t status = Open();
    if (status != B_OK)
        return status;
    if (fSettings.preview) {
        status = DecodePreview();
        // Success and other failures end here, so a damaged preview is reported and not replaced
        // by the full picture.
        if (status != B_NOT_SUPPORTED)
            return status;
    }
    status = CheckMemory();
    if (status != B_OK)
        return status;
    return DecodeFull();
}
