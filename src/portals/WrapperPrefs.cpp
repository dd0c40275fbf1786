/*
 * Holds the stateless text rules for preferences that travel through the page. Settings text is
 * escaped and then cut into chunks on the way out; on the way back the chunks are joined before
 * unescaping. characterLength is the one step behind both counting and cutting, so the two agree
 * on what a character is, even in malformed text.
 */
#include "portals/WrapperPrefs.h"

#include <climits>
#include <cmath>

namespace wrapperprefs {

namespace {

// The search text must not be empty, since pos would then never move on.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string escapeBrackets(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '<') out += "((";
        else if (c == '>') out += "))";
        else out += c;
    }
    return out;
}

std::string unescapeBrackets(std::string_view text) { return replaceAll(replaceAll(text, "((", "<"), "))", ">"); }

// pos must lie inside the text. The result is at least 1, which keeps the loops that step by it
// moving.
std::size_t characterLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    // A sequence cut off by the end of the text counts as single bytes, so no caller steps past
    // the end.
    if (pos + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!isContinuation(static_cast<unsigned char>(text[pos + i]))) return 1;
    return length;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += characterLength(text, pos)) ++count;
    return count;
}

std::vector<std::string> chunksOf(std::string_view text, std::size_t characters) {
    std::vector<std::string> chunks;
    if (characters == 0) characters = 1;
    std::size_t start = 0, pos = 0, inChunk = 0;
    while (pos < text.size()) {
        pos += characterLength(text, pos);
        if (++inChunk == characters) {
            chunks.emplace_back(text.substr(start, pos - start));
            start = pos;
            inChunk = 0;
        }
    }
    // The remainder becomes a shorter last piece: 1200 characters cut by 500 give 500, 500 and
    // 200, while 1000 give two pieces and no empty third.
    if (start < text.size()) chunks.emplace_back(text.substr(start));
    return chunks;
}

std::optional<long long> wholeNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return std::nullopt;
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        const int digit = text[pos] - '0';
        // Tested before multiplying, because signed overflow is undefined behaviour. The cap also
        // means that the negation below always fits.
        if (value > (LLONG_MAX - digit) / 10) {
            value = LLONG_MAX;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::optional<std::string> answerText(const rt::Value& answer) {
    if (answer.isString()) return answer.asString();
    if (answer.isNumber()) {
        const double n = answer.asNumber();
        // Infinity equals its own floor, hence the separate finite test. Below 1e15 a double holds
        // each whole number exactly; 1.5 gives no text.
        if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15) return answer.toText();
    }
    return std::nullopt;
}

std::string parenthesesAsReferences(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    for (char c : xml) {
        if (c == '(') out += "&#40;";
        else if (c == ')') out += "&#41;";
        else out += c;
    }
    return out;
}

}  // namespace wrapperprefs
