// The pig's prompts for a dawdling player and the engine in the
// background, on the manual clock: the idle prompt from the deal to the
// round's first placement or move, the blink with its one-in-ten glance
// (never within 20 s of the last look or a bust), the timers that never run
// twice and start only in the foreground with no dealer box up, and a clock
// that keeps its whole seconds however long the application is away.
#include "RecordingShell.h"
#include "rounds/cardSpr.h"
#include "rounds/hand.h"
#include "rounds/rules/ProgressRecord.h"

namespace {

using roundtest::EngineTest;

// The test deck (ten, jack, queen and king of clubs on the piles, then the
// rest in card order from the ace of clubs) with the listed blink draws.
std::vector<int> testDeckDraws() {
    std::vector<int> draws(54, 0);
    for (int i = 0; i < 4; ++i) draws[static_cast<size_t>(i)] = 9;
    draws[53] = 1;
    return draws;
}

class IdlePrompts : public EngineTest {
protected:
    void makeEngineDrawing(std::vector<double> blinkDraws) {
        random = std::make_shared<SequenceRandom>(testDeckDraws(), std::move(blinkDraws));
        makeEngine(random);
    }
    // The clock reading of the deal: the first game's start.
    double dealtAt() const { return fp->msnGameStartTime; }
    // Runs to the clock reading, 10 ms at a time.
    void runTo(double t) {
        while (mTimer::getCurTime() + 10 <= t) runtime.advance(10);
    }
    // Each blink tick's outcome in turn, by the counters it moved: "b" a
    // blink, "g" a glance at the board.
    std::string tickOutcomes(int ticks, double from, const std::function<void(int tick)>& beforeTick = {}) {
        std::string out;
        for (int k = 1; k <= ticks; ++k) {
            if (beforeTick) beforeTick(k);
            const int looks = shell->boardLooks, blinks = shell->blinks;
            runTo(from + 6000.0 * k + 5);
            if (shell->boardLooks == looks + 1 && shell->blinks == blinks) out += "g";
            else if (shell->blinks == blinks + 1 && shell->boardLooks == looks) out += "b";
            else out += "?";
        }
        return out;
    }
    std::shared_ptr<SequenceRandom> random;
};

// The ways a round's first touch can go: each ends the idle prompt for the
// rest of the round, a refused placement too.
TEST_F(IdlePrompts, TheIdlePromptComesEveryTwentySecondsUntilTheRoundsFirstTouch) {
    const struct {
        const char* what;
        std::function<void(fpClient&)> touch;
    } touches[] = {
        {"a key placing the up card", [](fpClient& e) { e.onKey("2"); }},
        {"a click on a pile", [](fpClient& e) { e.onHandAction(fpClient::kPileSpriteBase + 3); }},
        {"a placement refused while the up card is still on its way",
         [](fpClient& e) {
             e.inDeal = true;  // the vendor has not brought it yet
             e.handleDealToHand(1);
             e.inDeal = false;
         }},
        {"a lone card moved to another pile",
         [](fpClient& e) {
             auto& card = e.cardSprites[0];
             const rt::Point to = e.getCardPos(2, 2);
             card->setPositionXY(static_cast<int>(to.x), static_cast<int>(to.y));
             e.onCardAction(fpClient::kCardSpriteBase + 0, true, true);
         }},
    };
    for (const auto& t : touches) {
        SCOPED_TRACE(t.what);
        freshShell();
        makeEngine();
        toFirstUpCard();
        const double dealt = dealtAt();
        ASSERT_TRUE(fp->idleTimer) << "the deal starts it";
        runTo(dealt + 19990);
        EXPECT_EQ(shell->idleAnims, 0);
        runTo(dealt + 20010);
        EXPECT_EQ(shell->idleAnims, 1) << "20 s after the deal";
        runTo(dealt + 40010);
        EXPECT_EQ(shell->idleAnims, 2) << "and every 20 s while no card is touched";
        t.touch(*fp);
        EXPECT_TRUE(fp->timeRunning) << "the touch starts the clock";
        EXPECT_FALSE(fp->idleTimer);
        runTo(dealt + 65000);
        EXPECT_EQ(shell->idleAnims, 2) << "no prompt after the first touch";
        EXPECT_TRUE(fp->blinkTimer) << "the blink goes on through the round";
    }
}

// Seven blink ticks from the deal, 6 s apart, in an application that has
// run for a while: a glance needs a draw above 0.9 and more than 20 s since
// the last look.
TEST_F(IdlePrompts, ABlinkTickGlancesOnlyOnTheDrawAndTwentySecondsAfterTheLastLook) {
    const struct {
        const char* what;
        std::vector<double> draws;
        bool bustBeforeThirdTick;
        const char* outcomes;
    } cases[] = {
        {"every draw above 0.9: a glance, then the first tick 20 s after it", {0.95}, false, "gbbbgbb"},
        {"0.9 is not above it", {0.9}, false, "bbbbbbb"},
        {"every other draw low: the glance waits for a high one", {0.1, 0.95}, false, "bgbbbgb"},
        {"a bust is a look: no glance within 20 s of it", {0.95}, true, "gbbbbbg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshShell();
        run(25000);
        makeEngineDrawing(c.draws);
        toFirstUpCard();
        const double dealt = dealtAt();
        const auto bust = [&](int tick) {
            if (!c.bustBeforeThirdTick || tick != 3) return;
            // The ace on the ten makes a 21; the two, three, four and five
            // on the jack reach 24, a bust.
            runTo(dealt + 14500);
            const int piles[] = {0, 1, 1, 1, 1};
            for (int pile : piles) {
                fp->handleDealToHand(pile);
                run(500);
            }
            ASSERT_EQ(shell->boardLooks, 2) << "the first tick's glance and the bust's";
            // The bust at about 17 s: the ticks at 18 s to 36 s come within 20 s of it.
            ASSERT_GT(mTimer::getCurTime(), dealt + 16500);
            ASSERT_LT(mTimer::getCurTime(), dealt + 17600);
        };
        EXPECT_EQ(tickOutcomes(7, dealt, bust), c.outcomes);
    }
}

TEST_F(IdlePrompts, TheBlinkTimerNeverRunsTwice) {
    makeEngineDrawing({0.5});
    toFirstUpCard();
    const double dealt = dealtAt();
    mTimer* blink = fp->blinkTimer.get();
    ASSERT_TRUE(blink);
    // A second deal's start and a dialog's both find it running.
    fp->startPromptTimers();
    fp->startBlinkTimer();
    EXPECT_EQ(fp->blinkTimer.get(), blink);
    runTo(dealt + 12005);
    EXPECT_EQ(shell->blinks, 2) << "one blink every 6 s, not two";
}

TEST_F(IdlePrompts, NeitherPromptStartsInTheBackgroundNorUnderTheDealersBox) {
    shell->activated = false;
    makeEngine();
    toFirstUpCard();
    EXPECT_FALSE(fp->idleTimer);
    EXPECT_FALSE(fp->blinkTimer);
    fp->startBlinkTimer();
    EXPECT_FALSE(fp->blinkTimer) << "nor for a dialog";
    run(45000);
    EXPECT_EQ(shell->idleAnims + shell->blinks + shell->boardLooks, 0);
}

// A fresh engine made from a saved round's head, restoring, as the shell
// makes one.
class RestoredPrompts : public IdlePrompts {
protected:
    bool restore(const std::string& record) {
        const rules::ProgressRead head = rules::readProgressRecord(record.substr(0, rules::kProgressRecordLength));
        EXPECT_TRUE(head.record) << head.error;
        if (!head.record) return false;
        freshShell();
        shell->bag = head.record->bag;
        fp = std::make_shared<fpClient>(*shell, "Hogpile", head.record->score, head.record->weight, head.record->round,
                                        true);
        shell->pig.setEngine(fp.get());
        return fp->restoreRoundInProgress(record);
    }
};

const std::string kRegularRound = "R000850031002000004001R9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..";
const std::string kDealersBoxRound = "R000850031002000004001R9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3.D25.";

TEST_F(RestoredPrompts, ARoundRestoredInPlayPromptsAndOneUnderTheDealersBoxDoesNot) {
    ASSERT_TRUE(restore(kRegularRound));
    EXPECT_TRUE(fp->idleTimer);
    EXPECT_TRUE(fp->blinkTimer);
    run(20100);
    EXPECT_EQ(shell->idleAnims, 1);

    ASSERT_TRUE(restore(kDealersBoxRound));
    ASSERT_TRUE(fp->playDealerOpen);
    EXPECT_FALSE(fp->idleTimer);
    EXPECT_FALSE(fp->blinkTimer);
    run(20100);
    EXPECT_EQ(shell->idleAnims + shell->blinks, 0);
}

// However long the application is away, the next placement resumes the
// clock at the whole seconds it kept: time away is neither charged nor
// given, and nothing runs meanwhile.
TEST_F(IdlePrompts, TenMinutesInTheBackgroundChangeNothingOfTheClock) {
    makeEngine();
    toFirstUpCard();
    fp->onKey("2");
    const double started = fp->gameStartTime;
    runTo(started + 34400);  // 35.6 s left; the clock shows 36
    EXPECT_EQ(text(hud("timer_txt")), ":36");
    fp->goBackground();
    EXPECT_EQ(fp->recoveryTimeLeft, 35) << "the seconds left cut after the subtraction";
    EXPECT_FALSE(fp->timeRunning);
    EXPECT_FALSE(fp->gameTimer);
    EXPECT_FALSE(fp->blinkTimer);
    const int prompts = shell->idleAnims + shell->blinks + shell->boardLooks;

    for (int s = 0; s < 600; ++s) runtime.advance(1000);  // ten minutes away
    fp->goForeground();
    runtime.advance(1000);
    EXPECT_EQ(fp->recoveryTimeLeft, 35) << "read again after ten minutes";
    EXPECT_FALSE(fp->timeRunning) << "coming back restarts nothing";
    EXPECT_FALSE(fp->gameTimer);
    EXPECT_FALSE(fp->blinkTimer);
    EXPECT_FALSE(fp->idleTimer);
    EXPECT_EQ(text(hud("timer_txt")), ":36") << "the clock stood";
    EXPECT_EQ(shell->idleAnims + shell->blinks + shell->boardLooks, prompts);

    fp->onKey("3");
    EXPECT_EQ(text(hud("timer_txt")), ":35") << "resumed at exactly the kept seconds";
    EXPECT_EQ(fp->recoveryTimeLeft, 0);
    run(990);
    EXPECT_EQ(text(hud("timer_txt")), ":35");
    run(20);
    EXPECT_EQ(text(hud("timer_txt")), ":34");
    EXPECT_FALSE(fp->playDealerOpen);
}

// The last fraction of a second, or a tick late past the end, is kept as
// -1: the resumed clock ends the round at its next tick and never shows a
// negative number.
TEST_F(IdlePrompts, NoTimeLeftIsKeptAsMinusOneAndEndsTheRoundAtTheNextTick) {
    for (double gone : {69600.0, 71500.0}) {
        SCOPED_TRACE(gone);
        freshShell();
        makeEngine();
        toFirstUpCard();
        fp->onKey("2");
        // The clock's own tick would end the round first: stop it as a
        // late tick would find it.
        fp->gameTimer->cancel();
        runTo(fp->gameStartTime + gone);
        fp->goBackground();
        EXPECT_EQ(fp->recoveryTimeLeft, -1);
        run(600000);
        fp->onKey("3");
        EXPECT_EQ(text(hud("timer_txt")), ":00");
        EXPECT_FALSE(fp->playDealerOpen);
        run(210);
        EXPECT_TRUE(fp->playDealerOpen) << "the dealer's box at the clock's next tick";
    }
}

TEST_F(IdlePrompts, BetweenRoundsTheBackgroundStopsOnlyThePrompts) {
    makeEngine();
    toFirstUpCard();
    fp->showEndOfRoundDialog(0, "Begin Next Round");
    run(2000);
    ASSERT_TRUE(fp->blinkTimer) << "the dialog's blink";
    const int recovery = fp->recoveryTimeLeft;
    fp->goBackground();
    EXPECT_FALSE(fp->blinkTimer);
    EXPECT_EQ(fp->recoveryTimeLeft, recovery) << "no clock to keep";
    EXPECT_TRUE(fp->showingRoundDlg());
    fp->goForeground();
    run(30000);
    EXPECT_FALSE(fp->blinkTimer) << "coming back restarts nothing";
    EXPECT_EQ(shell->blinks, 0);
}

}  // namespace
