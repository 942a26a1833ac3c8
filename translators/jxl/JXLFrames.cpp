/*
 * Decodes a JPEG XL file held whole in memory into fCanvas, one shown frame for each ComposeNext
 * call. Start loads the bytes, lets a temporary decoder walk them for the frame count, loops and
 * durations, then opens fDecoder on the same bytes and runs it up to the colour encoding.
 * ComposeNext resumes fDecoder where it stopped, so frames come in file order and only after Start
 * has succeeded. libjxl reads its input in place, so fBytes must not change while fDecoder is in
 * use.
 */
#include "JXLFrames.h"

#include <algorithm>

using namespace translators;

namespace {

// Four bytes a pixel in R, G, B, A order; the last 0 asks for rows without padding.
const JxlPixelFormat kFormat = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

}  // namespace

JXLFrames::~JXLFrames()
{
    // Still null when Start failed before it created the decoder.
    if (fDecoder != nullptr)
        JxlDecoderDestroy(fDecoder);
}

std::unique_ptr<FrameCompositor> JXLFrames::Make()
{
    return std::make_unique<JXLFrames>();
}

status_t JXLFrames::ReadFacts()
{
    JxlDecoder* headers = JxlDecoderCreate(nullptr);
    if (headers == nullptr)
        return B_NO_MEMORY;
    status_t status = B_ILLEGAL_DATA;
    JxlBasicInfo info;
    // The count goes up with each frame event, so it has to start from zero; zero at the end is a
    // failure.
    fFacts = FrameFacts();
    fFacts.count = 0;
    if (JxlDecoderSubscribeEvents(headers, JXL_DEC_BASIC_INFO | JXL_DEC_FRAME) == JXL_DEC_SUCCESS
        && JxlDecoderSetInput(headers, fBytes.data(), fBytes.size()) == JXL_DEC_SUCCESS) {
        JxlDecoderCloseInput(headers);
        for (;;) {
            JxlDecoderStatus event = JxlDecoderProcessInput(headers);
            if (event == JXL_DEC_BASIC_INFO) {
                JxlDecoderGetBasicInfo(headers, &info);
                // A still plays once. An animation's count is passed on as it is, and in JPEG XL 0
                // means endless.
                fFacts.loops = info.have_animation ? (int32)info.animation.num_loops : 1;
            } else if (event == JXL_DEC_FRAME) {
                JxlFrameHeader header;
                JxlDecoderGetFrameHeader(headers, &header);
                // Durations are in ticks: 5 ticks at 100/1 ticks a second are 0.05 s, stored as
                // 50000 microseconds. A still, or a zero numerator, gives 0 and no division.
                double seconds =
                    info.have_animation && info.animation.tps_numerator != 0
                        ? (double)header.duration * info.animation.tps_denominator / info.animation.tps_numerator
                        : 0;
                fFacts.durations.push_back((int64)(seconds * 1e6 + 0.5));
                fFacts.count++;
            } else {
                // Only a walk that reaches the end of the file and met a frame succeeds; an error
                // or a call for more input does not.
                status = event == JXL_DEC_SUCCESS && fFacts.count > 0 ? B_OK : B_ILLEGAL_DATA;
                break;
            }
        }
    }
    JxlDecoderDestroy(headers);
    return status;
}

void JXLFrames::ReadProfile()
{
    size_t size = 0;
    // A picture without a usable profile is no error: fProfile stays null and ComposeNext leaves
    // the colours as decoded.
    if (JxlDecoderGetICCProfileSize(fDecoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS
        || size == 0 || size > kMaxProfileBytes)
        return;
    std::vector<uint8> icc(size);
    if (JxlDecoderGetColorAsICCProfile(fDecoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(), size)
        == JXL_DEC_SUCCESS)
        fProfile = ColorProfile::FromICC(icc.data(), icc.size());
}

status_t JXLFrames::Start(BPositionIO* source, const PictureLimits& limits)
{
    status_t status = read_whole_source(source, limits, &fBytes);
    if (status == B_OK)
        status = ReadFacts();
    if (status != B_OK)
        return status;
    fDecoder = JxlDecoderCreate(nullptr);
    if (fDecoder == nullptr)
        return B_NO_MEMORY;
    // Frame header events are not asked for here, as ComposeNext takes any event but the buffer
    // request and the finished image for bad data.
    if (JxlDecoderSubscribeEvents(fDecoder, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE)
            != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(fDecoder, fBytes.data(), fBytes.size()) != JXL_DEC_SUCCESS)
        return B_ILLEGAL_DATA;
    JxlDecoderCloseInput(fDecoder);
    for (;;) {
        JxlDecoderStatus event = JxlDecoderProcessInput(fDecoder);
        if (event == JXL_DEC_BASIC_INFO) {
            if (JxlDecoderGetBasicInfo(fDecoder, &fInfo) != JXL_DEC_SUCCESS)
                return B_ILLEGAL_DATA;
            // Frames come turned upright: quarter turns swap the sides.
            bool turned = fInfo.orientation >= JXL_ORIENT_TRANSPOSE;
            // A stored 4000 x 3000 picture with a quarter turn gets a canvas 3000 wide and 4000
            // high.
            status = fCanvas.Allocate(turned ? fInfo.ysize : fInfo.xsize, turned ? fInfo.xsize : fInfo.ysize, limits);
            if (status != B_OK)
                return status;
        } else if (event == JXL_DEC_COLOR_ENCODING) {
            // The profile can be asked for from this event on, and no pixels have been decoded
            // yet, so Start stops here.
            ReadProfile();
            fNext = 0;
            fDisposal = B_FRAME_DISPOSE_NONE;
            fBlend = B_FRAME_BLEND_OVER;
            return fCanvas.Width() > 0 ? (status_t)B_OK : (status_t)B_ILLEGAL_DATA;
        } else {
            return B_ILLEGAL_DATA;
        }
    }
}

status_t JXLFrames::ComposeNext()
{
    for (;;) {
        JxlDecoderStatus event = JxlDecoderProcessInput(fDecoder);
        if (event == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            size_t needed = 0;
            // libjxl writes straight into the canvas, so a frame that needs more bytes than the
            // canvas holds is refused first. The buffer is set again for each frame.
            if (JxlDecoderImageOutBufferSize(fDecoder, &kFormat, &needed) != JXL_DEC_SUCCESS
                || needed > fCanvas.RowBytes() * fCanvas.Height()
                || JxlDecoderSetImageOutBuffer(fDecoder, &kFormat, fCanvas.Pixels(), needed) != JXL_DEC_SUCCESS)
                return B_ILLEGAL_DATA;
        } else if (event == JXL_DEC_FULL_IMAGE) {
            break;
        } else {
            return B_ILLEGAL_DATA;
        }
    }
    // Swaps red and blue to get the canvas's BGRA, the order ConvertRows is given: 10 20 30 255
    // becomes 30 20 10 255.
    uint8* pixels = fCanvas.Pixels();
    for (size_t i = 0, size = fCanvas.RowBytes() * fCanvas.Height(); i < size; i += 4)
        std::swap(pixels[i], pixels[i + 2]);
    if (fProfile != nullptr)
        fProfile->ConvertRows(pixels, fCanvas.Width(), fCanvas.Height(), fCanvas.RowBytes());
    fNext++;
    return B_OK;
}
