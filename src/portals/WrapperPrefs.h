#pragma once
// The text rules of the page wrapper's preferences: the bracket escaping of
// the stored settings text, its chunks of whole characters, and how the
// page's answers are read. The page is outside input: these never trust an
// answer's type or size.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Value.h"

namespace wrapperprefs {

// Characters, not bytes, per stored chunk.
inline constexpr std::size_t kChunkCharacters = 500;
// A settings document is a few kilobytes. A chunk count above this (four
// million characters) is no count this game wrote: it is refused, never
// looped over.
inline constexpr long long kMaxChunks = 8000;

// Every "<" written as "((" and every ">" as "))".
std::string escapeBrackets(std::string_view text);
// Every "((" read back as "<", then every "))" as ">", each left to right.
std::string unescapeBrackets(std::string_view text);

// The byte length of the character at pos: a whole UTF-8 sequence, or one
// byte of text that is no valid sequence.
std::size_t characterLength(std::string_view text, std::size_t pos);
std::size_t characterCount(std::string_view text);
// The text cut into pieces of at most `characters` characters; a UTF-8
// sequence is never split. No piece for the empty text.
std::vector<std::string> chunksOf(std::string_view text, std::size_t characters = kChunkCharacters);

// A whole number read as a page script reads one: leading blanks, a sign,
// the digits up to the first other character. None without a digit;
// beyond the range of long long it is held at its end.
std::optional<long long> wholeNumber(std::string_view text);

// A preference as text: a text as it is, a finite whole number as its
// decimal text (a number stored as 1 reads "1"). None for anything else.
std::optional<std::string> answerText(const rt::Value& answer);

// "(" and ")" as the character references "&#40;" and "&#41;": the same
// document to any XML reader, and no bracket left for the escaping above to
// mistake ("((", "))", "(<").
std::string parenthesesAsReferences(std::string_view xml);

}  // namespace wrapperprefs
