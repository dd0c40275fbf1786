/*
 * Gives the snack quota by round index, and derives from it the surplus carried forward and
 * whether a new game is due.
 */
#include "rounds/rules/Quota.h"

#include <algorithm>

namespace rules {

int minWinnersToContinue(int round) {
    switch (round) {
    case 0: return kQuotaBase - 3;
    case 1: return kQuotaBase - 1;
    case 2: return kQuotaBase + 1;
    default: return std::max(0, kQuotaBase + round);
    }
}

int carryOver(int numwinners, int finishedRound) {
    return std::max(0, numwinners - minWinnersToContinue(finishedRound));
}

bool newGameDue(bool newGameRequired, int round, int numwinners) {
    // Round 0 is exempt because a miss there leads to the consolation round.
    return newGameRequired || (round != 0 && numwinners < minWinnersToContinue(round));
}

}  // namespace rules
