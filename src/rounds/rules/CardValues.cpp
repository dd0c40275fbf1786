/*
 * Turns card indices into points, pile totals and label text. Ranks and suits pass through
 * deckIndex, and totals keep aces at 1 until a caller asks for the soft value.
 */
#include "rounds/rules/CardValues.h"

namespace rules {

namespace {
// In C++ the remainder of a negative number is negative, hence the second step: -1 gives -1, then
// 51.
int deckIndex(int card) { return ((card % kDeckCards) + kDeckCards) % kDeckCards; }
}  // namespace

int cardRank(int card) { return deckIndex(card) % 13; }
int cardSuit(int card) { return deckIndex(card) / 13; }

int cardPoints(int card) {
    const int rank = cardRank(card);
    return rank >= 9 ? 10 : rank + 1;
}

int firstDealerCardValue(int card) { return cardRank(card) == 0 ? 11 : cardPoints(card); }

int dealerTotal(int first, int second) {
    // Aces enter as 1 and at most one is raised: ace and nine make 10, then 20.
    const int sum = cardPoints(first) + cardPoints(second);
    const bool ace = cardRank(first) == 0 || cardRank(second) == 0;
    return sum < 12 && ace ? sum + 10 : sum;
}

PileTotal totalOf(std::span<const int> cards) {
    PileTotal t;
    for (int card : cards) {
        t.hard += cardPoints(card);
        if (cardRank(card) == 0) t.aces++;
        t.cards++;
    }
    return t;
}

std::string pileLabel(const PileTotal& pile, bool dealerPhase) {
    if (pile.empty()) return {};
    if (!pile.soft()) return std::to_string(pile.hard);
    if (dealerPhase) return std::to_string(pile.hard + 10);
    return std::to_string(pile.hard) + "/" + std::to_string(pile.hard + 10);
}

}  // namespace rules
