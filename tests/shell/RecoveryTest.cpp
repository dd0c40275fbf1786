// Round recovery on a launched Hogpile over the built main art: the
// progress point at a round's end, the saved round at leaving (Quit, the
// window closing), Resume after a restart card for card, the farm string's
// trailing record, the per-player keys, and hostile records that resume
// safely from the next way back.
#include "ShellFixture.h"
#include "mKit/mCompLayer.h"
#include "platform/services/NativeApplication.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/hand.h"
#include "rounds/rules/RoundRecord.h"
#include "farm/piggy.h"

namespace shelltest {
namespace {

// Plays or plants a saved state on a launched game, throws the application away, launches another
// and checks what doRecovery puts on the board. Two separate texts are involved: the progress
// point under lrcName, written by setProgressPoint and reported by hasRoundRecovery, and the
// mid-round record under ripName, written by saveRoundInProgress and reported by
// hasRecoveryString. The tests rely on the settings outliving the application, so what one launch
// stores the next can read. Boards are compared as Board values copied out of the engine, since
// the engine that was left belongs to the earlier launch.
class Recovery : public ShellTest {
protected:
    // Disposes the running application before launching the next. With none running it simply
    // launches, so a loop can call it at the top of its first pass too.
    std::shared_ptr<Hogpile> restart() {
        if (app) app->dispose();
        app.reset();
        return launchAndStart();
    }
    // Time moves in 10 ms steps, so a length that is not a multiple of 10 rounds up: run(25)
    // advances 30 ms.
    void run(int ms) {
        for (int t = 0; t < ms; t += 10) runtime->advance(10);
    }
    // A round on the board, some cards placed: the clock runs.
    fpClient* playSome(Hogpile& a, uint64_t seed, int placements) {
        // Seeding comes before realInit so that the game's random draws repeat for a given seed.
        context.random().seed(seed);
        a.realInit();
        fpClient* engine = a.liveEngine();
        EXPECT_TRUE(engine);
        // gtest's ASSERT macros need a void function, so a missing engine is reported by EXPECT
        // and returned as null, for the caller to check.
        if (!engine) return nullptr;
        // Clicks away the screen that opens the round; the wait after it lets the deal finish
        // before any key is sent.
        engine->interMouseDown();
        run(2500);
        const char* keys[] = {"1", "2", "3", "4"};
        for (int i = 0; i < placements; ++i) {
            // Steps of 3 modulo 4 reach all four keys in any four placements running. Seed 1 gives
            // indexes 1, 0, 3, 2, which are the keys "2", "1", "4", "3".
            a.fpOnKey(keys[(i * 3 + static_cast<int>(seed)) % 4]);
            run(500);
        }
        EXPECT_TRUE(engine->timeRunning);
        return engine;
    }
    // The defaulted comparison takes in every field, so a field added here must also be filled in
    // boardOf or it compares only its default.
    struct Board {
        std::array<std::vector<int>, 4> piles;
        int upSlot = -1, cardsLeft = -1;
        std::vector<int> deckFromUp;
        long long score = 0;
        int weight = 0, round = 0, bonus = 0;
        bool dialog = false;
        bool operator==(const Board&) const = default;
    };
    // Piles hold the card codes looked up in deckInfo, not slot numbers, so a restored deck may
    // keep placed cards in other slots and still compare equal.
    static Board boardOf(const fpClient& e) {
        Board b;
        for (size_t p = 0; p < 4; p++)
            for (int slot : e.hands[p]->cards) b.piles[p].push_back(e.deckInfo[static_cast<size_t>(slot)]);
        b.upSlot = e.currDealerCard;
        b.cardsLeft = e.cardsLeft;
        // Only the deck from the up card onward is compared. The start is clamped to 0..52: an up
        // slot of 20 copies slots 20 to 53, and -1 copies from slot 0.
        for (int s = std::max(0, std::min(b.upSlot, 52)); s < 54; s++) b.deckFromUp.push_back(e.deckInfo[static_cast<size_t>(s)]);
        b.score = e.gameScore;
        b.weight = e.pigWeight;
        b.round = e.roundNumber;
        b.bonus = e.roundTimeBonus;
        b.dialog = e.playDealerOpen;
        return b;
    }
};

TEST_F(Recovery, AProgressPointResumesTheNextRoundWithThePigsLooks) {
    auto a = launchAndStart();
    a->pigColor = 5;
    a->spotSet = 1;
    a->setProgressPoint(1234, 57, 3, 2);
    // Between the two "R" marks stand the score in six places, then weight, round, snacks, pig
    // colour and spot set in three each: 001234 057 003 002 005 001, 23 characters in all.
    EXPECT_EQ(a->playerRecord(a->lrcName), "R001234057003002005001R");
    EXPECT_FALSE(a->hasRecoveryString());
    EXPECT_TRUE(a->hasRoundRecovery(true));

    auto b = restart();
    ASSERT_TRUE(b->hasRoundRecovery()) << "Resume is offered after a restart";
    // Overwrites the colour so that the 5 expected below can only have come from the record.
    b->pigColor = -1;
    b->doRecovery();
    fpClient* engine = b->liveEngine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->restore_Score, 1234);
    EXPECT_EQ(engine->restore_Weight, 57);
    EXPECT_EQ(engine->restore_Round, 3);
    EXPECT_EQ(b->snacksInBag, 2);
    EXPECT_EQ(b->pigColor, 5);
    EXPECT_EQ(b->spotSet, 1);
    EXPECT_TRUE(engine->interStitial) << "the next round opens as any round does";
}

// The fields have no separators, only fixed widths. Eight digits of score would push weight and
// round two places along, so the score is held at 999999 and a log line says so.
TEST_F(Recovery, AScorePastSixPlacesIsHeldSoTheLaterFieldsStayInPlace) {
    auto a = launchAndStart();
    a->pigColor = 2;
    a->spotSet = 0;
    a->setProgressPoint(12345678, 57, 3, 2);
    EXPECT_EQ(a->playerRecord(a->lrcName), "R999999057003002002000R");
    EXPECT_TRUE(log.contains("score 12345678 does not fit its 6 places"));
    a->doRecovery();
    ASSERT_TRUE(a->liveEngine());
    EXPECT_EQ(a->liveEngine()->restore_Round, 3);
    EXPECT_EQ(a->liveEngine()->restore_Weight, 57);
}

TEST_F(Recovery, AProgressPointAtTheEndOfTheFarmIsFoundByTheSameTestThatOfferedResume) {
    // A round of -1 stands for a new game, where nothing was restored.
    struct Case {
        const char* farm;
        bool offered;
        const char* farmAfter;
        int round;
    };
    // A record on the farm string may end after the snacks (17 characters) or go on with colour
    // and spot set (23). The last row has an "x" in its score: Resume is offered, but the contents
    // are refused.
    const Case cases[] = {
        {"T0000000000000000R001234057003002R", true, "T0000000000000000", 3},
        {"T0000000000000000R000900031004001006002R", true, "T0000000000000000", 4},
        {"T000000000000000R", false, "T000000000000000R", -1},  // 17 characters ending in "R": no record
        {"T0000000000000000", false, "T0000000000000000", -1},
        {"T0000000000000000R0012x4057003002005001R", true, "T0000000000000000", -1},  // cut, refused: a new game
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.farm);
        auto a = restart();
        a->pigsString = c.farm;
        EXPECT_EQ(a->hasRoundRecovery(), c.offered);
        EXPECT_FALSE(a->hasRoundRecovery(true)) << "the settings-only test ignores the farm";
        a->doRecovery();
        // The record is taken off the farm string whether or not it is accepted, so it cannot be
        // offered a second time.
        EXPECT_EQ(a->pigsString, c.farmAfter);
        ASSERT_TRUE(a->liveEngine());
        EXPECT_EQ(a->liveEngine()->restore_Round, c.round);
    }
}

TEST_F(Recovery, QuitMidRoundAndResumeAfterARestartCardForCard) {
    for (uint64_t seed = 1; seed <= 3; seed++) {
        SCOPED_TRACE(seed);
        Board left;
        std::optional<std::string> saved;
        {
            auto a = restart();
            // Seeds 1 to 3 place 7, 8 and 9 cards, so three different positions are saved.
            fpClient* engine = playSome(*a, seed, 6 + static_cast<int>(seed));
            ASSERT_TRUE(engine);
            left = boardOf(*engine);
            a->saveRoundInProgress(false);  // Quit
            saved = a->playerRecord(a->ripName);
            ASSERT_TRUE(saved);
        }
        auto b = restart();
        ASSERT_TRUE(b->hasRecoveryString());
        b->doRecovery();
        fpClient* resumed = b->liveEngine();
        ASSERT_TRUE(resumed);
        EXPECT_EQ(boardOf(*resumed), left);
        EXPECT_FALSE(resumed->timeRunning) << "the clock stands until the first move";
        EXPECT_FALSE(resumed->interStitial) << "no between-rounds screen";
        ASSERT_TRUE(b->piggie);
        EXPECT_FALSE(b->piggie->pigIsEntering()) << "the pig stands, it does not enter";
        EXPECT_TRUE(b->piggie->root()->visible());
        // Saving again straight away checks the round trip: whatever the restore lost or altered
        // would show as a different text.
        b->saveRoundInProgress(false);
        EXPECT_EQ(b->playerRecord(b->ripName), saved) << "a save before the first move leaves the record as it was";
    }
}

TEST_F(Recovery, LeavingInTheDealersDialogResumesItWithItsBonusAddedOnce) {
    auto a = launchAndStart();
    fpClient* engine = playSome(*a, 4, 8);
    ASSERT_TRUE(engine);
    run(3000);
    engine->stopRoundEarly();
    ASSERT_TRUE(engine->playDealerOpen);
    // With a bonus of zero, adding it twice would leave the score unchanged and the comparison
    // below would prove nothing.
    ASSERT_GT(engine->roundTimeBonus, 0);
    const Board left = boardOf(*engine);
    // Closing the window saves the round as Quit does.
    rt::Event exiting(rt::ev::EXITING, false, true);
    rt::NativeApplication::instance().dispatchEvent(exiting);
    const std::optional<std::string> saved = a->playerRecord(a->ripName);
    ASSERT_TRUE(saved);
    // The open dialog is stored as a closing part with its bonus: a bonus of 120 would end the
    // record in ".D120.".
    EXPECT_TRUE(saved->ends_with(".D" + std::to_string(left.bonus) + ".")) << *saved;

    auto b = restart();
    b->doRecovery();
    fpClient* resumed = b->liveEngine();
    ASSERT_TRUE(resumed);
    EXPECT_EQ(boardOf(*resumed), left) << "the same score: the bonus is not added again";
    EXPECT_TRUE(resumed->playDlrButton) << "the dialog's OK is there to press";
    b->saveRoundInProgress(false);
    EXPECT_EQ(b->playerRecord(b->ripName), saved) << "the restored dialog writes the same record";
}

TEST_F(Recovery, ARestoredRoundsDoggyBagIsHeldAtOnceWithItsCount) {
    std::optional<std::string> saved;
    {
        auto a = restart();
        fpClient* engine = playSome(*a, 2, 5);
        ASSERT_TRUE(engine);
        // Three snacks won past the quota (the round's 21s count them) wait
        // in the bag.
        engine->round21s = engine->getQuotaCount() + 3;
        engine->numwinners = engine->round21s;
        a->snacksInBag = 3;
        a->saveRoundInProgress(false);
        saved = a->playerRecord(a->ripName);
        ASSERT_TRUE(saved);
    }
    auto b = restart();
    b->doRecovery();
    ASSERT_TRUE(b->liveEngine());
    ASSERT_TRUE(b->piggie);
    auto& pig = *b->piggie;
    // At once, before a frame has passed: no throw, no bringing out.
    EXPECT_EQ(b->snacksInBag, 3);
    EXPECT_TRUE(pig.pigDoggy);
    ASSERT_TRUE(pig.baganim);
    EXPECT_TRUE(pig.bagischild);
    EXPECT_EQ(pig.baganim->parent(), b->display.get()) << "the bag stands on the root layer";
    EXPECT_EQ(pig.baganim->currentLabel(), "tossA");
    auto counter = std::dynamic_pointer_cast<rt::MovieClip>(pig.baganim->getChildByName("bag_mc"));
    ASSERT_TRUE(counter);
    // The counter's frame is the count plus one, so 3 snacks show frame 4 and the later showBag(5)
    // shows frame 6.
    EXPECT_EQ(counter->currentFrame(), 4) << "the bag shows its 3";
    EXPECT_EQ(pig.pigbody()->currentLabel(), "bArmB") << "the pig holds it";
    EXPECT_FALSE(pig.waitingSnack());
    EXPECT_FALSE(pig.pigEnteringDoggie());
    EXPECT_EQ(pig.flightsInAir(), 0u);
    // A second showing only sets the count; the bag is not added twice.
    const int children = b->display->numChildren();
    b->showBag(5);
    EXPECT_EQ(b->display->numChildren(), children);
    EXPECT_EQ(counter->currentFrame(), 6);
    run(2000);
    EXPECT_EQ(pig.pigbody()->currentLabel(), "bArmB") << "nothing plays it away";
    EXPECT_EQ(pig.baganim->parent(), b->display.get());
}

TEST_F(Recovery, AGameOverLeavesNothingToResume) {
    auto a = launchAndStart();
    a->setProgressPoint(500, 20, 1, 0);
    playSome(*a, 2, 5);
    a->saveRoundInProgress(true);
    // Both records must exist first, or their absence after gameOver would mean nothing.
    ASSERT_TRUE(a->hasRecoveryString() && a->hasRoundRecovery());
    a->gameOver(700, 90);
    EXPECT_FALSE(a->hasRecoveryString() || a->hasRoundRecovery());
    EXPECT_FALSE(a->lastRoundRecoveryString);
    // A fresh launch shows that the stored texts are gone too, not just the state held in memory.
    auto b = restart();
    EXPECT_FALSE(b->hasRecoveryString() || b->hasRoundRecovery());
}

TEST_F(Recovery, EachPlayerKeepsItsOwnRecords) {
    auto a = launchAndStart();
    a->m_userName = a->m_userNameLc = "Ann";
    a->setProgressPoint(100, 10, 1, 0);
    a->m_userName = a->m_userNameLc = "Bob";
    EXPECT_FALSE(a->hasRoundRecovery(true));
    EXPECT_TRUE(a->hasRoundRecovery(true, std::string("Ann")));
    EXPECT_FALSE(a->hasRoundRecovery(true, std::string("ann"))) << "names are case-sensitive";
    // The settings key starts with the player's name in its own case, which is what keeps Ann's
    // records apart from Bob's and from "ann".
    EXPECT_TRUE(a->getSettingsData().has("AnnlastRoundCompletedX"));
}

TEST_F(Recovery, HostileSavedRoundsResumeFromTheProgressPointOrANewGame) {
    std::string sixty;
    for (int i = 0; i < 60; i++) sixty += "AC";
    const std::string head = "R000850031002000004001R";
    // Each text spoils one thing in the same valid shape: five card fields split by commas, a dot,
    // the deck codes, a dot, then the counters.
    const std::string hostile[] = {
        head + "9S2S,,KD4H,AC,7D.3CJH8DQ",                                      // truncated
        head + "9S9S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..",              // doubled card
        head + "XC2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..",              // "XC"
        head + "9Z2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..",              // "9Z"
        head + ",,,,." + sixty + ".23,4,500,1,1,2,3..",                         // 60 deck codes
        head + "9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,99999999999999999999,1,1,2,3..",  // huge counter
        head + "9S2S,,KD4H,AC,7D3CJH8DQSTC5H,23,4,500,1,1,2,3",                 // missing dots
        head + "9S2S,,KD\xe2\x99\xa5,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..",    // non-ASCII
        "R0008500310020000040019S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..",  // no closing "R"
        "R000850",                                                              // 23 or fewer
    };
    for (bool withPoint : {true, false}) {
        for (const std::string& record : hostile) {
            SCOPED_TRACE(record);
            // Settings carry over between cases, so each one writes both records itself; the empty
            // text removes a progress point left by an earlier case.
            auto a = restart();
            if (withPoint)
                a->setProgressPoint(1234, 57, 3, 2);
            else
                a->setPlayerRecord(a->lrcName, "");
            a->setPlayerRecord(a->ripName, record);
            EXPECT_TRUE(a->hasRecoveryString()) << "a non-empty text offers Resume";
            a->doRecovery();
            fpClient* engine = a->liveEngine();
            ASSERT_TRUE(engine) << "a game is on the board";
            // The hostile records name round 2 and the progress point round 3, so a 3 here proves
            // the fallback was used and nothing was read from the refused text.
            EXPECT_EQ(engine->restore_Round, withPoint ? 3 : -1);
            EXPECT_TRUE(engine->interStitial) << "a round begins as usual, no half-restored board";
            // "R000850" is too short to hold a full head, so no refusal line is expected for it.
            if (record.size() > 23) {
                EXPECT_TRUE(log.contains("recoverGame: the saved round is refused"));
            }
        }
    }
}

TEST_F(Recovery, ANegativeScoreResumesWithItsSign) {
    auto a = launchAndStart();
    // The sign sits inside the zero padding: the six score places are "000-25", which must read as
    // -25 while weight 031 and round 002 keep their positions.
    a->setPlayerRecord(a->ripName, "R000-25031002000004001R9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..");
    a->doRecovery();
    fpClient* engine = a->liveEngine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->gameScore, -25);
    EXPECT_EQ(engine->roundNumber, 2) << "resumed in its round whatever the score";
    EXPECT_FALSE(engine->interStitial);
}

}  // namespace
}  // namespace shelltest
