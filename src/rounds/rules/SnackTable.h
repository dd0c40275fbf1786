#pragma once
// The 29 snacks and the order in which the rounds of each fair award them.
// A snack index runs 0..28; its number is index + 1 and names its art.
#include <array>
#include <string>

namespace rules {

constexpr int kSnackCount = 29;
constexpr int kSnackOrderRows = 5;

// Built-in English name by snack index (26, 27 and 28 repeat the names of
// 1, 6 and 0 but are snacks of their own).
const std::array<const char*, kSnackCount>& snackNames();

// The English name of a snack index; "" outside 0..28.
std::string snackName(int snackIndex);

// The snack index awarded by round r at a fair: the fair's row of the
// order table, at position r modulo the row's length (never negative, so
// round -1 of a fresh engine reads the row's last entry), minus 1. A fair
// outside the table reads row 0.
int roundSnackIndex(int fair, int round);

// The names the snack is known by: its string key "snackname" + index, the
// thrown snack "snack" + number, the large picture "snackL_" + number, and
// the sign "snackSign" + number, followed by the language code unless it
// is "en".
std::string snackNameKey(int snackIndex);
std::string snackClipName(int snackIndex);
std::string snackLargeClipName(int snackIndex);
std::string snackSignName(int snackIndex, const std::string& lang);

}  // namespace rules
