// The pig over the built main art: every edition carries, on every size
// and spot set, the clips and labels the pig's chains wait for; and a
// throw played on the main art opens, holds, closes and chews, frame for
// frame the same on a rerun.
#include "PigFixture.h"
#include "art/BuiltEdition.h"

namespace pigtest {
namespace {

using MainArtPigTest = PigTest;

TEST_F(MainArtPigTest, EveryEditionCarriesTheLabelsThePigsChainsWaitFor) {
    for (const auto& edition : kBuiltEditions) {
        SCOPED_TRACE(edition.file);
        auto movie = loadBuiltEdition(edition.file);
        ASSERT_TRUE(movie);
        auto source = [&](const std::string& n) { return movie->hasDefinition(n) ? movie->createClip(n) : nullptr; };
        EXPECT_EQ(piggy::validateLayers(source), std::vector<std::string>{});
        EXPECT_EQ(piggy::validateChainClips(source), std::vector<std::string>{});
    }
}

TEST_F(MainArtPigTest, AThrowOnTheMainArtsLargestSpottedPigChewsAndRerunsFrameForFrame) {
    host->mainArt = loadBuiltEdition("hogpile.reel");
    ASSERT_TRUE(host->mainArt);
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        frames.clear();
        headLabels.clear();
        dropPig();
        makePig(200, 7, 2);  // class 6, over-size, spot art 3
        ASSERT_EQ(pig->pighead()->className(), "h7");
        ASSERT_EQ(pig->layerClips().size(), 5u);
        pig->givePigSnack(0, 1);
        ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
        EXPECT_TRUE(inOrder(headLabels, {"mOpenA", "mOpenH", "mOpenB", "chewA", "chewE", "Idle"}));
        EXPECT_EQ(pig->currPigStage, 197);
        EXPECT_NEAR(pig->pighead()->scaleX(), 1 + 32 * 0.005, 1e-9);
        EXPECT_EQ(traces.count("cannot play"), 0);
        if (run == 0) first = frames;
        else EXPECT_EQ(frames, first);
    }
}

}  // namespace
}  // namespace pigtest
