// The round flow on the manual clock: the between-rounds screen, the
// shuffle, the new-game wait and the deal, turning up cards, abandoning.
#include "RecordingShell.h"
#include "farm/movieController.h"
#include "rounds/cardSpr.h"
#include "rounds/hand.h"
#include "rounds/rules/Shuffle.h"

namespace {

using roundtest::EngineTest;

using EngineFlowTest = EngineTest;

TEST_F(EngineFlowTest, TheBetweenRoundsScreenAnnouncesTheRoundAndItsQuotaThenPlaysThrough) {
    makeEngine();
    auto inter = std::dynamic_pointer_cast<rt::Container>(fp->interStitial);
    ASSERT_TRUE(inter);
    auto item = [&](const char* holder) {
        auto h = std::dynamic_pointer_cast<rt::Container>(inter->getChildByName(holder));
        return text(dynamic_cast<rt::TextField*>(h->getChildByName("item_txt").get()));
    };
    EXPECT_EQ(item("roundTxt_mc"), "Round 1");
    EXPECT_EQ(item("needsTxt_mc"), "\nYou'll need 9 snacks.");
    EXPECT_EQ(item("snackTxt_mc"), "All-beef Hotdogs");
    EXPECT_EQ(shell->cueCount("LevelUpMusic"), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<rt::Container>(inter->getChildByName("intSnack_mc"))->numChildren(), 1);
    // The clip's own frames carry it on: interB (pig removal), interE (end).
    run(2000);
    EXPECT_EQ(fp->pigRemovalRuns, 1);
    EXPECT_EQ(fp->interEndRuns, 1);
    EXPECT_FALSE(fp->interStitial);
    EXPECT_EQ(shell->cueCount("Shuffle"), 1);
    EXPECT_EQ(shell->count("fixSnackType 1"), 1);
}

TEST_F(EngineFlowTest, APressRunsThePigRemovalAndTheEndStepOnceEach) {
    // Before "interB" the press runs both steps; after it only the end step.
    for (int pressAt : {0, 600}) {
        makeEngine();
        run(pressAt);
        EXPECT_EQ(fp->pigRemovalRuns, pressAt == 0 ? 0 : 1);
        fp->interMouseDown();
        EXPECT_EQ(fp->pigRemovalRuns, 1) << pressAt;
        EXPECT_EQ(fp->interEndRuns, 1) << pressAt;
        EXPECT_EQ(shell->count("stopCue 1"), 1) << "the level-up music stops";
        run(2000);
        EXPECT_EQ(fp->pigRemovalRuns, 1) << "no second pig removal after the press at " << pressAt;
        EXPECT_EQ(fp->interEndRuns, 1);
        fp.reset();
        shell->calls.clear();
        shell->cues.clear();
    }
}

TEST_F(EngineFlowTest, ASecondRequestWhileTheScreenShowsDoesNothing) {
    makeEngine();
    auto first = fp->interStitial;
    fp->startInterstitial(3);
    EXPECT_EQ(fp->interStitial, first);
    EXPECT_EQ(shell->cueCount("LevelUpMusic"), 1);
}

TEST_F(EngineFlowTest, TheShuffleTakesTheKthUndrawnCardAndRedrawsTheDealersSecondCard) {
    // k = 1 every time takes the second undrawn card: 1, 2, ... 51, and
    // last the one left, 0. The dealer's cards: 5, then 5 again (redrawn)
    // and 7.
    std::vector<int> draws(51, 1);
    draws.insert(draws.end(), {0, 5, 5, 7});
    makeEngine(std::make_shared<SequenceRandom>(draws));
    fp->interMouseDown();
    EXPECT_EQ(fp->deckInfo[0], 1);
    EXPECT_EQ(fp->deckInfo[1], 2);
    EXPECT_EQ(fp->deckInfo[50], 51);
    EXPECT_EQ(fp->deckInfo[51], 0);
    EXPECT_EQ(fp->deckInfo[52], 5);
    EXPECT_EQ(fp->deckInfo[53], 7);
}

TEST_F(EngineFlowTest, ANewGameWaitsForThePigThenDealsFourCardsAndTurnsTheFirstUpCard) {
    makeEngine();
    fp->interMouseDown();
    ASSERT_TRUE(fp->newGameTimer);
    EXPECT_TRUE(fp->cardGridVisible);
    run(1190);
    EXPECT_EQ(fp->roundNumber, -1) << "nothing before the first 1200 ms tick";
    run(20);
    EXPECT_EQ(shell->pig.entrances, 1) << "the first tick starts the pig's entrance";
    EXPECT_EQ(shell->pig.newPigs, 1);
    EXPECT_FALSE(fp->cardGridVisible);
    run(1200);
    EXPECT_EQ(fp->roundNumber, 0);
    EXPECT_FALSE(fp->newGameTimer);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(fp->hands[static_cast<size_t>(p)]->cards, std::vector<int>{p});
        EXPECT_EQ(fp->cardPiles[static_cast<size_t>(p)], p);
    }
    EXPECT_EQ(fp->currDealerCard, 4);
    EXPECT_EQ(fp->cardsLeft, 47);
    EXPECT_EQ(shell->beginGameMessages, 1);
    EXPECT_FALSE(fp->keysDisabled);
    EXPECT_EQ(shell->vendor.deals, 1);
    // The vendor answers a frame later; the card then flies to the deal place.
    run(500);
    EXPECT_EQ(fp->cardSprites[4]->getPosition().x, 340);
    EXPECT_EQ(fp->cardSprites[4]->getPosition().y, 150);
    EXPECT_FALSE(fp->inDeal);
}

TEST_F(EngineFlowTest, TheBagIsEatenDownToTheNextQuotaOnA300msTickBeforeTheDeal) {
    makeEngine();
    fp->roundNumber = 0;  // a round played, its quota met
    fp->numwinners = 9 + 14;
    shell->bag = 14;
    fp->startInterstitial(1);
    fp->interMouseDown();
    run(1210);  // the pig enters
    run(1200);  // the bag: eaten down to what exceeds quota 11
    EXPECT_EQ(shell->count("eatExtraSnacks 11"), 1);
    EXPECT_EQ(shell->bag, 3);
    EXPECT_EQ(shell->pig.bagSnacksEaten, 11);
    EXPECT_EQ(fp->pigWeight, 4 + 11);
    ASSERT_TRUE(fp->newGameTimer);
    EXPECT_DOUBLE_EQ(fp->newGameTimer->getTimeOut(), 300);
    run(310);
    EXPECT_EQ(fp->roundNumber, 1);
    EXPECT_EQ(fp->numwinners, 14) << "the carry-over counts toward the new round";
    EXPECT_EQ(shell->beginGameMessages, 0) << "only round 0 sends the begin-game message";
}

TEST_F(EngineFlowTest, TheFinishBannerShowsFromTheFifthLastCardOn) {
    makeEngine();
    toFirstUpCard();
    for (int pile = 0; fp->currDealerCard < 46; pile = (pile + 1) % 4) {
        fp->handleDealToHand(pile);
        run(400);
    }
    EXPECT_EQ(shell->finishRoundShown, 0);
    fp->handleDealToHand(0);
    EXPECT_EQ(fp->currDealerCard, 47);
    EXPECT_EQ(fp->cardsLeft, 4);
    EXPECT_EQ(shell->finishRoundShown, 1);
    run(400);
    fp->handleDealToHand(1);
    EXPECT_EQ(shell->finishRoundShown, 2);
}

TEST_F(EngineFlowTest, ForcingANewGameEmptiesTheBagAndCancelsTheRoundsTimers) {
    makeEngine();
    toFirstUpCard();
    shell->bag = 3;
    fp->forceNewGame();
    EXPECT_TRUE(fp->newGameRequired);
    EXPECT_EQ(shell->bag, 0);
    EXPECT_EQ(fp->prevSnacksInBag, 0);
    EXPECT_EQ(shell->count("putBagAway"), 1);
    EXPECT_FALSE(fp->idleTimer);
    EXPECT_FALSE(fp->blinkTimer);
}

}  // namespace

namespace {

using roundtest::EngineTest;

using EngineResumeTest = EngineTest;

// A progress point resumes by its round, whatever its score, and its
// values are taken once: the game after it starts from scratch.
TEST_F(EngineResumeTest, AProgressPointWithAScoreOfZeroResumesItsRoundAndWeight) {
    shell->bag = 2;
    // Known deals: a shuffle whose opening cards score would make the
    // fresh game's score depend on the draw.
    fp = std::make_shared<fpClient>(*shell, "Hogpile", 0, 37, 2, false, clubsFirstDeals());
    shell->pig.setEngine(fp.get());
    EXPECT_TRUE(fp->newGameRequired);
    fp->interMouseDown();
    run(3000);
    EXPECT_EQ(fp->roundNumber, 2);
    EXPECT_GE(fp->pigWeight, 37);
    EXPECT_EQ(fp->restore_Round, -1) << "used once";
    EXPECT_EQ(shell->pig.newPigs, 0) << "the pig the shell built stays";
    fp->forceNewGame();
    fp->doNewGame();
    run(3000);
    EXPECT_EQ(fp->roundNumber, 0) << "the next game starts afresh";
    EXPECT_EQ(fp->gameScore, 0);
}

TEST_F(EngineResumeTest, TheBackgroundKeepsTheSecondsLeftForTheNextPlacement) {
    makeEngine();
    toFirstUpCard();
    fp->onKey("2");
    run(34400);  // 35.6 s left
    fp->goBackground();
    EXPECT_EQ(fp->recoveryTimeLeft, 35);
    EXPECT_FALSE(fp->timeRunning);
    EXPECT_FALSE(fp->blinkTimer);
    run(10000);
    fp->onKey("3");
    EXPECT_EQ(text(hud("timer_txt")), ":35");
    run(1000);
    EXPECT_EQ(text(hud("timer_txt")), ":34");
    run(33600);  // 0.4 s left
    fp->goBackground();
    EXPECT_EQ(fp->recoveryTimeLeft, -1) << "the last fraction of a second";
    fp->onKey("4");
    run(300);
    EXPECT_TRUE(fp->playDealerOpen) << "over at the clock's next tick";
}

}  // namespace
