// The round engine's test bot plays whole games with the real pig in the
// engine's recording shell: every award is thrown, caught or bagged and
// eaten by clip ends on the stepped frames, the bag is eaten before the
// next round, so the rounds go on; and the pig has grown one stage for
// every pound the engine counted.
#include "PigFixture.h"
#include "RecordingShell.h"
#include "RoundBot.h"

namespace {

// The engine's hooks reach the engine; the rest is recorded as in the pig's tests.
class EngineHost : public pigtest::RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void updateWeight() override {
        if (engine) engine->updateWeight();
    }
    void updateCountWinners(bool bagMode) override {
        if (engine) engine->updateCountWinners(bagMode);
    }
    int getQuotaCount() override { return engine ? engine->getQuotaCount() : 12; }
    int getSnackCount() override { return engine ? engine->getSnackCount() : 0; }
    int& snacksInBag() override { return *bagOf; }
    fpClientBase* engine = nullptr;
    int* bagOf = nullptr;
};

// The recording shell with its pig calls answered by a piggy.
class PigShell : public roundtest::RecordingShell {
public:
    PigShell(roundtest::TestApp& app, piggy& p) : RecordingShell(app), real(p) {}
    void waitPigEnter() override { real.waitPigEnter(); }
    void ensurePigEnter() override { real.ensurePigEnter(); }
    bool pigIsEntering() override { return real.pigIsEntering(); }
    bool pigEnterAnimating() override { return real.pigEnterAnimating(); }
    bool pigEnteringDoggie() override { return real.pigEnteringDoggie(); }
    bool waitingSnack() override { return real.waitingSnack(); }
    void changePigSize(bool newPig) override { real.changePigSize(newPig); }
    void setSnacksInBagNumber() override { real.setSnacksInBagNumber(); }
    void newRound() override { real.newRound(); }
    bool wantsExtraSnacks(int q) override { return real.wantsExtraSnacks(q); }
    void eatExtraSnacks(int q) override {
        ++bagEatings;
        real.eatExtraSnacks(q);
    }
    int bagEatings = 0;
    void putBagAway() override { real.putBagAway(); }
    void hideDoggy() override { real.hideDoggy(); }
    void givePigSnack(int bagCount, int snacks) override {
        throws.push_back({bagCount, snacks});
        real.givePigSnack(bagCount, snacks);
    }
    void lookAtBoard() override { real.lookAtBoard(); }
    void blink() override { real.blink(); }
    void doOink() override { real.doOink(); }
    void gameIdleAnim() override { real.gameIdleAnim(); }
    piggy& real;
};

class PigBotGames : public roundtest::EngineTest {};

TEST_F(PigBotGames, TheBotPlaysGamesWithTheRealPigAndThePigGrowsWithTheWeight) {
    int bagThrows = 0, bagEatings = 0;
    for (uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        context.random().seed(seed);
        for (auto* clip : {&shell->infoClip, &shell->tableClip})
            if (*clip && (*clip)->parent()) (*clip)->parent()->removeChild(clip->get());
        EngineHost host(*app);
        int bag = 0;
        host.bagOf = &bag;
        piggy pig(host);
        pig.root()->setPosition(165, 320);
        app->display->addChild(pig.root());
        pig.changePigSize(true);
        auto pigShell = std::make_unique<PigShell>(*app, pig);
        host.bagOf = &pigShell->bag;
        fp = std::make_shared<fpClient>(*pigShell, "Hogpile");
        host.engine = fp.get();
        roundtest::RoundBot bot(*fp, runtime);
        ASSERT_TRUE(bot.play(3)) << bot.broken;
        for (int t = 0; t < 10000 && pig.waitingSnack(); t += 10) runtime.advance(10);
        ASSERT_FALSE(pig.waitingSnack());
        EXPECT_GT(fp->pigWeight, 4);
        EXPECT_EQ(pig.currPigStage, fp->pigWeight - 4) << "one stage for every pound";
        for (auto& t : pigShell->throws) bagThrows += t.first > 0;
        bagEatings += pigShell->bagEatings;
        EXPECT_EQ(pig.flightsInAir(), 0u);
        host.engine = nullptr;
        fp.reset();
        pig.teardown();
        app->display->removeChild(pig.root().get());
        for (auto* clip : {&pigShell->infoClip, &pigShell->tableClip})
            if (*clip && (*clip)->parent()) (*clip)->parent()->removeChild(clip->get());
    }
    EXPECT_GT(bagThrows, 0) << "some awards went into the bag";
    EXPECT_GT(bagEatings, 0) << "and some bags were eaten before a round";
}

}  // namespace
