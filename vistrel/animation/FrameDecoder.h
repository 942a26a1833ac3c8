// FrameDecoder: how the animation player gets composited frames, one at a time in
// any order (in order is cheap). TranslatorFrameDecoder asks a translator for them
// through the roster, keeping the translator's session between frames and a source
// it opened itself, and stops a decode early when it is cancelled.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "Message.h"
#include "TranslationDefs.h"

class BBitmap;
class BPositionIO;
class BTranslatorRoster;

class FrameDecoder {
public:
    virtual ~FrameDecoder() = default;

    // Frame `index`, composited; the caller owns it. `cancelled` is polled while the
    // frame is read: once it is set the decode gives up with B_CANCELED.
    virtual status_t Decode(int32 index, const std::atomic<bool>& cancelled, BBitmap** frame) = 0;
};

class TranslatorFrameDecoder : public FrameDecoder {
public:
    using SourceOpener = std::function<std::unique_ptr<BPositionIO>()>;

    // The translator of `info` on a source that `open` opens (once, when the first
    // frame is asked for). `firstExtension`, the ioExtension the first frame was read
    // with, hands over the session the translator kept then, if any.
    TranslatorFrameDecoder(BTranslatorRoster* roster, const translator_info& info, SourceOpener open,
                           const BMessage* firstExtension = nullptr);
    ~TranslatorFrameDecoder() override;

    status_t Decode(int32 index, const std::atomic<bool>& cancelled, BBitmap** frame) override;

    // What the translator reported with the last frame.
    const BMessage& Extension() const { return fExtension; }

private:
    void EndSession();

    BTranslatorRoster* fRoster;
    translator_info fInfo;
    SourceOpener fOpen;
    std::unique_ptr<BPositionIO> fSource;
    BMessage fExtension;
};
