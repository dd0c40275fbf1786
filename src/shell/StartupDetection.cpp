/*
 * Small text and number helpers for the start-up detection, free of any state: picking a word,
 * comparing versions, working out a screen's diagonal and recognising a web address. Bad input
 * gives an empty, zero or false result instead of an exception.
 */
#include "shell/StartupDetection.h"

#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

namespace shellstart {

std::string word(const std::string& text, int n) {
    std::istringstream in(text);
    std::string w;
    // Words count from 0, and runs of spaces separate like one.
    for (int i = 0; in >> w; i++)
        if (i == n) return w;
    return {};
}

namespace {

std::vector<long> versionParts(const std::string& v) {
    std::vector<long> parts;
    size_t i = 0;
    // The "<=" makes empty text give one part, 0, and a trailing dot one more 0.
    while (i <= v.size()) {
        size_t dot = v.find('.', i);
        if (dot == std::string::npos) dot = v.size();
        long n = 0;
        // Reading stops at the first non-digit: "7b" is 7. Further digits are ignored from
        // 100000000 on, so n cannot overflow.
        for (size_t k = i; k < dot && std::isdigit(static_cast<unsigned char>(v[k])); k++)
            n = n < 100000000 ? n * 10 + (v[k] - '0') : n;
        parts.push_back(n);
        i = dot + 1;
    }
    return parts;
}

}  // namespace

bool versionBefore(const std::string& a, const std::string& b) {
    const auto pa = versionParts(a), pb = versionParts(b);
    const size_t n = std::max(pa.size(), pb.size());
    for (size_t i = 0; i < n; i++) {
        // Missing parts count as 0, so "10.7" and "10.7.0" are equal and neither is before the
        // other.
        const long x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y;
    }
    return false;
}

double diagonalInches(int resolutionX, int resolutionY, double dpi) {
    // Written this way round so that a NaN density is caught too.
    if (!(dpi > 0)) return 0;
    const double w = resolutionX / dpi, h = resolutionY / dpi;
    return std::sqrt(w * w + h * h);
}

bool isWebAddress(const std::string& text) {
    std::string head;
    for (char c : text.substr(0, 8)) head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The length test demands at least one character after the prefix.
    return (head.rfind("http://", 0) == 0 && text.size() > 7) || (head.rfind("https://", 0) == 0 && text.size() > 8);
}

}  // namespace shellstart
