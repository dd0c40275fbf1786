/*
 * Stateless helpers for UTF-8 text. Those that count, index or cut decode to code points with
 * chars, work there and encode back with text, so a multi-byte character is never split. The
 * e-mail check, parameter filling and URL test work on bytes, which is enough because the syntax
 * they look for is ASCII. Functions taking OptText handle a missing value themselves instead of
 * requiring one.
 */
#include "tools/miscutil/StringUtil.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/NumberText.h"
#include "platform/base/Utf8.h"

namespace {

std::u32string chars(std::string_view s) { return rt::utf8::decode(s); }
std::string text(std::u32string_view s) { return rt::utf8::encode(s); }

// A substring by code points, clamped like the runtime's substring.
std::u32string sub(const std::u32string& s, long long from, long long to) {
    // Bounds in the wrong order are swapped after clamping: on "abcde", 4 and 1 give "bcd".
    // Callers rely on the clamping for negative and oversized positions.
    const long long n = static_cast<long long>(s.size());
    from = std::clamp(from, 0LL, n);
    to = std::clamp(to, 0LL, n);
    if (from > to) std::swap(from, to);
    return s.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// ASCII only and independent of the locale; the bytes of a multi-byte character fail the test.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True for empty text, so callers that need content test for emptiness as well.
bool allOf(std::string_view s, bool (*pred)(char)) {
    return std::all_of(s.begin(), s.end(), [pred](char c) { return pred(c); });
}
bool wordOrHyphen(char c) { return isWordChar(c) || c == '-'; }

// Keeps empty parts, so "a..b" gives "a", "" and "b", and empty input gives one empty part. The
// views point into s and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

// The domain after "@": labels each followed by ".", a last label of a word
// character and up to 66 more word characters or hyphens, then "." and an
// ending of 2 to 6 letters, optionally "." and 2 more letters.
bool validDomain(std::string_view d) {
    const auto parts = split(d, '.');
    // Rejecting empty parts here also makes the last[0] access below valid.
    for (auto p : parts)
        if (p.empty() || !allOf(p, wordOrHyphen)) return false;
    auto fits = [&](size_t endingParts) {
        // parts: [labels...] lastLabel ending [country]
        if (parts.size() < endingParts + 1) return false;
        // For "example.com" with one ending part, the ending is "com" and the last label
        // "example". A lone "localhost" has too few parts and fails.
        const size_t n = parts.size();
        std::string_view ending = parts[n - endingParts];
        if (ending.size() < 2 || ending.size() > 6 || !allOf(ending, isLetter)) return false;
        if (endingParts == 2) {
            std::string_view country = parts[n - 1];
            if (country.size() != 2 || !allOf(country, isLetter)) return false;
        }
        std::string_view last = parts[n - endingParts - 1];
        return last.size() <= 67 && isWordChar(last[0]);
    };
    return fits(1) || fits(2);
}

}  // namespace

// Reverses code points, so a combining mark ends up before its letter. A missing value gives empty
// text.
std::string StringUtil::reverseString(const OptText& s) {
    if (!s) return {};
    std::u32string c = chars(*s);
    std::reverse(c.begin(), c.end());
    return text(c);
}

int StringUtil::reverseIndexOf(const OptText& s, const OptText& sub, int start) {
    if (!s || !sub || start < -1) return -1;
    const std::u32string hay = chars(*s), needle = chars(*sub);
    // Without this check the unsigned subtraction below would wrap around.
    if (needle.size() > hay.size()) return -1;
    const int last = static_cast<int>(hay.size() - needle.size());
    // -1 means the last position where the needle fits. In "banana", "an" is found at 3 from
    // there, and at 1 when start is 2.
    if (start == -1 || start > last) start = last;
    for (int i = start; i >= 0; --i)
        if (hay.compare(static_cast<size_t>(i), needle.size(), needle) == 0) return i;
    return -1;
}

std::string StringUtil::replaceAt(const std::string& s, int index, const std::string& replacement) {
    const std::u32string c = chars(s);
    // "cat" with index 1 and "u" gives "cut". A negative index puts the replacement in front, one
    // past the end appends it. Widening before the + 1 avoids int overflow.
    return text(sub(c, 0, index)) + replacement + text(sub(c, static_cast<long long>(index) + 1, static_cast<long long>(c.size())));
}

std::string StringUtil::replaceParams(std::string s, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        // Only the first occurrence of each placeholder is filled; an argument without a
        // placeholder is skipped.
        const size_t at = s.find(placeholder);
        if (at != std::string::npos) s.replace(at, placeholder.size(), args[i]);
    }
    return s;
}

StringUtil::OptText StringUtil::dotDotDotFixed(const OptText& s, int max) {
    if (!s) return s;
    const std::u32string c = chars(*s);
    if (static_cast<long long>(c.size()) <= max) return s;
    // The dots count towards max: with 10, seven characters remain. With max below 3 a text that
    // is too long becomes just the dots.
    return text(sub(c, 0, static_cast<long long>(max) - 3)) + "...";
}

std::string StringUtil::padLeft(const std::string& s, int width, const std::string& pad) {
    std::string out;
    // One whole pad is added per missing character, so "7" with width 3 and "0" gives "007", while
    // a longer pad overshoots the width.
    for (long long n = static_cast<long long>(chars(s).size()); n < width; ++n) out += pad;
    return out + s;
}

std::string StringUtil::padRight(const std::string& s, int width, const std::string& pad) {
    std::string out = s;
    for (long long n = static_cast<long long>(chars(s).size()); n < width; ++n) out += pad;
    return out;
}

std::string StringUtil::trimLeft(const std::string& s, const std::string& ch) {
    const std::u32string c = chars(s), one = chars(ch);
    // Anything but exactly one character to strip leaves the text unchanged.
    if (one.size() != 1) return s;
    const size_t first = c.find_first_not_of(one[0]);
    return first == std::u32string::npos ? std::string() : text(c.substr(first));
}

std::string StringUtil::trimRight(const std::string& s, const std::string& ch) {
    const std::u32string c = chars(s), one = chars(ch);
    if (one.size() != 1) return s;
    const size_t last = c.find_last_not_of(one[0]);
    return last == std::u32string::npos ? std::string() : text(c.substr(0, last + 1));
}

std::string StringUtil::trim(const std::string& s, const std::string& ch) { return trimRight(trimLeft(s, ch), ch); }

StringUtil::OptText StringUtil::forceEndChar(const OptText& s, const std::string& ch, bool evenIfEmpty) {
    // Checked before the missing-value case, so a longer ch throws even when s is absent. An empty
    // ch passes and leaves a non-empty text as it is.
    if (chars(ch).size() > 1) throw std::invalid_argument("forceEndChar only works on one character");
    if (!s || s->empty()) return evenIfEmpty ? OptText(ch) : s;
    // Comparing bytes is sound here, because in valid UTF-8 a whole character cannot match the
    // tail of another one.
    if (s->size() >= ch.size() && s->compare(s->size() - ch.size(), ch.size(), ch) == 0) return s;
    return *s + ch;
}

bool StringUtil::validEmail(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    // A non-blank character was found above, so the search from the end succeeds too.
    const std::string_view t = std::string_view(s).substr(first, s.find_last_not_of(" \t") - first + 1);
    const size_t at = t.find('@');
    // Exactly one "@" is required. With nothing after it, the domain splits into one empty part
    // and is rejected.
    if (at == std::string_view::npos || t.find('@', at + 1) != std::string_view::npos) return false;
    for (auto part : split(t.substr(0, at), '.'))
        if (part.empty() || !allOf(part, wordOrHyphen)) return false;
    return validDomain(t.substr(at + 1));
}

// Case-sensitive, and only the scheme is looked at.
bool StringUtil::isHTTPUrl(const std::string& s) { return s.starts_with("http:") || s.starts_with("https:"); }

// The rt:: qualifier is needed: the bare name would find this member and recurse.
std::string StringUtil::numberText(double v) { return rt::numberText(v); }
