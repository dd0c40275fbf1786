/*
 * Checks numberText against a table of values, then reads the expected text back with strtod to
 * show that the table itself names the same double. Whole numbers, fractions, small and large
 * magnitudes and the values that are not finite each have their rows.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/base/NumberText.h"

TEST(NumberText, WritesTheShortestTextThatReadsBack) {
    struct Case { double value; const char* text; };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: the literal already rounds to
    // 9007199254740992 before numberText sees it.
    const Case cases[] = {
        // whole numbers, in full below 1e21
        {0.0, "0"}, {-0.0, "0"}, {1, "1"}, {-1, "-1"}, {100, "100"},
        {1e15, "1000000000000000"}, {-1e15, "-1000000000000000"},
        {9007199254740993.0, "9007199254740992"},
        {123456789012345680000.0, "123456789012345680000"},
        {999999999999999900000.0, "999999999999999900000"},
        // from 1e21 an exponent
        {1e21, "1e+21"}, {-1.5e22, "-1.5e+22"}, {1e300, "1e+300"},
        {DBL_MAX, "1.7976931348623157e+308"},
        // fractions: the shortest digits, not a fixed precision
        {0.1, "0.1"}, {0.1 + 0.2, "0.30000000000000004"}, {2.5, "2.5"}, {-2.5, "-2.5"},
        {1.0 / 3, "0.3333333333333333"}, {123.456, "123.456"}, {1e15 + 0.5, "1000000000000000.5"},
        {4.35, "4.35"},
        // small magnitudes: plain down to 1e-6, then an exponent
        {0.000001, "0.000001"}, {0.0000015, "0.0000015"}, {1e-7, "1e-7"}, {1.5e-7, "1.5e-7"},
        {-2.5e-10, "-2.5e-10"}, {5e-324, "5e-324"},
        // not numbers
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::numberText(c.value), c.text) << "value " << c.text;
        // NaN is left out because it never equals itself, even when read back.
        if (std::isfinite(c.value) && c.value != 0) {
            EXPECT_EQ(std::strtod(c.text, nullptr), c.value) << c.text << " reads back";
        }
    }
}
