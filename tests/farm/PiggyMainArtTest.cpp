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

// ---- the trot's lead
// A pig standing further from the screen's left edge than the drawn trot
// runs starts beyond that edge and closes the distance over the trot's
// frames, its dust stretched along the longer way so the first puff rises
// under its trotters; a trot cut short (a teardown, a new pig) puts it back
// on its place at once. Without a known screen the trot is the drawing's.
TEST_F(MainArtPigTest, ATrotLongerThanDrawnStartsOffScreenAndEndsOnThePlace) {
    const rt::Rect screen{0, 0, 760, 540};
    for (const char* cut : {"none", "teardown", "new pig"}) {
        SCOPED_TRACE(cut);
        fresh();
        host->mainArt = loadBuiltEdition("hogpile.reel");
        ASSERT_TRUE(host->mainArt);
        host->seen = screen;
        makePig(120, 3, 1);
        pig->waitPigEnter();
        pig->ensurePigEnter();
        const rt::Rect first = pig->root()->getBounds(&runtime.stage());
        EXPECT_LE(first.right(), 0) << first.x << ".." << first.right();
        EXPECT_GT(first.right(), -40) << "just beyond the edge, not far off";
        EXPECT_DOUBLE_EQ(pig->standX(), 500);
        ASSERT_TRUE(pig->enterCloud);
        EXPECT_DOUBLE_EQ(pig->enterCloud->x(), 500) << "the dust rises along the way to the place";
        const rt::Rect puff = pig->enterCloud->getBounds(&runtime.stage());
        EXPECT_LT(puff.x, first.right()) << "the first puff under the trotters";
        EXPECT_GT(puff.right(), first.x);
        if (std::string(cut) == "teardown") {
            run(200);
            pig->teardown();
        } else if (std::string(cut) == "new pig") {
            run(200);
            pig->changePigSize(true);
        } else {
            ASSERT_TRUE(runUntil([&] { return !pig->pigIsEntering(); }));
        }
        EXPECT_DOUBLE_EQ(pig->root()->x(), 500);
        EXPECT_DOUBLE_EQ(pig->standX(), 500);
    }
    fresh();
    host->mainArt = loadBuiltEdition("hogpile.reel");
    makePig(120, 3, 1);
    pig->waitPigEnter();
    pig->ensurePigEnter();
    EXPECT_DOUBLE_EQ(pig->root()->x(), 500) << "no screen known: as drawn";
    ASSERT_TRUE(pig->enterCloud);
    EXPECT_DOUBLE_EQ(pig->enterCloud->scaleX(), 1);
}

}  // namespace
}  // namespace pigtest
