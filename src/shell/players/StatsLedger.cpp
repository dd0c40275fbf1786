#include "shell/players/StatsLedger.h"

#include "rounds/rules/ScoreFormat.h"

namespace players {

std::vector<StatsLine> statsLedger(long long pigCount, long long totalWeight, long long runaways, long long bestScore) {
    return {{1, "sdkeepers", "Keepers", rules::formatScore(pigCount)},
            {2, "sdtotweight", "Total Pig Weight", rules::formatScore(totalWeight)},
            {4, "sdrunaways", "Runaways", rules::formatScore(runaways)},
            {6, "sdbestscore", "Best Score", rules::formatScore(bestScore)}};
}

}  // namespace players
