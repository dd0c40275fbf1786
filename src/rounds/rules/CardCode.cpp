/*
 * Translates between card indices and their codes through the two letter lists. cardCode and
 * cardOfCode refuse bad input with an empty optional, while the FromString pair computes an index
 * without checking the letters.
 */
#include "rounds/rules/CardCode.h"

namespace rules {

namespace {

// Position of a letter in its list, or the list's length when it is not there.
int positionIn(std::string_view letters, char c) {
    const size_t at = letters.find(c);
    return static_cast<int>(at == std::string_view::npos ? letters.size() : at);
}

// A suit letter outside the list counts as 4, so the index is at least 4 * 13 = 52.
int codeIndex(char rank, char suit) { return positionIn(kSuitLetters, suit) * 13 + positionIn(kRankLetters, rank); }

}  // namespace

std::optional<std::string> cardCode(int card) {
    if (card < 0 || card > 51) return std::nullopt;
    // The braces make a string of these two characters; parentheses would read the first as a
    // repeat count.
    return std::string{kRankLetters[static_cast<size_t>(card % 13)], kSuitLetters[static_cast<size_t>(card / 13)]};
}

std::optional<int> cardOfCode(std::string_view code) {
    if (code.size() != 2) return std::nullopt;
    const int rank = positionIn(kRankLetters, code[0]);
    const int suit = positionIn(kSuitLetters, code[1]);
    if (rank >= 13 || suit >= 4) return std::nullopt;
    return suit * 13 + rank;
}

int firstCardFromString(std::string_view text) {
    if (text.size() < 2) return -1;
    return codeIndex(text[0], text[1]);
}

int lastCardFromString(std::string_view text) {
    if (text.size() < 2) return -1;
    return codeIndex(text[text.size() - 2], text[text.size() - 1]);
}

}  // namespace rules
