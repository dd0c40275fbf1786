/*
 * Picks a pig's ribbon from a table of minimum weights, with a fallback for weights below the
 * lowest band.
 */
#include "rounds/rules/Ribbon.h"

namespace rules {

Ribbon ribbonFor(int weight) {
    struct Band {
        int from;
        Ribbon ribbon;
    };
    static constexpr Band kBands[] = {
        {169, {"ribPurple", "ribbonClr6", "Purple Ribbon"}}, {138, {"ribBlue", "ribbonClr5", "Blue Ribbon"}},
        {109, {"ribRed", "ribbonClr4", "Red Ribbon"}},       {91, {"ribGreen", "ribbonClr3", "Green Ribbon"}},
        {74, {"ribYellow", "ribbonClr2", "Yellow Ribbon"}},  {58, {"ribWhite", "ribbonClr1", "White Ribbon"}},
    };
    // The first match wins, so the bands must stay in descending order: 140 fails 169, passes 138
    // and gets blue.
    for (const auto& b : kBands)
        if (weight >= b.from) return b.ribbon;
    return {"ribWhite", "ribbonClr0", "Entry Ribbon"};
}

}  // namespace rules
