// The award tones of a round and the doggy bag's count: its picture frame,
// the leftover, the engine's question and the hiccup draw.
#include <gtest/gtest.h>

#include "farm/pig/AwardTones.h"
#include "farm/pig/DoggyBagCount.h"
#include "support/SequenceRandom.h"

using namespace farm;

namespace {

// The tones object is taken by reference, so its count carries on after the call: the caller can
// go on throwing in the same round or start a new one with newRound.
std::vector<std::string> tones(AwardTones& t, int quota, int throws) {
    std::vector<std::string> out;
    for (int i = 0; i < throws; ++i) out.push_back(t.onThrow(quota));
    return out;
}

}  // namespace

// With a quota of 9, throws 1 to 8 give sn1 to sn8, the ninth gives the quota tone, and throws 10
// and 11 give an empty name, which stands for no tone.
TEST(AwardTones, RiseToTheQuotaThenSilence) {
    AwardTones t;
    EXPECT_EQ(tones(t, 9, 11), (std::vector<std::string>{"sn1", "sn2", "sn3", "sn4", "sn5", "sn6", "sn7", "sn8",
                                                          "Quota", "", ""}));
    t.newRound();
    EXPECT_EQ(t.onThrow(9), "sn1") << "a new round starts the tones again";
}

TEST(AwardTones, HeldAtTheHighestToneUpToALateQuota) {
    AwardTones t;
    const auto played = tones(t, 30, 31);
    // The climb ends at sn21. With a quota of 30, throws 22 to 29 repeat that tone until throw 30
    // reaches the quota.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(played[i], "sn" + std::to_string(i + 1)) << "throw " << i + 1;
    for (int i = 21; i < 29; ++i) EXPECT_EQ(played[i], "sn21") << "throw " << i + 1;
    EXPECT_EQ(played[29], "Quota");
    EXPECT_EQ(played[30], "");
}

TEST(AwardTones, TheQuotaCountsThrowsNotSnacks) {
    AwardTones t;
    // onThrow is told the quota but no snack count, so each call weighs one however many snacks
    // the throw carried.
    EXPECT_EQ(tones(t, 2, 2), (std::vector<std::string>{"sn1", "Quota"}))
        << "two throws of four snacks each: the quota tone on the second throw";
    EXPECT_EQ(t.winCount, 2);
}

TEST(DoggyBag, FrameShowsTheCount) {
    // The frame is the count plus one, held between 1 and 52: 50 gives 51, while 60 stays at 52
    // and -3 at 1.
    const int cases[][2] = {{0, 1}, {1, 2}, {50, 51}, {51, 52}, {60, 52}, {-3, 1}};
    for (const auto& c : cases) EXPECT_EQ(bagFrameForCount(c[0]), c[1]) << "count " << c[0];
    // The leftover is the bag less the quota and never below zero: 14 - 11 = 3, but 5 against 11
    // gives 0.
    EXPECT_EQ(bagLeftover(14, 11), 3);
    EXPECT_EQ(bagLeftover(5, 11), 0);
}

TEST(DoggyBag, EatingTowardTheNextQuota) {
    struct Case {
        int bag, quota;
        int eaten, left;
        const char* why;
    };
    const Case cases[] = {{5, 11, 5, 0, "the whole bag is eaten and put away"},
                          {14, 11, 11, 3, "the quota is eaten, three stay in the bag"},
                          {11, 11, 11, 0, "exactly the quota"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DoggyBagCount bag;
        bag.snacksInBag = c.bag;
        // Asking first matters: this question fixes the leftover for the quota, and the later
        // questions in the loop are measured against it.
        EXPECT_TRUE(bag.wantsExtraSnacks(c.quota)) << "the first question: the bag holds snacks";
        // One number is enough, since beginEating draws once per case here. 0.2 lies in the range
        // that brings no hiccup.
        SequenceRandom random({}, {0.2});
        bag.beginEating(c.quota, random);
        int eaten = 0;
        while (bag.moreToToss()) {
            EXPECT_TRUE(bag.wantsExtraSnacks(c.quota)) << "still eating after " << eaten;
            bag.tossOne();
            ++eaten;
        }
        EXPECT_EQ(eaten, c.eaten);
        EXPECT_EQ(bag.snacksInBag, c.left);
        // In the 14 against 11 case three snacks are still in the bag, yet the answer is no,
        // because they equal the leftover.
        EXPECT_FALSE(bag.wantsExtraSnacks(c.quota)) << "the share is eaten";
    }
}

TEST(DoggyBag, AQuotasFirstQuestionAndItsRepeatsAnswerDifferently) {
    DoggyBagCount bag;
    bag.snacksInBag = 3;
    // The state is set by hand as if quota 12 had been asked before. The bag's 3 do not exceed the
    // leftover of 3, so a repeat says no; for 13 the leftover becomes 0 and 3 exceeds it.
    bag.prevWantLevel = 12;
    bag.snacksLeftOver = 3;
    EXPECT_FALSE(bag.wantsExtraSnacks(12)) << "a repeat: nothing beyond the leftover fixed before";
    EXPECT_TRUE(bag.wantsExtraSnacks(13)) << "a new quota: the leftover is fixed anew and the bag holds snacks";
    EXPECT_EQ(bag.snacksLeftOver, 0);
    DoggyBagCount empty;
    EXPECT_FALSE(empty.wantsExtraSnacks(11)) << "an empty bag wants nothing";
}

TEST(DoggyBag, HiccupOnlyFromThreeSnacksTowardAQuotaOfThree) {
    struct Case {
        int bag, quota;
        double draw;
        bool hiccup, drawn;
    };
    // Bag and quota must both be at least three before a number is drawn. Then 0.5 brings the
    // hiccup and 0.49 does not.
    const Case cases[] = {{2, 11, 0.9, false, false}, {3, 2, 0.9, false, false}, {3, 3, 0.5, true, true},
                          {14, 11, 0.49, false, true}, {14, 11, 0.99, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("bag " + std::to_string(c.bag) + " quota " + std::to_string(c.quota));
        // Counts the draws, so the test can tell a hiccup refused without a draw from one the draw
        // decided against. A needless draw would shift every later number of a shared sequence.
        struct Counting : SequenceRandom {
            using SequenceRandom::SequenceRandom;
            int numbers = 0;
            double nextNumber() override {
                ++numbers;
                return SequenceRandom::nextNumber();
            }
        } random({}, {c.draw});
        DoggyBagCount bag;
        bag.snacksInBag = c.bag;
        EXPECT_EQ(bag.beginEating(c.quota, random), c.hiccup);
        EXPECT_EQ(random.numbers, c.drawn ? 1 : 0);
    }
}
