// The doggy bag on the manual clock: throws into the bag, the bag put away
// at a round's end, the bag entrance, eating down to the leftover (bag
// kept or gone for good), the descent when the last up-flight lands first,
// a class change while eating, the hiccup and tummy draws, and teardown at
// every step of the eating.
#include "PigFixture.h"

namespace pigtest {
namespace {

class BagTest : public PigTest {
protected:
    // The pig enters for a new round holding a bag of n snacks.
    void enterWithBag(int n, int startWeight = 0) {
        makePig(startWeight);
        host->bag = n;
        pig->waitPigEnter();
        pig->ensurePigEnter();
        ASSERT_TRUE(runUntil([&] { return !pig->pigIsEntering() && !pig->pigEnteringDoggie(); }, 5000));
    }
    int bagFrame() {
        auto c = std::dynamic_pointer_cast<rt::MovieClip>(pig->baganim->getChildByName("bag_mc"));
        return c ? c->currentFrame() : -1;
    }
    // Between rounds: the pig leaves and enters again, bringing its bag out.
    void nextRound() {
        pig->hideDoggy();
        pig->waitPigEnter();
        pig->newRound();
        pig->ensurePigEnter();
        ASSERT_TRUE(runUntil([&] { return !pig->pigIsEntering() && !pig->pigEnteringDoggie(); }, 5000));
    }
    bool bagShown() { return pig->baganim && pig->baganim->parent() == app->display.get(); }
    void eat(int quota) {
        pig->eatExtraSnacks(quota);
        ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    }
};

TEST_F(BagTest, AThrowBeyondTheQuotaBringsTheBagOutAndDropsTheSnackIntoIt) {
    makePig();
    pig->givePigSnack(3, 1);
    EXPECT_TRUE(pig->pigDoggy);
    EXPECT_EQ(host->bag, 3);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    EXPECT_TRUE(bagShown());
    EXPECT_EQ(bagFrame(), 4) << "the bag shows 3";
    EXPECT_EQ(host->count("updateWeight"), 0) << "a throw into the bag adds no weight";
    EXPECT_EQ(pig->currPigStage, 0);
    EXPECT_EQ(host->count("cue SnackTossSack"), 1);
    EXPECT_EQ(std::count(headLabels.begin(), headLabels.end(), "mOpenA"), 0) << "the mouth stays shut";
    // A repair: doggy off while the bag holds snacks brings it out again and restarts the count at 0.
    pig->pigDoggy = false;
    pig->givePigSnack(0, 1);
    EXPECT_TRUE(pig->pigDoggy);
    EXPECT_EQ(host->bag, 0);
}

TEST_F(BagTest, TheBagGoesAwayAtTheRoundsEndComesBackWithTheEntranceAndIsEatenToTheQuota) {
    makePig();
    for (int b = 1; b <= 5; ++b) pig->givePigSnack(b, 1);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack() && pig->snackQueue.empty(); }));
    EXPECT_EQ(host->bag, 5);
    EXPECT_EQ(bagFrame(), 6);
    // The round ends: the bag goes behind the pig's back, mode and count kept.
    pig->putBagAway();
    ASSERT_TRUE(runUntil([&] { return !bagShown() && !pig->baganim2->parent(); }, 3000));
    run(200);
    EXPECT_TRUE(pig->pigDoggy);
    EXPECT_EQ(host->bag, 5);
    EXPECT_EQ(onLayer("bagBh1"), 0);
    // The pig leaves and enters for the next round; the bag comes out and the HUD stays locked.
    pig->hideDoggy();
    pig->waitPigEnter();
    pig->newRound();  // the engine's call at each entry
    pig->ensurePigEnter();
    EXPECT_TRUE(host->hudLocked);
    ASSERT_TRUE(runUntil([&] { return !pig->pigIsEntering(); }, 3000));
    EXPECT_TRUE(pig->pigEnteringDoggie());
    ASSERT_TRUE(runUntil([&] { return !pig->pigEnteringDoggie(); }, 3000));
    EXPECT_TRUE(bagShown());
    EXPECT_TRUE(host->hudLocked) << "the lock stays after a bag entrance";
    EXPECT_EQ(host->count("cue Oink1"), 0);
    // The round engine's question, then the eating: all five toward quota 11.
    EXPECT_TRUE(pig->wantsExtraSnacks(11));
    host->log.clear();
    eat(11);
    EXPECT_EQ(host->count("updateWeight"), 5);
    EXPECT_EQ(host->count("updateCountWinners 1"), 5);
    EXPECT_EQ(pig->currPigStage, 5);
    auto cues = host->cues();
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "SnackBagOut"), 5);
    EXPECT_TRUE(inOrder(cues, {"sn1", "sn2", "sn3", "sn4", "sn5"}));
    EXPECT_FALSE(pig->pigDoggy) << "the empty bag is put away for good";
    EXPECT_FALSE(bagShown());
    EXPECT_FALSE(pig->wantsExtraSnacks(11));
    EXPECT_TRUE(inOrder(callsOnly(), {"vendor lookAtPig", "unlockHud"}));
    EXPECT_FALSE(host->hudLocked);
    EXPECT_EQ(pig->flightsInAir(), 0u);
    EXPECT_EQ(app->display->numChildren(), 1);
}

TEST_F(BagTest, ABagOfFourteenTowardElevenKeepsThreeAndThePigHoldsIt) {
    enterWithBag(14);
    EXPECT_TRUE(pig->wantsExtraSnacks(11));
    pig->eatExtraSnacks(11);
    int tosses = 0;
    ASSERT_TRUE(runUntil([&] {
        const int tossed = host->count("updateCountWinners 1");
        if (tossed != tosses) {
            tosses = tossed;
            EXPECT_EQ(pig->wantsExtraSnacks(11), tossed < 11) << "after toss " << tossed;
        }
        return !pig->waitingSnack();
    }));
    EXPECT_EQ(host->bag, 3);
    EXPECT_EQ(host->count("updateWeight"), 11);
    EXPECT_TRUE(pig->pigDoggy);
    EXPECT_TRUE(bagShown()) << "the pig keeps holding the bag";
    EXPECT_EQ(bagFrame(), 4);
    EXPECT_EQ(pig->pigbody()->currentFrameLabel(), "bArmB");
}

TEST_F(BagTest, TheDescentWaitsSevenHundredMillisecondsOnceEvenWhenTheLastFlightLandsBeforeTheBag) {
    for (bool shortFlight : {false, true}) {
        SCOPED_TRACE(shortFlight ? "the up-flight lands before tossB" : "the bag reaches tossB first");
        fresh();
        if (shortFlight) host->substitute["exSnack1"] = "exSnackShort1";
        enterWithBag(2);
        pig->eatExtraSnacks(11);
        ASSERT_TRUE(runUntil([&] { return host->bag == 0 && pig->flightsInAir() == 0; }, 3000));
        ASSERT_TRUE(pig->descentWaiting()) << "the 700 ms wait runs";
        const auto started = runtime.clock().nowMs();
        ASSERT_TRUE(runUntil([&] { return host->count("updateWeight") == 1; }, 5000));
        EXPECT_GE(runtime.clock().nowMs() - started, 1400) << "700 ms, then the blink with the 700 ms pause";
        ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
        EXPECT_EQ(host->count("updateWeight"), 2);
        EXPECT_FALSE(pig->descentWaiting());
        pig.reset();
    }
}

TEST_F(BagTest, AClassChangeWhileEatingRebuildsTheBagInThePigsHand) {
    enterWithBag(5, 15);  // stage 11: the next bag snack crosses into class 2
    pig->eatExtraSnacks(3);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    EXPECT_EQ(pig->currPigStage, 14);
    EXPECT_EQ(pig->pighead()->className(), "h3");
    EXPECT_EQ(pig->baganim->className(), "bagFr3");
    EXPECT_TRUE(bagShown());
    EXPECT_EQ(onLayer("bagFr2") + onLayer("bagFr3"), 1) << "one bag in hand";
    EXPECT_EQ(pig->baganim->currentFrameLabel(), "tossA");
    EXPECT_EQ(bagFrame(), 3);
}

TEST_F(BagTest, HiccupAndShiftyGlanceFollowTheirDraws) {
    struct Case {
        int bagCount, quota;
        double draw;
        bool hiccup, shifty;
    } cases[] = {{2, 11, 0.9, false, true}, {3, 3, 0.5, true, true}, {3, 3, 0.4, false, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.bagCount * 100 + c.quota);
        fresh();
        host->rnd = SequenceRandom({1, 2, 3}, {c.draw});
        enterWithBag(c.bagCount);
        headLabels.clear();
        eat(c.quota);
        EXPECT_EQ(host->count("cue Hiccup1"), c.hiccup ? 1 : 0);
        EXPECT_EQ(std::count(headLabels.begin(), headLabels.end(), "shiftyA"), c.shifty ? 1 : 0);
        pig.reset();
    }
}

TEST_F(BagTest, ATummyRubComesOnlyAfterABigRoundAndAtMostTwicePerPig) {
    host->rnd = SequenceRandom({1, 2, 3}, {0.9});
    host->snackCount = 12;
    makePig();
    int rubs = 0;
    for (int round = 0; round < 3; ++round) {
        pig->givePigSnack(1, 1);
        ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
        pig->putBagAway();
        run(1500);
        nextRound();
        rubs = host->count("cue RubTummy1");
    }
    EXPECT_EQ(rubs, 2);
    host->snackCount = 11;
    pig->changePigSize(true);
    pig->givePigSnack(1, 1);
    ASSERT_TRUE(runUntil([&] { return !pig->waitingSnack(); }));
    pig->putBagAway();
    run(1500);
    EXPECT_EQ(host->count("cue RubTummy1"), 2) << "11 snacks won: no rub";
    EXPECT_EQ(traces.count("cannot play"), 0);
}

TEST_F(BagTest, TeardownAtAnyStepOfTheEatingLeavesNothingRunning) {
    enterWithBag(3);
    pig->eatExtraSnacks(11);
    int total = 0;
    ASSERT_TRUE(runUntil([&] { return ++total, !pig->waitingSnack(); }));
    for (int step = 0; step < total; step += 7) {
        SCOPED_TRACE(step);
        fresh();
        enterWithBag(3);
        pig->eatExtraSnacks(11);
        for (int i = 0; i < step; ++i) runtime.advance(10);
        pig->teardown();
        frameWatch = {};
        const auto logged = host->log;
        run(3000);
        EXPECT_EQ(host->log, logged) << "no later callback";
        EXPECT_FALSE(pig->waitingSnack());
        EXPECT_FALSE(pig->pigDoggy);
        EXPECT_EQ(host->bag, 0);
        EXPECT_FALSE(pig->descentWaiting());
        EXPECT_EQ(pig->flightsInAir(), 0u);
        EXPECT_EQ(app->display->numChildren(), 1) << "only the pig stands on the layer";
        EXPECT_FALSE(host->hudLocked);
        pig.reset();
    }
}

}  // namespace
}  // namespace pigtest
