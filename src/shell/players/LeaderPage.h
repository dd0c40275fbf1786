#pragma once
// What the leaderboard shows of one list, worked out without any display:
// the champion's plaque (the first entry), up to ten rows, and whether the
// ribbon and weight columns carry anything. The dialog code only writes
// these texts into the art; a list from the game server goes through the
// same page, without the ribbon columns.
#include <string>
#include <vector>

#include "platform/services/Value.h"
#include "shell/players/LeaderBoard.h"

namespace players {

// The rows the board has.
constexpr int kLeaderRows = 10;

// The ribbon band of a pig weight: its string key and the English word
// used when the key is missing. Every weight below 74 is white (the winner
// dialog's lowest band does not exist here).
struct RibbonWord {
    const char* key;
    const char* english;
};
RibbonWord ribbonWordFor(long long weight);

// A stored or received list read into entries, in its order; what is
// unreadable takes its default with a log line (readLeaderEntry). A value
// that is no list reads as no entries, with a log line.
std::vector<LeaderEntry> leaderEntriesOf(const rt::Value& list);

struct LeaderRow {
    int place = 0;           // from 1
    std::string name;        // plain text: the caller writes it literally
    long long weight = 0;    // for the ribbon word, when the page has ribbons
    std::string weightText;  // empty without ribbons
    std::string score;
};

struct LeaderPage {
    // No entry: the plaque says so, and no row shows.
    bool empty = true;
    std::string championName, championScore;
    // The ribbon and weight columns and their headings carry texts: the
    // local list with at least one entry.
    bool ribbons = false;
    std::vector<LeaderRow> rows;  // at most kLeaderRows, in list order
};

// The page of a list; withRibbons for the local list (each entry's pig
// weight and ribbon), without for a server's. Every number goes through
// formatScore.
LeaderPage leaderPage(const std::vector<LeaderEntry>& list, bool withRibbons);

}  // namespace players
