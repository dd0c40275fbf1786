/*
 * Turns code points into UTF-8 and back, one character at a time. Whole-string reading goes
 * through forEachChar, which steps by the length that next returns, and writing goes through
 * append. Both apply the same limits on surrogates and the top code point, so what append writes,
 * next accepts.
 */
#include "platform/base/Utf8.h"

namespace rt::utf8 {

void append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

Char next(std::string_view s, std::size_t at) {
    // The length is 1 even when a longer sequence fails, so later bytes get their own reading: E2
    // 82 41 gives two U+FFFD and then "A".
    const Char broken{0xFFFD, 1, false};
    const auto b = static_cast<unsigned char>(s[at]);
    if (b < 0x80) return {b, 1, true};
    std::size_t len = 0;
    char32_t c = 0, min = 0;
    // min is the smallest code point that needs this many bytes; C0 80 decodes to 0, below 0x80,
    // and is refused as overlong.
    if ((b & 0xE0) == 0xC0) { len = 2; c = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; c = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; c = b & 0x07; min = 0x10000; }
    // len is still 0 for a stray continuation byte or a lead byte from F8 up.
    if (len == 0 || at + len > s.size()) return broken;
    for (std::size_t k = 1; k < len; ++k) {
        const auto cb = static_cast<unsigned char>(s[at + k]);
        if ((cb & 0xC0) != 0x80) return broken;
        c = (c << 6) | (cb & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return broken;
    return {c, len, true};
}

std::string encode(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) append(out, c);
    return out;
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    forEachChar(s, [&](const Char& ch, std::string_view) { out.push_back(ch.code); });
    return out;
}

std::string repaired(std::string_view s) {
    std::string out;
    // Only a starting size: a broken byte grows to the three bytes of U+FFFD.
    out.reserve(s.size());
    forEachChar(s, [&](const Char& ch, std::string_view bytes) {
        if (ch.valid) out.append(bytes);
        else append(out, 0xFFFD);
    });
    return out;
}

}  // namespace rt::utf8
