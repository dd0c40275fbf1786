/*
 * Tests two ways from bytes to text. The utf8 functions are held to each other: decoding,
 * repairing and encoding one input must agree on the same characters. textFromBytes is then
 * checked on byte order marks and UTF-16 as well, with its results written as UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/TextBytes.h"
#include "platform/base/Utf8.h"

using namespace rt;

namespace {
const char32_t kBad = 0xFFFD;
}

TEST(Utf8, DecodesWellFormedTextAndMapsEveryBrokenByteToTheReplacement) {
    struct Case { const char* name; std::string bytes; std::u32string chars; };
    // Each broken byte gives one replacement, not each broken sequence: E2 82 before z yields two,
    // then decoding goes on at the z.
    const Case cases[] = {
        {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x96", {'a', 0xE9, 0x20AC, 0x1F416}},
        {"stray continuation, truncated end", "\x80x\xE2\x82", {kBad, 'x', kBad, kBad}},
        {"overlong slash", "\xC0\xAF", {kBad, kBad}},
        {"overlong three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}},
        {"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
        {"invalid lead", "\xFFz", {kBad, 'z'}},
        {"sequence cut by ASCII", "\xE2\x82z", {kBad, kBad, 'z'}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::decode(c.bytes), c.chars) << c.name;
        // The repaired text is well formed and decodes to the same characters.
        const std::string fixed = utf8::repaired(c.bytes);
        EXPECT_EQ(utf8::decode(fixed), c.chars) << c.name;
        EXPECT_EQ(utf8::encode(c.chars), fixed) << c.name;
    }
    // Encoding never writes what decoding would refuse.
    EXPECT_EQ(utf8::encode(U"\xD800"), "\xEF\xBF\xBD");
    // One past the last code point, 0x10FFFF.
    EXPECT_EQ(utf8::encode(std::u32string(1, 0x110000)), "\xEF\xBF\xBD");
}

TEST(TextBytes, ByteOrderMarksChooseTheEncodingAndBrokenInputBecomesTheReplacement) {
    struct Case { const char* name; std::string bytes; std::string text; };
    // UTF-16 rows pass their length because they hold zero bytes or, in the pair, to match them.
    // In that pair D83D gives 0x3D * 0x400 and DC16 gives 0x16; with 0x10000 added that is
    // U+1F416.
    const Case cases[] = {
        {"plain UTF-8", "h\xC3\xA9", "h\xC3\xA9"},
        {"UTF-8 mark dropped", "\xEF\xBB\xBFh\xC3\xA9", "h\xC3\xA9"},
        {"mark only", "\xEF\xBB\xBF", ""},
        {"empty", "", ""},
        {"bad UTF-8", "a\xC0\xAF" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
        {"UTF-16 LE", std::string("\xFF\xFEh\0\xE9\0", 6), "h\xC3\xA9"},
        {"UTF-16 BE", std::string("\xFE\xFF\0h\0\xE9", 6), "h\xC3\xA9"},
        {"surrogate pair", std::string("\xFF\xFE\x3D\xD8\x16\xDC", 6), "\xF0\x9F\x90\x96"},
        {"lone high surrogate", std::string("\xFF\xFE\x3D\xD8x\0", 6), "\xEF\xBF\xBDx"},
        {"lone low surrogate", std::string("\xFE\xFF\xDC\x16\0x", 6), "\xEF\xBF\xBDx"},
        {"high surrogate at the end", std::string("\xFF\xFEx\0\x3D\xD8", 6), "x\xEF\xBF\xBD"},
        {"odd last byte", std::string("\xFF\xFEx\0y", 5), "x\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(textFromBytes(c.bytes), c.text) << c.name;
}
