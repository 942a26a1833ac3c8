#include "JXLEncoder.h"

#include <jxl/encode.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DataIO.h"
#include "JXLWorkerRunner.h"
#include "RowConversion.h"

using namespace translators;

namespace {

const size_t kOutputChunk = 64 * 1024;
// Tiles are whole groups of libjxl's (256 x 256 pixels), at most 4 x 4 of them.
const uint32 kGroupSide = 256;
const uint32 kLargestTileSide = 4 * kGroupSide;
// Lossless frames of up to this many pixels make libjxl 0.7 at efforts 8 and 9 trip
// an assertion in its entropy coder (enc_ans.cc, "n <= 255") that kills the process.
const uint64 kLargestCrashingFrame = 4096;
const int kHighestEffortOfSmallFrames = 7;

// Frees libjxl's objects when the encoding ends, however it ends.
struct JXLObjects {
    JxlEncoder* encoder = NULL;
    ~JXLObjects()
    {
        if (encoder != NULL)
            JxlEncoderDestroy(encoder);
    }
};

uint32 channels(bool alpha)
{
    return alpha ? 4 : 3;
}

}  // namespace

float jxl_distance_for_quality(int quality)
{
    if (quality >= 100)
        return 0.0f;
    if (quality >= 30)
        return 0.1f + (100 - quality) * 0.09f;
    return 6.4f + (float)std::pow(2.5, (30 - quality) / 5.0) / 6.25f;
}

// Peaks measured with libjxl 0.7 on 1- and 4-megapixel frames of detail, rounded up:
// the float planes of the frame and, at the higher efforts, the search's copies.
uint64 encoding_bytes_per_pixel(const JXLEncoderSettings& settings, bool alpha)
{
    uint64 bytes;
    if (!settings.lossless)
        bytes = settings.effort >= 8 ? 300 : 64;
    else if (settings.effort >= 9)
        bytes = 260;
    else if (settings.effort >= 4)
        bytes = 110;
    else
        bytes = 76;
    return bytes + (alpha ? 24 : 0);
}

int jxl_safe_effort(const JXLEncoderSettings& settings, uint64 pixels)
{
    if (settings.lossless && pixels <= kLargestCrashingFrame)
        return std::min(settings.effort, kHighestEffortOfSmallFrames);
    return settings.effort;
}

JXLEncoder::JXLEncoder(BPositionIO* source, BPositionIO* destination, const JXLEncoderSettings& settings,
                       const PictureLimits& limits)
    : fReader(source),
      fDestination(destination),
      fSettings(settings),
      fLimits(limits),
      fHasAlpha(false),
      fTileSide(0)
{
}

status_t JXLEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status == B_OK)
        status = FindAlpha();
    if (status == B_OK)
        status = ChooseTileSide();
    if (status != B_OK)
        return status;

    JXLObjects objects;
    objects.encoder = JxlEncoderCreate(NULL);
    if (objects.encoder == NULL)
        return B_NO_MEMORY;
    JxlEncoder* encoder = objects.encoder;
    if (JxlEncoderSetParallelRunner(encoder, run_on_conversion_workers, NULL) != JXL_ENC_SUCCESS)
        return B_ERROR;
    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder, NULL);
    if (frame == NULL)
        return B_NO_MEMORY;
    status = SetUp(encoder, frame);
    if (status != B_OK)
        return status;

    uint32 width = fReader.Width();
    uint32 height = fReader.Height();
    for (uint32 top = 0; top < height; top += fTileSide) {
        uint32 rows = std::min(fTileSide, height - top);
        status = ReadBand(rows);
        for (uint32 left = 0; status == B_OK && left < width; left += fTileSide) {
            bool last = top + rows == height && left + fTileSide >= width;
            status = AddTile(encoder, frame, left, top, rows, last);
        }
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

status_t JXLEncoder::FindAlpha()
{
    fHasAlpha = false;
    if (!fReader.MayHaveAlpha())
        return B_OK;
    fBgraRow.resize((size_t)fReader.Width() * 4);
    for (uint32 y = 0; y < fReader.Height() && !fHasAlpha; y++) {
        status_t status = fReader.ReadRowBGRA(fBgraRow.data());
        if (status != B_OK)
            return status;
        fHasAlpha = bgra_row_has_alpha(fBgraRow.data(), fReader.Width());
    }
    fReader.SeekRow(0);
    return B_OK;
}

// The whole picture as one frame when libjxl's copy of it and ours fit in the
// limit; otherwise the largest tiles whose band of rows and frame fit.
status_t JXLEncoder::ChooseTileSide()
{
    uint64 width = fReader.Width();
    uint64 height = fReader.Height();
    uint64 perPixel = encoding_bytes_per_pixel(fSettings, fHasAlpha);
    uint64 ours = channels(fHasAlpha) + 4;
    if (check_buffer_size(width * height * (perPixel + ours), fLimits) == B_OK) {
        fTileSide = (uint32)std::max(width, height);
        return B_OK;
    }
    for (uint32 side = kLargestTileSide; side >= kGroupSide; side /= 2) {
        uint64 tile = (uint64)side * side;
        uint64 band = width * side * channels(fHasAlpha);
        if (check_buffer_size(band + tile * (perPixel + ours), fLimits) == B_OK) {
            fTileSide = side;
            return B_OK;
        }
    }
    return B_NO_MEMORY;
}

status_t JXLEncoder::SetUp(JxlEncoder* encoder, JxlEncoderFrameSettings* frame)
{
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = fReader.Width();
    info.ysize = fReader.Height();
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.alpha_bits = fHasAlpha ? 8 : 0;
    info.num_extra_channels = fHasAlpha ? 1 : 0;
    info.uses_original_profile = fSettings.lossless ? JXL_TRUE : JXL_FALSE;
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    if (JxlEncoderSetBasicInfo(encoder, &info) != JXL_ENC_SUCCESS
        || JxlEncoderSetColorEncoding(encoder, &srgb) != JXL_ENC_SUCCESS)
        return B_ERROR;
    if (fSettings.lossless)
        JxlEncoderSetFrameLossless(frame, JXL_TRUE);
    else
        JxlEncoderSetFrameDistance(frame, jxl_distance_for_quality(fSettings.quality));
    return B_OK;
}

// The next `rows` rows, in libjxl's RGB or RGBA order.
status_t JXLEncoder::ReadBand(uint32 rows)
{
    uint32 width = fReader.Width();
    uint32 pixelBytes = channels(fHasAlpha);
    fBgraRow.resize((size_t)width * 4);
    fBand.resize((size_t)width * rows * pixelBytes);
    for (uint32 y = 0; y < rows; y++) {
        status_t status = fReader.ReadRowBGRA(fBgraRow.data());
        if (status != B_OK)
            return status;
        const uint8* in = fBgraRow.data();
        uint8* out = fBand.data() + (size_t)y * width * pixelBytes;
        for (uint32 x = 0; x < width; x++, in += 4, out += pixelBytes) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (fHasAlpha)
                out[3] = in[3];
        }
    }
    return B_OK;
}

status_t JXLEncoder::AddTile(JxlEncoder* encoder, JxlEncoderFrameSettings* frame, uint32 left, uint32 top,
                             uint32 rows, bool last)
{
    uint32 width = fReader.Width();
    uint32 columns = std::min(fTileSide, width - left);
    uint32 pixelBytes = channels(fHasAlpha);
    const uint8* pixels = fBand.data();
    if (columns != width) {
        fTile.resize((size_t)columns * rows * pixelBytes);
        for (uint32 y = 0; y < rows; y++) {
            memcpy(fTile.data() + (size_t)y * columns * pixelBytes,
                   fBand.data() + ((size_t)y * width + left) * pixelBytes, (size_t)columns * pixelBytes);
        }
        pixels = fTile.data();
    }
    if (columns != width || rows != fReader.Height()) {
        JxlFrameHeader header;
        JxlEncoderInitFrameHeader(&header);
        header.layer_info.have_crop = JXL_TRUE;
        header.layer_info.crop_x0 = (int32_t)left;
        header.layer_info.crop_y0 = (int32_t)top;
        header.layer_info.xsize = columns;
        header.layer_info.ysize = rows;
        header.layer_info.blend_info.blendmode = JXL_BLEND_REPLACE;
        if (JxlEncoderSetFrameHeader(frame, &header) != JXL_ENC_SUCCESS)
            return B_ERROR;
    }
    int effort = jxl_safe_effort(fSettings, (uint64)columns * rows);
    JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, effort);
    JxlPixelFormat format = {pixelBytes, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    size_t bytes = (size_t)columns * rows * pixelBytes;
    if (JxlEncoderAddImageFrame(frame, &format, pixels, bytes) != JXL_ENC_SUCCESS)
        return B_ERROR;
    // libjxl marks a frame as the last one only when the input is closed before it
    // encodes it; the others are encoded now, so only one tile is held at a time.
    if (last)
        JxlEncoderCloseInput(encoder);
    return WriteOutput(encoder);
}

// Everything libjxl has to give for the frames added so far.
status_t JXLEncoder::WriteOutput(JxlEncoder* encoder)
{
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
