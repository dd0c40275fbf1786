/*
 * Runs strings through escapeControlChars and compares the result: control characters and bytes
 * that are not valid UTF-8 turn into \xNN text, while well-formed characters pass unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/ControlChars.h"

using namespace rt;

TEST(ControlChars, ControlCharactersAndBrokenBytesAreEscaped) {
    struct Case { std::string in; std::string out; };
    // The split literal keeps the 2 out of the hex escape before it; the length 7 carries the
    // string past its zero byte.
    const Case cases[] = {
        {"plain name", "plain name"},
        {"\x1B[31mred", "\\x1b[31mred"},
        {"two\nlines\r\ttab", "two\\x0alines\\x0d\\x09tab"},
        {"del\x7F", "del\\x7f"},
        {"csi \xC2\x9B" "2J", "csi \\xc2\\x9b2J"},
        {"caf\xC3\xA9 \xF0\x9F\x90\x96", "caf\xC3\xA9 \xF0\x9F\x90\x96"},
        {"bad \xFF\xC3", "bad \\xff\\xc3"},
        {std::string("nul\0end", 7), "nul\\x00end"},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeControlChars(c.in), c.out) << c.out;
    // A log entry of several lines keeps its line feeds, and only those.
    EXPECT_EQ(escapeControlChars("a\nb\r\x1b", LineFeeds::Keep), "a\nb\\x0d\\x1b");
}
