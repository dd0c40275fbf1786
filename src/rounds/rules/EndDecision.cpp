/*
 * Decides what follows a round and names it; the tests run in order, so enough winners outweigh
 * everything else.
 */
#include "rounds/rules/EndDecision.h"

#include "rounds/rules/Quota.h"

namespace rules {

RoundEnd decideRoundEnd(int numwinners, int round, int farmPigCount) {
    if (numwinners >= minWinnersToContinue(round)) return RoundEnd::NextRound;
    if (round == 0) return RoundEnd::Consolation;
    // With no pig on the farm, even a round below kMinRoundForKeeper ends in Keeper.
    if (round >= kMinRoundForKeeper || farmPigCount < 1) return RoundEnd::Keeper;
    return RoundEnd::RunAway;
}

const char* outcomeText(RoundEnd e) {
    switch (e) {
    case RoundEnd::NextRound: return "Begin Next Round";
    case RoundEnd::Consolation: return "Begin Consolation Round";
    case RoundEnd::Keeper: return "Keeper!";
    case RoundEnd::RunAway: return "Ran Away!";
    }
    return "";
}

}  // namespace rules
