#pragma once
// A bot that plays the live engine as a player would: it places each up
// card by key (or, every few cards, by dragging it onto its pile with the
// mouse), presses the dealer's OK button with the mouse, and lets the
// between-rounds screens play. It chooses piles by the rules: a 21 first,
// else the highest total that stays at 21 or below, else the lowest pile.
// A careless bot always takes the first pile and so misses its quotas.
//
// After every step it checks what must always hold: every card lies in
// one place (its pile's list, or none), the score is the sum of its causes,
// and the count toward the quota never falls within a round.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "mKit/mButton.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/hand.h"
#include "rounds/rules/CardValues.h"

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
                     (fp.newGameTimer ? ", new-game wait" : "");
        return fp.roundsEnded >= rounds;
    }

    // How often the bot looks at the table: about a human's reaction.
    static constexpr int kStepMs = 100;
    int placements = 0, drags = 0, okPresses = 0;
    std::string broken;

private:
    void step() {
        if (fp.playDlrButton && fp.playDealerParent && fp.playDealerParent->stage()) {
            if (++dialogWait_ < 5) return;  // a player reads the dialog a moment
            dialogWait_ = 0;
            auto b = fp.playDlrButton->getBounds(&rt.stage());
            double x = b.x + b.width / 2, y = b.y + b.height / 2;
            rt.stage().inputMouseMove(x, y);
            rt.stage().inputMouseDown(x, y);
            rt.stage().inputMouseUp(x, y);
            ++okPresses;
            return;
        }
        int slot = fp.currDealerCard;
        if (slot < 0 || slot > 51 || fp.inDeal || fp.keysDisabled) return;
        auto& up = *fp.cardSprites[static_cast<size_t>(slot)];
        if (up.isFlying() || fp.cardPiles[static_cast<size_t>(slot)] != fpClient::CARDPILE_DEALER) return;
        int pile = choosePile(fp.deckInfo[static_cast<size_t>(slot)]);
        if (fp.hands[static_cast<size_t>(pile)]->hasFlyingCard(fp.cardSprites)) return;
        if (++placements % 5 == 0) {
            // By the mouse: grab the card's middle and drop it on the pile.
            auto from = up.getPosition();
            auto to = fp.getCardPos(pile, -1);
            auto* layer = fp.shell().display();
            double ox = layer ? layer->x() : 0, oy = layer ? layer->y() : 0;
            double gx = from.x + 10 + ox, gy = from.y + 10 + oy;
            rt.stage().inputMouseMove(gx, gy);
            rt.stage().inputMouseDown(gx, gy);
            rt.stage().inputMouseMove(to.x + 10 + ox, to.y + 10 + oy);
            rt.stage().inputMouseUp(to.x + 10 + ox, to.y + 10 + oy);
            ++drags;
        } else {
            static const char* keys[] = {"1", "s", "D", "f"};
            fp.onKey(keys[pile]);
        }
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
    int dialogWait_ = 0;
    int round_ = -2, ended_ = -1;
    long long scoreBase_ = 0;
    int count_ = 0;
};

}  // namespace roundtest
