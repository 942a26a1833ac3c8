// APNGFrames: the frames of an animated PNG. libpng knows nothing of APNG, so the
// frame chunks are read here: acTL (frames, plays), fcTL (each frame's rectangle,
// delay, disposal and blending) and fdAT (its data). Each frame is handed to libpng
// as a PNG stream of its own (the file's header chunks with the frame's size, and
// its data as IDAT), decoded to BGRA as the first picture is, and composited:
// replacing its rectangle (SOURCE) or drawn over it (OVER), then left, cleared or
// put back (NONE, BACKGROUND, PREVIOUS) before the next frame.
//
// A file without acTL is a still of one frame. When the file's default image comes
// before the first fcTL it is not part of the animation, and the frames are only
// those of the fcTL chunks.
#pragma once

#include <memory>
#include <vector>

#include "ColorProfile.h"
#include "FrameDelivery.h"

class BPositionIO;

// Whether the first picture an ordinary PNG read gives is the animation's first
// frame: true for stills and for files whose first fcTL comes before IDAT.
bool png_default_image_is_first_frame(BPositionIO* source);

class APNGFrames : public translators::FrameCompositor {
public:
    explicit APNGFrames(bool convertProfiles) : fConvertProfiles(convertProfiles) {}

    status_t Start(BPositionIO* source, const translators::PictureLimits& limits) override;
    status_t ComposeNext() override;

private:
    struct Chunk {
        uint32 type;
        size_t offset;  // of the chunk's data in fBytes
        uint32 length;
    };
    struct FrameControl {
        uint32 width, height, x, y;
        uint16 delayNumerator, delayDenominator;
        uint8 dispose, blend;
        std::vector<Chunk> data;  // IDAT, or fdAT less its sequence number
    };

    status_t ReadChunks();
    status_t ReadFrameControl(const Chunk& chunk);
    std::vector<uint8> FrameStream(const FrameControl& frame) const;
    status_t DecodeFrame(const FrameControl& frame, std::vector<uint8>* bgra);
    void DisposeLast();
    void Draw(const FrameControl& frame, const std::vector<uint8>& bgra);

    bool fConvertProfiles;
    translators::PictureLimits fLimits;
    std::vector<uint8> fBytes;
    std::vector<uint8> fHeader;        // IHDR's 13 bytes
    std::vector<Chunk> fHeaderChunks;  // copied into each frame's stream
    std::vector<FrameControl> fFrames;
    std::vector<uint8> fUnder;  // what a PREVIOUS frame covers
    int32 fLast = -1;
};
