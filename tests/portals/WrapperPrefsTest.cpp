// The text rules of the wrapper's preferences: chunks of whole characters,
// the bracket escaping, numbers and answers from the page.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "portals/WrapperPrefs.h"

namespace {

using namespace wrapperprefs;

TEST(WrapperPrefs, ChunksHoldFiveHundredCharactersAndNeverSplitASequence) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes, one character
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> characters;  // per chunk
    };
    // The limit counts characters, not bytes. With 499 letters and the euro sign the first chunk
    // is full at 500 characters but 502 bytes long. In the broken sequence each stray byte counts
    // as one character, so E2 fills the first chunk and 82 and x make the second.
    const Case cases[] = {
        {"empty", "", {}},
        {"500", std::string(500, 'a'), {500}},
        {"501", std::string(501, 'a'), {500, 1}},
        {"1000", std::string(1000, 'a'), {500, 500}},
        {"1001", std::string(1001, 'a'), {500, 500, 1}},
        {"a multibyte character at 500", std::string(499, 'a') + euro + "bc", {500, 2}},
        {"a multibyte character at 501", std::string(500, 'a') + euro, {500, 1}},
        {"four bytes at 500", std::string(499, 'a') + "\xF0\x9F\x90\xB7", {500}},
        {"a broken sequence counts byte by byte", std::string(499, 'a') + "\xE2\x82" + "x", {500, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> chunks = chunksOf(c.text);
        // This has to stop the case, since the loop below uses the chunk index on the expected
        // counts as well.
        ASSERT_EQ(chunks.size(), c.characters.size());
        std::string joined;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(characterCount(chunks[i]), c.characters[i]);
            joined += chunks[i];
        }
        EXPECT_EQ(joined, c.text);
    }
    // The euro at 500 stays whole in the first chunk.
    EXPECT_EQ(chunksOf(std::string(499, 'a') + euro + "bc")[0].substr(499), euro);
}

TEST(WrapperPrefs, TheBracketEscapingAndWhereItLosesText) {
    // Each angle bracket becomes two round ones, so escaped text is longer than its source.
    EXPECT_EQ(escapeBrackets("<a>x</a>"), "((a))x((/a))");
    EXPECT_EQ(unescapeBrackets("((a))x((/a))"), "<a>x</a>");
    // Text holding "((", "))" or "(<" comes back changed: why the settings
    // document goes without brackets of its own.
    EXPECT_NE(unescapeBrackets(escapeBrackets("<n>Sad :(</n>")), "<n>Sad :(</n>");
    EXPECT_NE(unescapeBrackets(escapeBrackets("<n>:))</n>")), "<n>:))</n>");
    for (const std::string xml : {"<n>Sad :(</n>", "<n>:))</n>", "<n>((x))</n>", "<a>(</a><b>)</b>"}) {
        const std::string stored = parenthesesAsReferences(xml);
        // Once the text has no round brackets of its own, each pair found after escaping can only
        // stand for an angle bracket, which makes the way back exact.
        EXPECT_EQ(stored.find_first_of("()"), std::string::npos);
        EXPECT_EQ(unescapeBrackets(escapeBrackets(stored)), stored) << xml;
    }
    EXPECT_EQ(parenthesesAsReferences("<n>Sad :(</n>"), "<n>Sad :&#40;</n>");
}

TEST(WrapperPrefs, NumbersAndAnswersFromThePage) {
    struct Case {
        const char* text;
        std::optional<long long> number;
    };
    // Leading spaces and trailing letters are tolerated, text without a leading number gives no
    // value, and a number too large is held at LLONG_MAX, so callers still need a limit of their
    // own.
    const Case numbers[] = {{"3", 3},     {" 12", 12},     {"7abc", 7},   {"-2", -2}, {"abc", std::nullopt},
                            {"", std::nullopt}, {"+", std::nullopt}, {"99999999999999999999999", LLONG_MAX}};
    for (const auto& c : numbers) EXPECT_EQ(wholeNumber(c.text), c.number) << c.text;

    EXPECT_EQ(answerText(rt::Value("0")), "0");
    EXPECT_EQ(answerText(rt::Value(1)), "1") << "hqFullScreen is stored as the number 1";
    EXPECT_EQ(answerText(rt::Value(0)), "0");
    // Only text and whole numbers count as answers. A fraction, a flag, null or an object gives
    // nothing, which is different from an empty text.
    EXPECT_EQ(answerText(rt::Value(2.5)), std::nullopt);
    EXPECT_EQ(answerText(rt::Value(true)), std::nullopt);
    EXPECT_EQ(answerText(rt::Value()), std::nullopt);
    EXPECT_EQ(answerText(rt::Value::object()), std::nullopt);
}

}  // namespace
