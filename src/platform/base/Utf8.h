#pragma once
// The platform's one UTF-8 codec. It is strict: a byte that does not start
// a well-formed sequence (a stray continuation byte, a truncated sequence,
// an overlong form, a surrogate, a code point above U+10FFFF) reads as
// U+FFFD and the reading goes on at the next byte. Broken input never fails.
#include <cstddef>
#include <string>
#include <string_view>

namespace rt::utf8 {

// One character read at a byte offset.
struct Char {
    char32_t code = 0;       // U+FFFD for a broken byte
    std::size_t length = 0;  // bytes taken (1 for a broken byte)
    bool valid = false;      // false for a broken byte
};
// The character at s[at] (at < s.size()).
Char next(std::string_view s, std::size_t at);
// Calls visit(character, its bytes) for each character of s in order.
template <class Visit>
void forEachChar(std::string_view s, Visit&& visit) {
    for (std::size_t i = 0; i < s.size();) {
        const Char ch = next(s, i);
        visit(ch, s.substr(i, ch.length));
        i += ch.length;
    }
}

std::u32string decode(std::string_view s);
std::string encode(std::u32string_view s);
// Appends c; a surrogate or a value above U+10FFFF is written as U+FFFD.
void append(std::string& out, char32_t c);
// Bytes that code point c takes in UTF-8.
inline size_t width(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
// s as well-formed UTF-8: every broken byte replaced by U+FFFD.
std::string repaired(std::string_view s);

}  // namespace rt::utf8
