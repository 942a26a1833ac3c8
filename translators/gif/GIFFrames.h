// GIFFrames: the frames of an animated GIF composited one after another, as
// browsers show them: each frame drawn over the canvas (its transparent index
// leaves what is there), then disposed as its graphics control block says (left,
// cleared to transparent, or put back as it was). The canvas is the logical screen,
// or larger when the first frame reaches beyond it, as the first picture is read;
// later frames are clipped to it.
#pragma once

#include <gif_lib.h>

#include <memory>
#include <vector>

#include "FrameDelivery.h"

class GIFFrames : public translators::FrameCompositor {
public:
    ~GIFFrames() override;

    static std::unique_ptr<translators::FrameCompositor> Make();

    status_t Start(BPositionIO* source, const translators::PictureLimits& limits) override;
    status_t ComposeNext() override;

private:
    struct Control {
        int disposal = 0;  // as the file has it, 0 to 7
        int transparent = -1;
        int delay = 0;  // hundredths of a second
    };

    status_t Open(GifFileType** gif);
    status_t Scan();
    status_t ReadExtension(GifFileType* gif, Control* control);
    status_t NextImage(GifFileType* gif, Control* control);
    status_t SkipImageData(GifFileType* gif);
    void DisposePrevious();
    status_t DrawFrame(const Control& control);

    static int ReadMemory(GifFileType* gif, GifByteType* buffer, int length);

    std::vector<uint8> fBytes;
    size_t fReadOffset = 0;
    GifFileType* fGif = nullptr;
    translators::PictureLimits fLimits;
    // The last frame's rectangle on the canvas, its disposal, and what was under it.
    uint32 fLastX = 0, fLastY = 0, fLastW = 0, fLastH = 0;
    int fLastDisposal = 0;
    std::vector<uint8> fUnder;
    std::vector<uint8> fLine;
};
