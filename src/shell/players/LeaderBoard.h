#pragma once
// The local leaderboard: the best offline games played on the device, kept
// under "leaderBoard" as a list of records (name, score, weight), the
// highest score first and, among equal scores, the older game above.
//
// Stored lists are read defensively: a score that is no number compares as
// 0, a missing field reads as its default, an entry that is a plain text
// is a game of that name; each with a log line. Nothing is dropped on
// reading; a list that is out of order or longer than the limit is put in
// order (stably, so equal scores keep their age) and cut to the limit.
#include <string>

#include "platform/services/Value.h"

namespace players {

struct LeaderEntry {
    std::string name;
    long long score = 0;
    long long weight = 0;
};

// One stored entry as it reads (defaults for what is missing or unreadable).
LeaderEntry readLeaderEntry(const rt::Value& stored);
rt::Value leaderRecord(const LeaderEntry& entry);

// Puts a stored list in order and within the limit; true when it changed
// (the caller saves it with its next change). Entries that are no record
// become records; their text is kept as the name.
bool normaliseLeaderBoard(rt::Value& list, int maxEntries);

// Offers a game to an ordered list: inserted before the first entry with a
// lower score, or appended while the list is short; the list is then cut
// to the limit. True when the game entered.
bool offerToLeaderBoard(rt::Value& list, const LeaderEntry& entry, int maxEntries);

}  // namespace players
