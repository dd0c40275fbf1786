/*
 * Turns a leaderboard list into the texts a dialog shows. leaderEntriesOf reads the raw value into
 * entries, and leaderPage builds the plaque and rows from them. Neither sorts: the first entry is
 * taken as champion, so the list must arrive with the best game first.
 */
#include "shell/players/LeaderPage.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "rounds/rules/ScoreFormat.h"

namespace players {

// Tested from the heaviest band down, so the first match decides: 108 misses 109, meets 91 and is
// green.
RibbonWord ribbonWordFor(long long weight) {
    if (weight >= 169) return {"justClr6", "purple"};
    if (weight >= 138) return {"justClr5", "blue"};
    if (weight >= 109) return {"justClr4", "red"};
    if (weight >= 91) return {"justClr3", "green"};
    if (weight >= 74) return {"justClr2", "yellow"};
    return {"justClr1", "white"};
}

std::vector<LeaderEntry> leaderEntriesOf(const rt::Value& list) {
    std::vector<LeaderEntry> out;
    // Null counts as a list not there yet and gives no log line, unlike other values that are no
    // list.
    if (list.isNull()) return out;
    if (!list.isArray()) {
        rt::Log::line("leaderboard: a list to show is " + list.debugString().substr(0, 60) + ", no list; shown empty");
        return out;
    }
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) out.push_back(readLeaderEntry(list.at(i)));
    return out;
}

LeaderPage leaderPage(const std::vector<LeaderEntry>& list, bool withRibbons) {
    LeaderPage page;
    if (list.empty()) return page;
    page.empty = false;
    page.ribbons = withRibbons;
    page.championName = list.front().name;
    page.championScore = rules::formatScore(list.front().score);
    const size_t shown = std::min(list.size(), static_cast<size_t>(kLeaderRows));
    for (size_t i = 0; i < shown; ++i) {
        const LeaderEntry& e = list[i];
        LeaderRow row;
        row.place = static_cast<int>(i) + 1;
        row.name = e.name;
        // The number is set even without ribbons; only its text then stays empty.
        row.weight = e.weight;
        if (withRibbons) row.weightText = rules::formatScore(e.weight);
        row.score = rules::formatScore(e.score);
        page.rows.push_back(std::move(row));
    }
    return page;
}

}  // namespace players
