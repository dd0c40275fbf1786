// The string-file format in both forms, and the lookups of the table it
// fills: placeholders, integer keys, dictionary mode, server texts.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/localizer/Localizer.h"
#include "tools/localizer/StringFileParser.h"

namespace {

using Opt = std::optional<std::string>;

// What one line gives in a form: nullopt when it is skipped.
std::map<std::string, std::string> parse(const std::string& text, bool quoted) {
    std::map<std::string, std::string> out;
    // Assigning through out[k] keeps the last value of a repeated key, which lets WholeFiles see
    // a1=uno win over a1=one.
    StringFileParser::parse(text, quoted, [&](const std::string& k, const std::string& v) { out[k] = v; });
    return out;
}

// The key is matched exactly as written, and a null value asks only that this key is absent: "key
// =v" must give an entry under "key " and none under "key".
struct LineCase {
    const char* name;
    std::string line;
    std::string key;
    Opt value;  // nullopt: no entry under key
};

void checkLines(const std::vector<LineCase>& cases, bool quoted) {
    for (const auto& c : cases) {
        auto got = parse(c.line, quoted);
        auto it = got.find(c.key);
        if (!c.value) {
            // The streamed message is evaluated only when the expectation fails, so it->second is
            // not read while it equals end().
            EXPECT_TRUE(it == got.end()) << c.name << ": got \"" << it->second << "\"";
            continue;
        }
        // ASSERT_TRUE returns from checkLines on failure, which keeps the next check from reading
        // an end iterator; the remaining cases of the table are then not run.
        ASSERT_TRUE(it != got.end()) << c.name << ": no entry for [" << c.key << "]";
        EXPECT_EQ(it->second, *c.value) << c.name;
    }
}

TEST(StringFileTest, QuotedFormLines) {
    checkLines({
        {"plain", "title=Hog Pile", "title", "Hog Pile"},
        {"two quotes give one", "k=''", "k", "'"},
        {"one quote is dropped", "k='", "k", ""},
        {"apostrophe", "k=It''s a 'pig'", "k", "It's a pig"},
        {"blank before = is part of the key", "key =v", "key ", "v"},
        {"... so the bare key is missing", "key =v", "key", std::nullopt},
        {"blank after = is part of the value", "key= v ", "key", " v "},
        {"second = cuts the value", "k=a=b", "k", "a"},
        {"CR LF line end", "k=abc\r", "k", "abc"},
        {"only one CR goes", "k=abc\r\r", "k", "abc\r"},
        {"leading white space of the line", " \t k=v", "k", "v"},
        {"comment", "#k=v", "#k", std::nullopt},
        {"indented comment", "   # k=v", "# k", std::nullopt},
        {"one-letter key with = is too short", "k=", "k", std::nullopt},
        {"two-letter key with = is an empty text", "ab=", "ab", ""},
        {"no =", "keyvalue", "keyvalue", std::nullopt},
        {"newline escape", "k=a\\nb", "k", "a\nb"},
        {"cr tab quote backslash", "k=\\r\\t\\\"\\\\", "k", "\r\t\"\\"},
        {"unicode escape", "k=\\u0041", "k", "A"},
        {"unicode escape, lower-case hex", "k=x\\u00e9y", "k", "x\xC3\xA9y"},
        {"unicode zero stays", "k=\\u0000", "k", "\\u0000"},
        {"unicode with two digits at the end stays", "k=a\\u41", "k", "a\\u41"},
        {"unicode digits end at a non-digit", "k=\\u41zz!", "k", "A!"},
        {"unicode without digits stays and is used up", "k=\\uzzzzq", "k", "\\uzzzzq"},
        {"unicode with a 0x prefix", "k=\\u0x41", "k", "A"},
        {"unicode with a minus wraps at 16 bits", "k=\\u-001", "k", "\xEF\xBF\xBF"},
        {"surrogate pair", "k=\\uD83D\\uDE00", "k", "\xF0\x9F\x98\x80"},
        {"lone surrogate", "k=\\uD83Dx", "k", "\xEF\xBF\xBDx"},
        {"other escape stays with its letter", "k=\\q\\x", "k", "\\q\\x"},
        {"backslash at the end stays", "k=ab\\", "k", "ab\\"},
        {"quotes before escapes", "k=\\''n", "k", "\\'n"},
        {"placeholders stay", "k={0} and {1}", "k", "{0} and {1}"},
        {"UTF-8 text", "k=Schweinehaufen – größer", "k", "Schweinehaufen – größer"},
    }, true);
}

// Unlike the quoted form, this one trims both sides of the =, keeps quotes as plain characters,
// and of the escapes tried here decodes just backslash n. A second backslash in front blocks even
// that, so the text comes out unchanged.
TEST(StringFileTest, PlainFormLines) {
    checkLines({
        {"key loses trailing blanks", "key \t=v", "key", "v"},
        {"value loses blanks and CR", "k=  v w \r", "k", "v w"},
        {"backslash n gives a carriage return", "k=a\\nb", "k", "a\rb"},
        {"not after a backslash", "k=a\\\\nb", "k", "a\\\\nb"},
        {"quotes stay", "k=it''s 'x'", "k", "it''s 'x'"},
        {"nothing else decoded", "k=\\t\\u0041", "k", "\\t\\u0041"},
        {"second = cuts the value", "k=a=b", "k", "a"},
        {"CR LF line end", "k=abc\r", "k", "abc"},
        {"comment", "#k=v", "#k", std::nullopt},
    }, false);
}

TEST(StringFileTest, WholeFiles) {
    // Later lines replace earlier ones; keys differ by case; LF and CR LF mix.
    auto got = parse("a1=one\nA1=ONE\r\n\n   \na1=uno\nlast=no newline", true);
    EXPECT_EQ(got, (std::map<std::string, std::string>{{"a1", "uno"}, {"A1", "ONE"}, {"last", "no newline"}}));

    // A byte-order mark before the first line does not hide it: a comment
    // stays a comment and a key keeps its plain name.
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(parse(bom + "# Deutsch\nk1=v", true), (std::map<std::string, std::string>{{"k1", "v"}}));
    EXPECT_EQ(parse(bom + "k1=v\nk2=w", true), (std::map<std::string, std::string>{{"k1", "v"}, {"k2", "w"}}));
    EXPECT_EQ(parse(bom + "k1 = v", false), (std::map<std::string, std::string>{{"k1", "v"}}));

    // Nothing fails on bad input: broken UTF-8 and control bytes are kept
    // as replacement characters, and a line of only "=" is skipped.
    got = parse("k1=\xFF\xFE\n===\n\x01\x02\x03", true);
    // Each invalid byte gives its own U+FFFD, which is three bytes in UTF-8, so FF FE becomes two
    // of them.
    EXPECT_EQ(got.at("k1"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // "===" has three characters and so is long enough to count; its first = stands at index 0,
    // which gives an entry with an empty key.
    EXPECT_EQ(got.count(""), 1u) << "\"===\" has an empty key";
}

class LocalizerTableTest : public ::testing::Test {
protected:
    Localizer strings{std::nullopt, std::nullopt, nullptr, nullptr, true};
};

TEST_F(LocalizerTableTest, LookupsFillPlaceholders) {
    strings.parseTextFile(
        "twice={0} and {0}\n"
        "two={0} has {1}\n"
        "empty=\n"   // too short? no: "empty=" is six characters
        "String5=five\n"
        "5000=text key\n"
        "chain={0}\n");
    EXPECT_EQ(strings.get("twice", "x"), Opt("x and {0}"));
    EXPECT_EQ(strings.get("two", "Hilda"), Opt("Hilda has {1}"));
    EXPECT_EQ(strings.get("two", "Hilda", 12), Opt("Hilda has 12"));
    EXPECT_EQ(strings.get("two"), Opt("{0} has {1}"));
    // Arguments are filled in one after the other: {0} becomes "{1}!", and the second argument
    // then replaces the {1} that the first one brought in.
    EXPECT_EQ(strings.get("chain", "{1}!", "b"), Opt("b!"));
    EXPECT_EQ(strings.get("empty"), Opt("")) << "an empty text is present";
    // An integer key is looked up as "String" plus the number, so 5 finds String5; a string key is
    // looked up as it stands.
    EXPECT_EQ(strings.get(5), Opt("five"));
    EXPECT_EQ(strings.get("5"), std::nullopt);
    EXPECT_EQ(strings.get("5000"), Opt("text key"));
    EXPECT_EQ(strings.get(5000), std::nullopt) << "the integer 5000 means String5000";
    EXPECT_EQ(strings["two"], Opt("{0} has {1}")) << "index access gives the stored text";
    EXPECT_EQ(strings["missing"], std::nullopt);
}

// In dictionary mode get and iterateAll reach the entries while index access finds nothing;
// without it, index access works and iterateAll visits nothing. The switch is the final
// constructor argument.
TEST(LocalizerTest, DictionaryModeIsReadOnlyByGetAndIterateAll) {
    Localizer dict(std::nullopt, std::nullopt, nullptr, nullptr, true, "en", false, 3, std::nullopt, std::nullopt,
                   true);
    dict.parseTextFile("aa=1\nbb=2 {0}\n");
    EXPECT_EQ(dict.get("bb", "x"), Opt("2 x"));
    EXPECT_EQ(dict["aa"], std::nullopt);
    std::vector<std::string> keys;
    dict.iterateAll([&](const std::string& k) { keys.push_back(k); });
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"aa", "bb"}));

    Localizer plain(std::nullopt, std::nullopt, nullptr, nullptr, true);
    plain.parseTextFile("aa=1\n");
    int calls = 0;
    plain.iterateAll([&](const std::string&) { calls++; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(plain["aa"], Opt("1"));
}

TEST(LocalizerTest, ServerTextsAndErrors) {
    // The address is class-wide state and becomes part of known[6], so it has to be set before
    // knownServerTexts is called.
    Localizer::setSupportEmail("help@hogpile.test");
    Localizer strings(std::nullopt, std::nullopt, nullptr, nullptr, true);
    strings.parseTextFile(
        "ServerMessage2=Zu viele Meldungen.\n"
        "ServerMessage7=Rausgeworfen.\n"
        "ServerMessage9=\n"
        "ServerError3=Doppelt angemeldet.\n");
    const auto known = Localizer::knownServerTexts();
    // The size is asserted because the checks below index into the list. Entry i belongs to the
    // key numbered i + 1: known[1] is translated by ServerMessage2 and known[6] by ServerMessage7.
    ASSERT_EQ(known.size(), 10u);
    EXPECT_EQ(known[6],
              "You have been kicked off of this system.\nYou will be disconnected in five seconds.\n"
              "If you think this is incorrect, please send a message to help@hogpile.test.");

    // After the "~!$" marker a known text at the start is enough: the tail " (3 today)" does not
    // prevent the match and is not carried into the translation.
    EXPECT_EQ(strings.translateServerMessage("~!$" + known[1] + " (3 today)"), Opt("Zu viele Meldungen."));
    EXPECT_EQ(strings.translateServerMessage("~!$" + known[6]), Opt("Rausgeworfen."));
    EXPECT_EQ(strings.translateServerMessage(known[1]), std::nullopt) << "no marker";
    EXPECT_EQ(strings.translateServerMessage("~!$" + known[0]), std::nullopt) << "no translation";
    // ServerMessage9 is in the table with no text, and that counts as untranslated here, whereas
    // get returns an empty text as present.
    EXPECT_EQ(strings.translateServerMessage("~!$" + known[8]), std::nullopt) << "an empty translation";
    EXPECT_EQ(strings.translateServerMessage("~!$Something else"), std::nullopt);

    EXPECT_EQ(strings.getError(Localizer::DUPLICATE_SIGNIN), Opt("Doppelt angemeldet."));
    EXPECT_EQ(strings.getError(Localizer::USER_BOOTED), std::nullopt);
    EXPECT_EQ(Localizer::OK, 5036);
    EXPECT_EQ(Localizer::BAD_CLIENT_VERSION, 15);
    // The static address outlives strings, so it is cleared for tests that run later in the same
    // process.
    Localizer::setSupportEmail("");
}

}  // namespace
