#pragma once
// How an award of snacks is thrown: snacks up to the quota go to the pig,
// snacks beyond it into the doggy bag.
#include <vector>

namespace rules {

// One call of the shell's feeding: a bag count of 0 throws the snacks to
// the pig; above 0 it throws them into the bag and sets the bag's count.
struct SnackThrow {
    int bagCount = 0;
    int count = 0;
    bool operator==(const SnackThrow&) const = default;
};

// The throws of an award of n snacks, made just after the win count grew
// by n to numwinnersAfter, against the round's quota:
// - still below the quota: one throw of all n to the pig;
// - reaching the quota: one throw per snack up to it, then one bag throw of
//   the excess (when there is any);
// - wholly beyond it: one bag throw of n, the bag count set to the excess.
// An award of 0 snacks or less throws nothing.
std::vector<SnackThrow> splitAward(int numwinnersAfter, int quota, int n);

}  // namespace rules
