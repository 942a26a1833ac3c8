/*
 * Reads the frame count, loops and durations from a translator's reply and corrects delays too
 * short to show. A missing or impossible count gives the one-frame default.
 */
#include "AnimationInfo.h"

#include "Frames.h"
#include "Message.h"

namespace {

const bigtime_t kShortestDelay = 10000;
const bigtime_t kDelayForShortOnes = 100000;

}  // namespace

AnimationInfo AnimationInfo::FromExtension(const BMessage& ioExtension)
{
    AnimationInfo info;
    int32 count = 1, loops = 0;
    if (ioExtension.FindInt32(B_TRANSLATOR_EXT_FRAME_COUNT, &count) != B_OK || count < 1)
        return info;
    ioExtension.FindInt32(B_TRANSLATOR_EXT_FRAME_LOOPS, &loops);
    info.count = count;
    info.loops = loops < 0 ? 0 : loops;
    int64 duration = 0;
    for (int32 i = 0; i < count; i++) {
        // A missing duration is stored as 0, so the list has exactly `count` entries.
        if (ioExtension.FindInt64(B_TRANSLATOR_EXT_FRAME_DURATIONS, i, &duration) != B_OK)
            duration = 0;
        info.durations.push_back(duration);
    }
    return info;
}

// An index out of range counts as 0 and so gives 100000. A stored 10000 also becomes 100000, while
// 10001 stays.
bigtime_t AnimationInfo::ShownDuration(int32 index) const
{
    bigtime_t duration = index >= 0 && (size_t)index < durations.size() ? durations[index] : 0;
    return duration <= kShortestDelay ? kDelayForShortOnes : duration;
}
