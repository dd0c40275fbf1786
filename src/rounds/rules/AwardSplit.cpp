/*
 * Compares the win count with the quota and lists the throws in the order they are made.
 */
#include "rounds/rules/AwardSplit.h"

namespace rules {

std::vector<SnackThrow> splitAward(int numwinnersAfter, int quota, int n) {
    std::vector<SnackThrow> throws;
    if (n <= 0) return throws;
    const int excess = numwinnersAfter - quota;
    if (excess < 0) {
        throws.push_back({0, n});
    } else if (excess < n) {
        // With 7 wins after an award of 3 and a quota of 5, excess is 2: one {0, 1}, then {2, 2}.
        for (int i = 0; i < n - excess; i++) throws.push_back({0, 1});
        if (excess > 0) throws.push_back({excess, excess});
    } else {
        throws.push_back({excess, n});
    }
    return throws;
}

}  // namespace rules
