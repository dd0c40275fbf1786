// Whole games played by the bot over seeds: rounds passed and missed, the
// consolation round, a game's end, and games dropped mid-flight, mid-deal
// and mid-dialog, with the invariants checked at every step.
#include "RecordingShell.h"
#include "RoundBot.h"
#include "rounds/rules/EndDecision.h"

namespace {

using roundtest::EngineTest;
using roundtest::RoundBot;

class BotGames : public EngineTest {
protected:
    void seeded(uint64_t seed) {
        context.random().seed(seed);
        fp = std::make_shared<fpClient>(*shell, "Hogpile");
        shell->pig.setEngine(fp.get());
    }
};

TEST_F(BotGames, AGoodBotPlaysRoundAfterRoundWithEveryInvariantHeld) {
    int nextRounds = 0, gameEnds = 0;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        seeded(seed);
        RoundBot bot(*fp, runtime);
        for (int r = 1; r <= 3; ++r) {
            ASSERT_TRUE(bot.play(r)) << "seed " << seed << ": " << bot.broken;
            auto end = static_cast<rules::RoundEnd>(fp->lastRoundEnd);
            nextRounds += end == rules::RoundEnd::NextRound;
            gameEnds += rules::endsGame(end);
        }
        EXPECT_GT(bot.placements, 0);
        EXPECT_GT(bot.drags, 0) << "some cards went by the mouse";
        EXPECT_GE(bot.okPresses, 3) << "the dealer's OK pressed by the mouse each round";
        fp.reset();
    }
    EXPECT_GT(nextRounds, 0) << "the good bot passes rounds";
}

TEST_F(BotGames, ACarelessBotMissesItsQuotaAndGetsTheConsolationRoundThenTheGameEnds) {
    seeded(7);
    RoundBot bot(*fp, runtime, true);
    ASSERT_TRUE(bot.play(1)) << bot.broken;
    EXPECT_EQ(static_cast<rules::RoundEnd>(fp->lastRoundEnd), rules::RoundEnd::Consolation);
    ASSERT_TRUE(bot.play(2)) << bot.broken;
    auto end = static_cast<rules::RoundEnd>(fp->lastRoundEnd);
    EXPECT_TRUE(rules::endsGame(end));
    EXPECT_EQ(end, rules::RoundEnd::Keeper) << "a farm without pigs keeps the pig";
    bool over = false;
    for (auto& c : shell->calls) over |= c.rfind("gameOver", 0) == 0;
    EXPECT_TRUE(over);
    ASSERT_TRUE(bot.play(3)) << "a new game follows: " << bot.broken;
}

// A hundred games over seeds, half of them by the careless bot, which ends
// its game in two rounds; the sanitizer build runs them too.
TEST_F(BotGames, AHundredSeededGamesKeepEveryInvariant) {
    int ended = 0;
    for (uint64_t seed = 100; seed < 200; ++seed) {
        seeded(seed);
        RoundBot bot(*fp, runtime, seed % 2 == 1);
        ASSERT_TRUE(bot.play(2)) << "seed " << seed << ": " << bot.broken;
        ended += rules::endsGame(static_cast<rules::RoundEnd>(fp->lastRoundEnd));
        shell->pig.setEngine(nullptr);
        fp.reset();
    }
    EXPECT_GE(ended, 50) << "every careless game has ended";
}

TEST_F(BotGames, ARunawayWhenTheFarmHasPigs) {
    shell->farmPigs = 3;
    seeded(8);
    RoundBot bot(*fp, runtime, true);
    ASSERT_TRUE(bot.play(2)) << bot.broken;
    EXPECT_EQ(static_cast<rules::RoundEnd>(fp->lastRoundEnd), rules::RoundEnd::RunAway);
}

TEST_F(BotGames, GamesDroppedMidFlightMidDealAndMidDialogLeaveNothingRunning) {
    for (int when = 0; when < 3; ++when) {
        seeded(20 + when);
        RoundBot bot(*fp, runtime);
        if (when == 0) {
            fp->interMouseDown();
            run(1300);  // mid-deal: the new-game wait
        } else {
            ASSERT_TRUE(bot.play(0));
            fp->interMouseDown();
            run(3000);
            fp->onKey("1");  // a card in flight
            if (when == 2) fp->stopRoundEarly();  // the dealer's dialog up
        }
        shell->pig.setEngine(nullptr);
        fp->cancelControllers();
        fp.reset();
        run(20000);  // nothing may call the dropped engine
    }
    SUCCEED();
}

}  // namespace
