#include "JXLEncoder.h"

#include <jxl/encode.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "DataIO.h"
#include "JXLWorkerRunner.h"
#include "RowConversion.h"

using namespace translators;

namespace {

const size_t kOutputChunk = 64 * 1024;
// libjxl holds several float planes of the picture while it encodes.
const uint64 kEncodingBytesPerPixel = 4 + 32;

// Frees libjxl's objects when the encoding ends, however it ends.
struct JXLObjects {
    JxlEncoder* encoder = NULL;
    ~JXLObjects()
    {
        if (encoder != NULL)
            JxlEncoderDestroy(encoder);
    }
};

}  // namespace

float jxl_distance_for_quality(int quality)
{
    if (quality >= 100)
        return 0.0f;
    if (quality >= 30)
        return 0.1f + (100 - quality) * 0.09f;
    return 6.4f + (float)std::pow(2.5, (30 - quality) / 5.0) / 6.25f;
}

JXLEncoder::JXLEncoder(BPositionIO* source, BPositionIO* destination, const JXLEncoderSettings& settings,
                       const PictureLimits& limits)
    : fReader(source),
      fDestination(destination),
      fSettings(settings),
      fLimits(limits)
{
}

status_t JXLEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status != B_OK)
        return status;
    uint32 width = fReader.Width();
    uint32 height = fReader.Height();
    status = check_buffer_size((uint64)width * height * kEncodingBytesPerPixel, fLimits);
    if (status != B_OK)
        return status;
    // libjxl takes RGBA.
    std::vector<uint8> rgba((size_t)width * height * 4);
    bool hasAlpha = false;
    for (uint32 y = 0; y < height; y++) {
        uint8* row = rgba.data() + (size_t)y * width * 4;
        status = fReader.ReadRowBGRA(row);
        if (status != B_OK)
            return status;
        hasAlpha = hasAlpha || (fReader.MayHaveAlpha() && bgra_row_has_alpha(row, width));
        for (uint32 x = 0; x < width; x++)
            std::swap(row[x * 4], row[x * 4 + 2]);
    }

    JXLObjects objects;
    objects.encoder = JxlEncoderCreate(NULL);
    if (objects.encoder == NULL)
        return B_NO_MEMORY;
    JxlEncoder* encoder = objects.encoder;
    if (JxlEncoderSetParallelRunner(encoder, run_on_conversion_workers, NULL) != JXL_ENC_SUCCESS)
        return B_ERROR;

    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = width;
    info.ysize = height;
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.alpha_bits = hasAlpha ? 8 : 0;
    info.num_extra_channels = hasAlpha ? 1 : 0;
    info.uses_original_profile = fSettings.lossless ? JXL_TRUE : JXL_FALSE;
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    if (JxlEncoderSetBasicInfo(encoder, &info) != JXL_ENC_SUCCESS
        || JxlEncoderSetColorEncoding(encoder, &srgb) != JXL_ENC_SUCCESS)
        return B_ERROR;

    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder, NULL);
    if (frame == NULL)
        return B_NO_MEMORY;
    JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, fSettings.effort);
    if (fSettings.lossless)
        JxlEncoderSetFrameLossless(frame, JXL_TRUE);
    else
        JxlEncoderSetFrameDistance(frame, jxl_distance_for_quality(fSettings.quality));
    JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (!hasAlpha) {
        // Without alpha, libjxl takes three channels.
        for (size_t i = 0, o = 0; i < rgba.size(); i += 4, o += 3) {
            rgba[o] = rgba[i];
            rgba[o + 1] = rgba[i + 1];
            rgba[o + 2] = rgba[i + 2];
        }
        rgba.resize((size_t)width * height * 3);
        format.num_channels = 3;
    }
    if (JxlEncoderAddImageFrame(frame, &format, rgba.data(), rgba.size()) != JXL_ENC_SUCCESS)
        return B_ERROR;
    JxlEncoderCloseInput(encoder);

    std::vector<uint8> output(kOutputChunk);
    for (;;) {
        uint8_t* next = output.data();
        size_t available = output.size();
        JxlEncoderStatus result = JxlEncoderProcessOutput(encoder, &next, &available);
        if (result == JXL_ENC_ERROR)
            return B_ERROR;
        size_t produced = output.size() - available;
        ssize_t written = fDestination->Write(output.data(), produced);
        if (written < 0)
            return (status_t)written;
        if ((size_t)written != produced)
            return B_IO_ERROR;
        if (result == JXL_ENC_SUCCESS)
            return B_OK;
    }
}
