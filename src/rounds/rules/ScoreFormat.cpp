/*
 * Turns numbers into display text, building each string from the decimal digits.
 */
#include "rounds/rules/ScoreFormat.h"

namespace rules {

std::string formatScore(int64_t value) {
    // Negating in unsigned arithmetic keeps INT64_MIN's magnitude exact.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); i++) {
        // A comma goes in where a multiple of three digits remains: 1234567 gets one before the 2
        // and the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string formatSeconds(int seconds) {
    if (seconds < 0) seconds = 0;
    return (seconds <= 9 ? ":0" : ":") + std::to_string(seconds);
}

}  // namespace rules
