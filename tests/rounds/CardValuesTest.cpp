// Card values, pile totals (hard and soft) and their labels, the dealer's
// totals.
#include <gtest/gtest.h>

#include "rounds/RulesCards.h"
#include "rounds/rules/CardValues.h"

using namespace rules;
using namespace rulestest;

// An index is suit * 13 + rank with rank 0 the ace, so 25 = 1 * 13 + 12 is the king of diamonds,
// worth 10. Aces count 1 here; the extra 10 belongs to the pile total.
TEST(CardValues, EveryRankOfEverySuit) {
    const int expected[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10};
    for (int suit = 0; suit < 4; suit++)
        for (int rank = 0; rank < 13; rank++) {
            const int c = suit * 13 + rank;
            EXPECT_EQ(cardPoints(c), expected[rank]) << "card " << c;
            EXPECT_EQ(cardRank(c), rank);
            EXPECT_EQ(cardSuit(c), suit);
        }
    // The index order of the faces: 0 the ace of clubs, 12 the king of
    // clubs, 13 the ace of diamonds, 51 the king of spades.
    EXPECT_EQ(card(A, Clubs), 0);
    EXPECT_EQ(card(K, Clubs), 12);
    EXPECT_EQ(card(A, Diamonds), 13);
    EXPECT_EQ(card(K, Spades), 51);
}

// Indexes wrap around the 52 cards in both directions: -53 + 104 = 51, a king, worth 10. In C++ a
// plain % keeps the sign of a negative number, so it would not be enough by itself.
TEST(CardValues, AnIndexOutsideTheDeckStillNamesACard) {
    EXPECT_EQ(cardRank(-1), 12) << "-1 reads as 51, the king of spades";
    EXPECT_EQ(cardSuit(-1), 3);
    EXPECT_EQ(cardPoints(52), 1) << "52 reads as 0, an ace";
    EXPECT_EQ(cardPoints(-53), 10);
}

// A pile is soft when it has an ace and 10 more still fits within 21. Ace and 6 give hard 7, best
// 17, and signedPoints -7, the minus sign marking the soft total. Adding a 5 makes hard 12; 22
// would be too much, so best stays 12 and the sign turns positive.
TEST(CardValues, PileTotalsHardSoftAndBest) {
    struct Case {
        std::vector<int> ranks;
        int hard, best, signedPoints;
        bool soft;
        const char* label;        // outside the dealer phase
        const char* dealerLabel;  // in it
    };
    const Case cases[] = {
        {{}, 0, 0, 0, false, "", ""},
        {{A}, 1, 11, -1, true, "1/11", "11"},
        {{A, 6}, 7, 17, -7, true, "7/17", "17"},
        {{A, K}, 11, 21, -11, true, "11/21", "21"},
        {{A, A, 9}, 11, 21, -11, true, "11/21", "21"},
        {{A, A}, 2, 12, -2, true, "2/12", "12"},
        {{A, 6, 5}, 12, 12, 12, false, "12", "12"},  // hard 12: no longer soft
        {{K, Q}, 20, 20, 20, false, "20", "20"},
        {{J, Q, 2}, 22, 22, 22, false, "22", "22"},
        {{2, 2, 3, 3, 4}, 14, 14, 14, false, "14", "14"},
        {{A, A, A, A, 7}, 11, 21, -11, true, "11/21", "21"},
    };
    for (const Case& c : cases) {
        const PileTotal t = pile(c.ranks);
        SCOPED_TRACE(c.label);
        EXPECT_EQ(t.cards, static_cast<int>(c.ranks.size()));
        EXPECT_EQ(t.hard, c.hard);
        EXPECT_EQ(t.best(), c.best);
        EXPECT_EQ(t.signedPoints(), c.signedPoints);
        EXPECT_EQ(t.soft(), c.soft);
        EXPECT_EQ(pileLabel(t, false), c.label);
        EXPECT_EQ(pileLabel(t, true), c.dealerLabel);
    }
}

// Ace and king are hard 11 and reach 21 through the ace; 5 and 6 are also hard 11 but have no ace
// to raise.
TEST(CardValues, TwentyOneIsHard21OrSoft21) {
    EXPECT_TRUE(pile({A, K}).isTwentyOne());
    EXPECT_TRUE(pile({A, A, 9}).isTwentyOne());
    EXPECT_TRUE(pile({K, 5, 6}).isTwentyOne());
    EXPECT_FALSE(pile({5, 6}).isTwentyOne()) << "hard 11 without an ace";
    EXPECT_FALSE(pile({K, Q}).isTwentyOne());
}

// A first ace counts 11, but a pair of aces is 12, not 22. The order of the two cards does not
// change the total: ace then king and king then ace are both 21.
TEST(CardValues, DealerCards) {
    EXPECT_EQ(firstDealerCardValue(card(A)), 11);
    EXPECT_EQ(firstDealerCardValue(card(K)), 10);
    EXPECT_EQ(firstDealerCardValue(card(7)), 7);
    struct Case {
        int first, second, total;
    };
    const Case cases[] = {
        {A, A, 12}, {A, K, 21}, {K, A, 21}, {A, 9, 20}, {A, 6, 17},
        {K, Q, 20}, {2, 3, 5}, {9, A, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dealerTotal(card(c.first), card(c.second, Hearts)), c.total) << c.first << "+" << c.second;
}
