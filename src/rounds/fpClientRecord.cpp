// fpClient: the record of a round left in the middle. The writer reads the
// running round (it never changes it) into the rules' plain record; the
// restore rebuilds a round on a fresh engine from a record the rules'
// reader accepted, so no damaged text ever reaches a slot or a sprite.
#include <algorithm>
#include <bitset>

#include "mKit/mApp.h"
#include "platform/core/DisplayObject.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/hand.h"
#include "rounds/rules/CardCode.h"
#include "rounds/rules/RoundClock.h"

namespace {

// The slots of a record filled in: undealt, up card, pile cards, the
// dealer's two; a slot the record leaves open (a discarded card's) takes a
// card the record does not hold, so every slot names a real, unique card.
std::array<int, fpClient::NUMCARDSPRITES> deckOfRecord(const rules::RoundInProgressRecord& r,
                                                       const rules::RecordSlots& s) {
    std::array<int, fpClient::NUMCARDSPRITES> deck;
    deck.fill(-1);
    std::bitset<52> used;
    auto put = [&](int slot, int card) {
        deck[static_cast<size_t>(slot)] = card;
        used.set(static_cast<size_t>(card));
    };
    for (size_t i = 0; i < r.undealt.size(); i++) put(52 - static_cast<int>(r.undealt.size()) + static_cast<int>(i), r.undealt[i]);
    if (r.upCard) put(s.upSlot, *r.upCard);
    int p = s.firstPileSlot;
    for (const std::vector<int>& pile : r.piles)
        for (int card : pile) put(p--, card);
    int spare = 0;
    for (int slot = 0; slot < 52; slot++) {
        if (deck[static_cast<size_t>(slot)] >= 0) continue;
        while (used.test(static_cast<size_t>(spare))) spare++;
        put(slot, spare);
    }
    deck[52] = r.dealerCards[0];
    deck[53] = r.dealerCards[1];
    return deck;
}

const char* phaseLine(std::optional<rules::RecordPhase> phase) {
    if (!phase) return "In between rounds";
    switch (*phase) {
    case rules::RecordPhase::Regular: return "In the regular part of the round";
    case rules::RecordPhase::Dialog: return "In the EARLY play the dealer part";
    case rules::RecordPhase::Draw: return "In the FINAL play the dealer part";
    }
    return "";
}

}  // namespace

std::optional<rules::RecordPhase> fpClient::recordPhase() const {
    if (timeRunning) return rules::RecordPhase::Regular;
    if (playDealerOpen) return rules::RecordPhase::Dialog;
    if (playingDealerTimer) return rules::RecordPhase::Draw;
    return std::nullopt;
}

std::string fpClient::getCardCode(int slot) {
    if (slot < 0 || slot >= NUMCARDSPRITES) return {};
    return rules::cardCode(deckInfo[static_cast<size_t>(slot)]).value_or("");
}

rules::RoundInProgressRecord fpClient::currentRecord(rules::RecordPhase phase) {
    rules::RoundInProgressRecord r;
    const bool draw = phase == rules::RecordPhase::Draw;
    r.head.score = draw ? scoreBeforeDealerFinish : gameScore;
    r.head.weight = draw ? pigWeightBeforeDealerFinish : pigWeight;
    r.head.round = roundNumber;
    r.head.bag = draw ? snacksInBagBeforeDealerFinish : shell_.snacksInBag();
    const int colour = shell_.pigColor(), spots = shell_.spotSet();
    if (colour >= 0 && colour < rules::kPigColours && spots >= 0 && spots < rules::kPigSpotSets) {
        r.head.pigColor = colour;
        r.head.spotSet = spots;
    }
    for (size_t p = 0; p < 4 && p < hands.size(); p++)
        for (int slot : hands[p]->cards) r.piles[p].push_back(deckInfo[static_cast<size_t>(slot)]);
    // Only a card still waiting at the deal place is the up card: one that
    // went to a pile lies there, one whose pile busted is gone.
    if (currDealerCard >= 0 && currDealerCard <= 51 &&
        cardPiles[static_cast<size_t>(currDealerCard)] == CARDPILE_DEALER)
        r.upCard = deckInfo[static_cast<size_t>(currDealerCard)];
    const int first = std::clamp(currDealerCard + 1, 0, 52);
    for (int slot = first; slot < 52; slot++) r.undealt.push_back(deckInfo[static_cast<size_t>(slot)]);
    r.dealerCards = {deckInfo[52], deckInfo[53]};
    if (clockStarted)
        r.secondsLeft = rules::secondsShown(mTimer::getCurTime(), gameStartTime, MAXGAMETIME);
    else if (phase != rules::RecordPhase::Regular && carriedRoundEnd_ == roundsEnded)
        r.secondsLeft = carriedSecondsLeft_;
    r.round21s = round21s;
    r.round21score = round21score;
    r.roundCharlies = roundCharlies;
    r.roundStraights = roundStraights;
    r.roundPenalties = roundPenalties;
    r.prevSnacksInBag = prevSnacksInBag;
    r.phase = phase;
    if (phase != rules::RecordPhase::Regular) r.timeBonus = roundTimeBonus;
    return r;
}

std::optional<std::string> fpClient::getRoundInProgress(bool probe) {
    const std::optional<rules::RecordPhase> phase = recordPhase();
    shell_.app().mTrace(mApp::kTraceVerbose, phaseLine(phase));
    if (!phase) return std::nullopt;
    if (probe) return std::string();
    std::vector<std::string> notes;
    std::optional<std::string> record = rules::writeRoundRecord(currentRecord(*phase), &notes);
    for (const std::string& note : notes) shell_.app().mTrace(mApp::kTraceWarning, "getRoundInProgress:", note);
    if (!record) return std::nullopt;
    restoreRoundInProgress(*record, true);
    return record;
}

// The deck as the reader rebuilds it, compared with this engine's; only
// the debug log hears of a difference.
void fpClient::checkDeckAgainst(const rules::RoundInProgressRecord& r) {
    const rules::RecordSlots s = rules::slotsOf(r);
    mApp& app = shell_.app();
    if (s.cardsLeft != cardsLeft) app.mTrace(mApp::kTraceVerbose, "VALIDATION FAILED in setupDeck - cardsLeft");
    if (s.upSlot != currDealerCard) app.mTrace(mApp::kTraceVerbose, "VALIDATION FAILED in setupDeck - currDealerCard");
    const auto rebuilt = deckOfRecord(r, s);
    for (int slot = std::min(currDealerCard + 1, 52); slot < NUMCARDSPRITES; slot++)
        if (slot >= 0 && rebuilt[static_cast<size_t>(slot)] != deckInfo[static_cast<size_t>(slot)])
            app.mTrace(mApp::kTraceVerbose, "VALIDATION FAILED in setupDeck - deckInfo", slot);
}

bool fpClient::restoreRoundInProgress(const std::string& text, bool checkOnly) {
    mApp& app = shell_.app();
    const rules::RoundRead read = rules::readRoundRecord(text);
    if (!read.record) {
        app.mTrace(mApp::kTraceWarning, "restoreRoundInProgress: the saved round is refused:", read.error);
        return false;
    }
    const rules::RoundInProgressRecord& r = *read.record;
    if (checkOnly) {
        checkDeckAgainst(r);
        return true;
    }
    if (roundNumber >= 0 || timeRunning || inDealerPhase() || interStitial || newGameTimer) {
        // A round laid over one in play would keep the old one's timers.
        app.mTrace(mApp::kTraceWarning, "restoreRoundInProgress: only a fresh engine made for the restore takes a saved round");
        return false;
    }
    for (const std::string& note : read.notes) app.mTrace(mApp::kTraceWarning, "restoreRoundInProgress:", note);
    const rules::RecordSlots slots = rules::slotsOf(r);

    restore_skipResetPigSize = false;
    const int seconds = std::min(r.secondsLeft, MAXGAMETIME);
    recoveryTimeLeft = seconds > 0 ? seconds : -1;
    // The deck is laid out before initGame puts the faces on the slots.
    deckInfo = deckOfRecord(r, slots);
    initGame(seconds, r.round21s, r.round21score, r.roundCharlies, r.roundStraights, r.roundPenalties,
             r.prevSnacksInBag, text);
    cardsLeft = slots.cardsLeft;
    currDealerCard = slots.upSlot;
    for (int slot = 0; slot < 52 && slot <= slots.upSlot; slot++) cardSprites[static_cast<size_t>(slot)]->setVisible(false);

    int p = slots.firstPileSlot;
    for (int pile = 0; pile < 4; pile++) {
        hands[static_cast<size_t>(pile)]->setVisible(true);
        for (size_t i = 0; i < r.piles[static_cast<size_t>(pile)].size(); i++) moveCardToPile(p--, pile, -1, true);
    }
    if (r.upCard) {
        auto& c = cardSprites[static_cast<size_t>(slots.upSlot)];
        c->setMovable(true);
        auto deal = childOf(shell_.cardArea(), "cPlaceDeal5_mc");
        if (!deal) app.mTrace(mApp::kTraceWarning, "restoreRoundInProgress: the card table has no cPlaceDeal5_mc");
        c->setPositionXY(deal ? static_cast<int>(deal->x()) : 0, deal ? static_cast<int>(deal->y()) : 0);
        c->setVisible(true);
    }
    // The totals only: nothing on the restored piles scores again.
    for (int pile = 0; pile < 4; pile++) checkPileScore(pile, true);

    roundNumber = r.head.round;
    updateCountWinners();
    roundNumber = r.head.round - 1;

    if (r.phase != rules::RecordPhase::Regular) {
        carriedSecondsLeft_ = r.secondsLeft;
        carriedRoundEnd_ = roundsEnded;
        // The head's score holds the bonus already: it is shown, not added.
        // The dialog's text is the round's own.
        roundNumber = r.head.round;
        beginPlayDealer(r.timeBonus);
        roundNumber = r.head.round - 1;
    }
    shell_.snacksInBag() = std::max(0, numwinners - minWinnersToContinue(r.head.round));

    if (newGameTimer) newGameTimer->cancel();
    newGameTimer.reset();
    startNewGame();
    if (r.phase == rules::RecordPhase::Regular && r.upCard) setKeysDisabled(false);
    return true;
}
