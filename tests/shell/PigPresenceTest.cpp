// The pig on a launched Hogpile's play screen over the built main art:
// it stands on the root layer in front of the board waiting to enter with
// the HUD locked, the engine's calls reach it and its throws reach the
// engine, every call does nothing without a pig, and a relaunch's cleanup
// amid a throw leaves nothing running and the HUD free.
#include "ShellFixture.h"
#include "farm/piggy.h"
#include "farm/vendorGuy.h"
#include "mKit/mCompLayer.h"
#include "rounds/RoundShell.h"
#include "rounds/fpClient.h"

namespace shelltest {
namespace {

class PigPresence : public ShellTest {
protected:
    std::shared_ptr<Hogpile> playing() {
        auto a = launchAndStart();
        a->realInit();
        return a;
    }
};

TEST_F(PigPresence, ThePigWaitsInFrontOfTheBoardAndItsThrowsReachTheEngine) {
    auto a = playing();
    ASSERT_TRUE(a->piggie);
    auto root = a->piggie->root();
    EXPECT_EQ(root->parent(), a->display.get());
    const int at = a->display->getChildIndex(root.get());
    for (auto& c : {a->bg, a->info, a->snacktype, a->finishRound}) {
        if (c) {
            EXPECT_LT(a->display->getChildIndex(c.get()), at) << "the pig stands in front of " << c->name();
        }
    }
    EXPECT_FALSE(root->visible()) << "waiting to enter";
    EXPECT_TRUE(a->tutorDisabled);
    EXPECT_EQ(a->piggie->currPigStage, 0);
    EXPECT_EQ(a->pigColor, a->piggie->pigColor);
    auto& shell = a->roundShell();
    shell.ensurePigEnter();
    ASSERT_TRUE(pumpUntil([&] { return !shell.pigIsEntering(); }));
    EXPECT_FALSE(a->tutorDisabled);
    auto* engine = a->liveEngine();
    const int weight = engine->pigWeight;
    shell.givePigSnack(0, 1);
    EXPECT_TRUE(shell.waitingSnack());
    ASSERT_TRUE(pumpUntil([&] { return !shell.waitingSnack(); }));
    EXPECT_EQ(engine->pigWeight, weight + 1);
    EXPECT_EQ(a->piggie->currPigStage, 1);
}

TEST_F(PigPresence, WithoutAPigEveryCallDoesNothing) {
    auto a = launchAndStart();
    ASSERT_FALSE(a->piggie);
    a->changePigSize(true);
    a->attachPigFace(nullptr);
    int ranAway = 0;
    a->pigRunAway([&] { ++ranAway; });
    EXPECT_EQ(ranAway, 1) << "the caller goes on";
    auto& shell = a->roundShell();
    shell.givePigSnack(0, 1);
    shell.changePigSize(false);
    EXPECT_FALSE(shell.waitingSnack());
    EXPECT_FALSE(shell.wantsExtraSnacks(9));
    EXPECT_FALSE(shell.pigIsEntering());
}

TEST_F(PigPresence, ARelaunchsCleanupAmidAThrowLeavesNothingRunning) {
    auto a = playing();
    auto& shell = a->roundShell();
    shell.ensurePigEnter();  // the entrance holds the HUD
    shell.givePigSnack(0, 1);
    shell.givePigSnack(2, 1);
    runtime->advance(20);
    auto pig = a->piggie;
    ASSERT_TRUE(a->tutorDisabled);
    a->cleanupForRelaunch();
    EXPECT_FALSE(a->tutorDisabled) << "the pig's lock is lifted";
    EXPECT_FALSE(a->piggie);
    EXPECT_FALSE(pig->waitingSnack());
    EXPECT_TRUE(pig->snackQueue.empty());
    EXPECT_FALSE(pig->root()->parent());
    for (int i = 0; i < 300; ++i) runtime->advance(10);
    EXPECT_FALSE(pig->waitingSnack());
    EXPECT_FALSE(pig->pigIsEntering());
    EXPECT_EQ(a->snacksInBag, 0);
    EXPECT_FALSE(a->tutorDisabled);
}

TEST_F(PigPresence, ARelaunchDuringTheTutorialStopsTheLivePigAndVendorKeptAside) {
    auto a = playing();
    auto& shell = a->roundShell();
    shell.ensurePigEnter();
    ASSERT_TRUE(pumpUntil([&] { return !shell.pigIsEntering(); }));
    shell.givePigSnack(0, 1);
    runtime->advance(20);
    auto pig = a->piggie;
    auto guy = a->guy;
    ASSERT_TRUE(pig && guy);
    ASSERT_TRUE(pig->waitingSnack() && (guy->throwInProgress() || guy->throwHeld())) << "a throw under way";
    a->beginTutor();
    a->cleanupForRelaunch();
    EXPECT_FALSE(a->savedLiveBoard.piggie);
    EXPECT_FALSE(a->savedLiveBoard.guy);
    EXPECT_FALSE(pig->waitingSnack());
    EXPECT_FALSE(pig->root()->parent());
    EXPECT_FALSE(guy->throwInProgress() || guy->throwHeld());
    EXPECT_FALSE(guy->root()->parent());
    const int weight = a->liveEngine() ? a->liveEngine()->pigWeight : 0;
    for (int i = 0; i < 300; ++i) runtime->advance(10);
    EXPECT_FALSE(pig->waitingSnack());
    EXPECT_EQ(pig->currPigStage, 0) << "nothing of the throw came after";
    if (a->liveEngine()) EXPECT_EQ(a->liveEngine()->pigWeight, weight);
}

TEST_F(PigPresence, TheEnginesRunAwayWaitsForThePigToTrotOff) {
    auto a = playing();
    auto& shell = a->roundShell();
    shell.ensurePigEnter();
    ASSERT_TRUE(pumpUntil([&] { return !shell.pigIsEntering(); }));
    int done = 0;
    shell.pigRunAway([&] { ++done; });
    EXPECT_EQ(done, 0) << "not at once";
    ASSERT_TRUE(a->piggie->enterCloud) << "the main art's cloudEx behind the pig";
    ASSERT_TRUE(pumpUntil([&] { return done > 0; }));
    EXPECT_FALSE(a->piggie->root()->visible());
    EXPECT_FALSE(a->piggie->enterCloud);
}

}  // namespace
}  // namespace shelltest
