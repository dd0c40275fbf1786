// The two name forms of the settings document: the players' key prefix
// (the escape encoding) and the element names that stand for keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/settings/SettingsNames.h"

using hpsettings::elementNameForKey;
using hpsettings::escapeName;
using hpsettings::keyForElementName;
using hpsettings::unescapeName;

namespace {

struct EscapeCase {
    std::string name;
    std::string escaped;
};

// Names are UTF-8, while the escapes count in UTF-16 units. U+1F416 less 0x10000 is 0xF416; its
// upper bits 0x3D give D83D and its lower ten bits 0x016 give DC16. The euro sign's literal is
// split before the "5" because a hex escape would otherwise take that digit in.
const std::vector<EscapeCase> kEscapes = {
    {"Big Al", "Big%20Al"},
    {"al@farm*_+-./x", "al@farm*_+-./x"},  // the seven characters that stay
    {"AZaz09", "AZaz09"},
    {"100%", "100%25"},
    {"a&b<c>\"'", "a%26b%3Cc%3E%22%27"},
    {"tab\there", "tab%09here"},
    {"\xC3\xA9lise", "%E9lise"},                // U+00E9, below 256: two digits
    {"\xC3\xBF", "%FF"},                        // U+00FF
    {"\xC4\x80", "%u0100"},                     // U+0100: four digits
    {"\xE2\x82\xAC" "5", "%u20AC5"},            // the euro sign
    {"\xF0\x9F\x90\x96", "%uD83D%uDC16"},       // U+1F416, past U+FFFF: a surrogate pair
    {"null", "null"},
    {"", ""},
    {"\xFF", "%uFFFD"},                         // a broken byte reads as U+FFFD
};

}  // namespace

TEST(SettingsNames, EscapeEncodesAsTheTableSays) {
    for (const auto& c : kEscapes) EXPECT_EQ(escapeName(c.name), c.escaped) << c.name;
}

TEST(SettingsNames, UnescapeRestoresEveryWellFormedName) {
    for (const auto& c : kEscapes) {
        // Escaping has already turned the broken byte into U+FFFD, so the original byte cannot be
        // restored.
        if (c.name == "\xFF") continue;  // not UTF-8 to begin with
        EXPECT_EQ(unescapeName(c.escaped), c.name) << c.escaped;
    }
    EXPECT_EQ(unescapeName("%e9%u20ac"), "\xC3\xA9\xE2\x82\xAC") << "lower-case digits read too";
}

TEST(SettingsNames, UnescapeLeavesEverythingElseAsItIs) {
    // Covered here are a bare percent sign, too few digits, characters that are no hex digits, and
    // either half of a surrogate pair on its own. None may be dropped or replaced, because a name
    // could really contain such text.
    for (const std::string text : {"%", "50%", "%2", "%zz", "%u12", "%u12G4", "plain", "%uD83D", "%uDC16",
                                   "%uD83Dx"}) {
        EXPECT_EQ(unescapeName(text), text) << text;
    }
    EXPECT_EQ(unescapeName("%uD83D%uD83D%uDC16"), "%uD83D\xF0\x9F\x90\x96")
        << "a lone high surrogate stays, the pair behind it is read";
    // The failed pair does not swallow what follows it: the lone surrogate stays as text and
    // %u0041 is still read as "A".
    EXPECT_EQ(unescapeName("%uD83D%u0041"), "%uD83DA");
}

TEST(SettingsNames, KeysThatArePlainXmlNamesStayTheirOwnElementNames) {
    for (const std::string key : {"language", "scaledfs", "leaderBoard", "Big_AlpigsString", "a-b.c", "_under"})
        EXPECT_EQ(elementNameForKey(key), key);
}

TEST(SettingsNames, EveryKeyReadsBackFromItsElementName) {
    // "_x41_" looks like an escape already, so its underscore must itself be escaped or the key
    // would come back as "A". The key with a NUL inside needs its length given, as a plain literal
    // would end at the NUL.
    const std::vector<std::string> keys = {
        "Big%20AlpigsString", "al@farm.tvbestScore", "a*b+c/dlosses", "2ndPlayerroundInProgressX",
        "-lead", ".lead", "_x", "_x41_", "a_x25_b", "_", "x_", "%uD83D%uDC16gamesAtLocation",
        "sp ace", "\xC3\xA9t\xC3\xA9", std::string("nul\0byte", 8), "<&>", "colon:key", "1",
    };
    // This is stricter than XML itself: only ASCII letters, digits and three signs pass, so
    // accented letters and colons must be escaped too.
    auto isXmlName = [](const std::string& n) {
        if (n.empty()) return false;
        auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        if (!letter(n[0]) && n[0] != '_') return false;
        for (char c : n)
            if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '-' && c != '.') return false;
        return true;
    };
    for (const auto& key : keys) {
        const std::string element = elementNameForKey(key);
        EXPECT_TRUE(isXmlName(element)) << key << " -> " << element;
        EXPECT_EQ(keyForElementName(element), key) << element;
    }
    EXPECT_EQ(elementNameForKey("Big%20AlpigsString"), "Big_x25_20AlpigsString");
    // A digit is fine inside a name but not at its start, so only the leading "2", character 0x32,
    // is escaped. The empty key stays empty, which is no XML name, and so it is checked apart from
    // the loop.
    EXPECT_EQ(elementNameForKey("2x"), "_x32_x");
    EXPECT_EQ(elementNameForKey(""), "");
}

TEST(SettingsNames, HandWrittenElementNamesThatLookLikeEscapesHalfwayStayAsTheyAre) {
    // An escape is read only with two hex digits between "_x" and "_". One digit, three digits,
    // other letters or a missing end leave the name as it is.
    for (const std::string name : {"_x", "_x4", "_x4_", "_xZZ_", "_x414_"})
        EXPECT_EQ(keyForElementName(name), name);
    EXPECT_EQ(keyForElementName("a_x5f_b"), "a_b") << "lower-case digits read too";
}
