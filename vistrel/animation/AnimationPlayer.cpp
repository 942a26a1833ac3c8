/*
 * Plays an animation from a short queue of frames composed ahead of time. A thread running Compose
 * fills fAhead; Advance and Step take from its front and make that frame the shown one. fLock
 * guards the shared state and fChanged announces its changes, but decoding and the frameReady
 * callback run unlocked. Jumping elsewhere empties the queue and raises fGeneration, so a frame
 * still being decoded for the old position is dropped.
 */
#include "AnimationPlayer.h"

#include <algorithm>

#include "Bitmap.h"
#include "OS.h"

bigtime_t SystemAnimationClock::Now() const
{
    return system_time();
}

AnimationPlayer::AnimationPlayer(std::unique_ptr<FrameDecoder> decoder, const AnimationInfo& info, BBitmap* first,
                                 const AnimationClock& clock, std::function<void()> frameReady)
    : fDecoder(std::move(decoder)),
      fInfo(info),
      fClock(clock),
      fFrameReady(std::move(frameReady)),
      fFrameBytes(first != nullptr ? (size_t)first->BitsLength() : 0),
      fShown(first),
      fDue(clock.Now() + info.ShownDuration(0))
{
    // A still starts out ended and fully composed, so it needs no thread and nothing waits for
    // one. The thread starts last because Compose reads these flags.
    fEnded = !fInfo.IsAnimated();
    fComposerDone = !fInfo.IsAnimated();
    if (fInfo.IsAnimated())
        fComposer = std::thread(&AnimationPlayer::Compose, this);
}

// The flag is set under the lock so that the composer cannot miss it between its test and its
// sleep. The join also waits for a running frameReady call, which therefore must not wait for the
// thread destroying the player.
AnimationPlayer::~AnimationPlayer()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fCancelled = true;
    }
    fChanged.notify_all();
    if (fComposer.joinable())
        fComposer.join();
}

size_t AnimationPlayer::AheadLimit(size_t frameBytes)
{
    return std::max(kAheadBytes, frameBytes * kAheadFrames);
}

// Plays count from 0: with 3 loops and 10 frames the last frame is index 9 of play 2. With 0 loops
// there is no last frame.
bool AnimationPlayer::IsLastLocked(int32 index, int32 play) const
{
    return fInfo.loops > 0 && play >= fInfo.loops - 1 && index >= fInfo.count - 1;
}

void AnimationPlayer::AdvancePosition(int32* index, int32* play) const
{
    if (++*index >= fInfo.count) {
        *index = 0;
        ++*play;
    }
}

bool AnimationPlayer::MayComposeLocked() const
{
    if (fCancelled || fHolds > 0 || fComposerDone)
        return false;
    // Always room for one frame; more while they fit within the limit, and never
    // nearly the whole animation however small its frames.
    if (fAhead.empty())
        return true;
    // An animation of 100 frames may have up to 98 waiting; a short one may still have
    // kAheadFrames.
    int32 mostFrames = std::max(kAheadFrames, fInfo.count - 2);
    return (int32)fAhead.size() < mostFrames && fAheadBytes + fFrameBytes <= AheadLimit(fFrameBytes);
}

void AnimationPlayer::Compose()
{
    std::unique_lock<std::mutex> lock(fLock);
    for (;;) {
        fChanged.wait(lock, [this] { return fCancelled || MayComposeLocked(); });
        if (fCancelled)
            return;
        // The position and generation are copied while locked, since RestartAtLocked may change
        // both during the decoding.
        int32 index = fNextIndex, play = fNextPlay;
        uint64 generation = fGeneration;
        fComposing = true;
        lock.unlock();
        BBitmap* bitmap = nullptr;
        status_t status = fDecoder->Decode(index, fCancelled, &bitmap);
        std::unique_ptr<BBitmap> frame(bitmap);
        lock.lock();
        fComposing = false;
        if (fCancelled)
            return;
        // The player has jumped meanwhile. The frame is freed, and the next round starts from the
        // new position.
        if (generation != fGeneration)
            continue;
        if (status != B_OK || frame == nullptr) {
            // A frame that cannot be read ends the animation at the one before.
            fComposerDone = true;
        } else {
            // Room for the next frame is judged by the largest frame seen so far.
            fFrameBytes = std::max(fFrameBytes, (size_t)frame->BitsLength());
            fAheadBytes += (size_t)frame->BitsLength();
            fPeakAheadBytes = std::max(fPeakAheadBytes, fAheadBytes);
            fAhead.push_back({index, play, std::move(frame)});
            fComposerDone = IsLastLocked(index, play);
            AdvancePosition(&fNextIndex, &fNextPlay);
        }
        fChanged.notify_all();
        if (fFrameReady) {
            // Unlocked, so that the callback can call the player's own methods, which take fLock.
            lock.unlock();
            fFrameReady();
            lock.lock();
        }
    }
}

// The frame must already be out of fAhead, as its bytes are subtracted here. Replacing fShown
// frees the previous bitmap, so nobody may still be using it. The notification wakes the composer,
// which may have room again.
void AnimationPlayer::ShowLocked(Frame frame, bigtime_t dueBase)
{
    fAheadBytes -= (size_t)frame.bitmap->BitsLength();
    fShown = std::move(frame.bitmap);
    fShownIndex = frame.index;
    fShownPlay = frame.play;
    fDue = dueBase + fInfo.ShownDuration(fShownIndex);
    fEnded = IsLastLocked(fShownIndex, fShownPlay);
    fChanged.notify_all();
}

bool AnimationPlayer::Advance()
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fPaused || fEnded || fHolds > 0 || fAhead.empty())
        return false;
    bigtime_t now = fClock.Now();
    if (now < fDue)
        return false;
    // On time, the schedule keeps its beat; a frame that came late starts from now.
    bigtime_t base = now - fDue < fInfo.ShownDuration(fAhead.front().index) ? fDue : now;
    Frame next = std::move(fAhead.front());
    fAhead.pop_front();
    ShowLocked(std::move(next), base);
    return true;
}

// The time may already be past when the next frame is still being composed. B_INFINITE_TIMEOUT
// means that no frame is due until the player's state changes.
bigtime_t AnimationPlayer::NextDue() const
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fPaused || fEnded || fHolds > 0)
        return B_INFINITE_TIMEOUT;
    return fDue;
}

void AnimationPlayer::Pause()
{
    std::lock_guard<std::mutex> lock(fLock);
    fPaused = true;
}

// Clearing fComposerDone lets a composer that had finished, or stopped at an unreadable frame,
// work again.
void AnimationPlayer::RestartAtLocked(int32 index, int32 play)
{
    fAhead.clear();
    fAheadBytes = 0;
    fNextIndex = index;
    fNextPlay = play;
    fComposerDone = false;
    fGeneration++;
    fChanged.notify_all();
}

// Does nothing while playing, so the due time is not disturbed. After the end it begins again from
// frame 0, and the old picture stays until that frame is composed.
void AnimationPlayer::Resume()
{
    std::lock_guard<std::mutex> lock(fLock);
    if (!fPaused && !fEnded)
        return;
    fPaused = false;
    if (fEnded && fInfo.IsAnimated()) {
        fEnded = false;
        RestartAtLocked(0, 0);
        fShownPlay = -1;  // the frame shown is before the first play
        fShownIndex = fInfo.count - 1;
    }
    // Due at once: the next Advance that finds a frame ready shows it.
    fDue = fClock.Now();
}

// Works only while paused, and blocks until the wanted frame is composed. Stepping back from frame
// 0 goes to the last one. Returns false if the frame cannot be had.
bool AnimationPlayer::Step(int direction)
{
    std::unique_lock<std::mutex> lock(fLock);
    if (!fInfo.IsAnimated() || !fPaused || fHolds > 0 || direction == 0)
        return false;
    int32 index = fShownIndex, play = std::max(fShownPlay, 0);
    if (direction > 0) {
        AdvancePosition(&index, &play);
        if (fInfo.loops > 0 && play >= fInfo.loops)
            play = 0;  // stepping on from the very end goes round again
    } else {
        index = index > 0 ? index - 1 : fInfo.count - 1;
    }
    // A step forward usually finds its frame at the front of the queue; otherwise composing
    // restarts at the wanted one.
    if (fAhead.empty() || fAhead.front().index != index) {
        RestartAtLocked(index, play);
    }
    fChanged.wait(lock, [this] { return fCancelled || !fAhead.empty() || (fComposerDone && !fComposing); });
    if (fAhead.empty())
        return false;
    Frame next = std::move(fAhead.front());
    fAhead.pop_front();
    ShowLocked(std::move(next), fClock.Now());
    return true;
}

// Holds are counted, so several may overlap, and playing goes on when the last one ends. A decode
// already under way is not waited for, and its frame still joins the queue.
AnimationPlayer::Hold::Hold(AnimationPlayer& player) : fPlayer(player)
{
    std::lock_guard<std::mutex> lock(fPlayer.fLock);
    fPlayer.fHolds++;
}

AnimationPlayer::Hold::~Hold()
{
    {
        std::lock_guard<std::mutex> lock(fPlayer.fLock);
        fPlayer.fHolds--;
    }
    fPlayer.fChanged.notify_all();
}

size_t AnimationPlayer::AheadBytes() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fAheadBytes;
}

size_t AnimationPlayer::PeakAheadBytes() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fPeakAheadBytes;
}

int32 AnimationPlayer::AheadFrames() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return (int32)fAhead.size();
}

// Returns early when no more frames can come: the composer is idle and is finished, held or out of
// room. The caller must therefore not count on `count` frames being there.
void AnimationPlayer::WaitForAhead(int32 count)
{
    std::unique_lock<std::mutex> lock(fLock);
    fChanged.wait(lock, [this, count] {
        if (fCancelled || (int32)fAhead.size() >= count)
            return true;
        return !fComposing && (fComposerDone || fHolds > 0 || !MayComposeLocked());
    });
}
