// The farm screens over the test farm art, on the manual clock with listed
// random draws: the pool's places, the village's counts, centring and drag,
// the walking pigs, the reveal and its sparks, opening and closing without
// leftovers, and missing art.
#include "FarmFixture.h"

#include <cmath>

#include "farm/FarmString.h"
#include "farm/particles/Particles.h"
#include "farm/pig/PigLook.h"

using namespace farmtest;

namespace {

// Counts the children p1 to p<places> that exist and are visible. A place the art lacks counts as
// hidden, so a missing clip lowers the number instead of stopping the test. The holder must be a
// container, as the pool and the village's base_mc are.
int visiblePlaces(const std::shared_ptr<rt::DisplayObject>& holder, int places) {
    auto* c = dynamic_cast<rt::Container*>(holder.get());
    int n = 0;
    for (int p = 1; p <= places; ++p)
        if (auto child = c->getChildByName("p" + std::to_string(p)); child && child->visible()) ++n;
    return n;
}

// Gives null for a null parent, for a parent that is no container and for an unknown name. Calls
// can therefore be nested down a path of clips, and a break at any level comes out as null at the
// end.
std::shared_ptr<rt::DisplayObject> childOf(const std::shared_ptr<rt::DisplayObject>& parent, const std::string& name) {
    auto* c = dynamic_cast<rt::Container*>(parent.get());
    return c ? c->getChildByName(name) : nullptr;
}

}  // namespace

// Opens the pool four times through the same hook, which catches the drawn clip by reference, so
// the checks after an opening look at the clip last handed over. The pool fills its places in a
// fixed order of its own: the first pig stands on p3, the second on p10, the third on p24.
TEST_F(FarmTest, PoolPlacesByPigNumberWithTheRecordDefaults) {
    std::shared_ptr<rt::MovieClip> drawn;
    screens->onPoolDrawn = [&](const std::shared_ptr<rt::MovieClip>& c) { drawn = c; };

    host->farm = farmOf(1, 4);
    screens->onShowFarm(false);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(place(drawn, 3)->visible());
    EXPECT_EQ(visiblePlaces(drawn, 27), 1) << "one pig: p3 shown, 26 hidden";
    // 0.8 is the smallest size the formula below gives, reached at weight 4.
    EXPECT_DOUBLE_EQ(place(drawn, 3)->scaleX(), 0.8);
    screens->onLeaveFarm();

    // Three pigs in the head, one record: the second is the reader's 4/1/180,
    // the third 0/1/180.
    host->farm = "T0000003000000300" + farm::pigRecord(5, 1, 104);
    screens->onShowFarm(false);
    auto first = place(drawn, 3), second = place(drawn, 10), third = place(drawn, 24);
    // The sizes follow 0.8 + 0.42 * (weight - 4) / 200. Weight 104 gives 0.8 + 0.21 = 1.01; the
    // default weight 180 gives 0.8 + 0.3696 = 1.1696 for both pigs without a record.
    EXPECT_NEAR(first->scaleX(), 1.01, 1e-9);
    EXPECT_NEAR(second->scaleX(), 0.8 + 0.42 * 176 / 200, 1e-9);
    EXPECT_NEAR(third->scaleX(), 0.8 + 0.42 * 176 / 200, 1e-9);
    EXPECT_EQ(childOf(first, "pig_mc")->colorTransform(), farm::getBaseColor(5));
    EXPECT_EQ(childOf(second, "pig_mc")->colorTransform(), farm::getBaseColor(4));
    EXPECT_EQ(childOf(third, "pig_mc")->colorTransform(), farm::getBaseColor(0));
    // Colour 5, spot set 1: only sp_2; colour 0: no spots.
    EXPECT_FALSE(childOf(first, "sp_1")->visible());
    // The spot set counts from 0 and the clips from 1, so set 1 is sp_2.
    EXPECT_TRUE(childOf(first, "sp_2")->visible());
    EXPECT_FALSE(childOf(first, "sp_3")->visible());
    // The third pig's defaults carry spot set 1 too, which would show sp_2 on another colour;
    // colour 0 has to win over the set.
    for (const char* s : {"sp_1", "sp_2", "sp_3"}) EXPECT_FALSE(childOf(third, s)->visible());
    EXPECT_EQ(visiblePlaces(drawn, 27), 3);
    screens->onLeaveFarm();

    // 40 pigs show 27; a huge head over three records opens at once.
    host->farm = farmOf(40);
    screens->onShowFarm(false);
    EXPECT_EQ(visiblePlaces(drawn, 27), 27);
    screens->close();
    // The head claims 9,999,999 pigs while three records follow. The work has to be bounded by the
    // 27 places and not by the claimed count, and the places past the third record still show a
    // pig from the defaults.
    host->farm = "T9999999999999999" + farm::pigRecord(1, 0, 50) + farm::pigRecord(2, 0, 60) + farm::pigRecord(3, 2, 999);
    screens->onShowFarm(false);
    EXPECT_EQ(visiblePlaces(drawn, 27), 27);
    EXPECT_TRUE(screens->hasBirdsEyeView());
    screens->close();
}

TEST_F(FarmTest, PoolTextsAndTheFirstPigsIntroduction) {
    std::shared_ptr<rt::MovieClip> drawn;
    screens->onPoolDrawn = [&](const std::shared_ptr<rt::MovieClip>& c) { drawn = c; };
    // The host's string takes the place of the built-in text, and its {0} is filled in with a
    // number, here 5.
    host->strings["poolbody_txt"] = "Keep {0} pigs";
    screens->onShowFarm(false);
    EXPECT_EQ(textIn(drawn, "nextName_txt")->text(), "Rec Center");
    EXPECT_EQ(textIn(drawn, "needNum_txt")->text(), "10");
    EXPECT_EQ(textIn(drawn, "body_txt")->text(), "Keep 5 pigs");
    // A farm without pigs still opens its pool, with its places empty and no village over it.
    EXPECT_EQ(visiblePlaces(drawn, 27), 0);
    EXPECT_FALSE(screens->hasBirdsEyeView());
    screens->onLeaveFarm();

    host->farm = farmOf(1);
    // With one pig and true passed, the introduction opens over the pool and the farm's bar is
    // hidden for as long as it runs.
    screens->onShowFarm(true);
    ASSERT_TRUE(screens->myPoolMsg);
    EXPECT_FALSE(screens->myFarmUI->visible());
    // The introduction has three pages. Two presses turn the pages and must leave the bar hidden;
    // the third, below, ends the message, brings the bar back and lets go of the clip.
    for (int press = 1; press <= 2; ++press) {
        screens->onPoolMsgContinue();
        EXPECT_FALSE(screens->myFarmUI->visible()) << press;
    }
    // Read after two presses, so this is the text of the last page.
    auto body = textIn(childOf(screens->myPoolMsg, "poolMsg_mc"), "body_txt");
    EXPECT_NE(body->text().find("When you have 10 pigs"), std::string::npos);
    screens->onPoolMsgContinue();
    EXPECT_TRUE(screens->myFarmUI->visible());
    EXPECT_FALSE(screens->myPoolMsg);
    screens->close();
    EXPECT_TRUE(screens->idle());
}

TEST_F(FarmTest, VillagePoolCountsCentringAndDrag) {
    // The standing pigs are the visible p places of the village's base_mc, 20 at most here however
    // large the farm. The walker flag tells whether the pool, place 0, has a pig walking beside
    // them.
    struct Case {
        int pigs;
        int standing;
        bool walker;
        int centred;  // the holder number centred, 0 for none
    };
    // The fraction is dropped after each subtraction, not once at the end: 30 - 3.5 gives 26, 26 -
    // 2.5 gives 23, and the limit makes that 20. The last two cases both centre holder 11, so a
    // farm far beyond 355 pigs stays on the same holder.
    const Case cases[] = {
        {9, 8, true, 1},     // no feature; the Rec Center a site
        {2, 2, false, 1},
        {25, 18, true, 2},   // 25 - 3.5 -> 21, - 2.5 -> 18
        {30, 20, true, 3},   // two built, the Sushi House a site: 23, held to 20
        {355, 20, true, 11},
        {5000, 20, true, 11},
    };
    for (const Case& c : cases) {
        host->farm = farmOf(c.pigs);
        screens->onShowFarm(false);
        // Small farms may open on the pool alone, so the village is then asked for directly; this
        // lets the 2 and 9 pig cases be measured like the others.
        if (!screens->hasBirdsEyeView()) screens->showBirdsEye();
        ASSERT_TRUE(screens->hasBirdsEyeView()) << c.pigs;
        auto base = childOf(screens->birdsEyeView, "base_mc");
        EXPECT_EQ(visiblePlaces(base, 33), c.standing) << c.pigs;
        // The pool's walker, when there is one, stands first in the list. The list can be null or
        // empty, so both are ruled out before front() is read.
        const bool poolWalker = screens->walkers() && !screens->walkers()->empty() &&
                                screens->walkers()->front()->place == 0;
        EXPECT_EQ(poolWalker, c.walker) << c.pigs;
        auto holder = childOf(screens->birdsEyeView, "n" + std::to_string(c.centred) + "_mc");
        // Centring moves the whole map so that the holder lands on (380, 267) of the screen: a
        // holder at x 500 would put the map at -120.
        EXPECT_DOUBLE_EQ(screens->birdsEyeView->x(), 380 - holder->x()) << c.pigs;
        EXPECT_DOUBLE_EQ(screens->birdsEyeView->y(), 267 - holder->y()) << c.pigs;
        screens->close();
    }

    // Nine pigs are one short of the ten the Rec Center needs, so its holder carries a building
    // site instead of the finished feature.
    host->farm = farmOf(9);
    host->strings.clear();
    screens->onShowFarm(false);
    screens->showBirdsEye();
    // The Rec Center's site with the built-in needs text.
    auto site = childOf(childOf(childOf(screens->birdsEyeView, "n1_mc"), "farm_f1"), "uc_mc");
    ASSERT_TRUE(site);
    EXPECT_EQ(textIn(childOf(site, "constr_mc"), "needs_txt")->text(),
              "You have 9 of 10 pigs needed for completion.");
    // The drag stops at the map's limits.
    screens->birdsEyeLButtonDown(100, 100);
    // The pointer goes far beyond the map in both directions, so the limits and not the distance
    // decide where it stops: x between -945 and 230, y between -360 and 707.
    screens->onLDrag(-5000, -5000);
    EXPECT_DOUBLE_EQ(screens->birdsEyeView->x(), -945);
    EXPECT_DOUBLE_EQ(screens->birdsEyeView->y(), -360);
    screens->onLDrag(5000, 5000);
    EXPECT_DOUBLE_EQ(screens->birdsEyeView->x(), 230);
    EXPECT_DOUBLE_EQ(screens->birdsEyeView->y(), 707);
    screens->close();
}

TEST_F(FarmTest, FlattenedVillageOpensAfterTwoFramesAndDragsWithinItsPicture) {
    host->look.flattenBirdsEye = true;
    host->look.isMobile = true;
    host->farm = farmOf(30);
    screens->onShowFarm(false);
    // The flattened village is not ready when onShowFarm returns; the frames stepped next give it
    // time to be drawn into its picture.
    EXPECT_FALSE(screens->hasBirdsEyeView());
    runtime.stepFrames(3);
    ASSERT_TRUE(screens->hasBirdsEyeView());
    ASSERT_TRUE(screens->birdsEyeViewBmp);
    EXPECT_FALSE(screens->birdsEyeView->parent()) << "the map itself is never on screen";
    // The pool walker walks on the overlay, where it is seen.
    ASSERT_TRUE(screens->walkers());
    EXPECT_EQ(screens->walkers()->front()->clipParent->name(), "poolWalker_mc");
    const double w = screens->birdsEyeViewBmp->width(), h = screens->birdsEyeViewBmp->height();
    screens->birdsEyeLButtonDown(0, 0);
    screens->onLDrag(-9000, -9000);
    // The far limit puts the picture's right and bottom edges on those of the 760 x 540 stage, the
    // near one puts its corner at 0, 0. Between the two no strip of stage is left bare.
    EXPECT_DOUBLE_EQ(screens->birdsEyeViewBmp->x(), 760 - w);
    EXPECT_DOUBLE_EQ(screens->birdsEyeViewBmp->y(), 540 - h);
    screens->onLDrag(9000, 9000);
    EXPECT_DOUBLE_EQ(screens->birdsEyeViewBmp->x(), 0);
    EXPECT_DOUBLE_EQ(screens->birdsEyeViewBmp->y(), 0);
    screens->close();
    EXPECT_TRUE(screens->idle());
}

// The dual layout: the map's picture fills the whole 1024 x 912 stage at
// every drag position, and the bar stands on the stage's bottom edge (not
// on the root's, halfway down), still while the map is dragged, its plank
// stretched from the stage's left edge to its right round the root at
// (93, 7). A phone keeps its bar where the art draws it.
TEST_F(FarmTest, DualVillageKeepsItsStageCoveredAndItsBarOnTheBottomEdge) {
    struct Case {
        bool dual;
        int w, h;
    };
    for (const Case& c : {Case{true, 1024, 912}, Case{false, 760, 540}}) {
        SCOPED_TRACE(c.dual ? "dual" : "phone");
        // Starts again from the default layout, so that the phone case inherits nothing from the
        // dual one before it.
        host->look = FarmLayout{};
        host->look.flattenBirdsEye = host->look.isMobile = true;
        host->look.useDualArtwork = c.dual;
        host->look.isPhone = !c.dual;
        host->look.stageWidth = c.w;
        host->look.stageHeight = c.h;
        // The root's offset has to be set before the farm opens, since the bar and the picture are
        // placed against it.
        host->onTopX = c.dual ? 93 : 0;
        host->onTopY = c.dual ? 7 : 0;
        host->farm = farmOf(30);
        screens->onShowFarm(false);
        runtime.stepFrames(3);
        ASSERT_TRUE(screens->birdsEyeViewBmp);
        // The bar: the header's child that holds the volume holder (its
        // buttons have moved into their mButtons).
        std::shared_ptr<rt::DisplayObject> bar;
        for (const auto& child : dynamic_cast<rt::Container*>(screens->birdsEyeViewHeader.get())->children())
            if (childOf(child, "volNull_mc")) bar = child;
        ASSERT_TRUE(bar);
        // Measured afresh at each call and in stage coordinates, so the same lambda can show later
        // that the drag did not move the bar.
        auto barBottom = [&] { return bar->getBounds(&runtime.stage()).bottom(); };
        // The same edge in the parent's coordinates, which is where the art draws it. On the phone
        // it must equal the stage value, which holds while the header stands unmoved and unscaled
        // on the stage.
        const double drawn = bar->getBounds(bar->parent()).bottom();
        ASSERT_TRUE(childOf(bar, "plank_mc"));
        const rt::Rect plank = childOf(bar, "plank_mc")->getBounds(&runtime.stage());
        if (c.dual) {
            EXPECT_NEAR(barBottom(), c.h, 0.01);
            // The plank may run past an edge by less than 3 but must not fall short of it: a gap
            // would show the map beside the bar.
            EXPECT_TRUE(plank.left() <= 0 && plank.left() > -3) << "the plank reaches the stage's left edge, "
                                                                << plank.left();
            EXPECT_TRUE(plank.right() >= c.w && plank.right() < c.w + 3) << "and its right edge, " << plank.right();
        } else {
            EXPECT_NEAR(barBottom(), drawn, 0.01) << "the phone's bar stays where it is drawn";
            EXPECT_DOUBLE_EQ(childOf(bar, "plank_mc")->scaleX(), 3.8) << "and so does its plank";
        }
        const double atOpen = barBottom();
        const double w = screens->birdsEyeViewBmp->width(), h = screens->birdsEyeViewBmp->height();
        screens->birdsEyeLButtonDown(0, 0);
        screens->onLDrag(-9000, -9000);
        // The limits come from the stage's size and not from the fixed 760 x 540, so a wider stage
        // leaves the picture less room to travel.
        EXPECT_DOUBLE_EQ(screens->birdsEyeViewBmp->x(), c.w - w);
        EXPECT_DOUBLE_EQ(screens->birdsEyeViewBmp->y(), c.h - h) << "the picture's bottom on the stage's";
        EXPECT_DOUBLE_EQ(barBottom(), atOpen) << "the bar is still while the map is dragged";
        screens->onLDrag(9000, 9000);
        EXPECT_DOUBLE_EQ(screens->birdsEyeViewBmp->x(), 0);
        EXPECT_DOUBLE_EQ(screens->birdsEyeViewBmp->y(), 0);
        screens->close();
        EXPECT_TRUE(screens->idle());
    }
}

TEST_F(FarmTest, WalkerSectorsAndAtMostFiveWalking) {
    struct Case {
        double heading;
        const char* sprite;
    };
    // A sector owns its lower bound: 85 is ee and 84.9 is ff, 157 is aa and 156.9 is bb, -23 is ii
    // and 23 already hh. Both 180 and -180 give aa, and so does a heading that is no number, so a
    // sprite name comes back even then.
    const Case cases[] = {{90, "ee"}, {95, "dd"}, {85, "ee"}, {84.9, "ff"}, {-90, "mm"}, {180, "aa"},
                          {-180, "aa"}, {157, "aa"}, {156.9, "bb"}, {-157, "pp"}, {0, "ii"}, {23, "hh"},
                          {-23, "ii"}, {std::nan(""), "aa"}};
    for (const Case& c : cases) EXPECT_EQ(farmScreens::spriteForHeading(c.heading), c.sprite) << c.heading;

    host->farm = farmOf(220);  // eight built features and the pool: nine walkers
    screens->onShowFarm(false);
    ASSERT_TRUE(screens->walkers());
    EXPECT_EQ(screens->walkers()->size(), 9u);
    // walks adds one for each walker on screen in each frame, so it measures how often the check
    // inside the loop ran and not how many walks were begun.
    int most = 0, walks = 0;
    for (int f = 0; f < 1500; ++f) {
        runtime.stepFrames(1);
        most = std::max(most, screens->currentWalkerCount);
        for (auto& w : *screens->walkers())
            if (w->clip) {
                ++walks;
                // The sprite follows the heading, upright on screen.
                auto obj = childOf(w->clip, "obj");
                auto nObj = childOf(obj, "nObj");
                // nObj sits inside obj, so their rotations add up: obj turned by 30 needs nObj at
                // -30 for the pig to stay upright.
                EXPECT_NEAR(nObj->rotation(), -obj->rotation(), 1e-9);
            }
    }
    // Equality checks both sides of the limit: nine walkers do bring the count up to five, and no
    // frame shows a sixth.
    EXPECT_EQ(most, 5);
    EXPECT_GT(walks, 0);
    // Leaving the village while pigs may be walking has to reset the count and drop the list, or a
    // timer still pending could start a walk for a village that is gone.
    screens->exitBirdsEye();
    EXPECT_EQ(screens->currentWalkerCount, 0);
    EXPECT_FALSE(screens->walkers());
    runtime.advance(20000);  // no walk starts after the village closed
    EXPECT_EQ(screens->currentWalkerCount, 0);
    screens->close();
}

TEST_F(FarmTest, KeeperRevealOnTheDesktopWithSparks) {
    // Ten pigs is the number at which the Rec Center is finished, so this opening goes straight to
    // the village with the dialog over it.
    host->farm = farmOf(10);
    screens->onShowFarm(true);
    ASSERT_TRUE(screens->hasBirdsEyeView());
    ASSERT_TRUE(screens->newFeatureDialog);
    EXPECT_EQ(host->count("play Quota"), 1);
    // The village without the Rec Center.
    EXPECT_FALSE(childOf(childOf(screens->birdsEyeView, "n1_mc"), "farm_f1"));
    // Taking the dialog away is what carries out the reveal: the feature is put on its holder, the
    // map is centred on it and the sparks begin.
    screens->removeNewFeatureDialog();
    EXPECT_FALSE(screens->newFeatureDialog);
    auto holder = childOf(screens->birdsEyeView, "n1_mc");
    EXPECT_TRUE(childOf(holder, "farm_f1"));
    EXPECT_DOUBLE_EQ(screens->birdsEyeView->x(), 380 - holder->x());
    ASSERT_TRUE(screens->particles());
    // 70 sparks at one a frame, then one per death, at most 10 a frame.
    int lastEmitted = 0;
    for (int f = 1; f <= 70; ++f) {
        runtime.stepFrames(1);
        EXPECT_EQ(screens->emitted(), f);
    }
    lastEmitted = screens->emitted();
    // Once the 70 are out the timer that fed them must be gone or no longer repeating, or the
    // fountain would grow without end.
    EXPECT_FALSE(screens->partTimer && screens->partTimer->isCyclic());
    int before = screens->particles()->numParticles();
    for (int f = 0; f < 60; ++f) {
        runtime.stepFrames(1);
        const int now = screens->particles()->numParticles();
        // From here on new sparks only replace dead ones, so the number alive may rise by no more
        // than the 10 allowed in a frame.
        EXPECT_LE(now, before + 10);
        before = now;
    }
    // The emitted count covers the opening 70 alone; sparks that replace dead ones do not raise
    // it.
    EXPECT_EQ(screens->emitted(), lastEmitted);
    EXPECT_GT(screens->particles()->numParticles(), 0) << "the fountain keeps going";
    screens->close();
    EXPECT_TRUE(screens->idle());
    EXPECT_EQ(host->liveButtons(), 0u);

    // The 11th pig: no reveal; 356: none either.
    for (int pigs : {11, 356}) {
        host->farm = farmOf(pigs);
        screens->onShowFarm(true);
        EXPECT_FALSE(screens->newFeatureDialog) << pigs;
        screens->close();
    }
}

TEST_F(FarmTest, FlattenedRevealShowsTheFeatureThenTheDialogAndClosingChangesNothing) {
    host->look.flattenBirdsEye = true;
    host->look.isPhone = true;
    host->farm = farmOf(25);
    screens->onShowFarm(true);
    // Here the dialog waits until the map's picture is ready, where the desktop shows it at once.
    EXPECT_FALSE(screens->newFeatureDialog);
    runtime.stepFrames(3);
    ASSERT_TRUE(screens->hasBirdsEyeView());
    ASSERT_TRUE(screens->newFeatureDialog);
    // Unlike on the desktop, the new feature already stands on the map behind the dialog, since
    // the map has been flattened with it. Removing the dialog therefore has nothing left to add
    // and starts no sparks.
    EXPECT_TRUE(childOf(childOf(screens->birdsEyeView, "n2_mc"), "farm_f2"));
    screens->removeNewFeatureDialog();
    EXPECT_FALSE(screens->particles());
    screens->close();
}

TEST_F(FarmTest, ClosingTheVillageRemovesItsDialogAndADialogWithoutAVillageRevealsNothing) {
    host->farm = farmOf(10);
    screens->onShowFarm(true);
    ASSERT_TRUE(screens->newFeatureDialog);
    screens->exitBirdsEye();
    EXPECT_FALSE(screens->newFeatureDialog);
    // If the pool is still open, the buttons registered under it are the ones that may remain; if
    // it is gone, none may. A button of the dialog or the village left behind would make the
    // numbers differ.
    EXPECT_EQ(host->liveButtons(), screens->myFarm ? host->buttons[screens->myFarm.get()].size() : 0u);
    // The dialog is opened with no village behind it. Its removal must not try to centre a map or
    // start a fountain.
    screens->showNewFeatureDialog(0, farm::getCurrentFeature(10, true));
    screens->removeNewFeatureDialog();
    EXPECT_FALSE(screens->particles());
    screens->close();
}

TEST_F(FarmTest, OpeningAndClosingAHundredTimesLeavesNothing) {
    // Taken before the first opening, so a single clip left on top by any round shows up as a
    // difference.
    const int onTopBefore = app->numChildren();
    for (int pigs : {0, 1, 9, 10, 30, 355}) {
        host->farm = farmOf(pigs);
        // 100 / 6 + 1 is 17 rounds for each of the six farms, 102 in all. The way of opening, the
        // way of closing and the frames between turn over at 2, 3 and 5 rounds, so no combination
        // comes back within the 17, and some closings come with no frame stepped at all.
        for (int i = 0; i < 100 / 6 + 1; ++i) {
            screens->onShowFarm(i % 2 == 0);
            if (!screens->hasBirdsEyeView()) screens->showBirdsEye();
            if (screens->newFeatureDialog) screens->removeNewFeatureDialog();
            runtime.stepFrames(i % 5);
            if (i % 3 == 0)
                screens->exitBirdsEyeAndPool();
            else if (i % 3 == 1)
                screens->exitBirdsEyeAndPoolToGame();
            else
                screens->close();
            ASSERT_TRUE(screens->idle()) << pigs << " " << i;
            ASSERT_EQ(host->liveButtons(), 0u) << pigs << " " << i;
            ASSERT_EQ(host->loops, 0) << "the farm music stops with the farm";
            ASSERT_EQ(app->numChildren(), onTopBefore) << "nothing stays on top";
        }
    }
    // Half a minute later, no timer left over from those rounds may have started a walker.
    runtime.advance(30000);
    EXPECT_EQ(screens->currentWalkerCount, 0);
}

TEST_F(FarmTest, MissingArtGivesOneTraceAndTheFarmStaysUsable) {
    // No farm screen class: nothing changes at all.
    host->missing = {"farm"};
    screens->onShowFarm(false);
    EXPECT_FALSE(screens->farmShown());
    // The missing screen has to be noticed before the host is told of an opening or the music
    // starts, since no closing would follow to undo them.
    EXPECT_EQ(host->count("beforeOpen"), 0);
    EXPECT_EQ(host->loops, 0);
    // The quotes are part of the search, so that a name such as farm_f3 is not counted as farm.
    EXPECT_EQ(host->tracesWith("\"farm\""), 1);

    // No features 3, no paths for place 2, no sprite "ii", no introduction
    // button: each named once, the rest works.
    host->missing = {"farm_f3", "w2_1", "w2_2", "w2_3", "w2_4", "ii", "fd1"};
    host->missingChildren["poolMsgNest"] = {"poolMsg_mc"};
    // The counts below must cover the openings from here on and not the trace just checked.
    host->traces.clear();
    host->farm = farmOf(1);
    screens->onShowFarm(true);
    EXPECT_TRUE(screens->myFarmUI->visible()) << "no Continue button: the bar stays";
    screens->close();
    host->farm = farmOf(100);
    screens->onShowFarm(false);
    ASSERT_TRUE(screens->hasBirdsEyeView());
    runtime.stepFrames(600);
    screens->close();
    // The same farm is opened a second time, so a name traced once per opening would be counted
    // twice and fail below.
    host->farm = farmOf(100);
    screens->onShowFarm(false);
    runtime.stepFrames(600);
    screens->close();
    EXPECT_EQ(host->tracesWith("farm_f3"), 1);
    EXPECT_EQ(host->tracesWith("poolMsg_mc"), 1);
    // At most one rather than exactly one, because a path that no pig set out on is not named at
    // all.
    for (const char* path : {"w2_1", "w2_2", "w2_3", "w2_4"}) EXPECT_LE(host->tracesWith(path), 1) << path;
    EXPECT_LE(host->tracesWith(" ii"), 1);
    // A feature dialog form that is missing: no dialog, the village stays.
    host->farm = farmOf(10);
    screens->onShowFarm(true);
    EXPECT_FALSE(screens->newFeatureDialog);
    EXPECT_TRUE(screens->hasBirdsEyeView());
    EXPECT_EQ(host->tracesWith("fd1"), 1);
    screens->close();
    EXPECT_TRUE(screens->idle());
}
