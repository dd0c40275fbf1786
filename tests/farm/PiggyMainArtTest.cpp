// The pig over the built main art: every edition carries, on every size
// and spot set, the clips and labels the pig's chains wait for; and a
// throw played on the main art opens, holds, closes and chews, frame for
// frame the same on a rerun.
#include "PigFixture.h"
#include <cmath>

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

// The mouth mask of a throw and of a bag snack moves on the layer exactly
// as far as the head does, in every edition (the head's offset is in the
// layers' own units, which the holder scales onto the layer).
TEST_F(MainArtPigTest, TheMouthMasksMoveAsFarAsTheHeadInEveryEdition) {
    for (const auto& edition : kBuiltEditions) {
        for (int weight : {5, 17, 60, 130}) {
            SCOPED_TRACE(std::string(edition.file) + " weight " + std::to_string(weight));
            fresh();
            host->mainArt = loadBuiltEdition(edition.file);
            ASSERT_TRUE(host->mainArt);
            makePig(weight, 3, 1);
            ASSERT_GT(std::abs(pig->pighead()->y()), 0.5) << "a stage with a head offset";
            auto holder = pig->root()->getChildByName("posPig_mc");
            ASSERT_TRUE(holder);
            const double headOnLayer = pig->pighead()->y() * holder->scaleY() * pig->root()->scaleY();
            auto drawn = [&](const std::string& clip, const std::string& mask) {
                return host->mainArt->createClip(clip)->getChildByName(mask)->y();
            };
            pig->givePigSnack(0, 1);
            ASSERT_TRUE(runUntil([&] { return pig->snackanim != nullptr; }));
            auto mask = pig->snackanim->getChildByName("mask_mc");
            ASSERT_TRUE(mask);
            EXPECT_NEAR(mask->y() - drawn("norSnack", "mask_mc"), headOnLayer, 1e-6);
            EXPECT_DOUBLE_EQ(mask->scaleY(), pig->pighead()->scaleY());
            ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
            // A bag snack coming down, at the stage the pig has now.
            const double nowOnLayer = pig->pighead()->y() * holder->scaleY() * pig->root()->scaleY();
            pig->showBag(2);
            pig->eatExtraSnacks(9);
            std::shared_ptr<rt::DisplayObject> down;
            ASSERT_TRUE(runUntil([&] {
                for (auto& c : app->display->children())
                    if (c->className().rfind("exSnkDWN", 0) == 0) down = c;
                return down != nullptr;
            }));
            auto maskS = std::dynamic_pointer_cast<rt::Container>(down)->getChildByName("maskS_mc");
            ASSERT_TRUE(maskS);
            EXPECT_NEAR(maskS->y() - drawn(down->className(), "maskS_mc"), nowOnLayer, 1e-6);
            ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
            EXPECT_EQ(traces.count("cannot play"), 0);
        }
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
