/*
 * Picks a decoder from the leading byte-order mark and hands back UTF-8. UTF-16 is joined into
 * code points here, while UTF-8 goes through utf8::repaired. The mark itself is cut off before
 * decoding.
 */
#include "platform/base/TextBytes.h"

#include "platform/base/Utf8.h"

namespace rt {

namespace {

std::string fromUtf16(std::string_view b, bool bigEndian) {
    auto unit = [&](std::size_t i) -> char32_t {
        const auto hi = static_cast<unsigned char>(b[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(b[bigEndian ? i + 1 : i]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    std::string out;
    out.reserve(b.size());
    std::size_t i = 0;
    for (; i + 1 < b.size(); i += 2) {
        char32_t u = unit(i);
        // The size check keeps the second unit's two bytes inside the input. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600; without a low half, the next unit is read on
        // its own.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        utf8::append(out, u);  // a lone surrogate is written as U+FFFD
    }
    if (i < b.size()) utf8::append(out, 0xFFFD);  // half a code unit at the end
    return out;
}

}  // namespace

std::string textFromBytes(std::string_view b) {
    auto starts = [&](std::string_view mark) { return b.substr(0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF")) return utf8::repaired(b.substr(3));
    if (starts("\xFF\xFE")) return fromUtf16(b.substr(2), false);
    if (starts("\xFE\xFF")) return fromUtf16(b.substr(2), true);
    return utf8::repaired(b);
}

}  // namespace rt
