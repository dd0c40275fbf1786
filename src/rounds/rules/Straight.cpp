/*
 * Lists every value the four piles can take, sorts them and looks for a run of four.
 */
#include "rounds/rules/Straight.h"

#include <algorithm>
#include <vector>

namespace rules {

bool isStraight(const std::array<PileTotal, 4>& piles, bool dealerPhase) {
    if (dealerPhase) return false;
    std::vector<int> values;
    for (const PileTotal& pile : piles) {
        const int v = pile.signedPoints();
        if (v == 0) return false;
        if (v < 0) {
            values.push_back(-v);
            // A negative total marks a soft pile: -7 adds 7 and 17, too far apart for both to join
            // one run.
            values.push_back(10 - v);
        } else {
            values.push_back(v);
        }
    }
    std::sort(values.begin(), values.end());
    int run = 0, longest = 0, previous = -10;
    for (int v : values) {
        run = v == previous + 1 ? run + 1 : 1;
        longest = std::max(longest, run);
        previous = v;
    }
    return longest >= 4;
}

}  // namespace rules
