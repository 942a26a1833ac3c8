/*
 * Steps through an AVIF file held wholly in memory, converting each decoded image straight into
 * the shared canvas. Start must succeed first: it opens the decoder, sizes the canvas and records
 * the frame count and durations. Each ComposeNext then moves the decoder on by one image and
 * overwrites the canvas.
 */
#include "AVIFFrames.h"

using namespace translators;

AVIFFrames::~AVIFFrames()
{
    if (fDecoder != nullptr)
        avifDecoderDestroy(fDecoder);
}

std::unique_ptr<FrameCompositor> AVIFFrames::Make()
{
    return std::make_unique<AVIFFrames>();
}

status_t AVIFFrames::Start(BPositionIO* source, const PictureLimits& limits)
{
    // The decoder reads from these bytes without copying them, so fBytes must stay unchanged for
    // as long as fDecoder lives.
    status_t status = read_whole_source(source, limits, &fBytes);
    if (status != B_OK)
        return status;
    fDecoder = avifDecoderCreate();
    if (fDecoder == nullptr)
        return B_NO_MEMORY;
    // Files that break rules libavif would otherwise insist on are still accepted.
    fDecoder->strictFlags = AVIF_STRICT_DISABLED;
    if (avifDecoderSetIOMemory(fDecoder, fBytes.data(), fBytes.size()) != AVIF_RESULT_OK
        || avifDecoderParse(fDecoder) != AVIF_RESULT_OK || fDecoder->imageCount < 1)
        return B_ILLEGAL_DATA;
    const avifImage* image = fDecoder->image;
    status = fCanvas.Allocate(image->width, image->height, limits);
    if (status != B_OK)
        return status;
    fFacts = FrameFacts();
    fFacts.count = fDecoder->imageCount;
    fFacts.loops = 0;  // a sequence says nothing of its plays: it repeats, as browsers show it
    for (int i = 0; i < fDecoder->imageCount; i++) {
        avifImageTiming timing;
        double seconds =
            avifDecoderNthImageTiming(fDecoder, (uint32_t)i, &timing) == AVIF_RESULT_OK ? timing.duration : 0;
        // Seconds become microseconds, rounded to nearest: 0.04 s gives 40000. A frame whose
        // timing can't be read gets 0, which keeps one entry per frame.
        fFacts.durations.push_back((int64)(seconds * 1e6 + 0.5));
    }
    if (image->icc.size > 0)
        fProfile = ColorProfile::FromICC(image->icc.data, image->icc.size);
    else
        fProfile = ColorProfile::FromCodePoints(image->colorPrimaries, image->transferCharacteristics);
    fDisposal = B_FRAME_DISPOSE_NONE;
    fBlend = B_FRAME_BLEND_SOURCE;
    fNext = 0;
    return B_OK;
}

status_t AVIFFrames::ComposeNext()
{
    if (avifDecoderNextImage(fDecoder) != AVIF_RESULT_OK)
        return B_ILLEGAL_DATA;
    avifImage* image = fDecoder->image;
    // The canvas was allocated for the size found in Start, and the conversion below writes into
    // it directly, so a frame of another size must be refused.
    if (image->width != fCanvas.Width() || image->height != fCanvas.Height())
        return B_ILLEGAL_DATA;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.pixels = fCanvas.Pixels();
    rgb.rowBytes = (uint32_t)fCanvas.RowBytes();
    if (avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK)
        return B_ILLEGAL_DATA;
    if (fProfile != nullptr)
        fProfile->ConvertRows(fCanvas.Pixels(), fCanvas.Width(), fCanvas.Height(), fCanvas.RowBytes());
    fNext++;
    return B_OK;
}
