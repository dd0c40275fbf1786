/*
 * Turns one list field of a server message into leaderboard entries in a single pass, dropping
 * badly shaped items singly so that one bad item does not cost the rest.
 */
#include "shell/players/ServerLists.h"

#include "net/WireNumber.h"
#include "platform/core/Log.h"

namespace players {

namespace {

void warn(const std::string& field, const std::string& what) {
    rt::Log::line("leaderboard: WARNING: the list \"" + field + "\" " + what);
}

}  // namespace

std::optional<std::vector<LeaderEntry>> serverLeaderList(const netMsg& message, const std::string& field) {
    if (!message.has(field)) return std::nullopt;
    const NetValue value = message.retrieveProperty(field);
    const NetValue::List* items = value.list();
    if (!items) {
        warn(field, "is not a list; it is skipped");
        return std::nullopt;
    }
    std::vector<LeaderEntry> entries;
    int place = 0;
    for (const NetValue& item : *items) {
        // Counted before the checks, so a warning gives the item's 1-based place in the message:
        // with a bad item between two good ones it says item 2.
        ++place;
        const std::string where = "item " + std::to_string(place);
        const std::shared_ptr<netMsg> record = item.message();
        if (!record) {
            warn(field, "has an " + where + " that is not a record; it is skipped");
            continue;
        }
        const std::optional<std::string> name = record->retrieveStringProperty("name");
        const std::optional<std::string> score = record->retrieveStringProperty("score");
        if (!name || !score) {
            // When both texts are missing, the warning mentions only "name".
            warn(field, "has an " + where + " without \"" + (name ? "score" : "name") + "\"; it is skipped");
            continue;
        }
        entries.push_back({*name, net::wireInt(*score), 0});
    }
    // An empty list gives an empty vector, which callers can tell from the none of a missing
    // field.
    return entries;
}

}  // namespace players
