// The round-in-progress record on the live engine: bot-played seeded rounds
// written in each phase, restored into a fresh engine and compared slot by
// slot; a dialog's restore writes the same record again; writing changes
// nothing of the running round; a refused record changes nothing at all.
#include "RecordingShell.h"
#include "RoundBot.h"
#include "rounds/cardSpr.h"
#include "rounds/hand.h"
#include "rounds/rules/ProgressRecord.h"
#include "rounds/rules/RoundRecord.h"

namespace {

using roundtest::DrawRandom;
using roundtest::EngineTest;
using roundtest::RoundBot;

// What a player sees of a round, card for card.
struct Board {
    std::array<std::vector<int>, 4> piles;  // cards, bottom first
    // -1 stands for none: upCard keeps it when the up slot no longer holds a card in the dealer's
    // place.
    int upSlot = -1, upCard = -1, cardsLeft = -1;
    std::vector<int> deckFromUp;  // the cards of the slots above the up card, to 53
    long long score = 0;
    int weight = 0, round = 0, bag = 0;
    std::array<int, 6> counters{};
    int bonus = 0;
    bool dialogUp = false;

    // Compares all the fields, also those the printer below leaves out, such as the weight, the
    // counters and the deck above the up card.
    bool operator==(const Board&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Board& b) {
    os << "up " << b.upSlot << ":" << b.upCard << " left " << b.cardsLeft << " score " << b.score << " round "
       << b.round << " bag " << b.bag << " piles";
    for (auto& p : b.piles) {
        os << " [";
        for (int c : p) os << c << " ";
        os << "]";
    }
    return os;
}

class RoundRecordEngine : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        app->m_traceLevel = mApp::kTraceVerbose;  // the self-check's lines
    }
    void freshShell() {
        EngineTest::freshShell();
        shell->colour = 5;
        shell->spots = 2;
    }
    void seeded(uint64_t seed) {
        freshShell();
        // The generator is seeded before the engine is built, so whatever the engine draws from it
        // follows from the seed.
        context.random().seed(seed);
        fp = std::make_shared<fpClient>(*shell, "Hogpile");
        shell->pig.setEngine(fp.get());
    }
    // A fresh shell and engine for the record, made as the shell makes
    // one: from the head, restoring (no between-rounds screen, no entrance).
    bool restoreInto(const std::string& record) {
        // Only the head is parsed here, the first 23 characters up to and including its closing R;
        // the whole text goes to the engine below.
        const rules::ProgressRead head = rules::readProgressRecord(record.substr(0, rules::kProgressRecordLength));
        EXPECT_TRUE(head.record) << head.error;
        if (!head.record) return false;
        freshShell();
        shell->bag = head.record->bag;
        fp = std::make_shared<fpClient>(*shell, "Hogpile", head.record->score, head.record->weight,
                                        head.record->round, true);
        shell->pig.setEngine(fp.get());
        return fp->restoreRoundInProgress(record);
    }
    // A snapshot for comparing rounds. With drawValues it takes the score, weight and bag held
    // from before the dealer's finish, since a draw in progress may already have changed the live
    // ones.
    Board board(bool drawValues = false) {
        Board b;
        for (size_t p = 0; p < 4; p++)
            for (int slot : fp->hands[p]->cards) b.piles[p].push_back(fp->deckInfo[static_cast<size_t>(slot)]);
        b.upSlot = fp->currDealerCard;
        // The slot's range is checked first because it also indexes cardPiles, which has 52
        // entries; the mark then tells whether the card still waits or has gone elsewhere.
        if (b.upSlot >= 0 && b.upSlot <= 51 && fp->cardPiles[static_cast<size_t>(b.upSlot)] == fpClient::CARDPILE_DEALER)
            b.upCard = fp->deckInfo[static_cast<size_t>(b.upSlot)];
        b.cardsLeft = fp->cardsLeft;
        // Starts one above the up slot and runs through the dealer's two in slots 52 and 53: up
        // slot 47 gives six cards. The cap at 52 keeps both dealer cards in when the up slot is
        // 52, a used-up deck.
        for (int s = std::min(b.upSlot + 1, 52); s < 54; s++) b.deckFromUp.push_back(fp->deckInfo[static_cast<size_t>(s)]);
        b.score = drawValues ? fp->scoreBeforeDealerFinish : fp->gameScore;
        b.weight = drawValues ? fp->pigWeightBeforeDealerFinish : fp->pigWeight;
        b.bag = drawValues ? fp->snacksInBagBeforeDealerFinish : shell->bag;
        b.round = fp->roundNumber;
        b.counters = {fp->round21s, fp->round21score, fp->roundCharlies, fp->roundStraights, fp->roundPenalties,
                      fp->prevSnacksInBag};
        b.bonus = fp->roundTimeBonus;
        b.dialogUp = fp->playDealerOpen;
        return b;
    }
    // Everything a write could disturb.
    struct State {
        std::array<int, 54> deck;
        std::array<int, 52> piles;
        long long score;
        int weight, bag, winners, bonus, left, up, recovery;
        bool running, dialog, dealer;
        double start;
        bool operator==(const State&) const = default;
    };
    State state() {
        // The initialisers are positional, so they must follow the order of the fields; two
        // integers swapped here would still compile.
        return {fp->deckInfo, fp->cardPiles, fp->gameScore, fp->pigWeight, shell->bag, fp->numwinners,
                fp->roundTimeBonus, fp->cardsLeft, fp->currDealerCard, fp->recoveryTimeLeft, fp->timeRunning,
                fp->playDealerOpen, fp->dealerTimerRuns(), fp->gameStartTime};
    }
    // Plays the seed's first round for a while: the clock then runs.
    void playAWhile(uint64_t seed, int ms) {
        seeded(seed);
        RoundBot bot(*fp, runtime);
        bot.play(1, ms);
        // The round must still be in play, or there is nothing to write. A failed ASSERT in a
        // helper leaves only the helper, so the calling test continues.
        ASSERT_EQ(fp->roundsEnded, 0);
    }
    std::string recordNow() {
        const std::optional<std::string> r = fp->getRoundInProgress();
        EXPECT_TRUE(r);
        return r.value_or("");
    }
};

// The head up to the second R, then four fields each closed by a dot: the piles and up card split
// by commas, the deck with the dealer's two at its end, seven counters, and the phase, empty in a
// regular round.
const std::string kWorkedExample = "R000850031002000004001R9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..";

TEST_F(RoundRecordEngine, TheWorkedExampleRestoresCardForCard) {
    ASSERT_TRUE(restoreInto(kWorkedExample));
    const Board b = board();
    // Card numbers are suit times 13 plus rank, with the suits in the order C, D, H, S: 9S is 3 *
    // 13 + 8 = 47 and 4H is 2 * 13 + 3 = 29.
    EXPECT_EQ(b.piles, (std::array<std::vector<int>, 4>{std::vector<int>{47, 40}, {}, {25, 29}, {0}}));
    // Four undealt cards fill slots 48 to 51, which puts the up card in slot 47.
    EXPECT_EQ(b.upSlot, 47);
    EXPECT_EQ(b.upCard, 19);
    EXPECT_EQ(b.cardsLeft, 4);
    EXPECT_EQ(b.deckFromUp, (std::vector<int>{2, 36, 20, 50, 9, 30}));
    EXPECT_EQ(b.score, 850);
    EXPECT_EQ(b.weight, 31);
    EXPECT_EQ(b.round, 2);
    EXPECT_EQ(b.counters, (std::array<int, 6>{4, 500, 1, 1, 2, 3}));
    EXPECT_EQ(fp->numwinners, 9);
    EXPECT_EQ(shell->bag, 0) << "a count of 9 against a quota of 13";
    EXPECT_EQ(fp->recoveryTimeLeft, 23);
    EXPECT_EQ(text(hud("timer_txt")), ":23");
    EXPECT_FALSE(fp->keysDisabled);
    EXPECT_EQ(shell->count("waitPigEnter"), 0) << "the pig stands";
    auto deal = shell->tableClip->getChildByName("cPlaceDeal5_mc");
    ASSERT_TRUE(deal);
    auto up = fp->cardSprites[47]->getPosition();
    EXPECT_EQ(up.x, static_cast<int>(deal->x()));
    EXPECT_EQ(up.y, static_cast<int>(deal->y()));
    EXPECT_TRUE(fp->cardSprites[47]->getVisible());
    // Every slot holds a real card once, the dealer's two apart.
    std::set<int> cards(fp->deckInfo.begin(), fp->deckInfo.begin() + 52);
    // The record names only ten deck cards: five in piles, the up card and four undealt. Restoring
    // has to fill the other 42 slots with the cards left over, so 52 distinct values from 0 to 51
    // prove a full deck.
    EXPECT_EQ(cards.size(), 52u);
    EXPECT_EQ(*cards.begin(), 0);
    EXPECT_EQ(*cards.rbegin(), 51);
}

TEST_F(RoundRecordEngine, RegularRoundsRestoreSlotBySlotAndTheClockStandsUntilTheFirstMove) {
    for (uint64_t seed = 1; seed <= 6; seed++) {
        SCOPED_TRACE(seed);
        playAWhile(seed, 4000 + 1500 * static_cast<int>(seed));
        ASSERT_EQ(fp->recordPhase(), rules::RecordPhase::Regular);
        const std::string record = recordNow();
        EXPECT_TRUE(record.ends_with("..")) << record;
        const Board before = board();
        const int secondsLeft = rules::readRoundRecord(record).record->secondsLeft;

        ASSERT_TRUE(restoreInto(record)) << record;
        EXPECT_EQ(board(), before) << record;
        // No seconds left is kept as -1 in the engine, not as 0.
        EXPECT_EQ(fp->recoveryTimeLeft, secondsLeft > 0 ? secondsLeft : -1);
        EXPECT_FALSE(fp->timeRunning) << "the clock stands";
        EXPECT_EQ(fp->getRoundInProgress(), std::nullopt) << "nothing to write until the first move";
        // The true argument only asks whether there would be a record: nullopt is no, an empty
        // string yes.
        EXPECT_EQ(fp->getRoundInProgress(true), std::nullopt);

        // The first placement resumes the clock with the remembered seconds.
        ASSERT_GE(before.upCard, 0);
        // The key's number picks the pile, here the first, and places the waiting up card on it.
        fp->onKey("1");
        ASSERT_TRUE(fp->timeRunning);
        const std::string again = recordNow();
        EXPECT_LE(rules::readRoundRecord(again).record->secondsLeft, secondsLeft);
        // One second of slack: the record cuts the fraction, so a moment after the clock resumes
        // with 25 it may write 24.
        EXPECT_GE(rules::readRoundRecord(again).record->secondsLeft, secondsLeft - 1);
        RoundBot bot(*fp, runtime);
        ASSERT_TRUE(bot.play(1)) << "the restored round plays to its end: " << bot.broken;
    }
}

TEST_F(RoundRecordEngine, ADialogRestoreReopensTheDialogWithItsBonusAndWritesTheSameRecord) {
    for (uint64_t seed = 1; seed <= 6; seed++) {
        SCOPED_TRACE(seed);
        playAWhile(seed, 6000);
        fp->stopRoundEarly();
        ASSERT_TRUE(fp->playDealerOpen);
        ASSERT_EQ(fp->recordPhase(), rules::RecordPhase::Dialog);
        const int bonus = fp->roundTimeBonus;
        EXPECT_GT(bonus, 0);
        const std::string record = recordNow();
        EXPECT_TRUE(record.ends_with(".D" + std::to_string(bonus) + ".")) << record;
        const Board before = board();

        ASSERT_TRUE(restoreInto(record)) << record;
        EXPECT_TRUE(fp->playDealerOpen) << "the dialog is up again";
        EXPECT_EQ(fp->roundTimeBonus, bonus);
        EXPECT_EQ(board(), before) << "the score holds the bonus once";
        EXPECT_EQ(recordNow(), record);
        run(5000);
        EXPECT_EQ(recordNow(), record) << "the carried seconds stay while the dialog waits";

        RoundBot bot(*fp, runtime);
        ASSERT_TRUE(bot.play(1)) << "OK plays the dealer and ends the round: " << bot.broken;
    }
}

TEST_F(RoundRecordEngine, ADrawRecordTakesTheConfirmedValuesAndResumesAtTheDialog) {
    for (uint64_t seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE(seed);
        playAWhile(seed, 6000);
        fp->stopRoundEarly();
        fp->doPlayDealer();
        run(2500);  // the dealer's cards and a result or two
        ASSERT_EQ(fp->recordPhase(), rules::RecordPhase::Draw);
        const State live = state();
        const std::string record = recordNow();
        EXPECT_EQ(state(), live) << "writing changes nothing, the live score included";
        const std::string bonus = std::to_string(fp->roundTimeBonus);
        ASSERT_TRUE(record.ends_with(".R" + bonus + ".")) << record;
        Board before = board(true);
        // A round saved during the draw comes back at the dialog, so this flag is set by hand in
        // the expected board.
        before.dialogUp = true;

        ASSERT_TRUE(restoreInto(record)) << record;
        EXPECT_EQ(board(), before);
        std::string asDialog = record;
        // The letter stands before the bonus digits and the closing dot: in a record ending in
        // R115. it is at size - 2 - 3, the fifth character from the end.
        asDialog[asDialog.size() - 2 - bonus.size()] = 'D';
        EXPECT_EQ(recordNow(), asDialog) << "it resumed at the dialog: the dealer draws again after OK";
    }
}

TEST_F(RoundRecordEngine, WritingChangesNothingAndBetweenRoundsThereIsNoRecord) {
    seeded(3);
    EXPECT_EQ(fp->getRoundInProgress(), std::nullopt) << "the between-rounds screen";
    EXPECT_EQ(fp->getRoundInProgress(true), std::nullopt);
    fp->interMouseDown();
    run(3000);
    // The first four slots go to the piles, so an up slot of 4 or more means the deal is done.
    ASSERT_GE(fp->currDealerCard, 4);
    EXPECT_EQ(fp->getRoundInProgress(), std::nullopt) << "no card placed yet";
    EXPECT_EQ(fp->getRoundInProgress(true), std::nullopt);
    RoundBot bot(*fp, runtime);
    bot.play(1, 3000);
    ASSERT_EQ(fp->recordPhase(), rules::RecordPhase::Regular);
    const State live = state();
    EXPECT_EQ(fp->getRoundInProgress(true), std::string()) << "the probe: yes, and no record";
    const std::string record = recordNow();
    EXPECT_EQ(state(), live);
    // Characters 16 to 18 are the colour and 19 to 21 the spot set, after the R, the six places of
    // the score and three each for weight, round and bag.
    EXPECT_EQ(record.substr(16, 6), "005002") << "the shell's pig looks";
    fp->stopRoundEarly();
    const State dialog = state();
    recordNow();
    EXPECT_EQ(state(), dialog);
}

// Cards: ace 0, 2 = 1, ... 10 = 9, J 10, Q 11, K 12 (clubs).
TEST_F(RoundRecordEngine, AnUpCardWhosePileBustedInTheDialogIsNotWritten) {
    // Each deal opens with 10, J, Q, K of clubs, then the rest in card order.
    freshShell();
    makeEngine();
    toFirstUpCard();
    for (const char* k : {"2", "1", "1", "1"}) {  // A on the jack: 21; then 2, 3, 4 on the ten: 19
        fp->onKey(k);
        run(800);
    }
    ASSERT_EQ(fp->hands[0]->cards.size(), 4u);
    fp->stopRoundEarly();
    const int up = fp->currDealerCard;
    ASSERT_EQ(fp->deckInfo[static_cast<size_t>(up)], 4) << "the five of clubs waits";
    fp->handleDealToHand(0);  // as the hit button: 24, the pile busts and clears
    run(1500);
    ASSERT_EQ(fp->cardPiles[static_cast<size_t>(up)], fpClient::CARDPILE_DISCARD);
    const std::string record = recordNow();
    const rules::RoundRead read = rules::readRoundRecord(record);
    ASSERT_TRUE(read.record) << read.error;
    // The up slot's card is in the discard, so its field is written empty, and so is the busted
    // pile.
    EXPECT_EQ(read.record->upCard, std::nullopt) << record;
    EXPECT_TRUE(read.record->piles[0].empty());

    ASSERT_TRUE(restoreInto(record));
    EXPECT_EQ(fp->currDealerCard, up);
    // With no up card in the record, the up slot is filled from a pile; its sprite must lie with
    // that pile and not at the deal place, which the loop below checks.
    EXPECT_LE(fp->cardPiles[static_cast<size_t>(up)], 3) << "the up slot holds a pile card";
    auto deal = shell->tableClip->getChildByName("cPlaceDeal5_mc");
    ASSERT_TRUE(deal);
    for (int slot = 0; slot < 52; slot++) {
        const auto& c = fp->cardSprites[static_cast<size_t>(slot)];
        const auto at = c->getPosition();
        EXPECT_FALSE(c->getVisible() && at.x == static_cast<int>(deal->x()) && at.y == static_cast<int>(deal->y()))
            << "slot " << slot << " came back to the deal place";
    }
    EXPECT_EQ(recordNow(), record);
}

TEST_F(RoundRecordEngine, TheDecksLastCardAsTheUpCardIsSlot51) {
    // The deck field holds only AS and 2S, the dealer's two, so no card is undealt and the up card
    // KH, number 38, falls in slot 51 - 0.
    const std::string record = "R000100004001000005002RTC,JC,,,KH.AS2S.0,0,0,0,0,0,0.D0.";
    ASSERT_TRUE(restoreInto(record));
    EXPECT_EQ(fp->currDealerCard, 51);
    EXPECT_EQ(fp->deckInfo[51], 38);
    EXPECT_EQ(fp->cardsLeft, 0);
    EXPECT_EQ(fp->deckInfo[52], 39);
    EXPECT_EQ(fp->deckInfo[53], 40);
    EXPECT_EQ(fp->roundTimeBonus, 0) << "a bonus of 0 stays 0";
    EXPECT_EQ(fp->gameScore, 100);
    EXPECT_EQ(recordNow(), record);
    EXPECT_EQ(log.count("VALIDATION FAILED"), 0);
}

TEST_F(RoundRecordEngine, ZeroSecondsLeftEndsTheRoundAtTheTickAfterTheFirstPlacement) {
    std::string record = kWorkedExample;
    // Turns the seconds from 23 into 0; matching the dot and comma as well keeps the search to the
    // first counter.
    record.replace(record.find(".23,"), 4, ".0,");
    ASSERT_TRUE(restoreInto(record));
    EXPECT_EQ(fp->recoveryTimeLeft, -1);
    EXPECT_EQ(text(hud("timer_txt")), "");
    // The placement resumes a clock with nothing left, and the next tick opens the dialog.
    fp->onKey("2");
    run(400);
    EXPECT_TRUE(fp->playDealerOpen);
}

TEST_F(RoundRecordEngine, AnEngineInPlayTakesNoSavedRound) {
    playAWhile(2, 3000);
    const State playing = state();
    EXPECT_FALSE(fp->restoreRoundInProgress(kWorkedExample));
    EXPECT_EQ(state(), playing);
    EXPECT_EQ(log.count("only a fresh engine made for the restore takes a saved round"), 1);
}

TEST_F(RoundRecordEngine, ARefusedRecordLeavesTheFreshEngineAsItWas) {
    // Each is the worked example damaged: a card twice, an unknown rank, an unknown suit, a number
    // out of range, missing dots, bytes outside ASCII.
    const std::string hostile[] = {
        "R000850031002000004001R9S9S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..",
        "R000850031002000004001RXC2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..",
        "R000850031002000004001R9Z2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..",
        "R000850031002000004001R9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.99999999999,4,500,1,1,2,3..",
        "R000850031002000004001R9S2S,,KD4H,AC,7D3CJH8DQSTC5H.23,4,500,1,1,2,3.",
        "R000850031002000004001R9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3",
        "R000850031002000004001R9S2S,,K\xc3\x90\x34H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..",
    };
    for (const std::string& record : hostile) {
        freshShell();
        // Built by hand with the head's own score, weight and round and the restoring flag, as
        // restoreInto does, so the damage is the only ground for refusal.
        fp = std::make_shared<fpClient>(*shell, "Hogpile", 850, 31, 2, true);
        shell->pig.setEngine(fp.get());
        const State untouched = state();
        // Counted before the call, so the check is for exactly one new warning whatever the log
        // already holds.
        const size_t warnings = log.count("restoreRoundInProgress: the saved round is refused");
        EXPECT_FALSE(fp->restoreRoundInProgress(record)) << record;
        EXPECT_EQ(state(), untouched) << record;
        EXPECT_EQ(log.count("restoreRoundInProgress: the saved round is refused"), warnings + 1) << record;
    }
}

}  // namespace
