/*
 * Names the cue for each throw from two counters that run on until newRound resets them.
 */
#include "farm/pig/AwardTones.h"

namespace farm {

std::string AwardTones::onThrow(int quota) {
    ++winCount;
    if (winCount == quota) return "Quota";
    if (winCount > quota) return {};
    // The increment below leaves 22 after "sn21"; this pulls it back.
    if (nextAwardTone > kHighestAwardTone) nextAwardTone = kHighestAwardTone;
    return "sn" + std::to_string(nextAwardTone++);
}

void AwardTones::newRound() {
    nextAwardTone = 1;
    winCount = 0;
}

}  // namespace farm
