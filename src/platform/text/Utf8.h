#pragma once
// UTF-8 <-> code points for the text fields. Broken input never fails:
// a byte that does not start a well-formed sequence becomes U+FFFD.
#include <string>
#include <string_view>

namespace rt::utf8 {

std::u32string decode(std::string_view s);
std::string encode(std::u32string_view s);
void append(std::string& out, char32_t c);
// Bytes that code point c takes in UTF-8.
inline size_t width(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace rt::utf8
