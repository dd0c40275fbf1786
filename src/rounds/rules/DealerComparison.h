#pragma once
// A pile against the dealer's two cards, and the award of a win or a push.
// The first case that applies holds: a bust, a win (above the dealer), a
// push (equal), an empty pile, else too low. When the three piles before
// this one all won or pushed, a winning or pushing fourth pile pays four
// snacks in one award; its points are not multiplied.
#include <string>

#include "rounds/rules/CardValues.h"

namespace rules {

enum class DealerOutcome { Bust, Win, Push, NoCards, TooLow };

DealerOutcome compareWithDealer(const PileTotal& pile, int dealerTotal);

// Whether the outcome beats or ties the dealer.
inline bool beatsDealer(DealerOutcome o) { return o == DealerOutcome::Win || o == DealerOutcome::Push; }

// What the comparison of one pile gives, with beatDealerCount the wins and
// pushes of the piles before it in this comparison.
struct DealerResult {
    DealerOutcome outcome = DealerOutcome::TooLow;
    const char* messageKey = "";
    const char* englishText = "";
    bool fourfold = false;  // the fourth pile after three wins or pushes
    int snacks = 0;         // 0, 1, or 4 for the fourfold award
    int points = 0;         // 100 for a win, 50 for a push
    // The points text: key "xpts" with this argument, built-in English
    // " 100 Points" or " 50 Points"; "" when nothing is won.
    std::string pointsArgument;
    std::string englishPointsText;
};
DealerResult dealerResult(DealerOutcome o, int beatDealerCount);

// The whole built-in English message: the text, " (x4)" for the fourfold
// award, and the points text ("Weiner! (x4) 100 Points").
std::string dealerEnglishMessage(const DealerResult& r);

// How long a dealer result shows, and the pause between results, in ms.
constexpr double kDealerMessageMs = 6000;
constexpr double kShowTimeDelayMs = 1000;

}  // namespace rules
