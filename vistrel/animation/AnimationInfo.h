// AnimationInfo: what a translator reported of a picture's frames (count, plays,
// durations), and how long the player shows each frame.
#pragma once

#include <vector>

#include "SupportDefs.h"

class BMessage;

struct AnimationInfo {
    int32 count = 1;
    int32 loops = 0;                   // plays of the whole animation; 0: for ever
    std::vector<bigtime_t> durations;  // as the file says, one a frame

    // From a translation's ioExtension; a still (or a translator that knows no
    // frames) gives one frame.
    static AnimationInfo FromExtension(const BMessage& ioExtension);

    bool IsAnimated() const { return count > 1; }
    // How long frame `index` shows: very short delays (10 ms or less) show as 100 ms,
    // as browsers show them, so that such files do not race.
    bigtime_t ShownDuration(int32 index) const;
};
