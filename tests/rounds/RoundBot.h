#pragma once
// A bot that plays the live engine as a player would: it places the up
// cards in turn by key, by a click on the pile's hit button, by a click on
// the pile itself and by dragging the card onto its pile with the mouse; it
// presses the dealer's OK button with the mouse, and it lets every other
// between-rounds screen play out and clicks the others away. It leaves each
// end-of-round dialog by its button once the dialog is revealed: OK (the
// next round, the consolation, the winner dialog, a new game), and on the
// winner dialog Continue first when it shows, then play again. It chooses
// piles by the rules: a 21 first, else the highest total that stays at 21
// or below, else the lowest pile.
// A careless bot always takes the first pile and so misses its quotas.
//
// After every step it checks what must always hold: every card lies in
// one place (its pile's list, or none), the score is the sum of its causes,
// and the count toward the quota never falls within a round.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "mKit/mButton.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/hand.h"
#include "rounds/rules/CardValues.h"
#include "support/StageInput.h"

namespace roundtest {

class RoundBot {
public:
    RoundBot(fpClient& engine, rt::Runtime& runtime, bool careless = false)
        : fp(engine), rt(runtime), careless_(careless) {}

    // Plays until the given number of rounds has ended, or for at most
    // maxMs of clock time. False when an invariant broke.
    bool play(int rounds, int64_t maxMs = 30LL * 60 * 1000) {
        int64_t spent = 0;
        while (fp.roundsEnded < rounds && spent < maxMs) {
            step();
            rt.advance(kStepMs);
            spent += kStepMs;
            if (!check()) return false;
        }
        if (fp.roundsEnded < rounds)
            broken = "stuck: round " + std::to_string(fp.roundNumber) + ", up slot " + std::to_string(fp.currDealerCard) +
                     (fp.inDeal ? ", in deal" : "") + (fp.keysDisabled ? ", keys off" : "") +
                     (fp.playDealerOpen ? ", dialog up" : "") + ", dealer state " + std::to_string(fp.playingDealerState) +
                     (fp.dealerTimerRuns() ? " (running)" : "") + (fp.interStitial ? ", between rounds" : "") +
                     (fp.newGameTimer ? ", new-game wait" : "") +
                     (fp.roundDlg ? ", round dialog " + fp.roundDlg->className() +
                                        (fp.roundChild && fp.roundChild->stage() ? " revealed" : " entering")
                                  : "");
        return fp.roundsEnded >= rounds;
    }

    // How often the bot looks at the table: about a human's reaction.
    static constexpr int kStepMs = 100;
    int placements = 0, moves = 0, drags = 0, okPresses = 0, keys = 0, buttonClicks = 0, pileClicks = 0, screenClicks = 0;
    // Placements that left the up card where it was, by way: the drag, the
    // hit button, the click on the pile, the key.
    std::array<int, 4> misses{};
    // Moves between piles that left the card on its pile.
    int moveMisses = 0;
    // The dialog buttons pressed, by the dialog's class and the button
    // ("eorW ok_mBtn", "winnerNest farm_mBtn", ...).
    std::map<std::string, int> dialogPresses;
    int dialogPressesOf(const std::string& dialog) const {
        int n = 0;
        for (auto& [key, count] : dialogPresses)
            if (key.rfind(dialog + " ", 0) == 0) n += count;
        return n;
    }
    std::string broken;

private:
    // A click in the middle of what the player sees.
    void clickOn(const rt::DisplayObject& target) { testsupport::clickMiddleOf(rt.stage(), target); }

    // By the mouse: grab the card near its top left corner and let it go
    // where the pile's next card goes.
    void dragOnto(int slot, int pile) {
        auto from = fp.cardSprites[static_cast<size_t>(slot)]->getPosition();
        auto to = fp.getCardPos(pile, -1);
        auto* layer = fp.shell().display();
        double ox = (layer ? layer->x() : 0) + 10, oy = (layer ? layer->y() : 0) + 10;
        rt.stage().inputMouseMove(from.x + ox, from.y + oy);
        rt.stage().inputMouseDown(from.x + ox, from.y + oy);
        rt.stage().inputMouseMove(to.x + ox, to.y + oy);
        rt.stage().inputMouseUp(to.x + ox, to.y + oy);
    }

    // The revealed dialog's next button: OK, or on the winner dialog its
    // Continue while it shows, else play again.
    bool pressDialogButton() {
        const bool winner = fp.isWinnerDlg();
        std::string name = "ok_mBtn";
        if (winner) name = fp.showFarmContinueButton || fp.showFarmLocationButton ? "farm_mBtn" : "playAgain_mBtn";
        auto it = fp.dialogButtons.find(name);
        if (it == fp.dialogButtons.end() || !it->second->visible()) return false;
        auto& button = it->second;
        dialogPresses[(winner ? fp.roundDlg->className() : fp.roundChild->className()) + " " + name] += 1;
        clickOn(*button);
        return true;
    }

    void step() {
        if (fp.roundDlg && fp.roundChild && fp.roundChild->stage() && fp.roundChild->visible()) {
            if (++dialogWait_ < 5) return;  // the rows come in, the player reads them
            dialogWait_ = 0;
            pressDialogButton();
            return;
        }
        if (fp.playDlrButton && fp.playDealerParent && fp.playDealerParent->stage()) {
            if (++dialogWait_ < 5) return;  // a player reads the dialog a moment
            dialogWait_ = 0;
            clickOn(*fp.playDlrButton);
            ++okPresses;
            return;
        }
        if (fp.interStitial && fp.interStitial->stage()) {
            // Every other screen is clicked away once it has shown a moment.
            if (fp.roundsEnded % 2 == 1 && ++screenWait_ == 3) {
                clickOn(*fp.interStitial);
                ++screenClicks;
            }
            return;
        }
        screenWait_ = 0;
        int slot = fp.currDealerCard;
        if (slot < 0 || slot > 51 || fp.inDeal || fp.keysDisabled) return;
        auto& up = *fp.cardSprites[static_cast<size_t>(slot)];
        if (up.isFlying() || fp.cardPiles[static_cast<size_t>(slot)] != fpClient::CARDPILE_DEALER) return;
        if (moveForATwentyOne()) {
            lastSlot_ = -1;  // the up card waits for the next look
            return;
        }
        int pile = choosePile(fp.deckInfo[static_cast<size_t>(slot)]);
        if (fp.hands[static_cast<size_t>(pile)]->hasFlyingCard(fp.cardSprites)) return;
        // The last action left this card where it was: the input missed.
        if (slot == lastSlot_) ++misses[static_cast<size_t>(lastWay_)];
        lastSlot_ = slot;
        auto way = ++placements % 5;
        lastWay_ = way;
        auto& pileSprite = *fp.hands[static_cast<size_t>(pile)];
        auto* button = static_cast<size_t>(pile) < fp.buttons.size() ? fp.buttons[static_cast<size_t>(pile)].get() : nullptr;
        if (way == 1 && button && button->isEnabled() && button->visible() && button->stage()) {
            clickOn(*button);
            ++buttonClicks;
        } else if (way == 2 && (!pileSprite.cards.empty() || (pileSprite.visible() && pileSprite.stage()))) {
            // A click on the pile: its top card, or the empty place.
            if (pileSprite.cards.empty())
                clickOn(pileSprite);
            else
                clickOn(*fp.cardSprites[static_cast<size_t>(pileSprite.cards.back())]);
            ++pileClicks;
        } else if (way == 0) {
            dragOnto(slot, pile);
            ++drags;
        } else {
            static const char* pileKeys[] = {"1", "s", "D", "f"};
            fp.onKey(pileKeys[pile]);
            ++keys;
            lastWay_ = 3;
        }
    }

    // The pile's cards with one more, as the rules total them.
    rules::PileTotal totalWith(int pile, int card, int without = -1) const {
        std::vector<int> cards;
        for (int s : fp.hands[static_cast<size_t>(pile)]->cards)
            if (s != without) cards.push_back(fp.deckInfo[static_cast<size_t>(s)]);
        if (card >= 0) cards.push_back(card);
        return rules::totalOf(cards);
    }

    // A good player pays the move's penalty when a pile's lone card makes a
    // 21 on another pile: it drags the card there by the mouse.
    bool moveForATwentyOne() {
        if (careless_) return false;
        for (auto& h : fp.hands)
            if (h->hasFlyingCard(fp.cardSprites)) return false;
        if (movedSlot_ >= 0 && fp.cardPiles[static_cast<size_t>(movedSlot_)] == movedFrom_) ++moveMisses;
        movedSlot_ = -1;
        for (int from = 0; from < 4; ++from) {
            auto& cards = fp.hands[static_cast<size_t>(from)]->cards;
            if (cards.empty()) continue;
            int slot = cards.back();
            if (!fp.cardSprites[static_cast<size_t>(slot)]->isMovable()) continue;  // only a lone card moves
            for (int to = 0; to < 4; ++to) {
                if (to == from || fp.hands[static_cast<size_t>(to)]->cards.empty()) continue;
                if (!totalWith(to, fp.deckInfo[static_cast<size_t>(slot)]).isTwentyOne()) continue;
                dragOnto(slot, to);
                ++moves;
                movedSlot_ = slot;
                movedFrom_ = from;
                return true;
            }
        }
        return false;
    }

    int choosePile(int card) {
        if (careless_) return 0;
        int best = -1, bestTotal = -1, lowest = 0, lowestTotal = 99;
        for (int p = 0; p < 4; ++p) {
            std::vector<int> cards;
            for (int s : fp.hands[static_cast<size_t>(p)]->cards) cards.push_back(fp.deckInfo[static_cast<size_t>(s)]);
            cards.push_back(card);
            auto t = rules::totalOf(cards);
            if (t.isTwentyOne()) return p;
            if (t.hard <= 21 && t.best() > bestTotal) {
                best = p;
                bestTotal = t.best();
            }
            if (t.hard < lowestTotal) {
                lowest = p;
                lowestTotal = t.hard;
            }
        }
        return best >= 0 ? best : lowest;
    }

    bool fail(const std::string& why) {
        broken = why;
        return false;
    }

    bool check() {
        // Before the first deal nothing lies anywhere yet.
        if (fp.roundNumber < 0) return true;
        // Every card in one place.
        std::array<int, 52> seen{};
        for (int p = 0; p < 4; ++p)
            for (int s : fp.hands[static_cast<size_t>(p)]->cards) {
                if (s < 0 || s > 51) return fail("a pile holds slot " + std::to_string(s));
                if (seen[static_cast<size_t>(s)]++) return fail("slot " + std::to_string(s) + " on two piles");
                if (fp.cardPiles[static_cast<size_t>(s)] != p) return fail("slot " + std::to_string(s) + " misplaced");
            }
        for (int s = 0; s < 52; ++s)
            if (fp.cardPiles[static_cast<size_t>(s)] <= 3 && !seen[static_cast<size_t>(s)])
                return fail("slot " + std::to_string(s) + " lost from its pile");
        // The round's counters start again at each deal, and a new game
        // starts the score again: between rounds and at a new round the
        // sums are taken afresh.
        if (fp.newGameTimer || fp.interStitial || fp.roundNumber != round_ || fp.roundsEnded != ended_) {
            round_ = fp.roundNumber;
            ended_ = fp.roundsEnded;
            scoreBase_ = fp.gameScore - causes();
            count_ = fp.numwinners;
            return true;
        }
        if (fp.gameScore != scoreBase_ + causes())
            return fail("score " + std::to_string(fp.gameScore) + " is not the sum of its causes " +
                        std::to_string(scoreBase_ + causes()));
        if (fp.numwinners < count_) return fail("the count fell within a round");
        count_ = fp.numwinners;
        return true;
    }
    long long causes() const {
        return fp.round21score + 50LL * fp.roundCharlies + 50LL * fp.roundStraights + fp.playDealerScore -
               25LL * fp.roundPenalties + fp.roundTimeBonus;
    }

    fpClient& fp;
    rt::Runtime& rt;
    bool careless_;
    int dialogWait_ = 0, screenWait_ = 0;
    int lastSlot_ = -1, lastWay_ = 0;
    int movedSlot_ = -1, movedFrom_ = -1;
    int round_ = -2, ended_ = -1;
    long long scoreBase_ = 0;
    int count_ = 0;
};

}  // namespace roundtest
