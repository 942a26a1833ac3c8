// AnimationPlayer: plays an animated picture's frames at their durations.
//
// The first frame is the one the window already shows; the player takes it over.
// A thread of the player composites the frames ahead (through a FrameDecoder) and
// keeps at most max(3 frames, 64 MiB) of them besides the one shown, and never all
// but one or two of the animation's frames, so an animation of any length costs a
// few frames of memory.
//
// The owner (the window, on its own thread) calls Advance when NextDue() comes, or
// whenever it is told a frame is ready (frameReady, called on the player's thread);
// Advance shows the next frame once it is due and composited. Times come from an
// AnimationClock, so tests use a clock of their own. A finite animation stops at its
// last frame, which stays shown.
//
// Pause and Resume stop and restart the schedule (the compositing ahead goes on);
// Step shows the next or the previous frame while paused. A Hold, taken from any
// thread (while an add-on runs, while a save reads the shown frame), stops both the
// schedule and the compositing until it is released; the shown frame does not
// change meanwhile. Destroying the player cancels the frame being composited and
// returns promptly.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "AnimationInfo.h"
#include "FrameDecoder.h"

class BBitmap;

class AnimationClock {
public:
    virtual ~AnimationClock() = default;
    virtual bigtime_t Now() const = 0;
};

// system_time().
class SystemAnimationClock : public AnimationClock {
public:
    bigtime_t Now() const override;
};

class AnimationPlayer {
public:
    static constexpr size_t kAheadBytes = 64u << 20;
    static constexpr int32 kAheadFrames = 3;

    // Shows `first` (frame 0, owned by the player from now) from the clock's now on.
    AnimationPlayer(std::unique_ptr<FrameDecoder> decoder, const AnimationInfo& info, BBitmap* first,
                    const AnimationClock& clock, std::function<void()> frameReady = nullptr);
    ~AnimationPlayer();

    // The shown frame, owned by the player, valid until the next Advance or Step.
    BBitmap* Shown() const { return fShown.get(); }
    int32 ShownIndex() const { return fShownIndex; }

    // Shows the next frame when it is due and ready; true when the shown frame changed.
    bool Advance();
    // When Advance should next be called; B_INFINITE_TIMEOUT while paused, held or ended.
    bigtime_t NextDue() const;
    bool Ended() const { return fEnded; }

    void Pause();
    void Resume();  // after the end, plays again from the first frame
    void TogglePause() { fPaused ? Resume() : Pause(); }
    bool Paused() const { return fPaused; }
    // While paused, the next (+1) or the previous (-1) frame, waiting for it to be
    // composited. True when the shown frame changed.
    bool Step(int direction);

    // Stops schedule and compositing while it lives; holds nest.
    class Hold {
    public:
        explicit Hold(AnimationPlayer& player);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        AnimationPlayer& fPlayer;
    };

    // The player's own accounting of the frames it keeps besides the shown one.
    size_t AheadBytes() const;
    size_t PeakAheadBytes() const;
    int32 AheadFrames() const;
    // How much it may keep ahead for frames of frameBytes each.
    static size_t AheadLimit(size_t frameBytes);

    // Blocks until `count` frames are composited ahead, or no more will be (the
    // animation's end, a failure, a hold). For tests and the step keys.
    void WaitForAhead(int32 count);

private:
    struct Frame {
        int32 index;
        int32 play;
        std::unique_ptr<BBitmap> bitmap;
    };

    void Compose();
    bool MayComposeLocked() const;
    bool IsLastLocked(int32 index, int32 play) const;
    void AdvancePosition(int32* index, int32* play) const;
    void ShowLocked(Frame frame, bigtime_t dueBase);
    void RestartAtLocked(int32 index, int32 play);

    std::unique_ptr<FrameDecoder> fDecoder;
    AnimationInfo fInfo;
    const AnimationClock& fClock;
    std::function<void()> fFrameReady;

    mutable std::mutex fLock;
    std::condition_variable fChanged;
    std::deque<Frame> fAhead;
    size_t fAheadBytes = 0;
    size_t fPeakAheadBytes = 0;
    size_t fFrameBytes;
    // The next frame to composite, its play, and a count that changes when the
    // frames ahead are thrown away, so a frame composited meanwhile is dropped.
    int32 fNextIndex = 1;
    int32 fNextPlay = 0;
    uint64 fGeneration = 0;
    bool fComposerDone = false;  // no more frames will come (the end, or a failure)
    bool fComposing = false;
    int32 fHolds = 0;
    std::atomic<bool> fCancelled{false};

    std::unique_ptr<BBitmap> fShown;
    int32 fShownIndex = 0;
    int32 fShownPlay = 0;
    bigtime_t fDue;
    bool fPaused = false;
    bool fEnded = false;

    std::thread fComposer;
};
