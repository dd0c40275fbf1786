/*
 * Ranks a pile against the dealer, then turns that outcome into message, snacks and points. The
 * caller supplies the count of earlier wins and pushes, as nothing is remembered between calls.
 */
#include "rounds/rules/DealerComparison.h"

namespace rules {

DealerOutcome compareWithDealer(const PileTotal& pile, int dealerTotal) {
    const int player = pile.best();
    if (player > 21) return DealerOutcome::Bust;
    if (player > dealerTotal) return DealerOutcome::Win;
    if (player == dealerTotal) return DealerOutcome::Push;
    // An empty pile totals 0, so it gets here only when the dealer's total is above 0.
    if (pile.empty()) return DealerOutcome::NoCards;
    return DealerOutcome::TooLow;
}

DealerResult dealerResult(DealerOutcome o, int beatDealerCount) {
    DealerResult r;
    r.outcome = o;
    struct Message {
        const char* key;
        const char* english;
    };
    // Indexed by the outcome's number, so the rows must keep the order of DealerOutcome.
    static constexpr Message kMessages[] = {
        {"busted", "Busted..."},  {"winner", "Weiner!"},   {"pushwins", "Push wins!"},
        {"nocards", "No cards..."}, {"toolow", "Too low..."},
    };
    const Message& m = kMessages[static_cast<int>(o)];
    r.messageKey = m.key;
    r.englishText = m.english;
    if (!beatsDealer(o)) return r;
    // With 3 earlier wins or pushes, a win pays 4 snacks but still 100 points.
    r.fourfold = beatDealerCount > 2;
    r.snacks = r.fourfold ? 4 : 1;
    r.points = o == DealerOutcome::Win ? 100 : 50;
    r.pointsArgument = std::to_string(r.points);
    r.englishPointsText = " " + r.pointsArgument + " Points";
    return r;
}

std::string dealerEnglishMessage(const DealerResult& r) {
    std::string text = r.englishText;
    if (r.fourfold) text += " (x" + std::to_string(r.snacks) + ")";
    return text + r.englishPointsText;
}

}  // namespace rules
