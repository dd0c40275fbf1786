/*
 * Holds two reversible encodings for names. escapeName and unescapeName work on whole characters
 * decoded from UTF-8, while elementNameForKey and keyForElementName work on single bytes. A key
 * can pass through both: a space becomes %20 in the key and _x25_20 in the element name. Both
 * decoders copy a malformed sequence through unchanged instead of failing, and both read their
 * digits with hexAt.
 */
#include "shell/settings/SettingsNames.h"

#include <cstdint>
#include <optional>

#include "platform/base/Utf8.h"

namespace hpsettings {

namespace {

// Output is in upper case; hexDigit reads both cases.
constexpr char kHex[] = "0123456789ABCDEF";

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool keptByEscape(char32_t c) {
    // Must come first: the cast to char below keeps the value only for ASCII.
    if (c >= 0x80) return false;
    const char a = static_cast<char>(c);
    if (isAsciiLetter(a) || isAsciiDigit(a)) return true;
    switch (a) {
        case '@': case '*': case '_': case '+': case '-': case '.': case '/': return true;
        default: return false;
    }
}

// Writes exactly `digits` digits, highest first, and drops higher bits: 0x25 with 2 digits gives
// '2' from shift 4, then '5' from shift 0.
void appendHex(std::string& out, unsigned value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

std::optional<unsigned> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

// The value of `digits` hexadecimal digits at text[at], when they are all there.
std::optional<unsigned> hexAt(std::string_view text, std::size_t at, int digits) {
    // Checking the full length first keeps the loop inside the text when a sequence is cut off at
    // the end.
    if (at + static_cast<std::size_t>(digits) > text.size()) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < digits; ++i) {
        auto d = hexDigit(text[at + static_cast<std::size_t>(i)]);
        if (!d) return std::nullopt;
        value = value * 16 + *d;
    }
    return value;
}

bool isHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// One escape sequence read at text[at] ('%'): the character and the bytes it took.
struct Unescaped {
    char32_t code;
    std::size_t length;
};
// None means that no valid sequence starts here, and the caller then keeps the '%' as it is. Since
// 'u' is no hexadecimal digit, the %u form cannot be confused with %XX.
std::optional<Unescaped> readEscape(std::string_view text, std::size_t at) {
    if (at + 1 < text.size() && text[at + 1] == 'u') {
        auto unit = hexAt(text, at + 2, 4);
        if (!unit) return std::nullopt;
        if (isLowSurrogate(*unit)) return std::nullopt;
        if (!isHighSurrogate(*unit)) return Unescaped{static_cast<char32_t>(*unit), 6};
        // A high surrogate stands for a character only with its low half behind it.
        if (at + 7 < text.size() && text[at + 6] == '%' && text[at + 7] == 'u') {
            auto low = hexAt(text, at + 8, 4);
            // Each half carries 10 bits: for %uD83D%uDE00, 0x3D << 10 is 0xF400, plus 0x200 and
            // 0x10000 gives U+1F600. Both units are consumed, hence 12.
            if (low && isLowSurrogate(*low))
                return Unescaped{static_cast<char32_t>(0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00)), 12};
        }
        return std::nullopt;
    }
    auto byte = hexAt(text, at + 1, 2);
    if (!byte) return std::nullopt;
    // The two digits are a character code, not a UTF-8 byte: %E9 is U+00E9, which takes two bytes
    // once appended.
    return Unescaped{static_cast<char32_t>(*byte), 3};
}

// Bytes that an element name may hold as they are (anywhere but first for
// digits, '-' and '.').
bool plainInElementName(char c, bool first) {
    // An underscore gives false here; elementNameForKey decides about it beforehand, because that
    // depends on the next byte.
    if (isAsciiLetter(c)) return true;
    if (first) return false;
    return isAsciiDigit(c) || c == '-' || c == '.';
}

}  // namespace

// The percent sign is not among the kept characters and becomes %25, so a name that already
// contains "%41" comes back unchanged.
std::string escapeName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    rt::utf8::forEachChar(name, [&](const rt::utf8::Char& ch, std::string_view) {
        const char32_t c = ch.code;
        if (keptByEscape(c)) {
            out += static_cast<char>(c);
        } else if (c < 0x100) {
            out += '%';
            appendHex(out, static_cast<unsigned>(c), 2);
        } else if (c < 0x10000) {
            out += "%u";
            appendHex(out, static_cast<unsigned>(c), 4);
        } else {
            // The reverse of the pairing in readEscape: U+1F600 leaves 0xF600, whose upper bits
            // 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            const unsigned v = static_cast<unsigned>(c) - 0x10000;
            out += "%u";
            appendHex(out, 0xD800 + (v >> 10), 4);
            out += "%u";
            appendHex(out, 0xDC00 + (v & 0x3FF), 4);
        }
    });
    return out;
}

// One pass, and decoded output is not scanned again: "%2541" gives "%41", not "A".
std::string unescapeName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '%') {
            if (auto e = readEscape(text, i)) {
                rt::utf8::append(out, e->code);
                i += e->length;
                continue;
            }
        }
        // Only one byte is copied, so a sequence right behind a stray '%' is still found: "%%41"
        // gives "%A".
        out += text[i++];
    }
    return out;
}

std::string elementNameForKey(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        // Only an underscore before 'x' could be mistaken for an escape, so only that one is
        // encoded: "a_x" becomes "a_x5F_x". Others stay, even in first place.
        const bool startsEscape = c == '_' && i + 1 < key.size() && key[i + 1] == 'x';
        if (c == '_' && !startsEscape) {
            out += c;
        } else if (plainInElementName(c, i == 0)) {
            out += c;
        } else {
            out += "_x";
            // Works per byte, so a character of two UTF-8 bytes gives two escapes in a row.
            appendHex(out, static_cast<unsigned char>(c), 2);
            out += '_';
        }
    }
    return out;
}

std::string keyForElementName(std::string_view elementName) {
    std::string out;
    out.reserve(elementName.size());
    for (std::size_t i = 0; i < elementName.size();) {
        // A full escape is five bytes, "_x", two digits and "_". The length test must precede the
        // look at the fifth byte; anything incomplete is copied as it stands.
        if (elementName.compare(i, 2, "_x") == 0 && i + 4 < elementName.size() && elementName[i + 4] == '_') {
            if (auto byte = hexAt(elementName, i + 2, 2)) {
                out += static_cast<char>(*byte);
                i += 5;
                continue;
            }
        }
        out += elementName[i++];
    }
    return out;
}

}  // namespace hpsettings
