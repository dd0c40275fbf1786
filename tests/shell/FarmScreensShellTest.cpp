// The farm in the shell: onShowFarm without the farm art's screen changes
// nothing; over the farm screens' test art the farm and the village open and
// close a hundred times without leftovers, the winner dialog's "Keeper"
// brings the reveal, and the sample farm is never kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "ShellFixture.h"
#include "farm/FarmString.h"
#include "farm/screens/farmScreens.h"
#include "rounds/RoundShell.h"
#include "shell/Hogpile.h"
#include "shell/sound/hpAudio.h"

using namespace shelltest;

namespace {

// A farm of n kept pigs, each added as the game adds one.
std::string farmOf(int pigs) {
    std::string grown = farm::kNewFarm;
    for (int k = 0; k < pigs; ++k) grown = farm::appendKeptPig(grown, k % 8, k % 3, 100);
    return grown;
}

class FarmShell : public ShellTest {
protected:
    std::shared_ptr<Hogpile> start(bool withFarmScreens) {
        useInstallWithout({});
        if (withFarmScreens)
            fs::copy_file(FARM_SCREENS_ART, rt::AppFolders::install() / "wallow.reel",
                          fs::copy_options::overwrite_existing);
        else
            installCopy("hogpile.reel", "wallow.reel");  // a farm art without "farm"
        auto a = launch();
        EXPECT_TRUE(pumpUntil([&] {
            return a->welc != nullptr && std::count(a->startupSteps.begin(), a->startupSteps.end(), "farmIsLoaded") == 1;
        }));
        return a;
    }
};

}  // namespace

TEST_F(FarmShell, WithoutTheFarmScreenNothingChanges) {
    auto a = start(false);
    ASSERT_TRUE(a->hasFarmArt());
    auto screen = a->welc;
    const bool barker = static_cast<bool>(a->barkerTimer);
    a->onShowFarm(nullptr);
    EXPECT_EQ(a->welc, screen);
    EXPECT_TRUE(a->welc->visible());
    EXPECT_EQ(static_cast<bool>(a->barkerTimer), barker);
    EXPECT_FALSE(a->farm_ && a->farm_->farmShown());
}

TEST_F(FarmShell, OpeningAndClosingAHundredTimesLeavesNothing) {
    auto a = start(true);
    const size_t lists = a->buttonHolder ? a->buttonHolder->clipCount() : 0;
    const int onTop = a->numChildren();
    for (int i = 0; i < 100; ++i) {
        a->pigsString = farmOf(i % 2 ? 30 : 5);
        a->onShowFarm(nullptr);
        ASSERT_TRUE(a->farm_->farmShown());
        EXPECT_FALSE(a->welc->visible());
        if (!a->hasBirdsEyeView()) a->farm_->showBirdsEye();
        ASSERT_TRUE(a->hasBirdsEyeView());
        ASSERT_TRUE(a->beAudioBtn) << "the shell's sound handler sees the village's toggle";
        // A press and a drag on the map go to the village.
        a->onLButtonDown(300, 300);
        a->onLDrag(-9000, 300);
        runtime->stepFrames(2);
        if (i % 2)
            a->removeFarmScreens();
        else
            a->exitBirdsEyeAndPool();
        ASSERT_TRUE(a->farm_->idle()) << i;
        ASSERT_FALSE(a->hasBirdsEyeView());
        ASSERT_FALSE(a->fAudioBtn);
        ASSERT_FALSE(a->beAudioBtn);
        ASSERT_TRUE(a->welc->visible()) << "the player screen comes back";
        ASSERT_EQ(a->buttonHolder ? a->buttonHolder->clipCount() : 0, lists);
        ASSERT_EQ(a->numChildren(), onTop);
    }
}

TEST_F(FarmShell, TheWinnerDialogsKeeperBringsTheRevealAndTheSampleFarmIsNotKept) {
    auto a = start(true);
    a->pigsString = farmOf(10);
    EXPECT_TRUE(a->checkForNewFeature());
    a->roundShell().onShowFarm("Keeper");
    ASSERT_TRUE(a->hasBirdsEyeView());
    ASSERT_TRUE(a->farm_->newFeatureDialog);
    a->farm_->removeNewFeatureDialog();
    EXPECT_TRUE(a->farm_->particles());
    a->removeFarmScreens();
    EXPECT_TRUE(a->farm_->idle());

    a->pigsString = farmOf(11);
    EXPECT_FALSE(a->checkForNewFeature());

    const std::string mine = a->pigsString;
    setParameters({{"fakeFarm", "true"}, {"numPigs", "5000"}});
    ASSERT_TRUE(a->offlineMode);
    const auto sample = a->sampleFarm();
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->size(), 17u + 310 * 5) << "at most 310 records";
    a->onShowFarm(nullptr);
    EXPECT_TRUE(a->hasBirdsEyeView()) << "310 pigs: the Karaoke Bar completed";
    a->removeFarmScreens();
    EXPECT_EQ(a->pigsString, mine) << "the sample is shown, never kept";
}
