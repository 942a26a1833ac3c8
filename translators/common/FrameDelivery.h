// FrameDelivery: what every reader of an animated format shares to deliver frames
// as Frames.h describes: reading the request from the ioExtension, the canvas that
// frames are composited on, the sessions kept between calls, and the one function
// that turns a format's compositor into a delivered frame.
//
// A format supplies a FrameCompositor: it reads the file's facts (Start) and then
// composites one frame after another onto its canvas (ComposeNext). deliver_frame
// makes or continues one, composites up to the frame asked for, writes the canvas as
// a bitmap stream and reports the facts.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "BitmapStreamWriter.h"
#include "Frames.h"
#include "PictureLimits.h"

class BMessage;
class BPositionIO;

namespace translators {

struct FrameRequest {
    bool asked = false;  // the ioExtension has B_TRANSLATOR_EXT_FRAME
    int32 index = 0;
    bool keepSession = false;  // the ioExtension has B_TRANSLATOR_EXT_FRAME_SESSION
    int64 token = 0;
};

FrameRequest frame_request(const BMessage* ioExtension);

// What a file says about its frames.
struct FrameFacts {
    int32 count = 1;
    int32 loops = 0;               // plays of the whole animation; 0: for ever
    std::vector<int64> durations;  // microseconds, one a frame
};

// A BGRA canvas, transparent where nothing was drawn.
class FrameCanvas {
public:
    // Sets the size, checked against the limits; the pixels are made by Realise, so
    // that reading a file's facts costs no canvas.
    status_t Allocate(uint32 width, uint32 height, const PictureLimits& limits);
    void Realise();

    uint32 Width() const { return fWidth; }
    uint32 Height() const { return fHeight; }
    size_t RowBytes() const { return (size_t)fWidth * 4; }
    uint8* Row(uint32 y) { return fPixels.data() + y * RowBytes(); }
    uint8* Pixels() { return fPixels.data(); }

    // The part of a width x height rectangle at (left, top) that lies on the canvas;
    // false when none does.
    bool Clip(int64 left, int64 top, int64 width, int64 height, uint32* x, uint32* y, uint32* w, uint32* h) const;
    void Clear(uint32 x, uint32 y, uint32 w, uint32 h);
    void ClearAll();
    // Copies of a rectangle out and back, for frames disposed to what was before.
    void Save(uint32 x, uint32 y, uint32 w, uint32 h, std::vector<uint8>* saved) const;
    void Restore(uint32 x, uint32 y, uint32 w, uint32 h, const std::vector<uint8>& saved);

    // Writes the canvas as a bitmap stream (B_RGBA32 when any pixel is not opaque).
    status_t Deliver(BPositionIO* destination, const BMessage* ioExtension, const PictureLimits& limits) const;

private:
    uint32 fWidth = 0;
    uint32 fHeight = 0;
    std::vector<uint8> fPixels;
};

// A format's decoder of frames, kept between calls as a session.
class FrameCompositor {
public:
    virtual ~FrameCompositor() = default;

    // Reads what the file says of its frames and readies the canvas for frame 0.
    virtual status_t Start(BPositionIO* source, const PictureLimits& limits) = 0;
    // Composites frame NextFrame() onto the canvas, once it is realised.
    virtual status_t ComposeNext() = 0;
    void RealiseCanvas() { fCanvas.Realise(); }

    const FrameFacts& Facts() const { return fFacts; }
    const FrameCanvas& Canvas() const { return fCanvas; }
    int32 NextFrame() const { return fNext; }
    int32 LastDisposal() const { return fDisposal; }
    int32 LastBlend() const { return fBlend; }

protected:
    FrameFacts fFacts;
    FrameCanvas fCanvas;
    int32 fNext = 0;
    int32 fDisposal = B_FRAME_DISPOSE_NONE;
    int32 fBlend = B_FRAME_BLEND_OVER;
};

// Reads a source from its position to its end into bytes, within the limits.
status_t read_whole_source(BPositionIO* source, const PictureLimits& limits, std::vector<uint8>* bytes);

using CompositorFactory = std::function<std::unique_ptr<FrameCompositor>()>;

// Delivers the frame asked for (as Frames.h says) with a compositor that `make`
// gives, or that a session kept.
status_t deliver_frame(BPositionIO* source, BPositionIO* destination, BMessage* ioExtension,
                       const PictureLimits& limits, const CompositorFactory& make);

// Reports only the facts, for a reader that delivered frame 0 itself: a compositor
// reads them from the source's position. With a session asked for, the compositor
// is kept for the next frame.
status_t report_frame_facts(BPositionIO* source, BMessage* ioExtension, const PictureLimits& limits,
                            const CompositorFactory& make);

// A reader's decode for a format with frames: frame 0 (and every request that does
// not ask for a frame) through `decodeFirst`, the reader's own progressive decoding,
// with the facts reported after it when asked; later frames through the compositor.
status_t decode_with_frames(BPositionIO* source, BPositionIO* destination, BMessage* ioExtension,
                            const PictureLimits& limits, const CompositorFactory& make,
                            const std::function<status_t()>& decodeFirst);

// The sessions an add-on keeps (at most kMaxFrameSessions; the least recently used
// one goes first).
constexpr size_t kMaxFrameSessions = 4;
std::unique_ptr<FrameCompositor> take_frame_session(int64 token);
int64 keep_frame_session(std::unique_ptr<FrameCompositor> compositor, int64 token);
extern "C" void end_frame_session(int64 token);
size_t frame_session_count();

}  // namespace translators
