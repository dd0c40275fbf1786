/*
 * Classifies a pile's total into one result and maps that result to its message, points, cue and
 * snacks. checkPile adds the label to what scorePile decides, and awardOf turns the same result
 * into the award; nothing is stored between calls.
 */
#include "rounds/rules/PileOutcome.h"

namespace rules {

PileResult scorePile(const PileTotal& pile, bool dealerPhase, bool labelsOnly) {
    if (pile.empty() || labelsOnly) return PileResult::Nothing;
    if (pile.isTwentyOne()) {
        // In the dealer phase a 21 is neither scored nor tested further.
        if (dealerPhase) return PileResult::Nothing;
        return pile.cards >= 5 ? PileResult::FiveCard21 : PileResult::TwentyOne;
    }
    // Reached only when the pile is no 21, so a five-card pile over 21 is a bust before the
    // charlie test can see it.
    if (pile.hard > 21) return PileResult::Bust;
    if (pile.cards >= 5 && !dealerPhase) return PileResult::Charlie;
    return PileResult::Nothing;
}

PileCheck checkPile(const PileTotal& pile, bool dealerPhase, bool labelsOnly) {
    PileCheck c;
    c.result = scorePile(pile, dealerPhase, labelsOnly);
    // The label stays nullopt for a scored or busted pile, which tells the caller to leave the old
    // text alone.
    if (c.result == PileResult::Nothing) c.label = pileLabel(pile, dealerPhase);
    return c;
}

OutcomeAward awardOf(PileResult r) {
    switch (r) {
    case PileResult::FiveCard21: return {"fiveC21", "5 card 21! 200 Points", 200, "TwentyOne", 1};
    case PileResult::TwentyOne: return {"twennyone", "21! 100 Points", 100, "TwentyOne", 1};
    case PileResult::Bust: return {"busted", "Busted!", 0, "", 0};
    case PileResult::Charlie: return {"fiveCharlie", "5 Card Charlie! 50 Points", 50, "FiveCardChar", 1};
    case PileResult::Nothing: break;
    }
    return {};
}

OutcomeAward straightAward() { return {"straightbanner", "", 50, "Straight", 1}; }

// The double modulo keeps a negative counter in range: -1 % 2 is -1, plus 2 is 1, giving "Bust2"
// like any odd count.
std::string bustCue(int whichBustSound) { return "Bust" + std::to_string(((whichBustSound % 2) + 2) % 2 + 1); }

}  // namespace rules
