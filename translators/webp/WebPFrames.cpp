/*
 * Feeds an animated WebP to libwebp's animation decoder and hands out one finished canvas at a
 * time. Start loads the whole file, checks its size, creates the decoder and gathers the frame
 * facts; each ComposeNext then moves one frame on. A still gets facts but no decoder, so
 * ComposeNext fails for it.
 */
#include "WebPFrames.h"

#include <cstring>

#include "DataIO.h"
#include "SourceReader.h"

using namespace translators;

// A source shorter than 21 bytes counts as not animated. The RIFF and WEBP tags are not compared
// here.
bool is_animated_webp(BPositionIO* source)
{
    // RIFF header (12 bytes), then a VP8X chunk header (8) and its flags.
    uint8 start[21];
    if (read_exactly_at(source, source->Position(), start, sizeof(start)) != B_OK)
        return false;
    return memcmp(start + 12, "VP8X", 4) == 0 && (start[20] & 0x02) != 0;
}

// The decoder goes first, while fBytes, which it reads from, still exists.
WebPFrames::~WebPFrames()
{
    if (fDecoder != nullptr)
        WebPAnimDecoderDelete(fDecoder);
}

std::unique_ptr<FrameCompositor> WebPFrames::Make()
{
    return std::make_unique<WebPFrames>();
}

status_t WebPFrames::ReadFacts()
{
    const WebPDemuxer* demux = WebPAnimDecoderGetDemuxer(fDecoder);
    WebPAnimInfo info;
    if (demux == nullptr || !WebPAnimDecoderGetInfo(fDecoder, &info) || info.frame_count == 0)
        return B_ILLEGAL_DATA;
    fFacts = FrameFacts();
    fFacts.count = (int32)info.frame_count;
    fFacts.loops = (int32)info.loop_count;
    WebPIterator frame;
    for (uint32 i = 1; i <= info.frame_count; i++) {
        int64 duration = 0;
        // The demuxer numbers frames from 1; 0 would mean the last frame.
        if (WebPDemuxGetFrame(demux, (int)i, &frame)) {
            // WebP counts milliseconds, the facts microseconds: 40 becomes 40000.
            duration = (int64)frame.duration * 1000;
            if (i == 1) {
                fDisposal = frame.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND ? B_FRAME_DISPOSE_BACKGROUND
                                                                                : B_FRAME_DISPOSE_NONE;
                fBlend = frame.blend_method == WEBP_MUX_BLEND ? B_FRAME_BLEND_OVER : B_FRAME_BLEND_SOURCE;
            }
            WebPDemuxReleaseIterator(&frame);
        }
        // A frame that cannot be fetched still adds a 0, so that each duration stays at its
        // frame's index.
        fFacts.durations.push_back(duration);
    }
    return B_OK;
}

status_t WebPFrames::Start(BPositionIO* source, const PictureLimits& limits)
{
    fNext = 0;
    if (!is_animated_webp(source)) {
        // A still is one frame, which the still decoder reads.
        fFacts = FrameFacts();
        fFacts.loops = 1;
        fFacts.durations.push_back(0);
        return B_OK;
    }
    status_t status = read_whole_source(source, limits, &fBytes);
    if (status != B_OK)
        return status;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return B_ERROR;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    // This points into fBytes without copying, so fBytes must not change or be resized while
    // fDecoder lives.
    WebPData data = {fBytes.data(), fBytes.size()};
    // The canvas size is checked before the decoder allocates its canvas.
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(fBytes.data(), fBytes.size(), &features) != VP8_STATUS_OK)
        return B_ILLEGAL_DATA;
    status = check_picture_size((uint32)features.width, (uint32)features.height, B_RGBA32, limits);
    if (status != B_OK)
        return status;
    fDecoder = WebPAnimDecoderNew(&data, &options);
    if (fDecoder == nullptr)
        return B_ILLEGAL_DATA;
    status = ReadFacts();
    if (status == B_OK)
        status = fCanvas.Allocate((uint32)features.width, (uint32)features.height, limits);
    fNext = 0;
    return status;
}

status_t WebPFrames::ComposeNext()
{
    uint8* pixels = nullptr;
    int timestamp = 0;
    if (fDecoder == nullptr || !WebPAnimDecoderHasMoreFrames(fDecoder)
        || !WebPAnimDecoderGetNext(fDecoder, &pixels, &timestamp))
        return B_ILLEGAL_DATA;
    // The decoder owns `pixels` and reuses them for the next frame, hence the copy. One block is
    // enough as long as the canvas rows are width x 4 bytes, without padding, like the decoder's.
    memcpy(fCanvas.Pixels(), pixels, fCanvas.RowBytes() * fCanvas.Height());
    const WebPDemuxer* demux = WebPAnimDecoderGetDemuxer(fDecoder);
    WebPIterator frame;
    // fNext counts from 0 and the demuxer from 1, so the first call asks for frame 1. fNext moves
    // only after a frame was composed, which keeps it in step with the decoder.
    if (WebPDemuxGetFrame(demux, fNext + 1, &frame)) {
        fDisposal =
            frame.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND ? B_FRAME_DISPOSE_BACKGROUND : B_FRAME_DISPOSE_NONE;
        fBlend = frame.blend_method == WEBP_MUX_BLEND ? B_FRAME_BLEND_OVER : B_FRAME_BLEND_SOURCE;
        WebPDemuxReleaseIterator(&frame);
    }
    fNext++;
    return B_OK;
}
