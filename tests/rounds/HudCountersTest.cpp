// The info bar's have and need counters in both modes, and the low-cards
// warning.
#include <gtest/gtest.h>

#include "rounds/rules/HudCounters.h"

using namespace rules;

TEST(HudCounters, NormalMode) {
    struct Case {
        int numwinners, round, have, need;
    };
    // The quota rises with the round: 9 in round 0, 11 in round 1, 16 in round 4. Winners short of
    // it are the need, winners past it the have: 3 in round 1 leave 8 to go, 20 in round 4 give 4
    // extra.
    const Case cases[] = {
        {0, 0, 0, 9}, {5, 0, 0, 4}, {9, 0, 0, 0}, {11, 0, 2, 0}, {3, 1, 0, 8}, {20, 4, 4, 0},
    };
    for (const Case& c : cases) {
        const HudCounters h = normalCounters(c.numwinners, c.round);
        // A failed EXPECT lets the loop go on, so the message has to name its case.
        EXPECT_EQ(h.have, c.have) << c.numwinners << " in round " << c.round;
        EXPECT_EQ(h.need, c.need) << c.numwinners << " in round " << c.round;
        EXPECT_STREQ(h.captionKey, "uihave_txt3");
        EXPECT_STREQ(h.captionText, "Extra");
    }
}

TEST(HudCounters, BagMode) {
    struct Case {
        BagState s;
        int have, need;
        const char* why;
    };
    // Snacks eaten from the bag count toward the next quota: 15 winners against 11 bag 4, so 3
    // left means one eaten and a need of 13 - 1 = 12.
    const Case cases[] = {
        // Round 1 (quota 11) ended 4 over; one snack eaten, 3 left, the next quota is 13.
        {{15, 1, 3}, 3, 12, "one eaten of four"},
        {{15, 1, 4}, 4, 13, "none eaten yet"},
        {{15, 1, 0}, 0, 9, "all four eaten"},
        {{11, 1, 0}, 0, 11, "nothing beyond the quota: the current round's quota"},
        {{4, 1, 0}, 0, 11, "a missed round"},
        {{0, -1, 0}, 0, 11, "a fresh engine"},
        // Resuming from a progress point: the bag is the excess, the round is the point's - 1.
        {{0, -1, 3, true, 2}, 3, 13, "resuming round 2 with 3 in the bag"},
        {{0, -1, 0, true, 2}, 0, 11, "resuming with an empty bag"},
    };
    for (const Case& c : cases) {
        const HudCounters h = bagCounters(c.s);
        EXPECT_EQ(h.have, c.have) << c.why;
        EXPECT_EQ(h.need, c.need) << c.why;
        // The caption holds for an empty bag too.
        EXPECT_STREQ(h.captionKey, "uihave_txt2");
        EXPECT_STREQ(h.captionText, "In the Bag");
    }
}

TEST(HudCounters, LowCardsWarningOnlyWhileTheClockTextShows) {
    using Clip = CardsShort::Clip;
    struct Case {
        int cardsLeft;
        bool clock;
        Clip clip;
        bool warning;
    };
    // Above five cards the clip is hidden, clock or not; from five down it shows with the clock
    // and is otherwise left as it was. The warning comes at exactly five, not again at four or
    // zero.
    const Case cases[] = {
        {6, true, Clip::Hide, false},  {6, false, Clip::Hide, false},     {5, true, Clip::Show, true},
        {4, true, Clip::Show, false},  {0, true, Clip::Show, false},      {5, false, Clip::Unchanged, false},
        {3, false, Clip::Unchanged, false}, {52, true, Clip::Hide, false},
    };
    for (const Case& c : cases) {
        const CardsShort s = cardsShort(c.cardsLeft, c.clock);
        EXPECT_EQ(s.clip, c.clip) << c.cardsLeft << (c.clock ? " with" : " without") << " the clock";
        EXPECT_EQ(s.warning, c.warning) << c.cardsLeft << (c.clock ? " with" : " without") << " the clock";
    }
}
