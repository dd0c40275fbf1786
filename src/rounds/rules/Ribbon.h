#pragma once
// The ribbon the livestock judges award a kept pig, by its weight: the
// picture's symbol, the key of its name and the built-in English name.
namespace rules {

struct Ribbon {
    const char* clip;
    const char* nameKey;
    const char* englishName;
};

// Tested from the top: 169 and above purple, 138 blue, 109 red, 91 green,
// 74 yellow, 58 white; below 58 the white picture named "Entry Ribbon".
Ribbon ribbonFor(int weight);

}  // namespace rules
