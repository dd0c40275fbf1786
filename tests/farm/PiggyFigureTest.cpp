// The pig's figure and presence: layers, colours, scales, groups, the
// shake, growth across classes, the tutorial pig, the face for the winner
// dialog, the label check, the entrance with its cloud and HUD lock, the
// oink, the idle animations and the run-away.
#include "PigFixture.h"
#include "farm/pig/PigLook.h"

namespace pigtest {
namespace {

using FigureTest = PigTest;

// Class names in vector order, so a comparison checks which drawings are in use and their stacking
// order at once.
std::vector<std::string> names(const std::vector<piggy::Clip>& clips) {
    std::vector<std::string> out;
    for (auto& c : clips) out.push_back(c->className());
    return out;
}

// Drawing numbers run one above the size and the spot set: size 6 with spot set 2 asks for b7 and
// sb7_3. Colour 2 has no spots and gives three layers; colours 3 and 4 add a spot layer above the
// body and another above the head, making five.
TEST_F(FigureTest, LayersStandBackToFrontWithSpotsOnlyForSpottedColoursInMultiply) {
    makePig(0, 2, 0);
    EXPECT_EQ(names(pig->layerClips()), (std::vector<std::string>{"b1", "h1", "f1"}));
    auto bags = pig->resetSize(6, 3, 2);
    EXPECT_EQ(names(pig->layerClips()), (std::vector<std::string>{"b7", "sb7_3", "h7", "sh7_3", "f7"}));
    EXPECT_EQ(bags.bag->className(), "bagFr7");
    EXPECT_EQ(bags.bag2->className(), "bagBh7");
    auto layers = pig->layerClips();
    auto holder = layers[0]->parent();
    // A layer's place in the list must equal its child index in the holder, since the index
    // decides what is drawn on top.
    for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(holder->getChildIndex(layers[i].get()), static_cast<int>(i));
    EXPECT_EQ(layers[1]->blendMode(), rt::BlendMode::Multiply);
    EXPECT_EQ(layers[3]->blendMode(), rt::BlendMode::Multiply);
    EXPECT_EQ(layers[0]->colorTransform(), farm::getBaseColor(0)) << "colour 3 is colour 0 with spots";
    EXPECT_EQ(layers[2]->colorTransform(), farm::getBaseColor(0));
    EXPECT_EQ(layers[1]->colorTransform().redOffset, 195);
    EXPECT_EQ(layers[3]->colorTransform().blueOffset, 140);
    EXPECT_TRUE(layers[4]->colorTransform().isIdentity()) << "never on the face";
    // Values out of range are held at the nearest end: size 9 still draws art 7, and spot set -1
    // draws spot art 1.
    pig->resetSize(9, 4, -1);
    EXPECT_EQ(names(pig->layerClips()), (std::vector<std::string>{"b7", "sb7_1", "h7", "sh7_1", "f7"}));
}

TEST_F(FigureTest, ScalesFollowTheStageAndOverSizeGrowsOnlyTheWidth) {
    makePig(0, 0, 1);
    struct Case {
        int stage;
        // Expected head width scale, face height scale, head offset from origPigHeadY, then body
        // width and height scales.
        double hx, hy, dy, bx, by;
    } cases[] = {{1, 0.827273, 0.827273, 3, 0.781818, 0.727273},
                 {11, 1, 1, 0, 1, 1},
                 {166, 1.005, 1, 0, 1.005, 1},
                 {200, 1.175, 1, 0, 1.175, 1}};
    // Stage 11 ends its class at full scale with no head offset. Past stage 165 each stage adds
    // 0.005 to the width alone: 166 gives 1.005, and 200 gives 1 + 35 * 0.005 = 1.175, while the
    // height stays at 1.
    for (auto& c : cases) {
        SCOPED_TRACE(c.stage);
        pig->setPigScale(c.stage);
        EXPECT_NEAR(pig->pighead()->scaleX(), c.hx, 1e-6);
        EXPECT_NEAR(pig->pigface()->scaleY(), c.hy, 1e-6);
        EXPECT_NEAR(pig->pighead()->y() - pig->origPigHeadY, c.dy, 1e-6);
        EXPECT_NEAR(pig->pigbody()->scaleX(), c.bx, 1e-6);
        EXPECT_NEAR(pig->pigbody()->scaleY(), c.by, 1e-6);
    }
}

// Colour 3 is spotted, so head, head spots and face all run the same labels. A callback hung on
// more than one of them would count the end of a single chew several times.
TEST_F(FigureTest, AGroupPlaysOnlyItsLayersAndOnlyTheCarrierCallsBack) {
    makePig(0, 3, 0);
    int ends = 0;
    pig->headFaceGoTo("chewA");
    pig->headFacePlayTo("chewE", [&] { ++ends; });
    ASSERT_TRUE(runUntil([&] { return ends > 0; }, 2000));
    // The extra time lets a late second callback show up before the count is checked.
    run(200);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(pig->pigface()->currentFrameLabel(), "chewE");
    EXPECT_EQ(pig->pigbody()->currentFrame(), 1) << "the body stays at rest";
    pig->bodyGoTo("bArmA");
    pig->bodyPlayTo("bArmB");  // no callback: fine
    run(300);
    EXPECT_EQ(pig->pigbody()->currentFrameLabel(), "bArmB");
    EXPECT_EQ(pig->pigface()->currentFrameLabel(), "chewE");
    // Two shakes asked at once: one shake.
    pig->snackShake();
    // This call comes while the first shake is still marked as running, so it must neither restart
    // the frames nor queue a second run.
    pig->snackShake();
    std::vector<int> rootFrames;
    for (int i = 0; i < 12; ++i) {
        // Each step of 34 ms moves the root on by one frame here, so the recorded list shows the
        // shake without gaps or repeats.
        runtime.advance(34);
        rootFrames.push_back(pig->root()->currentFrame());
    }
    // hitA (2) to hitE (5) once, then back at idle for good.
    auto back = std::find(rootFrames.begin(), rootFrames.end(), 1);
    // This comparison also proves that the pig came back to frame 1: had it not, the list would
    // hold all twelve samples, and the check below would pass on an empty range.
    EXPECT_EQ(std::vector<int>(rootFrames.begin(), back), (std::vector<int>{3, 4, 5}));
    EXPECT_TRUE(std::all_of(back, rootFrames.end(), [](int f) { return f == 1; }));
    EXPECT_FALSE(pig->shaking);
    EXPECT_EQ(pig->root()->currentFrame(), 1);
}

// Stage 11 is the last of class 1, so one step of growth crosses into class 2 and must replace the
// layers. The next step stays in class 2 and must keep the same head object, which is why pointers
// are compared and not just names.
TEST_F(FigureTest, GrowingRebuildsTheDrawingsOnlyWhenTheClassChanges) {
    makePig(15, 5, 1);  // stage 11
    auto head = pig->pighead();
    pig->changePigSize();
    EXPECT_EQ(pig->currPigStage, 12);
    EXPECT_NE(pig->pighead(), head);
    EXPECT_EQ(pig->pighead()->className(), "h3");
    EXPECT_FALSE(pig->pighead()->filters().empty()) << "new layers get their shadows";
    head = pig->pighead();
    pig->changePigSize();
    EXPECT_EQ(pig->pighead(), head) << "12 to 13 only rescales";
    // Still one filter: rescaling must not stack another shadow on a head that already has one.
    EXPECT_EQ(pig->pighead()->filters().size(), 1u);
    // A new pig at 58 pounds: stage 54, class 4, the second entry cue.
    pig->changePigSize(true, false, 58);
    // The stage is the weight less 4, so 58 pounds gives 54.
    EXPECT_EQ(pig->currPigStage, 54);
    EXPECT_EQ(pig->currPigSize, 4);
    EXPECT_EQ(pig->currEnterName, "Enter2");
    // A new pig must not repeat the look of the one before it, which had colour 5 and spot set 1.
    EXPECT_NE(pig->pigColor, 5);
    EXPECT_NE(pig->spotSet, 1);
    // Touch devices: no shadows.
    host->shadowsOff = true;
    pig->changePigSize(true);
    EXPECT_TRUE(pig->pighead()->filters().empty());
}

// The tutorial pig takes its colours in turn, apart from pigColor, so the real pig's look survives
// the tutorial. Bags and entry cue are also left as they were, although the drawings go back to
// the smallest size.
TEST_F(FigureTest, TheTutorialPigCyclesItsLookStartsSmallAndKeepsThePreviousBagsAndCues) {
    makePig(100, 1, 1);
    auto bag = pig->baganim;
    const auto enter = pig->currEnterName;
    host->tutorial = true;
    std::vector<std::string> looks;
    // Nine turns show the wrap: three plain looks, five spotted ones, then the first plain look
    // again.
    for (int i = 0; i < 9; ++i) {
        pig->changePigSize(true);
        auto layers = names(pig->layerClips());
        // With five layers, index 1 is the body's spot drawing, so the recorded name tells spotted
        // looks from plain ones.
        looks.push_back(layers.size() == 5 ? layers[1] : layers[0]);
    }
    EXPECT_EQ(looks, (std::vector<std::string>{"b1", "b1", "b1", "sb1_1", "sb1_1", "sb1_1", "sb1_1", "sb1_1", "b1"}));
    EXPECT_EQ(pig->currPigSize, 0);
    EXPECT_EQ(pig->baganim, bag);
    EXPECT_EQ(pig->currEnterName, enter);
    EXPECT_EQ(pig->pigColor, 1) << "the real pig's look is kept";
    pig->changePigSize();
    EXPECT_EQ(pig->pighead()->className(), "h2") << "its first stage rebuilds";
}

// Growing from stage 11 swaps the bag drawings as well as the pig's. The new bag has to take over
// the old one's layer, pose and count, and the new body the raised arm, or the bag would vanish or
// drop in the middle of a round.
TEST_F(FigureTest, AClassChangeInDoggyModeKeepsTheBagInHand) {
    makePig(15);
    pig->givePigSnack(2, 1);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    pig->changePigSize();
    EXPECT_EQ(pig->baganim->className(), "bagFr3");
    EXPECT_EQ(pig->baganim->parent(), app->display.get());
    EXPECT_EQ(pig->baganim->currentFrameLabel(), "tossA");
    EXPECT_EQ(pig->pigbody()->currentFrameLabel(), "bArmB");
    auto counter = std::dynamic_pointer_cast<rt::MovieClip>(pig->baganim->getChildByName("bag_mc"));
    // A bag of 2 shows on frame 3, one frame above the count.
    EXPECT_EQ(counter->currentFrame(), 3);
    // The replaced bag must leave the layer, or two bags would be drawn.
    EXPECT_EQ(onLayer("bagFr2"), 0);
}

// In winnerDlg the node number is the face's size plus one: 130 pounds is stage 126, class 6, so
// node7_mc with h7. Class 2 borrows the size-1 face and therefore goes to node2_mc. In
// winnerDlgNo2 the class 6 face goes into node4_mc.
TEST_F(FigureTest, TheWinnersFaceComesBySizeIntoItsNode) {
    makePig();
    struct Case {
        int stageWeight;
        const char* dialog;
        const char* node;
        const char* head;
    } cases[] = {{20, "winnerDlg", "node2_mc", "h2"},     // class 2: the size-1 face
                 {130, "winnerDlg", "node7_mc", "h7"},    // class 6
                 {60, "winnerDlg", "node5_mc", "h5"},     // class 4
                 {130, "winnerDlgNo2", "node4_mc", "h7"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.node);
        pig->changePigSize(true, false, c.stageWeight, 7, 0);
        auto dlg = host->getClip(c.dialog);
        pig->attachPigFace(dlg);
        auto node = std::dynamic_pointer_cast<rt::Container>(dlg->getChildByName(c.node));
        ASSERT_TRUE(node);
        ASSERT_EQ(node->numChildren(), 1);
        auto face = std::dynamic_pointer_cast<rt::Container>(node->getChildAt(0));
        auto holder = std::dynamic_pointer_cast<rt::Container>(face->getChildByName("posPig_mc"));
        ASSERT_TRUE(holder);
        ASSERT_EQ(holder->numChildren(), 3) << "head, head spots, face; no body";
        EXPECT_EQ(holder->getChildAt(0)->className(), c.head);
    }
    // The static call needs no pig: clip source, size, colour and spot set are enough to build the
    // face.
    auto face = piggy::getPigFace([&](const std::string& n) { return host->getClip(n); }, 0, 7, 0);
    auto holder = std::dynamic_pointer_cast<rt::Container>(face->getChildByName("posPig_mc"));
    EXPECT_EQ(holder->getChildAt(1)->className(), "sh1_1");
    EXPECT_EQ(holder->getChildAt(0)->colorTransform(), farm::getBaseColor(7));
}

// Both checks return a list of problems, and an empty list means a pass. The two faults are
// planted in different groups, so each check must report its own and stay silent about the
// other's.
TEST_F(FigureTest, TheLabelCheckPassesOnCompleteArtAndNamesWhatIsMissing) {
    auto source = [&](const std::string& n) { return host->getClip(n); };
    EXPECT_EQ(piggy::validateLayers(source), std::vector<std::string>{});
    EXPECT_EQ(piggy::validateChainClips(source), std::vector<std::string>{});
    // The head drawing standing in for the face has the other labels the check asks for, so just
    // the two upBlink labels are reported.
    host->substitute["f3"] = "h3";
    host->missing.insert("bagBh2");
    auto problems = piggy::validateLayers(source);
    EXPECT_EQ(problems, (std::vector<std::string>{"f3: no label upBlinkA", "f3: no label upBlinkE"}));
    auto chain = piggy::validateChainClips(source);
    EXPECT_EQ(chain, std::vector<std::string>{"bagBh2: no such clip"});
}

// ---- presence

TEST_F(FigureTest, TheEntranceLocksTheHudPlaysBehindItsCloudAndOinksAfter) {
    // The draw of 0.5 is above the oink's threshold of one fifth, so the entrance is sure to be
    // followed by an oink.
    host->rnd = SequenceRandom({1, 2, 3}, {0.5});
    makePig();
    // The entrance has two steps. This one hides the pig and locks the HUD, and pigIsEntering is
    // true from here on; the animation, cloud and cue wait for ensurePigEnter.
    pig->waitPigEnter();
    EXPECT_FALSE(pig->root()->visible());
    EXPECT_TRUE(host->hudLocked);
    EXPECT_TRUE(pig->pigIsEntering());
    EXPECT_FALSE(pig->pigEnterAnimating());
    pig->ensurePigEnter();
    EXPECT_TRUE(pig->pigEnterAnimating());
    EXPECT_TRUE(pig->root()->visible());
    ASSERT_TRUE(pig->enterCloud);
    EXPECT_EQ(app->display->getChildIndex(pig->enterCloud.get()) + 1, app->display->getChildIndex(pig->root().get()))
        << "directly behind the pig";
    EXPECT_EQ(host->cues(), std::vector<std::string>{"Enter1"});
    pig->ensurePigEnter();  // on the engine's timer again: nothing new
    EXPECT_EQ(host->count("cue Enter1"), 1);
    ASSERT_TRUE(runUntil([&] { return !pig->pigIsEntering(); }, 3000));
    EXPECT_FALSE(pig->enterCloud);
    EXPECT_EQ(onLayer("cloudEn"), 0);
    EXPECT_FALSE(host->hudLocked);
    // The vendor turns to the pig before the HUD is released.
    EXPECT_TRUE(inOrder(callsOnly(), {"vendor lookAtPig", "unlockHud"}));
    EXPECT_TRUE(pig->oinkPending());
    // The oink is delayed by about 800 ms: silent after 790, heard by 820. The later 2000 ms would
    // reveal a timer that kept repeating.
    run(790);
    EXPECT_EQ(host->count("cue Oink1"), 0);
    run(30);
    EXPECT_EQ(host->count("cue Oink1"), 1);
    EXPECT_FALSE(pig->oinkPending()) << "cancelled at its first tick";
    run(2000);
    EXPECT_EQ(host->count("cue Oink1"), 1);
    pig->doOink();
    ASSERT_TRUE(pig->oinkPending());
    pig->cancelOink();  // the tutorial's board comes up
    run(1000);
    EXPECT_EQ(host->count("cue Oink1"), 1);
}

// The cloud goes onto whatever layer app->display names at the start, but that pointer may name
// another layer by the end. Removal must go by the cloud's own parent, or the cloud would stay on
// the live layer for good.
TEST_F(FigureTest, TheCloudLeavesTheLiveLayerEvenWhileTheTutorialsLayerIsUp) {
    makePig();
    pig->waitPigEnter();
    pig->ensurePigEnter();
    auto live = app->display;
    ASSERT_TRUE(pig->enterCloud);
    ASSERT_EQ(pig->enterCloud->parent(), live.get());
    auto tutorial = mSprite::make<mCompLayer>(0, std::nullopt, app.get());
    app->addChild(tutorial);
    // Swapped in the middle of the entrance, while the cloud is still playing on the old layer.
    app->display = tutorial;
    ASSERT_TRUE(runUntil([&] { return !pig->pigIsEntering(); }, 3000));
    EXPECT_FALSE(pig->enterCloud);
    EXPECT_EQ(onLayer("cloudEn"), 0) << "not on the tutorial's layer";
    app->display = live;
    EXPECT_EQ(onLayer("cloudEn"), 0) << "nor on the live one";
}

TEST_F(FigureTest, AnOinkNeedsADrawOfAtLeastOneFifthAndAQuietPig) {
    // The first draw, 0.1, is refused; the second, 0.2, is exactly the limit and is accepted.
    host->rnd = SequenceRandom({1}, {0.1, 0.2});
    makePig();
    pig->doOink();
    EXPECT_FALSE(pig->oinkPending());
    pig->doOink();
    EXPECT_TRUE(pig->oinkPending());
    pig->doOink();  // pending already: no second
    run(900);
    EXPECT_EQ(host->count("cue Oink1"), 1);
    pig->givePigSnack(0, 1);
    pig->doOink();
    EXPECT_FALSE(pig->oinkPending()) << "a snack is in play";
    // An oink that comes due during a throw keeps quiet and the throw ends.
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    // Asked for just before a throw, so its delay runs out while the snack is in play; the count
    // must stay at the one oink heard earlier.
    pig->doOink();
    pig->givePigSnack(0, 1);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    EXPECT_EQ(host->count("cue Oink1"), 1);
}

TEST_F(FigureTest, IdleYawnsFirstThenPointsAtTheMouthOnlyWithAnEmptyBag) {
    makePig();
    std::vector<std::string> idles;
    // Runs one idle to its end and records the last cue, or "-" if none was added. A failed ASSERT
    // leaves just this lambda, so the entry would be missing and the comparison of the whole list
    // would fail too.
    auto idleOnce = [&] {
        const auto before = host->cues().size();
        pig->gameIdleAnim();
        ASSERT_TRUE(runUntil([&] { return !pig->idleRunning; }, 3000));
        auto cues = host->cues();
        idles.push_back(cues.size() > before ? cues.back() : "-");
    };
    for (int i = 0; i < 3; ++i) idleOnce();
    // With an empty bag the idles alternate, so a mouth point would be due next; the filled bag
    // turns it into another yawn.
    host->bag = 2;
    for (int i = 0; i < 2; ++i) idleOnce();
    EXPECT_EQ(idles, (std::vector<std::string>{"Yawn1", "MouthPoint1", "Yawn1", "Yawn1", "Yawn1"}));
    // With snacks in the bag the body keeps still.
    bodyLabels.clear();
    pig->gameIdleAnim();
    ASSERT_TRUE(runUntil([&] { return !pig->idleRunning; }, 3000));
    // A return to rest is allowed, but no arm movement.
    EXPECT_TRUE(bodyLabels.empty() || bodyLabels == std::vector<std::string>{"Idle"});
    // The tutorial or a screen over the board: nothing.
    host->screen = true;
    pig->gameIdleAnim();
    EXPECT_FALSE(pig->idleRunning);
}

// The exit uses its own cloud and cue. The callback must come once, after the pig is hidden, and
// the further 500 ms would expose a second call.
TEST_F(FigureTest, TheRunAwayTrotsOffBehindItsCloudThenHidesAndCallsBack) {
    makePig();
    int called = 0;
    pig->pigRunAway([&] { ++called; });
    EXPECT_EQ(host->cues(), std::vector<std::string>{"Exit1"});
    ASSERT_TRUE(pig->enterCloud);
    EXPECT_EQ(pig->enterCloud->className(), "cloudEx");
    ASSERT_TRUE(runUntil([&] { return called > 0; }, 3000));
    EXPECT_FALSE(pig->root()->visible());
    EXPECT_EQ(onLayer("cloudEx"), 0);
    run(500);
    EXPECT_EQ(called, 1);
}

// The HUD lock is released by the end of the entrance, so that end must not depend on the cloud:
// if it did, one missing clip would leave the HUD locked.
TEST_F(FigureTest, AMissingCloudIsLeftOutWithAWarningAndTheEntranceStillEnds) {
    host->missing.insert("cloudEn");
    makePig();
    pig->waitPigEnter();
    pig->ensurePigEnter();
    ASSERT_TRUE(runUntil([&] { return !pig->pigIsEntering(); }, 3000));
    EXPECT_TRUE(traces.contains("cloudEn"));
    EXPECT_FALSE(host->hudLocked);
}

}  // namespace
}  // namespace pigtest
