#pragma once
// The stats dialog's ledger, worked out without any display: eight lines of
// a label and a value, of which lines 1, 2, 4 and 6 carry the keepers, the
// farm's total weight, the runaways and the best score; the others stay
// empty, as gaps between the groups.
#include <string>
#include <vector>

namespace players {

constexpr int kStatsLines = 8;

struct StatsLine {
    int line = 0;         // 1 to kStatsLines
    const char* key;      // the label's string key
    const char* english;  // the label when the key is missing
    std::string value;    // through formatScore
};

// The filled lines, in line order; every line not given is emptied.
std::vector<StatsLine> statsLedger(long long pigCount, long long totalWeight, long long runaways, long long bestScore);

}  // namespace players
