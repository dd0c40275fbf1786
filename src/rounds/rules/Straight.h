#pragma once
// The straight: the four pile totals, a soft pile taken either way, hold
// four consecutive numbers. A repeated total breaks a run (4, 5, 5, 6 is no
// straight); an empty pile means no straight; none scores in the dealer
// phase. Nothing is cleared, so a later placement that keeps a run scores
// again.
#include <array>

#include "rounds/rules/CardValues.h"

namespace rules {

bool isStraight(const std::array<PileTotal, 4>& piles, bool dealerPhase);

}  // namespace rules
