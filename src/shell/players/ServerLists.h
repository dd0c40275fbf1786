#pragma once
// The leaderboard lists the game server sends, read into entries. A list
// is an array of records with "name" and "score" (texts); what has another
// shape is skipped with a warning in the log, never taken as an entry.
#include <optional>
#include <string>
#include <vector>

#include "net/netMsg.h"
#include "shell/players/LeaderBoard.h"

namespace players {

// The list in the message's field: none when the field is missing, or when
// it holds something other than a list (a warning). Items that are not
// records, and records without "name" or "score", are left out (a warning
// each); the score reads as a wire integer.
std::optional<std::vector<LeaderEntry>> serverLeaderList(const netMsg& message, const std::string& field);

}  // namespace players
