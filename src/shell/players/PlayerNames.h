#pragma once
// Plain rules of the local player names, shared by the shell and the
// player-list dialog: comparing names ignoring letter case, cleaning a
// stored player list, and taking the user's characters out of a rename
// input that still shows its prompt.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace players {

// Equal ignoring letter case, for every script's letters (Unicode's full
// case folding: "é" and "É", "ß" and "SS", "ñ" and "Ñ"), with composed and
// decomposed accents alike; a name that is not UTF-8 ignores the case of its
// ASCII letters only.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);
// The index of the first name equal ignoring case; none when there is none.
std::optional<size_t> findNameIgnoringCase(const std::vector<std::string>& names, std::string_view name);
// Whether a player may be renamed to the name: no player has it (ignoring
// case), or the only such player is the one renamed (index `renamed`).
bool renameAllowed(const std::vector<std::string>& names, std::string_view name, size_t renamed);

// A stored player list made usable: an empty name stands for the default
// name, and a name listed twice (exactly: keys are case-sensitive) is kept
// once, at its first place. Each repair writes a log line; nothing else
// changes, so every player's keys stay reachable.
std::vector<std::string> cleanPlayerList(std::vector<std::string> names, const std::string& defaultName);

// The user's characters in a rename input that may still hold the prompt.
// The prompt is taken out only as one intact piece, with the user's text
// before it, after it, or inside it at one place: the input must be the
// prompt with one run inserted. With the caret known (just after the typed
// run), the run is the one ending there; else an intact prompt at the
// start or end, then the last place that fits. When no such split exists
// (the prompt was edited, or is not there), the whole input is the user's.
std::string userCharacters(const std::string& input, const std::string& prompt,
                           std::optional<size_t> caret = std::nullopt);

}  // namespace players
