/*
 * Splits the bag's snacks into those to eat and those to keep, by fixing a leftover that the count
 * is then tossed down to.
 */
#include "farm/pig/DoggyBagCount.h"

#include <algorithm>

#include "mKit/mRandom.h"

namespace farm {

int bagFrameForCount(int count) { return count < kBagFullFrame - 1 ? std::max(count, 0) + 1 : kBagFullFrame; }

int bagLeftover(int count, int quota) { return std::max(count - quota, 0); }

bool DoggyBagCount::wantsExtraSnacks(int quota) {
    if (quota != prevWantLevel) {
        prevWantLevel = quota;
        // With 7 snacks and quota 5 the leftover is 2, so moreToToss turns false after five
        // tosses.
        snacksLeftOver = bagLeftover(snacksInBag, quota);
        return snacksInBag > 0;
    }
    return moreToToss();
}

bool DoggyBagCount::beginEating(int quota, mRandom& random) {
    snacksLeftOver = bagLeftover(snacksInBag, quota);
    if (snacksInBag >= 3 && quota >= 3) return random.nextNumber() >= 0.5;
    return false;
}

}  // namespace farm
