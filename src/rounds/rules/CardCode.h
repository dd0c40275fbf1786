#pragma once
// The two-character code of a card in a saved round: the rank letter
// ("A", "2".."9", "T", "J", "Q", "K") then the suit letter ("C", "D", "H",
// "S"). AC is card 0, KC 12, AD 13, TH 35, KS 51.
#include <optional>
#include <string>
#include <string_view>

namespace rules {

constexpr std::string_view kRankLetters = "A23456789TJQK";
constexpr std::string_view kSuitLetters = "CDHS";

// The code of a card 0..51; none for any other index (a slot that holds
// no card has no code, and writing one would make a record that cannot
// be read back).
std::optional<std::string> cardCode(int card);

// The card of a two-character code; none unless both letters are in their
// lists (upper case only).
std::optional<int> cardOfCode(std::string_view code);

// The card coded by the first, or the last, two characters of a text, as
// the engine's own helpers read it: a text shorter than 2 gives -1, a
// letter outside its list counts as position 13 (rank) or 4 (suit), which
// gives an index outside 0..51. Only the validated reader may feed a board.
int firstCardFromString(std::string_view text);
int lastCardFromString(std::string_view text);

}  // namespace rules
