/*
 * Turns a bitmap stream into a WebP file in one pass: read the header, check the size, read the
 * pixels as BGRA, let libwebp encode them. Encoded bytes leave in pieces through a callback, which
 * keeps the destination's error in fWriteStatus for Encode to return.
 */
#include "WebPEncoder.h"

#include <vector>

#include "DataIO.h"

using namespace translators;

WebPEncoder::WebPEncoder(BPositionIO* source, BPositionIO* destination, int quality, bool lossless,
                         const PictureLimits& limits)
    : fReader(source),
      fDestination(destination),
      fQuality(quality),
      fLossless(lossless),
      fLimits(limits),
      fWriteStatus(B_OK)
{
}

// libwebp takes a plain function here, so the encoder comes back through custom_ptr. Returning 0
// stops the encoding. A short write, say 1000 of 4096 bytes, has no error code of its own and
// becomes B_IO_ERROR.
int WebPEncoder::WriteData(const uint8_t* data, size_t size, const WebPPicture* picture)
{
    WebPEncoder* encoder = (WebPEncoder*)picture->custom_ptr;
    ssize_t written = encoder->fDestination->Write(data, size);
    if (written != (ssize_t)size) {
        encoder->fWriteStatus = written < 0 ? (status_t)written : B_IO_ERROR;
        return 0;
    }
    return 1;
}

status_t webp_picture_fits(uint32 width, uint32 height, const PictureLimits& limits)
{
    if (width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION)
        return B_NOT_SUPPORTED;
    // The product is formed in 64 bits: 16383 x 16383 x 4 is 1073610756 bytes.
    return check_buffer_size((uint64)width * height * 4, limits);
}

status_t WebPEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status != B_OK)
        return status;
    uint32 width = fReader.Width();
    uint32 height = fReader.Height();
    // Must come before the buffer below, whose size the header alone decides.
    status = webp_picture_fits(width, height, fLimits);
    if (status != B_OK)
        return status;
    std::vector<uint8> bgra((size_t)width * height * 4);
    status = fReader.ReadPictureBGRA(bgra.data());
    if (status != B_OK)
        return status;

    WebPConfig config;
    if (!WebPConfigInit(&config))
        return B_ERROR;
    config.lossless = fLossless ? 1 : 0;
    config.quality = (float)fQuality;
    config.exact = fLossless ? 1 : 0;
    if (!WebPValidateConfig(&config))
        return B_BAD_VALUE;

    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return B_ERROR;
    picture.width = (int)width;
    picture.height = (int)height;
    picture.use_argb = 1;
    int imported = fReader.MayHaveAlpha() ? WebPPictureImportBGRA(&picture, bgra.data(), (int)width * 4)
                                          : WebPPictureImportBGRX(&picture, bgra.data(), (int)width * 4);
    if (!imported) {
        WebPPictureFree(&picture);
        return B_NO_MEMORY;
    }
    // The picture now holds its own copy of the pixels; the swap frees ours before the encoder
    // needs memory.
    std::vector<uint8>().swap(bgra);
    picture.writer = WriteData;
    picture.custom_ptr = this;
    int encoded = WebPEncode(&config, &picture);
    WebPEncodingError error = picture.error_code;
    WebPPictureFree(&picture);
    // Checked first, because a failed write also makes WebPEncode fail and its cause is the more
    // exact answer.
    if (fWriteStatus != B_OK)
        return fWriteStatus;
    if (!encoded)
        return error == VP8_ENC_ERROR_OUT_OF_MEMORY ? (status_t)B_NO_MEMORY : (status_t)B_ERROR;
    return B_OK;
}
