// StringUtil: backward search, padding, trimming, cutting with dots, the
// end character and e-mail shapes.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "tools/miscutil/StringUtil.h"

namespace {

using Opt = std::optional<std::string>;

TEST(StringUtilTest, ReverseIndexOf) {
    struct Case {
        Opt s, sub;
        int start, want;
    } cases[] = {
        {"a/b/c/", "/", 4, 3},       // slashes at 1, 3, 5; from 4
        {"a/b/c/", "/", -1, 5},      // -1: the last possible position
        {"a/b/c/", "/", 99, 5},      // past the end: the last position
        {"a/b/c/", "/", 2, 1},
        {"a/b/c/", "/", 0, -1},
        {"a/b/c/", "/", -2, -1},     // below -1
        {"lang/", "/", 3, -1},       // no "/" before the last character
        {"abcabc", "abc", -1, 3},
        {"abcabc", "abc", 2, 0},
        {"ab", "abc", -1, -1},       // sub longer than s
        {std::nullopt, "/", -1, -1},
        {"a/b", std::nullopt, -1, -1},
        {"é/ü/", "/", 2, 1},         // positions count characters, not bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtil::reverseIndexOf(c.s, c.sub, c.start), c.want)
            << c.s.value_or("null") << " / " << c.sub.value_or("null") << " from " << c.start;
}

TEST(StringUtilTest, PaddingAndTrimming) {
    EXPECT_EQ(StringUtil::padRight("7", 3), "700");
    EXPECT_EQ(StringUtil::padLeft("7", 3), "007");
    EXPECT_EQ(StringUtil::padLeft("1234", 3), "1234");
    EXPECT_EQ(StringUtil::padLeft("é", 3, " "), "  é");
    EXPECT_EQ(StringUtil::padLeft("5", 3, "ab"), "abab5") << "the pad is added once per missing character";

    struct Case {
        std::string s, ch, left, right, both;
    } cases[] = {
        {"  ab  ", " ", "ab  ", "  ab", "ab"},
        {"xxabxx", "x", "abxx", "xxab", "ab"},
        {"    ", " ", "", "", ""},
        {"--ab--", "--", "--ab--", "--ab--", "--ab--"},  // a longer ch removes nothing
        {"ééaé", "é", "aé", "ééa", "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtil::trimLeft(c.s, c.ch), c.left) << c.s;
        EXPECT_EQ(StringUtil::trimRight(c.s, c.ch), c.right) << c.s;
        EXPECT_EQ(StringUtil::trim(c.s, c.ch), c.both) << c.s;
    }
}

TEST(StringUtilTest, DotDotDotFixedReverseAndReplaceAt) {
    EXPECT_EQ(StringUtil::dotDotDotFixed("abcdefghij", 8), Opt("abcde..."));
    EXPECT_EQ(StringUtil::dotDotDotFixed("abcdefgh", 8), Opt("abcdefgh"));
    EXPECT_EQ(StringUtil::dotDotDotFixed("ééééé", 4), Opt("é..."));
    EXPECT_EQ(StringUtil::dotDotDotFixed(std::nullopt, 4), std::nullopt);

    EXPECT_EQ(StringUtil::reverseString("abc"), "cba");
    EXPECT_EQ(StringUtil::reverseString("aé€"), "€éa");
    EXPECT_EQ(StringUtil::reverseString(std::nullopt), "");

    EXPECT_EQ(StringUtil::replaceAt("abc", 1, "XY"), "aXYc");
    EXPECT_EQ(StringUtil::replaceAt("abc", 0, ""), "bc");
    EXPECT_EQ(StringUtil::replaceAt("abc", 5, "!"), "abc!");
    EXPECT_EQ(StringUtil::replaceAt("aéc", 1, "e"), "aec");
}

TEST(StringUtilTest, ReplaceParamsFillsTheFirstOccurrenceOfEachInTurn) {
    EXPECT_EQ(StringUtil::replaceParams("{0} and {0}", "x"), "x and {0}");
    EXPECT_EQ(StringUtil::replaceParams("{0} {1}", "a"), "a {1}");
    EXPECT_EQ(StringUtil::replaceParams("{1}-{0}", "a", 7), "7-a");
    // Text brought in by an argument is filled by the later ones.
    EXPECT_EQ(StringUtil::replaceParams("{0}", "<{1}>", "b"), "<b>");
    EXPECT_EQ(StringUtil::replaceParams("{0}|{1}|{2}", 2.5, true, -3), "2.5|true|-3");
}

TEST(StringUtilTest, ForceEndChar) {
    EXPECT_EQ(StringUtil::forceEndChar("", "/", true), Opt("/"));
    EXPECT_EQ(StringUtil::forceEndChar("", "/"), Opt(""));
    EXPECT_EQ(StringUtil::forceEndChar(std::nullopt, "/"), std::nullopt);
    EXPECT_EQ(StringUtil::forceEndChar(std::nullopt, "/", true), Opt("/"));
    EXPECT_EQ(StringUtil::forceEndChar("a/b/", "/"), Opt("a/b/"));
    EXPECT_EQ(StringUtil::forceEndChar("a/b", "/"), Opt("a/b/"));
    EXPECT_EQ(StringUtil::forceEndChar("caf", "é"), Opt("café"));
    try {
        StringUtil::forceEndChar("a", "//");
        FAIL() << "a two-character end must throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "forceEndChar only works on one character");
    }
}

TEST(StringUtilTest, ValidEmail) {
    struct Case {
        const char* s;
        bool valid;
    } cases[] = {
        {"pig@farm.com", true},
        {"  Pig.Farmer-1@Mail.Farm.CO.UK\t", true},
        {"a_b@c-d.museum", true},
        {"x@y.co.uk", true},
        {"x@yy.c", false},           // ending of one letter
        {"x@yy.abcdefg", false},     // ending of seven letters
        {"x@yy.c0m", false},         // digits in the ending
        {"x@.com", false},           // no last label
        {"x@-a.com", false},         // last label starts with a hyphen
        {"x.@y.com", false},
        {".x@y.com", false},
        {"x@@y.com", false},
        {"x y@z.com", false},
        {"xyz.com", false},
        {"", false},
        {"x@a..com", false},
        {"x@-sub.ok.com", true},     // only the last label must start with a word character
    };
    for (const auto& c : cases) EXPECT_EQ(StringUtil::validEmail(c.s), c.valid) << c.s;

    // The last label holds at most 67 characters.
    EXPECT_TRUE(StringUtil::validEmail("a@" + std::string(67, 'b') + ".com"));
    EXPECT_FALSE(StringUtil::validEmail("a@" + std::string(68, 'b') + ".com"));
    // A very long input is judged without trouble.
    EXPECT_FALSE(StringUtil::validEmail(std::string(200000, 'a') + "@"));
}

TEST(StringUtilTest, IsHttpUrl) {
    EXPECT_TRUE(StringUtil::isHTTPUrl("http://a"));
    EXPECT_TRUE(StringUtil::isHTTPUrl("https:x"));
    EXPECT_FALSE(StringUtil::isHTTPUrl("HTTP://a"));
    EXPECT_FALSE(StringUtil::isHTTPUrl("ftp://a"));
    EXPECT_FALSE(StringUtil::isHTTPUrl(" http://a"));
}

}  // namespace
