// The pig's growth: stages read as size classes and fractions, the exact
// ends of the class list, the scales that follow and the per-size cues.
#include <gtest/gtest.h>

#include "farm/pig/PigGrowth.h"
#include "farm/pig/PigScale.h"

using namespace farm;

// Pins the growth rules to worked tables. A stage number is first turned into a size class and a
// fraction of that class, and the scale functions then take the same stage and give the factors
// for head and body. The tests go in that order, so a wrong class boundary shows up in the early
// tables before it disturbs the scales. The art number and cue checks start from the class
// instead.
TEST(PigGrowth, StagesReadAsSizeClasses) {
    const int cases[][2] = {{-5, 0}, {0, 0}, {1, 1}, {11, 1}, {12, 2}, {29, 2}, {30, 3}, {53, 3},
                            {54, 4}, {86, 4}, {87, 5}, {123, 5}, {124, 6}, {164, 6}, {165, 6}, {500, 6}};
    for (const auto& c : cases) EXPECT_EQ(sizeFromStage(c[0]), c[1]) << "stage " << c[0];
    // Class starts are running sums of the class lengths: class 1 begins at 1 and is 11 stages
    // long, so class 2 begins at 12, and 18 more give 30.
    const int firsts[] = {0, 1, 12, 30, 54, 87, 124};
    for (int k = 0; k <= MAXPIGSIZE; ++k) {
        EXPECT_EQ(firstStageOf(k), firsts[k]);
        EXPECT_EQ(sizeFromStage(firsts[k]), k) << "a class begins at its first stage";
        if (k > 0) {
            EXPECT_EQ(sizeFromStage(firsts[k] - 1), k - 1) << "and the stage before is the class before";
        }
    }
}

// The fraction counts the current stage as already grown, so a class opens at one step rather than
// zero: stage 12 gives 1/18 and stage 29 gives 18/18. Class 0 has no growth and reads as 1, as do
// negative stages and those past 164.
TEST(PigGrowth, FractionWithinTheClass) {
    struct Case {
        int stage;
        double pct;
    };
    const Case cases[] = {{0, 1},          {1, 1.0 / 11}, {11, 1},  {12, 1.0 / 18}, {29, 1}, {30, 1.0 / 24},
                          {124, 1.0 / 41}, {125, 2.0 / 41}, {164, 1}, {165, 1},       {300, 1}, {-3, 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(pctFromStage(c.stage), c.pct) << "stage " << c.stage;
}

// Despite its name the function returns a count, not a yes or no. Counting starts from 165, which
// itself still gives 0, so stage 200 gives 35.
TEST(PigGrowth, OverSizeStagesBeginAfterTheLastClass) {
    const int cases[][2] = {{0, 0}, {164, 0}, {165, 0}, {166, 1}, {200, 35}};
    for (const auto& c : cases) EXPECT_EQ(isOverSizePig(c[0]), c[1]) << "stage " << c[0];
}

// The start weight is four more than the stage, with the result held at 0 for a weight of 0: 58
// gives stage 54, the first of class 4.
TEST(PigGrowth, StartWeightsAndArtNumbers) {
    EXPECT_EQ(stageFromStartWeight(0), 0) << "a fresh pig";
    EXPECT_EQ(stageFromStartWeight(4), 0);
    EXPECT_EQ(stageFromStartWeight(58), 54);
    EXPECT_EQ(sizeFromStage(stageFromStartWeight(58)), 4);
    EXPECT_EQ(cuesForSize(4).enter, "Enter2") << "a restored 58-pound pig enters with the middle cue";
    // Art numbers are the index plus one, clamped to the art there is: seven sizes and three spot
    // sets. Class 9 therefore gets 7, and spot set -1 gets 1.
    const int art[][2] = {{-1, 1}, {0, 1}, {3, 4}, {6, 7}, {9, 7}};
    for (const auto& a : art) EXPECT_EQ(pigArtNumber(a[0]), a[1]) << "class " << a[0];
    const int spots[][2] = {{-1, 1}, {0, 1}, {2, 3}, {5, 3}};
    for (const auto& s : spots) EXPECT_EQ(spotArtNumber(s[0]), s[1]) << "spot set " << s[0];
}

TEST(PigGrowth, CuesBySize) {
    const char* expected[][3] = {{"Enter1", "Exit1", "1"}, {"Enter1", "Exit1", "1"}, {"Enter1", "Exit1", "1"},
                                 {"Enter2", "Exit2", "2"}, {"Enter2", "Exit2", "2"}, {"Enter3", "Exit2", "3"},
                                 {"Enter3", "Exit2", "3"}};
    for (int k = 0; k <= MAXPIGSIZE; ++k) {
        const SizeCues cues = cuesForSize(k);
        EXPECT_EQ(cues.enter, expected[k][0]) << "class " << k;
        EXPECT_EQ(cues.exit, expected[k][1]) << "class " << k;
        EXPECT_EQ(cues.voice, expected[k][2]) << "class " << k;
    }
}

TEST(PigScale, ScalesGrowFromTheClassStartToTheDrawing) {
    struct Case {
        int stage;
        double headX, headY, offset, bodyX, bodyY;
        const char* why;
    };
    // Within a class each scale runs from a start value to 1 by the fraction, while the head
    // offset shrinks to 0. Class 1's head starts from 0.81, so stage 1 gives 0.81 + 0.19/11 =
    // 0.827273. Past 165 each stage adds 0.005 to the X scales alone: 35 stages make 1.175.
    const Case cases[] = {
        {0, 1, 1, 0, 1, 1, "the new pig is its drawing"},
        {1, 0.827273, 0.827273, 3.0, 0.781818, 0.727273, "first stage of class 1: 1/11 of the way, head 3 lower"},
        {11, 1, 1, 0, 1, 1, "last stage of class 1: the drawing"},
        {12, 0.96 + 0.04 / 18, 0.96 + 0.04 / 18, 37 * 17.0 / 18, 0.9 + 0.1 / 18, 0.84 + 0.16 / 18, "class 2 starts small"},
        {54, 0.95 + 0.05 / 33, 0.89 + 0.11 / 33, 31.4 * 32 / 33, 0.82 + 0.18 / 33, 0.76 + 0.24 / 33,
         "class 4's head is scaled unevenly"},
        {165, 1, 1, 0, 1, 1, "the end of the list: full size, no widening yet"},
        {166, 1.005, 1, 0, 1.005, 1, "one over-size stage: wider only"},
        {200, 1.175, 1, 0, 1.175, 1, "35 over-size stages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(getHeadScaleX(c.stage), c.headX, 1e-6) << "stage " << c.stage;
        EXPECT_NEAR(getHeadScaleY(c.stage), c.headY, 1e-6) << "stage " << c.stage;
        EXPECT_NEAR(getHeadOffset(c.stage), c.offset, 1e-6) << "stage " << c.stage;
        EXPECT_NEAR(getBodyScaleX(c.stage), c.bodyX, 1e-6) << "stage " << c.stage;
        EXPECT_NEAR(getBodyScaleY(c.stage), c.bodyY, 1e-6) << "stage " << c.stage;
    }
}

TEST(PigScale, EveryClassEndsAtItsDrawingAndTheNextStartsSmaller) {
    for (int k = 1; k <= MAXPIGSIZE; ++k) {
        SCOPED_TRACE("class " + std::to_string(k));
        // The first stage counts as a step, hence the minus one: class 4 ends at 54 + 33 - 1 = 86.
        const int last = firstStageOf(k) + STEPSPERSIZE[k] - 1;
        EXPECT_DOUBLE_EQ(getHeadScaleX(last), 1);
        EXPECT_DOUBLE_EQ(getBodyScaleY(last), 1);
        EXPECT_DOUBLE_EQ(getHeadOffset(last), 0);
        const int first = firstStageOf(k);
        EXPECT_LT(getBodyScaleX(first), 1);
        EXPECT_LT(getBodyScaleX(first), getBodyScaleX(first + 1)) << "growth within a class is steady";
        // Equality is allowed here, unlike for the body scale above, so a class whose head offset
        // does not change still passes.
        EXPECT_GE(getHeadOffset(first), getHeadOffset(first + 1)) << "the head rises as the pig grows";
    }
}
