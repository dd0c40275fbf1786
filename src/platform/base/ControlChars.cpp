/*
 * Copies text character by character, replacing control characters and malformed bytes with hex
 * escapes, one for each byte.
 */
#include "platform/base/ControlChars.h"

#include <cstdio>

#include "platform/base/Utf8.h"

namespace rt {

namespace {
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
}  // namespace

std::string escapeControlChars(std::string_view text, LineFeeds lineFeeds) {
    std::string out;
    out.reserve(text.size());
    utf8::forEachChar(text, [&](const utf8::Char& ch, std::string_view bytes) {
        const bool kept = ch.code == '\n' && lineFeeds == LineFeeds::Keep;
        if (ch.valid && (kept || !isControl(ch.code))) {
            out.append(bytes);
            return;
        }
        for (const char b : bytes) {
            char esc[8];
            // The cast stops bytes from 0x80 up from being sign-extended: U+0085 is the bytes C2
            // 85 and becomes \xc2\x85.
            std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned char>(b));
            out += esc;
        }
    });
    return out;
}

}  // namespace rt
