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
const float kLargestDistance = 25.0f;
// Tiles are made of whole groups of libjxl's (256 x 256 pixels).
const uint32 kGroupSide = 256;
// Frames of up to this many pixels make libjxl 0.7 at efforts 8 and 9 trip an
// assertion in its entropy coder (enc_ans.cc, "n <= 255") that kills the process:
// lossless grey ones of up to 96 pixels, lossy flat ones of 720 to 1280 pixels seen.
const uint64 kLargestCrashingFrame = 4096;
const int kHighestEffortOfSmallFrames = 7;

// Frees libjxl's objects when the encoding ends, however it ends.
struct JXLObjects {
    JxlEncoder* encoder = nullptr;
    ~JXLObjects()
    {
        if (encoder != nullptr)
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
    // libjxl refuses distances above 25, which the curve passes below quality 5.
    return std::min(kLargestDistance, 6.4f + (float)std::pow(2.5, (30 - quality) / 5.0) / 6.25f);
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
    if (pixels <= kLargestCrashingFrame)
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
      fTileWidth(0),
      fTileHeight(0)
{
}

status_t JXLEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status == B_OK)
        status = fReader.FindAlpha(&fHasAlpha);
    if (status == B_OK)
        status = ChooseTileSize();
    if (status != B_OK)
        return status;

    JXLObjects objects;
    objects.encoder = JxlEncoderCreate(nullptr);
    if (objects.encoder == nullptr)
        return B_NO_MEMORY;
    JxlEncoder* encoder = objects.encoder;
    if (JxlEncoderSetParallelRunner(encoder, run_on_conversion_workers, nullptr) != JXL_ENC_SUCCESS)
        return B_ERROR;
    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    if (frame == nullptr)
        return B_NO_MEMORY;
    status = SetUp(encoder, frame);
    if (status != B_OK)
        return status;

    uint32 width = fReader.Width();
    uint32 height = fReader.Height();
    for (uint32 top = 0; top < height; top += fTileHeight) {
        uint32 rows = std::min(fTileHeight, height - top);
        status = ReadBand(rows);
        for (uint32 left = 0; status == B_OK && left < width; left += fTileWidth) {
            bool last = top + rows == height && left + fTileWidth >= width;
            status = AddTile(encoder, frame, left, top, rows, last);
        }
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

// The whole picture as one frame when libjxl's copy of it and ours fit in the
// limit; otherwise the fewest tiles whose band of rows and frame fit: as wide as
// the picture where a band of one group's height fits, as high as then fits. Every
// frame costs the decoder a pass over the whole picture, so fewer are faster to read.
status_t JXLEncoder::ChooseTileSize()
{
    uint64 width = fReader.Width();
    uint64 height = fReader.Height();
    uint64 frameBytesPerPixel = encoding_bytes_per_pixel(fSettings, fHasAlpha) + channels(fHasAlpha) + 4;
    uint64 bandBytesPerPixel = channels(fHasAlpha);
    if (check_buffer_size(width * height * frameBytesPerPixel, fLimits) == B_OK) {
        fTileWidth = (uint32)width;
        fTileHeight = (uint32)height;
        return B_OK;
    }
    uint64 limit = fLimits.maxBytes;
    uint64 bandOfOneGroup = width * kGroupSide * bandBytesPerPixel;
    uint64 groupBytes = (uint64)kGroupSide * kGroupSide * frameBytesPerPixel;
    if (bandOfOneGroup + groupBytes > limit)
        return B_NO_MEMORY;
    uint64 groupsAcross = std::min((limit - bandOfOneGroup) / groupBytes, (width + kGroupSide - 1) / kGroupSide);
    uint64 tileWidth = std::min(width, groupsAcross * kGroupSide);
    uint64 rowBytes = width * bandBytesPerPixel + tileWidth * frameBytesPerPixel;
    uint64 tileHeight = std::max<uint64>(limit / rowBytes / kGroupSide, 1) * kGroupSide;
    fTileWidth = (uint32)tileWidth;
    fTileHeight = (uint32)std::min(tileHeight, height);
    return B_OK;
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
    JxlEncoderStatus set = fSettings.lossless
                               ? JxlEncoderSetFrameLossless(frame, JXL_TRUE)
                               : JxlEncoderSetFrameDistance(frame, jxl_distance_for_quality(fSettings.quality));
    return set == JXL_ENC_SUCCESS ? B_OK : B_BAD_VALUE;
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
        bgra_to_rgb(fBgraRow.data(), width, fHasAlpha, fBand.data() + (size_t)y * width * pixelBytes);
    }
    return B_OK;
}

status_t JXLEncoder::AddTile(JxlEncoder* encoder, JxlEncoderFrameSettings* frame, uint32 left, uint32 top, uint32 rows,
                             bool last)
{
    uint32 width = fReader.Width();
    uint32 columns = std::min(fTileWidth, width - left);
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
