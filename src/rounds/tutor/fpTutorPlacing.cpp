// fpTutor: placing the up card (the demonstrations' probe and placement,
// the player's clicks), flights and clearing, scoring differences, snacks
// one throw each, the dealer's results with the fourfold award as four
// throws, and the HUD's counters for the short deck.
#include <algorithm>

#include "mKit/mApp.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/hand.h"
#include "rounds/rules/DealerComparison.h"
#include "rounds/rules/PileOutcome.h"
#include "rounds/tutor/fpTutor.h"

bool fpTutor::handleDealToHand(int pile, bool probe) {
    beginTimer();
    if (alldone) return false;
    if (pile < 0 || pile > 3) return false;
    if (currDealerCard < 0 || currDealerCard > 51) return false;
    if (cardPiles[static_cast<size_t>(currDealerCard)] < CARDPILE_DEALER) return false;
    if (hands[static_cast<size_t>(pile)]->hasFlyingCard(cardSprites)) return false;
    if (inDeal) return false;
    if (probe) return true;
    inDeal = true;
    int slot = currDealerCard;
    moveCardToPile(slot, pile, -1);
    checkPile(pile, slot);
    // In the dealer phase inDeal stays set: one placement only.
    if (inDealerPhase()) return true;
    nextDealerCard();
    return true;
}

bool fpTutor::placementSpent() const {
    if (alldone || currDealerCard < 0 || currDealerCard > 51) return true;
    if (dealerTimerRuns()) return true;
    return inDealerPhase() && cardPiles[static_cast<size_t>(currDealerCard)] != CARDPILE_DEALER;
}

// No dealer-timer guard: a pile's place is reachable only while it is empty.
void fpTutor::onHandAction(int id) { handleDealToHand(id - kPileSpriteBase); }

void fpTutor::onKey(const std::string& ch) {
    if (keysDisabled) return;
    static const struct {
        const char* keys[3];
        int pile;
    } table[] = {{{"1", "a", "A"}, 0}, {{"2", "s", "S"}, 1}, {{"3", "d", "D"}, 2}, {{"4", "f", "F"}, 3}};
    for (const auto& row : table)
        for (const char* k : row.keys)
            if (ch == k) {
                handleDealToHand(row.pile);
                return;
            }
}

// No card of the tutorial is ever movable, a lone one included.
void fpTutor::fixPileCards(int pile) {
    if (pile < 0 || pile > 3) return;
    for (int slot : hands[static_cast<size_t>(pile)]->cards) cardSprites[static_cast<size_t>(slot)]->setMovable(false);
}

// The completed pile goes at once: no fade.
void fpTutor::cardFlyDone(int id) {
    if (alldone) return;
    int slot = id - kCardSpriteBase;
    if (slot < 0 || slot > 51) return;
    cardSprites[static_cast<size_t>(slot)]->setFlyNotify(false);
    int pile = cardPiles[static_cast<size_t>(slot)];
    if (pile < 0 || pile > 3) return;
    for (int s : hands[static_cast<size_t>(pile)]->cards) {
        cardSprites[static_cast<size_t>(s)]->setVisible(false);
        cardPiles[static_cast<size_t>(s)] = CARDPILE_DISCARD;
    }
    hands[static_cast<size_t>(pile)]->reset();
    showTableText(getScoreTxt(pile), false);
}

void fpTutor::cardFlyEnd(int) {
    if (alldone) return;
    shell_.playCue("Deal");
}

std::string fpTutor::pileWinCue(int result, const std::string& cue) {
    return result == static_cast<int>(rules::PileResult::Charlie) ? "TwentyOne" : cue;
}

// One snack per call; the bag target is the count beyond the quota.
void fpTutor::givePigSnack(int snacks) {
    for (int i = 0; i < snacks; ++i) {
        int n = std::max(0, numwinners - (MIN_WINNERS_TO_CONTINUE + roundNumber));
        shell_.givePigSnack(n, 1);
    }
}

// The fourfold award: its snacks thrown one by one, counted once, its
// points once.
void fpTutor::awardDealerWin(const rules::DealerResult& result) {
    int snacks = result.fourfold ? beatDealerCount + 1 : 1;
    auto single = result;
    single.snacks = 1;
    tally.addDealerResult(single);
    givePigSnack(1);
    for (int i = 1; i < snacks; ++i) {
        numwinners += 1;
        givePigSnack(1);
    }
}

void fpTutor::updateCountWinners(bool bagMode) {
    const int q = MIN_WINNERS_TO_CONTINUE + roundNumber;
    int have = 0, need = q;
    if (bagMode) {
        localizeOrEnglish(hudText("have_txt"), "uihave_txt2", "In the Bag");
        int x = numwinners - q;
        if (x > 0) {
            have = shell_.snacksInBag();
            need = q + 1 - (x - shell_.snacksInBag());
        }
    } else {
        localizeOrEnglish(hudText("have_txt"), "uihave_txt3", "Extra");
        if (numwinners >= q) {
            need = 0;
            have = numwinners - q;
        } else {
            need = q - numwinners;
        }
    }
    setHudText("haveNumber_txt", std::to_string(have));
    setHudText("needNumber_txt", std::to_string(need));
    // The short deck reads as 21 cards.
    std::string left = std::to_string(cardsLeft - 31);
    setHudText("cardsLeftNum_txt", left);
    setHudText("cardsLeftNum_txt", left, "cardsShort_mc");
    showHudChild("cardsShort_mc", cardsLeft <= 5 && clockText && clockText->visible());
}

// A plain number: no grouping, reported nowhere.
void fpTutor::showGameScore() {
    setHudText("levelNum_txt", std::to_string(roundNumber + 1));
    std::string score = std::to_string(gameScore);
    if (shell_.useDualArtwork())
        setHudText("score_txt", score);
    else
        localizeOrEnglish(hudText("score_txt"), "uiscore", "Score: " + score, {score});
}
