#pragma once
// How one pile scores after a card lands on it, and what each outcome
// awards. The tests run in a fixed order: a 21 (with five cards or more, a
// five-card 21), then a bust, then a five-card charlie. In the dealer phase
// a 21 or a fifth card scores nothing and the pile stays; only a bust counts.
#include <optional>
#include <string>

#include "rounds/rules/CardValues.h"

namespace rules {

// The engine's result codes, as the pile check returns them.
enum class PileResult : int {
    Nothing = 0,
    TwentyOne = 1,
    Charlie = 2,
    FiveCard21 = 3,
    Bust = -1,
};

// A result that marks the pile for clearing: every one but Nothing.
inline bool clearsPile(PileResult r) { return r != PileResult::Nothing; }

// The outcome of a pile; labelsOnly scores nothing (a restore relabels).
PileResult scorePile(const PileTotal& pile, bool dealerPhase, bool labelsOnly = false);

// What a pile check leaves on the table: the result, and the new text of
// the pile's total field. A scored or busted pile keeps its previous label
// until it is cleared (no label); an empty pile's field is hidden ("").
struct PileCheck {
    PileResult result = PileResult::Nothing;
    std::optional<std::string> label;
};
PileCheck checkPile(const PileTotal& pile, bool dealerPhase, bool labelsOnly = false);

// What an outcome gives: its message (string key and built-in English),
// its points, its cue, and the snacks it earns. A bust's cue alternates
// (bustCue); Nothing awards nothing.
struct OutcomeAward {
    const char* messageKey = "";
    const char* englishText = "";
    int points = 0;
    const char* cue = "";
    int snacks = 0;
};
OutcomeAward awardOf(PileResult r);

// The straight's award: 50 points, the cue "Straight", one snack; its
// banner text comes from the key "straightbanner" (no built-in text).
OutcomeAward straightAward();

// The bust cue for the engine's running bust counter: "Bust1", "Bust2",
// "Bust1", ... (the dealer comparison's busts share the counter).
std::string bustCue(int whichBustSound);

// How long a pile message shows, in ms.
constexpr double kPileMessageMs = 3000;

}  // namespace rules
