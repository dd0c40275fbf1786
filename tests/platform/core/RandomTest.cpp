// The random source: a fixed seed gives a fixed sequence on every machine,
// the draws keep to their ranges and reseeding starts the sequence again.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/Random.h"

namespace {

TEST(RandomTest, TheSeedFixesTheSequenceEverywhere) {
    // The 64-bit Mersenne twister's sequence is fixed by the C++ standard:
    // its 10000th output from the default seed 5489 is 9981545732273789042.
    rt::Random r(5489);
    uint64_t v = 0;
    for (int i = 0; i < 10000; ++i) v = r.nextBits();
    EXPECT_EQ(v, 9981545732273789042ull);
    r.seed(5489);
    rt::Random again(5489);
    EXPECT_EQ(r.nextBits(), again.nextBits()) << "reseeding starts over";
    EXPECT_EQ(r.seedValue(), 5489u);
}

TEST(RandomTest, UnitAndBelowKeepToTheirRanges) {
    rt::Random r(7);
    bool low = false, high = false;
    for (int i = 0; i < 20000; ++i) {
        const double u = r.nextUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const int b = r.nextBelow(52);
        ASSERT_GE(b, 0);
        ASSERT_LE(b, 51);
        low |= b == 0;
        high |= b == 51;
    }
    EXPECT_TRUE(low && high);
    EXPECT_EQ(r.nextBelow(1), 0);
    EXPECT_EQ(r.nextBelow(0), 0);
    EXPECT_EQ(r.nextBelow(-3), 0);
}

TEST(RandomTest, ClockSeedsDiffer) {
    rt::Random a, b;
    EXPECT_NE(a.seedValue(), b.seedValue()) << "two sources made one after the other";
}

}  // namespace
