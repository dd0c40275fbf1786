// The pig's looks: the colour tables, the draw of a new pig's colour and
// spot set, the tutorial's counters and the layers each look is built of.
#include <gtest/gtest.h>

#include "farm/pig/OffsetColour.h"
#include "farm/pig/PigGrowth.h"
#include "farm/pig/PigLook.h"
#include "support/SequenceRandom.h"

using namespace farm;

namespace {

// Checks how a pig's look is chosen and what it is drawn from. A look is a colour and a spot set,
// either drawn at random against the previous pig's, taken as given, or stepped through by the
// tutorial counter. Together with the size class it then decides the list of layer clips, which
// this helper reduces to names so that order and content compare in one go. The random source is
// scripted and records the bound of each draw, so the tests also fix how many draws are made and
// in what order.
std::vector<std::string> names(const std::vector<PigLayerClip>& clips) {
    std::vector<std::string> out;
    for (const auto& c : clips) out.push_back(c.name);
    return out;
}

}  // namespace

TEST(PigLook, ColourTablesAreOffsetsOnly) {
    const double base[NumPigColors][3] = {{-7, -48, -61},   {-77, -67, -62},  {-60, -94, -119}, {-7, -48, -61},
                                          {-46, -108, -126}, {-77, -67, -62}, {-60, -94, -119}, {-110, -110, -110}};
    // The zero rows for colours 0 to 2 only keep the index aligned; the loop does not compare
    // them, since those colours must return no spot colour at all.
    const double spot[NumPigColors][3] = {{0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {195, 170, 140},
                                          {219, 190, 170}, {185, 185, 190}, {195, 175, 160}, {195, 195, 195}};
    for (int c = 0; c < NumPigColors; ++c) {
        SCOPED_TRACE("colour " + std::to_string(c));
        EXPECT_EQ(getBaseColor(c), offsetColour(base[c][0], base[c][1], base[c][2]));
        EXPECT_EQ(hasSpots(c), c >= 3);
        if (c >= 3) {
            ASSERT_TRUE(getSpotColor(c).has_value());
            EXPECT_EQ(*getSpotColor(c), offsetColour(spot[c][0], spot[c][1], spot[c][2]));
            EXPECT_EQ(getSpotColor(c)->alphaOffset, 0);
        } else {
            EXPECT_FALSE(getSpotColor(c).has_value());
        }
    }
    EXPECT_EQ(getBaseColor(3), getBaseColor(0)) << "colour 3 is colour 0 with spots";
    EXPECT_EQ(getBaseColor(5), getBaseColor(1));
    EXPECT_EQ(getBaseColor(6), getBaseColor(2));
    EXPECT_EQ(getBaseColor(12), getBaseColor(0)) << "an unknown colour reads as colour 0";
    EXPECT_FALSE(getSpotColor(-2).has_value());
}

// The arguments are size class, colour and spot set. Class 1 with spot set 1 gives b2 and sb2_2,
// as both numbers are raised by one for the art. Spots sit directly above the part they belong to,
// so the head still covers the body's spots.
TEST(PigLook, LayersBackToFrontWithSpotsOnlyForSpottedColours) {
    EXPECT_EQ(names(pigLayerClips(0, 2, 0)), (std::vector<std::string>{"b1", "h1", "f1"}));
    EXPECT_EQ(names(pigLayerClips(1, 3, 1)), (std::vector<std::string>{"b2", "sb2_2", "h2", "sh2_2", "f2"}));
    EXPECT_EQ(names(pigLayerClips(6, 7, 2)), (std::vector<std::string>{"b7", "sb7_3", "h7", "sh7_3", "f7"}));
    EXPECT_EQ(names(pigLayerClips(9, 4, -1)), (std::vector<std::string>{"b7", "sb7_1", "h7", "sh7_1", "f7"}))
        << "a size past the last is the last art, a spot set of -1 the first";
    const auto clips = pigLayerClips(3, 5, 0);
    const PigLayer order[] = {PigLayer::body, PigLayer::bodySpots, PigLayer::head, PigLayer::headSpots, PigLayer::face};
    // Stops the test on a wrong count, because the loop below indexes the five-entry order array
    // by clip position.
    ASSERT_EQ(clips.size(), 5u);
    for (size_t i = 0; i < clips.size(); ++i) EXPECT_EQ(clips[i].layer, order[i]) << clips[i].name;
    EXPECT_EQ(frontBagClip(6), "bagFr7");
    EXPECT_EQ(backBagClip(0), "bagBh1");
}

TEST(PigLook, ANewPigIsDrawnUnlikeThePreviousOne) {
    struct Case {
        PigLook previous;
        std::vector<int> draws;
        PigLook expected;
        std::vector<int> asked;
        const char* why;
    };
    // Colour is drawn from 8 until it differs from the previous one, then the spot set from 3 in
    // the same way, so neither half may repeat. In the first case 0, 0, 5 settles the colour at 5
    // and 0, 2 the spot set at 2, which makes three draws of 8 and two of 3.
    const Case cases[] = {
        {{0, 0}, {0, 0, 5, 0, 2}, {5, 2}, {8, 8, 8, 3, 3}, "before the first pig: colour 0 and spot set 0 are drawn again"},
        {{0, 0}, {3, 1}, {3, 1}, {8, 3}, "a first draw unlike the previous one stands"},
        {{5, 2}, {5, 5, 0, 2, 1}, {0, 1}, {8, 8, 8, 3, 3}, "the previous pig's colour and spot set are drawn again"},
        {{7, 1}, {0, 0}, {0, 0}, {8, 3}, "colour 0 and spot set 0 come back once another pig had them not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SequenceRandom random(c.draws);
        EXPECT_EQ(chooseNewPigLook(c.previous, -1, -1, random), c.expected);
        EXPECT_EQ(random.asked, c.asked);
    }
}

TEST(PigLook, AGivenLookIsTakenUnlessEitherHalfIsMissing) {
    SequenceRandom random({4, 2});
    EXPECT_EQ(chooseNewPigLook({4, 2}, 4, 2, random), (PigLook{4, 2})) << "a restored pig may repeat the previous look";
    EXPECT_TRUE(random.asked.empty()) << "and draws nothing";
    SequenceRandom partial({6, 1});
    // The given colour 3 is discarded along with the missing half: the result is the drawn 6 and
    // 1, not 3 and 1.
    EXPECT_EQ(chooseNewPigLook({0, 0}, 3, -1, partial), (PigLook{6, 1})) << "a missing spot set draws both";
}

// The spot counter moves on only when the eight colours have been gone through. It starts at -1,
// which shows the same art as 0, so the first two rounds look alike.
TEST(PigLook, NineTutorialsCycleTheColoursThenTheSpotSet) {
    TutorLook tutor;
    std::vector<PigLook> shown;
    for (int i = 0; i < 9; ++i) shown.push_back(tutor.next());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(shown[i], (PigLook{i, -1})) << "tutorial " << i + 1;
    EXPECT_EQ(shown[8], (PigLook{0, 0})) << "the ninth starts the second round of colours";
    EXPECT_EQ(spotArtNumber(shown[0].spotSet), spotArtNumber(0)) << "spot counter -1 shows the first spot art";
    // Nine calls were made above, so these 23 bring the total to 32: four rounds of eight, with
    // spot counters -1, 0, 1 and 2. The next call wraps the counter to 0, not back to -1.
    for (int i = 0; i < 23; ++i) tutor.next();
    EXPECT_EQ(tutor.next(), (PigLook{0, 0})) << "the 33rd tutorial: after spot set 2 the counter returns to 0";
}
