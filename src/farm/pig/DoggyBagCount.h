#pragma once
// The doggy bag's count: the snacks won beyond a round's quota, carried to
// the next round, where the pig eats as many as that round's quota and the
// rest (the leftover) stays in the bag. Display-free; the bag's clips and
// the eating chain follow what this answers.

class mRandom;

namespace farm {

// The bag's picture frame for a count: count + 1, frame 52 from 51 on. A
// count below 0 shows the empty bag (frame 1).
int bagFrameForCount(int count);
constexpr int kBagFullFrame = 52;

// What stays in a bag of that count after eating toward a quota, never
// below 0.
int bagLeftover(int count, int quota);

class DoggyBagCount {
public:
    // The round engine's question before a round with quota q starts. The
    // first question for a quota fixes the leftover and answers whether the
    // bag holds any snack; a repeat answers whether the bag still holds more
    // than the leftover (so it turns false once the pig has eaten its share).
    bool wantsExtraSnacks(int quota);
    // Eating starts toward quota q: the leftover is fixed again, and the
    // answer says whether the pig hiccups afterwards: with a bag of 3 or
    // more toward a quota of 3 or more, one draw of 0.5 or above; otherwise
    // never, and nothing is drawn.
    bool beginEating(int quota, mRandom& random);
    // Whether another snack goes up out of the bag.
    bool moreToToss() const { return snacksInBag > snacksLeftOver; }
    // One snack leaves the bag.
    void tossOne() { --snacksInBag; }

    int snacksInBag = 0;
    int snacksLeftOver = 0;
    int prevWantLevel = 0;
};

}  // namespace farm
