#pragma once
// The number texts of the HUD and the dialogs (the shell uses formatScore
// for its stats, leaderboard and farm numbers too).
#include <cstdint>
#include <string>

namespace rules {

// The digits of the magnitude in groups of three from the right, joined by
// ",", with a leading "-" for a negative value: -1234 gives "-1,234". The
// magnitude is taken in 64 bits, so even the most negative value is exact.
std::string formatScore(int64_t value);

// ":" and the seconds, with a leading 0 for 9 or fewer: ":70", ":09". The
// clock never shows negative seconds: below 0 reads ":00".
std::string formatSeconds(int seconds);

}  // namespace rules
