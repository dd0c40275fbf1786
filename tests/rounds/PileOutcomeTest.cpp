// How a pile scores in and out of the dealer phase, what each outcome
// awards, the alternating bust cue and the straight.
#include <gtest/gtest.h>

#include "rounds/RulesCards.h"
#include "rounds/rules/PileOutcome.h"
#include "rounds/rules/Straight.h"

using namespace rules;
using namespace rulestest;

// Feeds hands written as plain rank lists to the scoring rules and compares what comes back with
// tables of expected values. The pile helper turns a list into a PileTotal, which goes to
// scorePile for the bare result, to checkPile for the result plus its label, or in groups of four
// to isStraight. The result in turn selects the award and tells whether the pile is cleared. Each
// test stands alone and builds its own totals, so they can run in any order.
TEST(PileOutcome, OrderOfTheTestsInAndOutOfTheDealerPhase) {
    struct Case {
        std::vector<int> ranks;
        PileResult play, dealer;
    };
    const Case cases[] = {
        {{}, PileResult::Nothing, PileResult::Nothing},
        {{A, K}, PileResult::TwentyOne, PileResult::Nothing},
        {{A, A, 9}, PileResult::TwentyOne, PileResult::Nothing},
        {{K, 5, 6}, PileResult::TwentyOne, PileResult::Nothing},
        // Five cards making 21 (hard or soft) are a five-card 21, not a charlie.
        {{2, 3, 4, 5, 7}, PileResult::FiveCard21, PileResult::Nothing},
        {{A, 2, 3, 2, 3}, PileResult::FiveCard21, PileResult::Nothing},
        {{2, 2, 3, 3, 4}, PileResult::Charlie, PileResult::Nothing},
        {{2, 2, 2, 2, 2, 2}, PileResult::Charlie, PileResult::Nothing},
        {{K, Q, 2}, PileResult::Bust, PileResult::Bust},
        // Bust comes before charlie: five cards over 21 bust.
        {{2, 3, 4, 5, K}, PileResult::Bust, PileResult::Bust},
        {{K, 9}, PileResult::Nothing, PileResult::Nothing},
        {{5, 6}, PileResult::Nothing, PileResult::Nothing},
    };
    for (const Case& c : cases) {
        const PileTotal t = pile(c.ranks);
        // Adds the total to a failure message, since the three expectations below would otherwise
        // not tell which row of the table failed.
        SCOPED_TRACE(testing::Message() << "hard " << t.hard << ", " << t.cards << " cards");
        EXPECT_EQ(scorePile(t, false), c.play);
        EXPECT_EQ(scorePile(t, true), c.dealer);
        // The third argument overrides the other tests, bust included: K, Q, 2 is 22 and still has
        // to come back as Nothing.
        EXPECT_EQ(scorePile(t, false, true), PileResult::Nothing) << "labels only scores nothing";
    }
}

TEST(PileOutcome, AScoredPileKeepsItsLabelAndAPlainOneIsRelabelled) {
    PileCheck c = checkPile(pile({A, K}), false);
    EXPECT_EQ(c.result, PileResult::TwentyOne);
    EXPECT_FALSE(c.label) << "no relabel after a result";
    c = checkPile(pile({K, Q, 5}), true);
    EXPECT_EQ(c.result, PileResult::Bust);
    EXPECT_FALSE(c.label);
    // The same A, K that scored above yields no result in the dealer phase, so here it does get a
    // label, and that label is the single total, not 11/21.
    c = checkPile(pile({A, K}), true);
    EXPECT_EQ(c.result, PileResult::Nothing) << "a dealer-phase 21 stays";
    EXPECT_EQ(c.label, "21");
    c = checkPile(pile({A, K}), false, true);
    EXPECT_EQ(c.label, "11/21") << "labels only: the soft 21 shows both ways";
    c = checkPile(pile({A, 6}), false);
    EXPECT_EQ(c.label, "7/17");
    // An empty label differs from no label: the empty text is a value to put in the field, while a
    // missing label after a result means the field is left as it is.
    c = checkPile(pile({}), false);
    EXPECT_EQ(c.label, "") << "an empty pile's field is hidden";
    // Clearing goes by the result and not by the award: a bust clears its pile although it brings
    // neither points nor snacks.
    EXPECT_FALSE(clearsPile(PileResult::Nothing));
    for (PileResult r : {PileResult::TwentyOne, PileResult::Charlie, PileResult::FiveCard21, PileResult::Bust})
        EXPECT_TRUE(clearsPile(r));
}

TEST(PileOutcome, Awards) {
    struct Case {
        PileResult r;
        // Held as std::string so that EXPECT_EQ compares the characters of the award's text and
        // not two pointers.
        std::string key, text;
        int points, snacks;
        std::string cue;
    };
    const Case cases[] = {
        {PileResult::FiveCard21, "fiveC21", "5 card 21! 200 Points", 200, 1, "TwentyOne"},
        {PileResult::TwentyOne, "twennyone", "21! 100 Points", 100, 1, "TwentyOne"},
        {PileResult::Bust, "busted", "Busted!", 0, 0, ""},
        {PileResult::Charlie, "fiveCharlie", "5 Card Charlie! 50 Points", 50, 1, "FiveCardChar"},
        {PileResult::Nothing, "", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        const OutcomeAward a = awardOf(c.r);
        EXPECT_EQ(a.messageKey, c.key);
        EXPECT_EQ(a.englishText, c.text);
        EXPECT_EQ(a.points, c.points) << c.key;
        EXPECT_EQ(a.snacks, c.snacks) << c.key;
        EXPECT_EQ(a.cue, c.cue) << c.key;
    }
    // A straight spans four piles and has no PileResult of its own, so its award comes from a
    // separate function, though in the same type.
    const OutcomeAward s = straightAward();
    EXPECT_EQ(s.points, 50);
    EXPECT_EQ(s.snacks, 1);
    EXPECT_STREQ(s.cue, "Straight");
    EXPECT_STREQ(s.messageKey, "straightbanner");
}

TEST(PileOutcome, BustCueAlternatesOverTheCounter) {
    EXPECT_EQ(bustCue(0), "Bust1");
    EXPECT_EQ(bustCue(1), "Bust2");
    EXPECT_EQ(bustCue(2), "Bust1");
    EXPECT_EQ(bustCue(7), "Bust2");
    // In C++ -1 % 2 is -1, so a parity test written as a comparison with 1 would pick Bust1 here.
    EXPECT_EQ(bustCue(-1), "Bust2") << "a counter run past its range still names a cue";
}

TEST(Straight, RunsOfFourOverTheFourPiles) {
    struct Case {
        std::array<std::vector<int>, 4> piles;
        bool straight;
        const char* why;
    };
    // Each pile may count as either of its totals, and a run needs one choice per pile that gives
    // four consecutive numbers. For K, 5+6, K+3 and A+A the choices are 10, 11, 13 and 12.
    const Case cases[] = {
        {{{{5}, {6}, {7}, {8}}}, true, "5 6 7 8"},
        {{{{8}, {5}, {7}, {6}}}, true, "in any pile order"},
        {{{{K}, {5, 6}, {K, 3}, {A, A}}}, true, "10, 11, 13 and ace-ace read as 2 or 12"},
        {{{{K, 4}, {K, 6}, {K, 7}, {A, 4}}}, true, "14, 16, 17 and ace-four read as 5 or 15"},
        {{{{A}, {2}, {3}, {4}}}, true, "an ace counts 1: the opening deal's run"},
        {{{{A}, {K, 2}, {K, 3}, {K, 4}}}, true, "an ace counts 11: 11 12 13 14"},
        {{{{4}, {5}, {5}, {6}}}, false, "a repeated total breaks the run"},
        {{{{5}, {6}, {7}, {}}}, false, "an empty pile"},
        {{{{5}, {6}, {7}, {9}}}, false, "a gap"},
        {{{{K, 9}, {K, 8}, {K, 7}, {K, 6}}}, true, "16 17 18 19"},
        {{{{2}, {K}, {A, 2}, {K, 9}}}, false, "3 or 13 between 2, 10 and 19"},
    };
    for (const Case& c : cases) {
        std::array<PileTotal, 4> piles;
        for (size_t i = 0; i < 4; i++) piles[i] = pile(c.piles[i]);
        EXPECT_EQ(isStraight(piles, false), c.straight) << c.why;
        // The same four totals are tried again with the dealer flag set, so the rows that are
        // straights show that the flag alone rules them out.
        EXPECT_FALSE(isStraight(piles, true)) << c.why << ": none in the dealer phase";
    }
}
