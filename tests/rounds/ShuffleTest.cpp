// The k-th-undrawn shuffle and the dealer's two cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "rounds/rules/Shuffle.h"

using namespace rules;

namespace {

// Gives the listed draws in turn, over and over.
struct Sequence {
    // The default list is empty, so draws must be filled before the first call, since operator()
    // takes a remainder by its size.
    explicit Sequence(std::vector<int> list = {}) : draws(std::move(list)) {}
    std::vector<int> draws;
    size_t next = 0;
    // Every n requested, in order, so its size is also the number of draws made.
    std::vector<int> asked;
    // n is recorded but does not limit the answer, which lets a test hand back values outside
    // 0..n-1.
    int operator()(int n) {
        asked.push_back(n);
        return draws[next++ % draws.size()];
    }
};

// Looks at the first 52 slots only, as slots 52 and 53 hold the dealer's cards and may repeat the
// deck. Once sorted, card i must stand at position i, which rules out both a gap and a duplicate.
bool isPermutation(const Deck& d) {
    std::vector<int> cards(d.begin(), d.begin() + 52);
    std::sort(cards.begin(), cards.end());
    for (int i = 0; i < 52; i++)
        if (cards[static_cast<size_t>(i)] != i) return false;
    return true;
}

}  // namespace

TEST(Shuffle, AllZerosDealInCardOrder) {
    Sequence s;
    s.draws.assign(52, 0);
    s.draws.push_back(5);  // slot 52
    s.draws.push_back(5);  // slot 53: the same, drawn again
    s.draws.push_back(9);
    // std::ref makes the shuffle draw from s itself, so next and asked can be read here
    // afterwards.
    const Deck d = shuffleDeck(std::ref(s));
    for (int i = 0; i < 52; i++) EXPECT_EQ(d[static_cast<size_t>(i)], i);
    EXPECT_EQ(d[52], 5);
    EXPECT_EQ(d[53], 9) << "slot 53 redrawn until it differs";
    // 52 draws for the deck, one for slot 52 and two for slot 53, whose first 5 was refused.
    ASSERT_EQ(s.asked.size(), 55u);
    for (int i = 0; i < 52; i++) EXPECT_EQ(s.asked[static_cast<size_t>(i)], 52 - i) << "n from 52 down to 1";
    // The dealer's cards are drawn from all 52 again, not from what the deck left over.
    EXPECT_EQ(s.asked[52], 52);
    EXPECT_EQ(s.asked[53], 52);
}

TEST(Shuffle, TheKthUndrawnCard) {
    // Always the last undrawn card: the deck comes out reversed.
    Sequence last;
    std::vector<int> draws;
    for (int n = 52; n >= 1; n--) draws.push_back(n - 1);
    draws.push_back(0);
    draws.push_back(1);
    last.draws = draws;
    Deck d = shuffleDeck(std::ref(last));
    for (int i = 0; i < 52; i++) EXPECT_EQ(d[static_cast<size_t>(i)], 51 - i);
    // 1 each time: the second undrawn card, so 1, 2, ..., 51 and then 0.
    Sequence second;
    // 51 ones serve n = 52 down to 2. Card 0 stays first among the undrawn and is passed over each
    // time, until n is 1 and only draw 0 is left to take it.
    second.draws.assign(51, 1);
    second.draws.push_back(0);
    // The first 7 goes to slot 52, the next two are refused for slot 53, and 51 is accepted.
    second.draws.push_back(7);
    second.draws.push_back(7);
    second.draws.push_back(7);
    second.draws.push_back(51);
    d = shuffleDeck(std::ref(second));
    for (int i = 0; i < 51; i++) EXPECT_EQ(d[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(d[51], 0);
    EXPECT_EQ(d[52], 7);
    EXPECT_EQ(d[53], 51);
}

TEST(Shuffle, DealerCardsDifferButMayRepeatTheDeck) {
    std::mt19937 gen(7);
    for (int round = 0; round < 200; round++) {
        const Deck d = shuffleDeck([&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); });
        ASSERT_TRUE(isPermutation(d));
        EXPECT_NE(d[52], d[53]);
        EXPECT_GE(d[52], 0);
        EXPECT_LT(d[53], 52);
    }
}

TEST(Shuffle, ABadSourceNeitherBreaksTheDeckNorLoopsForEver) {
    // The two values alternate, so -5 is taken as 0 and 900 as n - 1: the deck starts 0, 51, 1,
    // 50.
    Sequence wild({-5, 900});
    const Deck d = shuffleDeck(std::ref(wild));
    EXPECT_TRUE(isPermutation(d)) << "draws outside 0..n-1 are taken as the nearest end";
    // Even 3 falls out of range near the end of the deck, when n is 3, 2 and 1, and is then taken
    // as n - 1.
    Sequence constant({3});
    const Deck c = shuffleDeck(std::ref(constant));
    EXPECT_TRUE(isPermutation(c));
    EXPECT_EQ(c[52], 3);
    EXPECT_EQ(c[53], 4) << "a source stuck on slot 52's card gives up after kMaxRedraws";
    // kMaxRedraws bounds all of slot 53's draws, its first included. After that many the slot gets
    // 4, the card after slot 52's 3, so the two still differ.
    EXPECT_EQ(constant.asked.size(), static_cast<size_t>(52 + 1 + kMaxRedraws));
}
