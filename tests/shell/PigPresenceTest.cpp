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
    if (a->liveEngine()) {
        EXPECT_EQ(a->liveEngine()->pigWeight, weight);
    }
}

TEST_F(PigPresence, TheEnginesRunAwayWaitsForThePigToTrotOff) {
    auto a = playing();
    // Past the between-rounds screen first: its pig removal would take the
    // pig off in the middle of the run.
    ASSERT_TRUE(a->liveEngine());
    a->liveEngine()->interMouseDown();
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

// ---- the trots in and out on every edition and layout
// The art draws each trot over one distance in every edition, while the
// stand points lie at different distances from the screen's edges (on the
// large edition's phone table the pig stands at the right). On every
// layout the pig's first frame of the trot in lies left of the screen and
// its last frame of the trot out right of it, for a new pig and for the
// largest one the stand points are laid out for (stage 200, weight 204); in between it moves only on, and it ends the trot in on its
// stand point, where it always stood.
struct TrotLayout {
    const char* name;
    rt::DeviceProfile profile;
};

class PigTrots : public PigPresence {
protected:
    // The pig's bounds on the stage.
    rt::Rect onStage(Hogpile& a) { return a.piggie->root()->getBounds(&stage()); }

    void trotsOf(const TrotLayout& layout, bool large) {
        SCOPED_TRACE(layout.name);
        useProfile(layout.profile);
        if (large) stage().setStageSize(1024, 728);
        auto a = playing();
        ASSERT_TRUE(a->piggie);
        // Past the between-rounds screen first: its pig removal would take
        // the pig off in the middle of a trot.
        ASSERT_TRUE(a->liveEngine());
        a->liveEngine()->interMouseDown();
        EXPECT_EQ(a->useLargeArtwork, large);
        const double width = stage().stageWidth();
        const rt::Point place = a->pigPlace();
        auto& shell = a->roundShell();
        for (int weight : {0, 204}) {
            SCOPED_TRACE("start weight " + std::to_string(weight));
            if (weight) {
                a->changePigSize(true, false, weight);
                a->piggie->waitPigEnter();
            }
            auto root = a->piggie->root();
            shell.ensurePigEnter();
            const rt::Rect first = onStage(*a);
            EXPECT_LE(first.right(), 0) << "the trot in starts off the screen's left edge, at " << first.x << ".."
                                        << first.right();
            double last = root->x();
            bool onward = true;
            ASSERT_TRUE(pumpUntil([&] {
                onward = onward && root->x() >= last;
                last = root->x();
                return !shell.pigIsEntering();
            }));
            EXPECT_TRUE(onward) << "the pig trots on, never back";
            EXPECT_DOUBLE_EQ(root->x(), place.x) << "it stands on its place";
            EXPECT_DOUBLE_EQ(a->piggie->standX(), place.x);
            EXPECT_GT(onStage(*a).x, 0) << "and is seen there";

            rt::Rect out;
            bool gone = false;
            a->pigRunAway([&] { gone = true; });
            ASSERT_TRUE(pumpUntil([&] {
                if (!gone) out = onStage(*a);
                return gone;
            }));
            EXPECT_GE(out.x, width) << "the trot out ends off the right edge, at " << out.x << ".." << out.right();
            EXPECT_DOUBLE_EQ(root->x(), place.x) << "the hidden pig is back on its place";
            a->piggie->root()->setVisible(true);
            a->piggie->waitPigEnter();
        }
    }
};

TEST_F(PigTrots, InAndOutBeyondTheScreensEdgesOnTheStandardAndDualScreenLayouts) {
    for (const TrotLayout& layout : {TrotLayout{"standard", rt::DeviceProfile::Desktop},
                                     TrotLayout{"standard phone", rt::DeviceProfile::AndroidPhone},
                                     TrotLayout{"dual screen", rt::DeviceProfile::DualScreen}}) {
        trotsOf(layout, false);
        if (app) app->dispose();
        app.reset();
    }
}

// The program movie, which picks the large edition, is read once a context.
TEST_F(PigTrots, InAndOutBeyondTheScreensEdgesOnTheLargeEditionsLayouts) {
    useInstallWithout({"program.reel"});
    installCopy("hogpile_LRG.reel", "program.reel");  // authored 1024 wide
    for (const TrotLayout& layout : {TrotLayout{"large", rt::DeviceProfile::Desktop},
                                     TrotLayout{"large phone", rt::DeviceProfile::AndroidPhone}}) {
        trotsOf(layout, true);
        if (app) app->dispose();
        app.reset();
    }
}

}  // namespace
}  // namespace shelltest
