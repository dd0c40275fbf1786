// Snack throws on the manual clock: the whole throw-catch-chew cycle and
// its rerun, awards that queue, a 4-snack throw, a throw that crosses a
// size class, a missing clip or label, and teardown at every step.
#include "PigFixture.h"

namespace pigtest {
namespace {

using ThrowTest = PigTest;

TEST_F(ThrowTest, AThrowWindsUpFliesIntoTheOpenMouthAndThePigChewsGrowsAndHearsItsTone) {
    makePig();
    pig->givePigSnack(0, 1);
    EXPECT_TRUE(pig->waitingSnack());
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    EXPECT_TRUE(inOrder(callsOnly(), {"vendor startThrow", "vendor vHand", "vendor finishThrow", "cue SnackToss_Pt1",
                                      "cue sn1", "updateWeight"}));
    EXPECT_EQ(host->count("updateWeight"), 1);
    EXPECT_EQ(host->snackAnims, 1);
    // The head opens, holds, closes and chews, then stands at rest.
    EXPECT_TRUE(inOrder(headLabels, {"mOpenA", "mOpenH", "mOpenB", "chewE", "Idle"}));
    EXPECT_EQ(pig->currPigStage, 1);
    EXPECT_EQ(pig->currPigSize, 1);
    EXPECT_EQ(pig->pighead()->className(), "h2") << "stage 1 is class 1, drawn by art 2";
    EXPECT_FALSE(pig->snackanim) << "the flight is gone";
    EXPECT_EQ(onLayer("norSnack"), 0);
    // The flight was on the layer above the pig, and the mouth held open
    // while the snack came in: the snack reached labB (frame 8) with the head at mOpenH.
    bool heldWhileLanding = false;
    for (auto& f : frames) heldWhileLanding = heldWhileLanding || (f.find("h34 ") == 0 && f.find(" s8 ") != std::string::npos);
    EXPECT_TRUE(heldWhileLanding);

    // The same cycle on a fresh pig logs the same frames.
    const auto first = frames;
    frames.clear();
    headLabels.clear();
    dropPig();
    makePig();
    pig->givePigSnack(0, 1);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    EXPECT_EQ(frames, first);
}

TEST_F(ThrowTest, TheMouthMaskFollowsTheHeadOutsideDoggyMode) {
    makePig(16);  // stage 12: class 2, fraction 1/18
    host->bag = 0;
    pig->givePigSnack(0, 1);
    run(60);
    ASSERT_TRUE(pig->snackanim);
    auto mask = pig->snackanim->getChildByName("mask_mc");
    ASSERT_TRUE(mask);
    EXPECT_NEAR(mask->scaleX(), 0.96 + 0.04 / 18, 1e-9);
    EXPECT_NEAR(mask->y(), -10 + 37 * (1 - 1.0 / 18), 1e-9);
    auto holder = std::dynamic_pointer_cast<rt::Container>(mask);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->numChildren(), 1) << "sMask3 inside";
}

TEST_F(ThrowTest, ThreeAwardsAtOnceAreThrownOneAfterTheOtherInArrivalOrder) {
    makePig();
    pig->givePigSnack(0, 1);
    pig->givePigSnack(0, 2);
    pig->givePigSnack(0, 3);
    EXPECT_EQ(host->count("vendor startThrow"), 1) << "one throw starts";
    ASSERT_EQ(pig->snackQueue.size(), 2u);
    EXPECT_EQ(pig->snackQueue[0].howMany, 2);
    EXPECT_EQ(pig->snackQueue[1].howMany, 3);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack() && pig->snackQueue.empty(); }));
    EXPECT_EQ(host->count("updateWeight"), 3);
    EXPECT_EQ(host->snackAnims, 6);
    EXPECT_EQ(host->cues(), (std::vector<std::string>{"SnackToss_Pt1", "sn1", "SnackToss_Pt1", "sn2",
                                                      "SnackToss_Pt1", "sn3"}));
    // Each next wind-up starts only after the chew before it has ended.
    auto log = callsOnly();
    auto second = std::find(log.begin() + 1, log.end(), "vendor startThrow");
    ASSERT_NE(second, log.end());
    EXPECT_EQ(std::count(log.begin(), second, "updateWeight"), 1);
}

TEST_F(ThrowTest, AFourSnackThrowShowsFourSnacksButAddsOnePoundOneStageOneTone) {
    makePig();
    pig->givePigSnack(0, 4);
    run(60);
    ASSERT_TRUE(pig->snackanim);
    auto move = std::dynamic_pointer_cast<rt::Container>(pig->snackanim->getChildByName("sMove_mc"));
    auto pics = std::dynamic_pointer_cast<rt::Container>(move->getChildByName("snackObj_mc"));
    ASSERT_TRUE(pics);
    ASSERT_EQ(pics->numChildren(), 4);
    const double turns[] = {0, 45, 70, 140};
    const double dx[] = {0, 5, -5, 2}, dy[] = {0, -3, 3, -20};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(pics->getChildAt(i)->rotation(), turns[i]) << i;
        EXPECT_DOUBLE_EQ(pics->getChildAt(i)->x(), dx[i]) << i;
        EXPECT_DOUBLE_EQ(pics->getChildAt(i)->y(), dy[i]) << i;
    }
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    EXPECT_EQ(host->count("updateWeight"), 1);
    EXPECT_EQ(pig->currPigStage, 1);
    EXPECT_EQ(host->count("cue sn1"), 1);
    EXPECT_EQ(host->cues().size(), 2u) << "the toss and one tone";
}

TEST_F(ThrowTest, AThrowThatCrossesAClassChewsWithTheNewDrawings) {
    makePig(15);  // stage 11, the last of class 1
    auto oldHead = pig->pighead();
    ASSERT_EQ(oldHead->className(), "h2");
    pig->givePigSnack(0, 1);
    ASSERT_TRUE(runUntil([&] { return pig->currPigStage == 12; }));
    EXPECT_EQ(pig->pighead()->className(), "h3");
    EXPECT_FALSE(oldHead->parent()) << "the old drawing is gone";
    run(10);
    ASSERT_TRUE(pig->waitingSnack());
    // The new head chews from mOpenB (36) toward chewE (40).
    const int f = pig->pighead()->currentFrame();
    EXPECT_GE(f, 36);
    EXPECT_LE(f, 40);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    EXPECT_EQ(pig->pighead()->currentFrame(), 1);
    EXPECT_NEAR(pig->pighead()->scaleX(), 0.96 + 0.04 / 18, 1e-9);
}

TEST_F(ThrowTest, TonesRiseToTheQuotaThenStaySilentUntilANewRound) {
    makePig();
    host->quota = 3;
    for (int i = 0; i < 4; ++i) pig->givePigSnack(0, 1);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack() && pig->snackQueue.empty(); }));
    auto cues = host->cues();
    cues.erase(std::remove(cues.begin(), cues.end(), "SnackToss_Pt1"), cues.end());
    EXPECT_EQ(cues, (std::vector<std::string>{"sn1", "sn2", "Quota"}));
    pig->newRound();
    pig->givePigSnack(0, 1);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    EXPECT_EQ(host->cues().back(), "sn1");
}

// A step whose clip or label is missing warns with both names and the
// chain goes on: the pig still eats and the queue is served.
TEST_F(ThrowTest, AMissingThrowClipOrMouthLabelWarnsAndTheChainGoesOn) {
    struct Case {
        const char* what;
        std::function<void(RecordingHost&)> spoil;
        const char* warning;
    } cases[] = {
        {"no throw clip", [](RecordingHost& h) { h.missing.insert("norSnack"); }, "norSnack"},
        {"a head without mouth labels", [](RecordingHost& h) { h.substitute["h1"] = "b1"; }, "mOpenB"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.spoil(*host);
        makePig();
        pig->givePigSnack(0, 1);
        pig->givePigSnack(0, 1);
        ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack() && pig->snackQueue.empty(); }, 5000));
        EXPECT_EQ(host->count("updateWeight"), 2);
        EXPECT_TRUE(traces.contains(c.warning));
        EXPECT_TRUE(traces.contains("cannot play"));
        pig.reset();
    }
}

TEST_F(ThrowTest, GlancesAndBlinksWaitWhileASnackIsInPlayOrThePigIsHidden) {
    makePig();
    pig->givePigSnack(0, 1);
    run(60);
    const auto before = frames.size();
    pig->lookAtBoard();
    pig->blink();
    pig->gameIdleAnim();
    EXPECT_FALSE(pig->idleRunning);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    EXPECT_GT(frames.size(), before);
    EXPECT_FALSE(std::count(headLabels.begin(), headLabels.end(), "leftGA"));
    pig->root()->setVisible(false);
    pig->lookAtBoard();
    pig->blink();
    EXPECT_FALSE(pig->idleRunning);
    pig->root()->setVisible(true);
    pig->blink();
    EXPECT_TRUE(pig->idleRunning);
    ASSERT_TRUE(runUntil([&] { return !pig->idleRunning; }, 2000));
    EXPECT_TRUE(inOrder(headLabels, {"blinkA", "blinkE", "Idle"}));
}

// Teardown at every frame of a throw: afterwards nothing runs, nothing
// calls back, nothing is left on the layer and the HUD is not locked.
TEST_F(ThrowTest, TeardownAtAnyStepOfAThrowLeavesNothingRunning) {
    makePig();
    pig->givePigSnack(0, 1);
    int total = 0;
    ASSERT_TRUE(runUntil([&] { return ++total, !pig->waitingSnack(); }));
    for (int step = 0; step < total; step += 2) {
        SCOPED_TRACE(step);
        fresh();
        makePig();
        pig->givePigSnack(0, 1);
        pig->givePigSnack(0, 2);
        for (int i = 0; i < step; ++i) runtime.advance(10);
        pig->teardown();
        frameWatch = {};
        const auto logged = host->log;
        run(3000);
        // The vendor's own wind-up may still end; the pig answers nothing.
        auto later = host->log;
        later.erase(std::remove(later.begin() + static_cast<long>(logged.size()), later.end(), "vendor vHand"),
                    later.end());
        EXPECT_EQ(later, logged) << "no later callback";
        EXPECT_FALSE(pig->waitingSnack());
        EXPECT_TRUE(pig->snackQueue.empty());
        EXPECT_FALSE(pig->descentWaiting());
        EXPECT_EQ(app->display->numChildren(), 1) << "only the pig stands on the layer";
        EXPECT_FALSE(host->hudLocked);
        pig.reset();
    }
}

}  // namespace
}  // namespace pigtest
