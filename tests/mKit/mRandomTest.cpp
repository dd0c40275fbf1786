// The random numbers: the runtime source and the seeded generator.
#include <gtest/gtest.h>

#include "MKitTestSupport.h"
#include "mKit/mRandom.h"

using namespace mkittest;

namespace {

class mRandomTest : public FrameworkTest {};

int32_t lcg(int32_t s) { return static_cast<int32_t>(static_cast<uint32_t>(s) * 214013u + 2531011u); }

TEST_F(mRandomTest, NextIntStaysInRange) {
    mRandom r;
    for (int i = 0; i < 1000; i++) EXPECT_EQ(r.nextInt(1), 0);
    bool seen0 = false, seen51 = false;
    for (int i = 0; i < 20000; i++) {
        int v = r.nextInt(52);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 51);
        seen0 |= v == 0;
        seen51 |= v == 51;
    }
    EXPECT_TRUE(seen0 && seen51);
}

TEST_F(mRandomTest, GeneratorFromZero) {
    mRandom r;
    r.reSeedRand(0);
    EXPECT_EQ(r.dWordRand(), 2531011);
    EXPECT_EQ(r.dWordRand(), lcg(2531011));
    mRandom s;
    s.reSeedRand(0);
    EXPECT_EQ(s.shortRand(), 38);
}

TEST_F(mRandomTest, ReSeedBeforeAnyDrawReturnsAClockReading) {
    runtime->advance(777);
    mRandom r;
    EXPECT_DOUBLE_EQ(r.reSeedRand(7), 777);
    EXPECT_EQ(r.dWordRand(), 7 * 214013 + 2531011);
    EXPECT_DOUBLE_EQ(r.reSeedRand(1), 7 * 214013 + 2531011) << "later: the previous state";
}

TEST_F(mRandomTest, GetRandSeedFixesTheSeedAndDrawsContinueFromIt) {
    runtime->advance(55);
    mRandom r;
    double s = r.getRandSeed();
    EXPECT_DOUBLE_EQ(s, 55);
    EXPECT_EQ(r.dWordRand(), lcg(static_cast<int32_t>(s)));
}

TEST_F(mRandomTest, StateStaysSigned32Bit) {
    mRandom r;
    r.reSeedRand(0);
    bool negative = false;
    for (int i = 0; i < 100; i++) {
        int v = r.dWordRand();
        negative |= v < 0;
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
