// Whole games played by the bot over seeds: rounds passed and missed, the
// consolation round, a game's end, each reached and left through its
// dialog's buttons, and games dropped mid-flight, mid-deal and mid-dialog,
// with the invariants checked at every step.
#include "RecordingShell.h"
#include "RoundBot.h"
#include "rounds/rules/EndDecision.h"

namespace {

using roundtest::EngineTest;
using roundtest::RoundBot;

class BotGames : public EngineTest {
protected:
    // A fresh board and engine per game, as the play screen builds them:
    // an engine's hit buttons take over the card table's "h1".."h4".
    void seeded(uint64_t seed) {
        freshShell();
        // Seeding comes before the engine is built, so whatever is drawn from this generator from
        // construction on follows the seed.
        context.random().seed(seed);
        fp = std::make_shared<fpClient>(*shell, "Hogpile");
        shell->pig.setEngine(fp.get());
    }
};

// Six seeds of three rounds each, played by the bot without its careless flag. What every game
// must show is checked inside the seed loop. Passed rounds, next-round presses and pile moves
// depend on the deal, so they are summed and need to turn up only once over the six games.
TEST_F(BotGames, AGoodBotPlaysRoundAfterRoundWithEveryInvariantHeld) {
    int nextRounds = 0, gameEnds = 0, moves = 0, nextRoundOks = 0;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        seeded(seed);
        RoundBot bot(*fp, runtime);
        for (int r = 1; r <= 3; ++r) {
            ASSERT_TRUE(bot.play(r)) << "seed " << seed << ": " << bot.broken;
            auto end = static_cast<rules::RoundEnd>(fp->lastRoundEnd);
            nextRounds += end == rules::RoundEnd::NextRound;
            gameEnds += rules::endsGame(end);
        }
        EXPECT_GT(bot.keys, 0);
        EXPECT_GT(bot.drags, 0) << "some cards went by the mouse";
        EXPECT_GT(bot.buttonClicks, 0) << "some by the hit buttons";
        EXPECT_GT(bot.pileClicks, 0) << "some by a click on the pile";
        EXPECT_GT(bot.screenClicks, 0) << "a between-rounds screen clicked away";
        // Four miss counters, compared with a zero-filled array, so a single miss of one kind
        // fails the seed.
        EXPECT_EQ(bot.misses, (std::array<int, 4>{})) << "every drag, click and key placed its card";
        EXPECT_EQ(bot.moveMisses, 0) << "every move between piles took";
        moves += bot.moves;
        nextRoundOks += bot.dialogPressesOf("eorW");
        EXPECT_GE(bot.okPresses, 3) << "the dealer's OK pressed by the mouse each round";
        fp.reset();
    }
    EXPECT_GT(nextRounds, 0) << "the good bot passes rounds";
    EXPECT_GT(nextRoundOks, 0) << "and goes on by the next-round dialog's OK";
    EXPECT_GT(moves, 0) << "cards moved between piles for a 21, their penalty counted in the score";
}

// The third constructor argument makes the bot careless. Missing the first round leads to the
// consolation round, and missing the second ends the game. play(n) returns while the dialog that
// closes round n is still to be answered, and the next play() presses its buttons. That is why the
// press counts are read only after play(3).
TEST_F(BotGames, ACarelessBotMissesItsQuotaAndGetsTheConsolationRoundThenTheGameEnds) {
    seeded(7);
    RoundBot bot(*fp, runtime, true);
    ASSERT_TRUE(bot.play(1)) << bot.broken;
    EXPECT_EQ(static_cast<rules::RoundEnd>(fp->lastRoundEnd), rules::RoundEnd::Consolation);
    ASSERT_TRUE(bot.play(2)) << bot.broken;
    auto end = static_cast<rules::RoundEnd>(fp->lastRoundEnd);
    EXPECT_TRUE(rules::endsGame(end));
    EXPECT_EQ(end, rules::RoundEnd::Keeper) << "a farm without pigs keeps the pig";
    ASSERT_TRUE(bot.play(3)) << "a new game follows: " << bot.broken;
    // The keys join a dialog's name and a button's name with a space. An absent key reads as 0 and
    // so fails the check.
    EXPECT_EQ(bot.dialogPresses["eorC ok_mBtn"], 1) << "the consolation left by its OK";
    EXPECT_EQ(bot.dialogPresses["eorK2 ok_mBtn"], 1) << "the keeper dialog's OK opens the winner dialog";
    EXPECT_EQ(bot.dialogPresses["winnerNest farm_mBtn"], 1) << "a first pig: Continue to the farm";
    EXPECT_EQ(bot.dialogPresses["winnerNest playAgain_mBtn"], 1) << "then play again";
    int gameOvers = 0;
    // rfind with position 0 matches only at the start of the string, so this counts calls that
    // begin with "gameOver", whatever arguments follow.
    for (auto& c : shell->calls) gameOvers += c.rfind("gameOver", 0) == 0;
    EXPECT_EQ(gameOvers, 1);
    EXPECT_EQ(shell->count("updateFarm"), 1) << "the kept pig joins the farm once";
    EXPECT_EQ(shell->count("submitScore"), 1);
    EXPECT_EQ(shell->count("onShowFarm Keeper"), 1);
    EXPECT_EQ(shell->keeperCount, 1);
}

// A hundred games over seeds, half of them by the careless bot, which ends
// its game in two rounds; the sanitizer build runs them too.
TEST_F(BotGames, AHundredSeededGamesKeepEveryInvariant) {
    int ended = 0;
    for (uint64_t seed = 100; seed < 200; ++seed) {
        seeded(seed);
        // Odd seeds get the careless bot: 101, 103 and so on to 199, fifty games in all.
        RoundBot bot(*fp, runtime, seed % 2 == 1);
        ASSERT_TRUE(bot.play(2)) << "seed " << seed << ": " << bot.broken;
        ended += rules::endsGame(static_cast<rules::RoundEnd>(fp->lastRoundEnd));
        // seeded() gave the pig a raw pointer to this engine, so it is cleared before the engine
        // is released.
        shell->pig.setEngine(nullptr);
        fp.reset();
    }
    // Fifty is the careless half alone; a good bot that misses its quota in round two may add to
    // it.
    EXPECT_GE(ended, 50) << "every careless game has ended";
}

// The same careless play as in the keeper test, but with three pigs on the farm, which turns the
// second miss from Keeper into RunAway. The farm must be filled before the round is decided.
TEST_F(BotGames, ARunawayWhenTheFarmHasPigs) {
    seeded(8);
    shell->farmPigs = 3;
    RoundBot bot(*fp, runtime, true);
    ASSERT_TRUE(bot.play(2)) << bot.broken;
    EXPECT_EQ(static_cast<rules::RoundEnd>(fp->lastRoundEnd), rules::RoundEnd::RunAway);
    ASSERT_TRUE(bot.play(3)) << "a new game follows the ran-away dialog: " << bot.broken;
    EXPECT_EQ(bot.dialogPresses["eorL ok_mBtn"], 1) << "the ran-away dialog left by its OK";
    EXPECT_EQ(shell->count("pigRunAway"), 1);
    EXPECT_EQ(shell->runawayCount, 1);
    EXPECT_EQ(shell->count("updateFarm"), 0) << "a pig that ran away joins no farm";
}

TEST_F(BotGames, GamesDroppedMidFlightMidDealAndMidDialogLeaveNothingRunning) {
    // The order matters: the test below for "when >= MidDialog" takes in MidDealer too, since that
    // case goes through the dealer's dialog first. The value also picks the seed, 20 to 23.
    enum When { MidDeal, MidFlight, MidDialog, MidDealer };
    for (int when : {MidDeal, MidFlight, MidDialog, MidDealer}) {
        SCOPED_TRACE(when);
        seeded(20 + static_cast<uint64_t>(when));
        RoundBot bot(*fp, runtime);
        fp->interMouseDown();
        // At 1300 the new-game timer is still waiting; by 3000 the deal is over, so a key can
        // place a card.
        run(when == MidDeal ? 1300 : 3000);
        if (when == MidDeal) {
            EXPECT_TRUE(fp->newGameTimer) << "dropped in the new-game wait";
        } else {
            ASSERT_FALSE(fp->inDeal);
            fp->onKey("1");
            bool flying = false;
            for (auto& c : fp->cardSprites) flying |= c->isFlying();
            EXPECT_TRUE(flying) << "a placed card in flight";
            if (when >= MidDialog) {
                fp->stopRoundEarly();
                EXPECT_TRUE(fp->playDealerOpen) << "the dealer's dialog up";
            }
            if (when == MidDealer) {
                fp->doPlayDealer();
                run(1500);
                EXPECT_TRUE(fp->dealerTimerRuns()) << "the dealer's results coming";
            }
        }
        shell->pig.setEngine(nullptr);
        fp->cancelControllers();
        fp.reset();
        // The counts are taken after the engine is gone, so calls made while it was being
        // cancelled are not held against it. The long run that follows gives any leftover timer
        // time to fire and show up as an extra call or trace line.
        const auto calls = shell->calls.size();
        const auto lines = log.lines.size();
        run(20000);
        EXPECT_EQ(shell->calls.size(), calls) << "a dropped engine reached the shell: " << shell->calls.back();
        EXPECT_EQ(log.lines.size(), lines) << "a dropped engine traced: " << log.lines.back();
    }
}

}  // namespace

namespace {

// Games dropped at their end: the round dialog entering, the winner dialog
// up, the run-away playing and the name entry waiting. Whatever waited is
// done as the engine's controllers are cancelled (a kept pig joins the
// farm, the game is reported), and after that nothing reaches the shell.
TEST_F(BotGames, GamesDroppedInTheirEndDialogsLeaveNothingRunning) {
    enum When { RoundDialogEntering, WinnerUp, RunAwayPlaying, NameEntryWaiting };
    for (int when : {RoundDialogEntering, WinnerUp, RunAwayPlaying, NameEntryWaiting}) {
        SCOPED_TRACE(when);
        seeded(30 + static_cast<uint64_t>(when));
        if (when == RunAwayPlaying) {
            shell->farmPigs = 3;
            // Holds the run-away open, so its end callback is still pending when the engine is
            // dropped.
            shell->runAwayAtOnce = false;
        }
        // Set only for the last case, where the end of the game then waits for a name before
        // anything is recorded.
        shell->defaultName = when == NameEntryWaiting;
        RoundBot bot(*fp, runtime, true);
        // Round one stops at the consolation dialog; the other three cases need the end of the
        // game, which comes with round two.
        ASSERT_TRUE(bot.play(when == RoundDialogEntering ? 1 : 2)) << bot.broken;
        if (when == RoundDialogEntering) {
            run(100);
            ASSERT_TRUE(fp->roundDlg && fp->roundChildBmp) << "the consolation dialog comes in as a picture";
        } else if (when == WinnerUp) {
            // Plays on in short slices and stops once the winner dialog is up. An unbounded
            // play(3) would press through it into a new game. The result is ignored because round
            // three is not meant to be reached here.
            for (int i = 0; i < 100 && !fp->isWinnerDlg(); ++i) bot.play(3, 100);
            ASSERT_TRUE(fp->isWinnerDlg());
        } else if (when == RunAwayPlaying) {
            ASSERT_TRUE(shell->runAwayEnd) << "the run-away plays";
        } else {
            ASSERT_TRUE(fp->nameEntryPending);
            EXPECT_EQ(shell->count("updateFarm"), 0) << "nothing is recorded before the name";
        }
        auto endOfGameCalls = [&] {
            int n = 0;
            for (auto& c : shell->calls) n += c.rfind("gameOver", 0) == 0 || c.rfind("sendGameOverMessage", 0) == 0;
            return n;
        };
        shell->pig.setEngine(nullptr);
        fp->cancelControllers();
        if (when != RoundDialogEntering) {
            // One report is two calls, gameOver and sendGameOverMessage. The consolation case is
            // left out because its game has not ended.
            EXPECT_EQ(endOfGameCalls(), 2) << "the game reported once";
        }
        // The conditional binds last, so either of the two kept-pig cases expects 1. A consolation
        // round or a run-away adds nothing to the farm.
        EXPECT_EQ(shell->count("updateFarm"), when == WinnerUp || when == NameEntryWaiting ? 1 : 0);
        EXPECT_FALSE(fp->showingRoundDlg());
        fp.reset();
        const auto calls = shell->calls.size();
        const auto lines = log.lines.size();
        // Delivers the late answers the shell was still holding. With the engine gone they must
        // change nothing, which the counts taken just above prove.
        shell->finishRunAway();
        shell->finishNameEntry();
        run(20000);
        EXPECT_EQ(shell->calls.size(), calls) << "a dropped engine reached the shell: " << shell->calls.back();
        EXPECT_EQ(log.lines.size(), lines) << "a dropped engine traced: " << log.lines.back();
    }
}

}  // namespace
