#pragma once
// How a round ends once the dealer is done: the quota met leads to the
// next round; a missed quota in round 0 to a consolation round; a later
// miss ends the game, keeping the pig from round index 4 on or while the
// farm holds no pig, and otherwise letting it run away.
#include <string>

namespace rules {

enum class RoundEnd { NextRound, Consolation, Keeper, RunAway };

RoundEnd decideRoundEnd(int numwinners, int round, int farmPigCount);

// The outcome text the dialogs go by: "Begin Next Round", "Begin
// Consolation Round", "Keeper!", "Ran Away!".
const char* outcomeText(RoundEnd e);
// Keeper and run-away end the game.
inline bool endsGame(RoundEnd e) { return e == RoundEnd::Keeper || e == RoundEnd::RunAway; }

}  // namespace rules
