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
    for (std::size_t i = 0; i < text.size();) {
        const utf8::Char ch = utf8::next(text, i);
        const bool kept = ch.code == '\n' && lineFeeds == LineFeeds::Keep;
        if (ch.valid && (kept || !isControl(ch.code))) {
            out.append(text.substr(i, ch.length));
        } else {
            for (std::size_t k = 0; k < ch.length; ++k) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned char>(text[i + k]));
                out += esc;
            }
        }
        i += ch.length;
    }
    return out;
}

}  // namespace rt
