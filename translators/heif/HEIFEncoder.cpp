/*
 * Compresses a bitmap stream into a HEIC file with libheif. Encode reads the header, checks the
 * size, looks for transparency, and creates a context and an image; ReadPicture fills the image
 * row by row, and Compress sets up the HEVC encoder, encodes and writes. The finished file leaves
 * through the static Write hook, which finds the encoder by userdata and records stream errors in
 * fWriteStatus. Two HEIFObjects, one in Encode and one in Compress, each free just the libheif
 * objects made in their own scope.
 */
#include "HEIFEncoder.h"

#include <vector>

#include "DataIO.h"
#include "RowConversion.h"

using namespace translators;

namespace {

// Frees libheif's objects when the encoding ends, however it ends.
struct HEIFObjects {
    heif_context* context = nullptr;
    heif_image* image = nullptr;
    heif_encoder* encoder = nullptr;
    heif_color_profile_nclx* nclx = nullptr;
    heif_encoding_options* options = nullptr;
    ~HEIFObjects()
    {
        // Members still null are skipped, so an early return at any step is fine. The options go
        // before the nclx profile they point to, and the context goes last.
        if (options != nullptr)
            heif_encoding_options_free(options);
        if (nclx != nullptr)
            heif_nclx_color_profile_free(nclx);
        if (encoder != nullptr)
            heif_encoder_release(encoder);
        if (image != nullptr)
            heif_image_release(image);
        if (context != nullptr)
            heif_context_free(context);
    }
};

status_t status_for(const heif_error& error)
{
    if (error.code == heif_error_Ok)
        return B_OK;
    return error.code == heif_error_Memory_allocation_error ? B_NO_MEMORY : B_ERROR;
}

}  // namespace

HEIFEncoder::HEIFEncoder(BPositionIO* source, BPositionIO* destination, const HEIFEncoderSettings& settings,
                         const PictureLimits& limits)
    : fReader(source), fDestination(destination), fSettings(settings), fLimits(limits), fWriteStatus(B_OK)
{
}

heif_error HEIFEncoder::Write(heif_context*, const void* data, size_t size, void* userdata)
{
    HEIFEncoder* encoder = (HEIFEncoder*)userdata;
    ssize_t written = encoder->fDestination->Write(data, size);
    // A short write is an error too. The stream's own code is kept in fWriteStatus, because the
    // heif_error returned to libheif cannot carry it.
    if (written != (ssize_t)size) {
        encoder->fWriteStatus = written < 0 ? (status_t)written : B_IO_ERROR;
        return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "the stream refused the data"};
    }
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

// The bitmap stream's rows into libheif's interleaved RGB(A) plane.
status_t HEIFEncoder::ReadPicture(heif_image* image, bool hasAlpha)
{
    uint32 width = fReader.Width();
    status_t status =
        status_for(heif_image_add_plane(image, heif_channel_interleaved, (int)width, (int)fReader.Height(), 8));
    if (status != B_OK)
        return status;
    int stride = 0;
    uint8* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    if (plane == nullptr)
        return B_NO_MEMORY;
    // The reader gives 4 bytes a pixel whatever the stream's colour space, while the plane takes 3
    // or 4 and has its own stride, which may be wider than the row.
    std::vector<uint8> row((size_t)width * 4);
    fReader.SeekRow(0);
    for (uint32 y = 0; y < fReader.Height(); y++) {
        status = fReader.ReadRowBGRA(row.data());
        if (status != B_OK)
            return status;
        bgra_to_rgb(row.data(), width, hasAlpha, plane + (size_t)y * stride);
    }
    return B_OK;
}

status_t HEIFEncoder::Compress(heif_context* context, heif_image* image)
{
    // The context and image stay null in this one, as they belong to Encode; storing them here
    // would free them twice.
    HEIFObjects objects;
    status_t status = status_for(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &objects.encoder));
    // Failing to get an encoder is reported as B_NOT_SUPPORTED whatever libheif's reason, the
    // usual one being a libheif built without an HEVC encoder.
    if (status != B_OK)
        return B_NOT_SUPPORTED;
    if (fSettings.lossless) {
        status = status_for(heif_encoder_set_lossless(objects.encoder, 1));
        // Lossless coding needs full chroma as well: with 4:2:0 the chroma samples would be
        // averaged before the encoder saw them.
        if (status == B_OK)
            status = status_for(heif_encoder_set_parameter_string(objects.encoder, "chroma", "444"));
    } else {
        status = status_for(heif_encoder_set_lossy_quality(objects.encoder, fSettings.quality));
    }
    if (status != B_OK)
        return status;

    objects.nclx = heif_nclx_color_profile_alloc();
    objects.options = heif_encoding_options_alloc();
    if (objects.nclx == nullptr || objects.options == nullptr)
        return B_NO_MEMORY;
    objects.nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    objects.nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    // The GBR matrix stores the planes without converting to YCbCr, so lossless pictures suffer no
    // rounding; lossy ones use the BT.601 matrix.
    objects.nclx->matrix_coefficients =
        fSettings.lossless ? heif_matrix_coefficients_RGB_GBR : heif_matrix_coefficients_ITU_R_BT_601_6;
    objects.nclx->full_range_flag = 1;
    objects.options->output_nclx_profile = objects.nclx;
    status = status_for(heif_image_set_nclx_color_profile(image, objects.nclx));
    if (status != B_OK)
        return status;
    status = status_for(heif_context_encode_image(context, image, objects.encoder, objects.options, nullptr));
    if (status != B_OK)
        return status;
    heif_writer writer = {1, Write};
    status = status_for(heif_context_write(context, &writer, this));
    // A stream error comes first, since status_for would turn libheif's version of it into a plain
    // B_ERROR, hiding for instance a full disk.
    return fWriteStatus != B_OK ? fWriteStatus : status;
}

status_t heif_picture_fits(uint32 width, uint32 height, const PictureLimits& limits)
{
    // Seven bytes a pixel, 4 for RGBA and 3 for YCbCr: 1000 x 1000 pixels count as 7,000,000
    // bytes. The cast makes the product 64 bits wide.
    return check_buffer_size((uint64)width * height * 7, limits);
}

status_t HEIFEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status != B_OK)
        return status;
    uint32 width = fReader.Width();
    uint32 height = fReader.Height();
    // Checked before the image is created, so a picture over the limit costs no memory.
    status = heif_picture_fits(width, height, fLimits);
    if (status != B_OK)
        return status;

    bool hasAlpha = false;
    // The answer fixes the chroma of the image, so it is needed before creation. ReadPicture
    // starts with SeekRow(0), so it does not depend on where the search leaves the reader.
    status = fReader.FindAlpha(&hasAlpha);
    if (status != B_OK)
        return status;

    HEIFObjects objects;
    objects.context = heif_context_alloc();
    if (objects.context == nullptr)
        return B_NO_MEMORY;
    status = status_for(heif_image_create((int)width, (int)height, heif_colorspace_RGB,
                                          hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                          &objects.image));
    if (status == B_OK)
        status = ReadPicture(objects.image, hasAlpha);
    if (status == B_OK)
        status = Compress(objects.context, objects.image);
    return status;
}
