// The random numbers: the program's random source and the seeded generator.
#include <gtest/gtest.h>

#include <vector>

#include "MKitTestSupport.h"
#include "mKit/mRandom.h"
#include "support/SequenceRandom.h"

using namespace mkittest;

namespace {

class mRandomTest : public FrameworkTest {};

TEST_F(mRandomTest, NextIntStaysInRange) {
    mRandom r;
    for (int i = 0; i < 1000; i++) EXPECT_EQ(r.nextInt(1), 0);
    bool seen0 = false, seen51 = false;
    // Each of the 52 values is expected about 385 times in 20000 draws, so a missing 0 or 51 means
    // a wrong range rather than bad luck.
    for (int i = 0; i < 20000; i++) {
        int v = r.nextInt(52);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 51);
        seen0 |= v == 0;
        seen51 |= v == 51;
    }
    EXPECT_TRUE(seen0 && seen51);
}

TEST_F(mRandomTest, NextIntDrawsTheContextsSeededSequence) {
    auto draws = [] {
        // No source is passed in, yet the draws follow the seed set on context.random(), so a
        // fresh mRandom starts no sequence of its own.
        mRandom r;
        std::vector<int> v;
        for (int i = 0; i < 8; i++) v.push_back(r.nextInt(52));
        return v;
    };
    context.random().seed(2026);
    const std::vector<int> first = draws();
    EXPECT_EQ(first, (std::vector<int>{16, 34, 25, 39, 13, 35, 15, 48}));
    context.random().seed(2026);
    EXPECT_EQ(draws(), first) << "the same seed, the same shuffle";
    rt::Context other(2027);
    EXPECT_NE(draws(), first) << "another seed, another sequence";
}

TEST_F(mRandomTest, NextNumberIsTheSameSeededSequence) {
    context.random().seed(2026);
    mRandom r;
    const double first = r.nextNumber();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    context.random().seed(2026);
    // Seed 2026 gives 16 as its first nextInt(52), so first lies between 16/52 and 17/52.
    EXPECT_EQ(r.nextInt(52), static_cast<int>(first * 52)) << "nextInt is the whole part of nextNumber * n";
    context.random().seed(2026);
    mRandom other;
    EXPECT_EQ(other.nextNumber(), first) << "every mRandom of a run draws from the one source";
}

TEST_F(mRandomTest, ATestSequenceStandsInThroughTheBaseClass) {
    // The two lists advance and wrap separately. Modulo 52, -1 becomes 51 and 60 becomes 8; asked
    // records the n of each nextInt and nothing for nextNumber.
    SequenceRandom sequence({3, -1, 60}, {0.25, 0.95});
    mRandom& r = sequence;
    EXPECT_EQ(r.nextInt(52), 3);
    EXPECT_EQ(r.nextInt(52), 51) << "taken modulo n, never negative";
    EXPECT_EQ(r.nextInt(52), 8);
    EXPECT_EQ(r.nextInt(10), 3) << "the list comes round again";
    EXPECT_EQ(r.nextNumber(), 0.25);
    EXPECT_EQ(r.nextNumber(), 0.95);
    EXPECT_EQ(r.nextNumber(), 0.25);
    EXPECT_EQ(sequence.asked, (std::vector<int>{52, 52, 52, 10}));
}

TEST_F(mRandomTest, GeneratorFromZero) {
    mRandom r;
    r.reSeedRand(0);
    // Each step is state * 214013 + 2531011, wrapped to signed 32 bits, so a zero state gives
    // 2531011 itself.
    EXPECT_EQ(r.dWordRand(), 2531011);
    EXPECT_EQ(r.dWordRand(), 505908858);
    EXPECT_EQ(r.dWordRand(), -755606699);
    mRandom s;
    s.reSeedRand(0);
    // The result is bits 16 to 30 of the new state: 2531011 >> 16 = 38. The third state yields
    // 21238, and 21238 * 10 / 32768 = 6.48 fits the 6 below, where 21238 % 10 would give 8.
    EXPECT_EQ(s.shortRand(), 38);
    EXPECT_EQ(s.shortRand(), 7719);
    EXPECT_EQ(s.nextRand(10), 6);
}

TEST_F(mRandomTest, ReSeedBeforeAnyDrawReturnsAClockReading) {
    runtime->advance(777);
    mRandom r;
    // There is no earlier state to hand back, so the time comes back instead, but the 7 still
    // drives the next draw.
    EXPECT_DOUBLE_EQ(r.reSeedRand(7), 777);
    EXPECT_EQ(r.dWordRand(), 7 * 214013 + 2531011);
    EXPECT_DOUBLE_EQ(r.reSeedRand(1), 7 * 214013 + 2531011) << "later: the previous state";
}

TEST_F(mRandomTest, GetRandSeedFixesTheSeedAndDrawsContinueFromIt) {
    runtime->advance(55);
    mRandom r;
    double s = r.getRandSeed();
    EXPECT_DOUBLE_EQ(s, 55);
    EXPECT_EQ(r.dWordRand(), 55 * 214013 + 2531011);
}

TEST_F(mRandomTest, StateStaysSigned32Bit) {
    mRandom r;
    r.reSeedRand(0);
    bool negative = false;
    for (int i = 0; i < 100; i++) {
        int v = r.dWordRand();
        negative |= v < 0;
        // After a draw, getRandSeed reads back the very state that draw left.
        EXPECT_DOUBLE_EQ(r.getRandSeed(), v);
    }
    EXPECT_TRUE(negative);
}

TEST_F(mRandomTest, NextRandIsInRange) {
    mRandom r;
    r.reSeedRand(12345);
    for (int i = 0; i < 1000; i++) {
        int v = r.nextRand(10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        int s = r.shortRand();
        ASSERT_GE(s, 0);
        ASSERT_LE(s, 32767);
    }
    EXPECT_EQ(r.nextRand(1), 0);
}

}  // namespace
