#include "tools/localizer/StringFileParser.h"

#include <optional>

#include "platform/base/Utf8.h"

namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;

// White space as the text functions count it: the ASCII spaces and line
// ends and the Unicode space separators. A byte-order mark is not white
// space; the parser drops the one at the start of the text itself.
bool isSpace(char32_t c) {
    switch (c) {
        case U' ': case U'\t': case U'\n': case U'\v': case U'\f': case U'\r':
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::u32string trimLeft(std::u32string s) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    return s.substr(i);
}

std::u32string trimRight(std::u32string s) {
    size_t n = s.size();
    while (n > 0 && isSpace(s[n - 1])) --n;
    s.resize(n);
    return s;
}

bool isHexDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }
int hexValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    return static_cast<int>(c - U'A') + 10;
}

// The lenient hexadecimal reading of an escape's digits: leading white
// space, a sign and a 0x prefix are allowed, the digits end at the first
// character that is not one; no digit at all gives no number.
std::optional<long long> readHex(std::u32string_view s) {
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == U'+' || s[i] == U'-')) negative = s[i++] == U'-';
    if (i + 1 < s.size() && s[i] == U'0' && (s[i + 1] == U'x' || s[i + 1] == U'X')) i += 2;
    long long v = 0;
    bool any = false;
    for (; i < s.size() && isHexDigit(s[i]); ++i) {
        v = v * 16 + hexValue(s[i]);
        any = true;
    }
    if (!any) return std::nullopt;
    return negative ? -v : v;
}

// Escapes give UTF-16 code units; pairs of surrogates become one character
// and a surrogate on its own becomes U+FFFD, so the result is valid UTF-8.
std::string encodeUnits(const std::u32string& units) {
    std::u32string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(c);
        }
    }
    return rt::utf8::encode(out);
}

}  // namespace

std::string StringFileParser::decodeQuoted(std::string_view raw) {
    std::u32string v = rt::utf8::decode(raw);
    if (!v.empty() && v.back() == U'\r') v.pop_back();

    // Two single quotes give one; a single quote on its own is dropped.
    std::u32string unquoted;
    unquoted.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != U'\'') {
            unquoted.push_back(v[i]);
        } else if (i + 1 < v.size() && v[i + 1] == U'\'') {
            unquoted.push_back(U'\'');
            ++i;
        }
    }

    std::u32string out;
    out.reserve(unquoted.size());
    const size_t n = unquoted.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = unquoted[i];
        if (c != U'\\' || i + 1 == n) {
            out.push_back(c);
            continue;
        }
        const char32_t next = unquoted[i + 1];
        switch (next) {
            case U'n': out.push_back(U'\n'); ++i; break;
            case U'r': out.push_back(U'\r'); ++i; break;
            case U't': out.push_back(U'\t'); ++i; break;
            case U'"': out.push_back(U'"'); ++i; break;
            case U'\\': out.push_back(U'\\'); ++i; break;
            case U'u': {
                const size_t from = i + 2;
                const size_t count = std::min<size_t>(4, n - from);
                const std::u32string_view digits = std::u32string_view(unquoted).substr(from, count);
                const auto number = readHex(digits);
                if (count == 4 && number && *number != 0) {
                    // The character code wraps at 16 bits.
                    out.push_back(static_cast<char32_t>(static_cast<uint16_t>(*number)));
                } else {
                    out += U"\\u";
                    out += digits;
                }
                i = from + count - 1;
                break;
            }
            default:
                out.push_back(c);
                out.push_back(next);
                ++i;
                break;
        }
    }
    return encodeUnits(out);
}

std::string StringFileParser::decodePlain(std::string_view raw) {
    const std::u32string v = trimRight(trimLeft(rt::utf8::decode(raw)));
    std::u32string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == U'\\' && i + 1 < v.size() && v[i + 1] == U'n' && (i == 0 || v[i - 1] != U'\\')) {
            out.push_back(U'\r');
            ++i;
        } else {
            out.push_back(v[i]);
        }
    }
    return rt::utf8::encode(out);
}

void StringFileParser::parse(std::string_view text, bool quotedForm, const Entry& entry) {
    std::u32string all = rt::utf8::decode(text);
    if (!all.empty() && all.front() == kByteOrderMark) all.erase(0, 1);

    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(U'\n', start);
        if (end == std::u32string::npos) end = all.size();
        const std::u32string line = trimLeft(all.substr(start, end - start));
        start = end + 1;

        if (line.size() <= 2 || line.front() == U'#') continue;
        const size_t eq = line.find(U'=');
        if (eq == std::u32string::npos) continue;
        const size_t eq2 = line.find(U'=', eq + 1);
        std::u32string key = line.substr(0, eq);
        const std::u32string value = line.substr(eq + 1, eq2 == std::u32string::npos ? std::u32string::npos : eq2 - eq - 1);
        const std::string valueUtf8 = rt::utf8::encode(value);
        if (quotedForm) {
            entry(rt::utf8::encode(key), decodeQuoted(valueUtf8));
        } else {
            entry(rt::utf8::encode(trimRight(std::move(key))), decodePlain(valueUtf8));
        }
    }
}
