// The deal's shuffle drawn from an mRandom: the run's seed repeats a deck,
// and a listed sequence gives a known one.
#include <gtest/gtest.h>

#include "mKit/mRandom.h"
#include "platform/core/Context.h"
#include "rounds/rules/Shuffle.h"
#include "support/SequenceRandom.h"

namespace {

rules::Deck dealFrom(mRandom& random) {
    return rules::shuffleDeck([&](int n) { return random.nextInt(n); });
}

}  // namespace

TEST(SeededShuffle, TheRunsSeedRepeatsTheDeck) {
    rt::Context context(4242);
    mRandom random;
    const rules::Deck first = dealFrom(random);
    const rules::Deck second = dealFrom(random);
    EXPECT_NE(first, second) << "one source, drawn on: the next deal differs";
    context.random().seed(4242);
    EXPECT_EQ(dealFrom(random), first) << "the same seed, the same deal";
    rt::Context other(4243);
    EXPECT_NE(dealFrom(random), first) << "another seed, another deal";
}

TEST(SeededShuffle, ASequenceDoubleGivesAKnownDeck) {
    // 52 draws of 0 deal the deck in card order; then the dealer's cards:
    // 7, 7 again (redrawn) and 20.
    std::vector<int> draws(52, 0);
    draws.insert(draws.end(), {7, 7, 20});
    SequenceRandom random(draws);
    const rules::Deck d = dealFrom(random);
    for (int slot = 0; slot < 52; slot++) EXPECT_EQ(d[static_cast<size_t>(slot)], slot);
    EXPECT_EQ(d[52], 7);
    EXPECT_EQ(d[53], 20);
    EXPECT_EQ(random.asked.size(), 55u);
}
