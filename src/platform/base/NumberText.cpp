/*
 * Gets the shortest digits from std::to_chars and lays them out again by magnitude. NaN, infinity
 * and zero leave early, so the digit code sees only finite, non-zero values. The sign is set aside
 * and put back in front.
 */
#include "platform/base/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace rt {

std::string numberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";  // also -0

    // The shortest round-trip digits, as d.ddde±x.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto e = sci.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    const int k = static_cast<int>(digits.size());
    // The value is 0.digits × 10^n.
    const int n = std::atoi(sci.c_str() + e + 1) + 1;

    std::string out = v < 0 ? "-" : "";
    // With k digits and the point after the n-th, 1500 gives "15", k = 2, n = 4 and two zeros;
    // 12.5 gives "125", n = 2 and a split after "12"; 0.00015 gives "15", n = -3 and three zeros
    // after "0.".
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

}  // namespace rt
