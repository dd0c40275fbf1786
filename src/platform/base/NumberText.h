#pragma once
// A number as the runtime writes it, everywhere a number becomes text
// (traces, URLs, the cache index, page-script replies).
#include <string>

namespace rt {

// The shortest text that reads back to the same double: "3", "0.1",
// "0.30000000000000004", "NaN", "Infinity", "-Infinity"; -0 is "0".
// Whole numbers below 1e21 are written in full ("1000000000000000"); other
// magnitudes follow the script runtime's rule: plain decimals from 1e-6 up,
// an exponent otherwise ("1e+21", "1.5e-7").
std::string numberText(double v);

}  // namespace rt
