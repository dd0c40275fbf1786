#pragma once
// A round's quota of snacks and what carries over from one round to the
// next. The win count (numwinners) holds the round's own wins plus the
// snacks carried from the previous round's doggy bag.
namespace rules {

// The base of the quota.
constexpr int kQuotaBase = 12;
// From this round index on, a missed quota keeps the pig.
constexpr int kMinRoundForKeeper = 4;

// Quota by round index: 9, 11, 13, then 12 + r (15, 16, 17, ...). The
// formula covers r = -1 (a fresh engine) with 11; a quota is never below 0.
int minWinnersToContinue(int round);

// The count the next round starts with: what was won beyond the finished
// round's quota, never below 0 (a missed round carries nothing).
int carryOver(int numwinners, int finishedRound);

// A new game is due when one is required, or when a round other than 0
// ended below its quota (a fresh engine at round -1 with no wins always).
bool newGameDue(bool newGameRequired, int round, int numwinners);

}  // namespace rules
