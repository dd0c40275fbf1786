/*
 * Turns received number text into doubles and 32-bit integers without failing on odd input.
 * readWireNumber trims the text, checks its shape and only then converts it, so text that is no
 * number is told apart from a real zero. The integer readers pass that result through the wraps,
 * while wireReal hands it on unwrapped; all three put 0 in place of a missing number.
 */
#include "net/WireNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace net {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether s is exactly [sign] digits [. digits] [e [sign] digits], with at
// least one digit in the mantissa.
bool isDecimal(std::string_view s) {
    // The digit count spans both sides of the point, so "5." and ".5" pass while "." and "1e" do
    // not.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

}  // namespace

std::optional<double> readWireNumber(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars alone would accept "inf" and "nan" and stop quietly after the 12 in "12abc"; the
    // shape check refuses them first.
    if (!isDecimal(text)) return std::nullopt;
    const bool negative = text.front() == '-';
    // from_chars takes no leading plus, so the sign is removed here and put back at the end; "-0"
    // thus gives negative zero.
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one, the exponent and
        // the digits tell; the mantissa's first non-zero digit decides.
        const std::size_t e = text.find_first_of("eE");
        const std::string_view mantissa = text.substr(0, e);
        const std::size_t firstDigit = mantissa.find_first_of("123456789");
        long long exponent = 0;
        if (e != std::string_view::npos) {
            std::string_view ex = text.substr(e + 1);
            const bool negExp = !ex.empty() && ex.front() == '-';
            if (!ex.empty() && (ex.front() == '+' || ex.front() == '-')) ex.remove_prefix(1);
            for (char c : ex) {
                // The cap keeps a long run of exponent digits from overflowing.
                exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
            }
            if (negExp) exponent = -exponent;
        }
        const std::size_t dot = mantissa.find('.');
        const long long intDigits = static_cast<long long>(dot == std::string_view::npos ? mantissa.size() : dot);
        // The sum places the first non-zero digit relative to the decimal point. "1e400" gives 400
        // + 1 - 0 = 401, so infinity; "0.001e-400" gives -400 + 1 - 4 = -403, so zero.
        const long long magnitude = firstDigit == std::string_view::npos
                                        ? -1'000'000'000
                                        : exponent + intDigits - static_cast<long long>(firstDigit);
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::uint32_t wrapToUint32(double v) {
    if (!std::isfinite(v)) return 0;
    double whole = std::trunc(v);
    // fmod is exact, so even 1e300 wraps to its true remainder.
    whole = std::fmod(whole, 4294967296.0);
    // fmod keeps the sign of its dividend, and converting a negative double to unsigned is
    // undefined; -1 becomes 4294967295.
    if (whole < 0) whole += 4294967296.0;
    return static_cast<std::uint32_t>(whole);
}

std::int32_t wrapToInt32(double v) {
    const std::uint32_t bits = wrapToUint32(v);
    // The upper half maps to negatives: 4294967295 becomes -1.
    return bits >= 0x80000000u ? static_cast<std::int32_t>(static_cast<std::int64_t>(bits) - 4294967296LL)
                               : static_cast<std::int32_t>(bits);
}

std::int32_t wireInt(std::string_view text) {
    const std::optional<double> v = readWireNumber(text);
    return v ? wrapToInt32(*v) : 0;
}

std::uint32_t wireUint(std::string_view text) {
    const std::optional<double> v = readWireNumber(text);
    return v ? wrapToUint32(*v) : 0;
}

double wireReal(std::string_view text) {
    const std::optional<double> v = readWireNumber(text);
    return v ? *v : 0.0;
}

}  // namespace net
