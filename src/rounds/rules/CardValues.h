#pragma once
// What a card is worth and what a pile of cards totals. A card is an index
// 0..51: suit * 13 + rank, suits clubs, diamonds, hearts, spades, ranks ace,
// 2..10, jack, queen, king.
#include <span>
#include <string>

namespace rules {

constexpr int kDeckCards = 52;

// Rank 0..12 and suit 0..3 of a card; an index outside 0..51 is taken
// modulo 52 (never negative), so a bad index still names a real card.
int cardRank(int card);
int cardSuit(int card);

// Ten, jack, queen and king are worth 10, every other rank its rank + 1
// (an ace 1).
int cardPoints(int card);

// The value the dealer's first card shows on its own: an ace counts 11.
int firstDealerCardValue(int card);

// The dealer's two-card total: the sum, plus 10 when it is below 12 and
// either card is an ace (ace and ace give 12, ace and king 21).
int dealerTotal(int first, int second);

// One pile, totalled: the hard total counts every ace as 1. A pile is soft
// when it holds an ace and its hard total is 11 or less; one ace may then
// count 11.
struct PileTotal {
    int hard = 0;
    int aces = 0;
    int cards = 0;

    bool empty() const { return cards == 0; }
    bool soft() const { return aces > 0 && hard <= 11; }
    // The best total: the hard total, 10 more for a soft pile.
    int best() const { return soft() ? hard + 10 : hard; }
    // The hard total, negated for a soft pile; 0 for an empty pile. The
    // straight test reads a soft pile both ways from this one number.
    int signedPoints() const { return soft() ? -hard : hard; }
    // A 21: a hard 21, or a hard 11 with an ace (a soft 21).
    bool isTwentyOne() const { return hard == 21 || (hard == 11 && aces > 0); }
};

// Totals a pile given by its card indices, in any order.
PileTotal totalOf(std::span<const int> cards);

// The text of a pile's total field: the hard total; a soft pile shows
// "hard/hard+10" outside the dealer phase ("7/17") and hard+10 alone in it.
// An empty pile has no label (its field is hidden): "".
std::string pileLabel(const PileTotal& pile, bool dealerPhase);

}  // namespace rules
