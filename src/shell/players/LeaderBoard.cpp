/*
 * Reads, orders and extends the stored leaderboard. readLeaderEntry turns a stored value into a
 * LeaderEntry with defaults for what it cannot read, and leaderRecord turns an entry back into a
 * stored record. normaliseLeaderBoard repairs a whole list, and offerToLeaderBoard inserts one
 * game by comparing scores from the top. The insertion relies on the order, so a stored list has
 * to be normalised before games are offered to it.
 */
#include "shell/players/LeaderBoard.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "shell/settings/SettingsDocument.h"

namespace players {
namespace {

// A stored number: a number, or a text of one (every number reads back as
// text after a restart); "12.7" reads 12.
std::optional<long long> numberOf(const rt::Value* v) {
    if (!v) return std::nullopt;
    const auto d = hpsettings::storedNumber(*v);
    if (!d) return std::nullopt;
    // The clamp keeps the cast within long long, and whole numbers up to 9.0e15 are still exact as
    // the double that leaderRecord writes. The cast drops the fraction.
    return static_cast<long long>(std::clamp(*d, -9.0e15, 9.0e15));
}

std::string shortly(const rt::Value& v) { return v.debugString().substr(0, 60); }

}  // namespace

LeaderEntry readLeaderEntry(const rt::Value& stored) {
    LeaderEntry e;
    if (!stored.isObject()) {
        rt::Log::line("leaderboard: an entry " + shortly(stored) + " is no record; read as a game of that name, score 0");
        // A null has no text to take, so its name stays empty.
        if (!stored.isNull()) e.name = stored.toText();
        return e;
    }
    if (const rt::Value* name = stored.get("name"); name && !name->isNull()) e.name = name->toText();
    else rt::Log::line("leaderboard: an entry without a name; read as the empty name");
    const rt::Value* score = stored.get("score");
    if (auto n = numberOf(score)) e.score = *n;
    else rt::Log::line("leaderboard: the score of \"" + e.name + "\" is " + (score ? shortly(*score) : "missing") +
                       "; it counts as 0");
    const rt::Value* weight = stored.get("weight");
    // A missing weight reads as 0 without a log line, while a missing score is logged.
    if (auto n = numberOf(weight)) e.weight = *n;
    else if (weight) rt::Log::line("leaderboard: the weight of \"" + e.name + "\" is " + shortly(*weight) + "; it reads as 0");
    return e;
}

rt::Value leaderRecord(const LeaderEntry& entry) {
    return rt::Value::object({{"name", entry.name},
                              {"score", static_cast<double>(entry.score)},
                              {"weight", static_cast<double>(entry.weight)}});
}

bool normaliseLeaderBoard(rt::Value& list, int maxEntries) {
    if (!list.isArray()) {
        rt::Log::line("leaderboard: the stored \"leaderBoard\" " + shortly(list) + " is no list; starting an empty one");
        list = rt::Value::array();
        return true;
    }
    bool changed = false;
    // Each value travels with the score it was read with, so sorting does not read, and log, the
    // entries again.
    std::vector<std::pair<long long, rt::Value>> entries;
    for (size_t i = 0; i < list.size(); ++i) {
        const rt::Value& v = list.at(i);
        if (v.isNull()) { changed = true; continue; }
        const LeaderEntry e = readLeaderEntry(v);
        if (!v.isObject()) {
            entries.emplace_back(e.score, leaderRecord(e));
            changed = true;
        } else {
            // A record goes back as it was stored, so a score kept as text or a field not read
            // here survives.
            entries.emplace_back(e.score, v);
        }
    }
    // The comparison is strict, so equal scores count as ordered and do not by themselves cause a
    // rewrite.
    const bool ordered = std::is_sorted(entries.begin(), entries.end(),
                                        [](const auto& a, const auto& b) { return a.first > b.first; });
    if (!ordered) {
        rt::Log::line("leaderboard: the stored list is out of order; put in order, equal scores keeping their age");
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        changed = true;
    }
    // A negative maxEntries means no cut here. The cut comes after the sort, so the lowest scores
    // are the ones that go.
    if (maxEntries >= 0 && entries.size() > static_cast<size_t>(maxEntries)) {
        rt::Log::line("leaderboard: " + std::to_string(entries.size()) + " entries stored; the best " +
                      std::to_string(maxEntries) + " are kept");
        entries.resize(maxEntries);
        changed = true;
    }
    // When nothing changed the list is left untouched, and false tells the caller there is nothing
    // to save.
    if (changed) {
        rt::Value out = rt::Value::array();
        for (auto& [score, v] : entries) out.push_back(std::move(v));
        list = std::move(out);
    }
    return changed;
}

bool offerToLeaderBoard(rt::Value& list, const LeaderEntry& entry, int maxEntries) {
    if (!list.isArray()) list = rt::Value::array();
    rt::Value out = rt::Value::array();
    bool entered = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const rt::Value& v = list.at(i);
        // Strictly lower, so an equal older game stays above: 200 offered to 300, 200, 100 goes in
        // before the 100.
        if (!entered && readLeaderEntry(v).score < entry.score) {
            out.push_back(leaderRecord(entry));
            entered = true;
        }
        out.push_back(v);
    }
    // Reached without a lower score in the list, so the game can only go last, and only while
    // there is room.
    if (!entered && list.size() < static_cast<size_t>(std::max(0, maxEntries))) {
        out.push_back(leaderRecord(entry));
        entered = true;
    }
    if (!entered) return false;
    // With a limit of 10, a full list has grown to 11 here and loses its last entry.
    rt::Value cut = rt::Value::array();
    for (size_t i = 0; i < out.size() && i < static_cast<size_t>(maxEntries); ++i) cut.push_back(out.at(i));
    list = std::move(cut);
    return true;
}

}  // namespace players
