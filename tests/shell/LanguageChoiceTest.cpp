// The start-up language rules, without an application: the system list,
// the saved setting and the page parameter.
#include "shell/language/LanguageChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using List = LanguageChoice::SystemList;
using Saved = std::optional<std::string>;

// One start-up situation and its outcome. A missing system list (nullopt) is distinct from an
// empty one, and a missing saved setting from an empty string, because the rules treat a missing
// list differently from an empty one.
struct StartCase {
    const char* name;
    List system;
    Saved saved;
    std::string lang;
    bool multiLang;
};

// The list is walked in order and the first known language wins, with "nl" and "ne" both giving
// "ne", English ending the walk and Spanish passed over. A saved de, es or ne then overrides the
// result; a saved "en", "nl" or empty text doesn't. So {"es-ES", "fr-FR"} gives "fr", but "es"
// once that is saved.
TEST(LanguageChoiceTest, SystemListThenSavedSetting) {
    const std::vector<StartCase> cases = {
        {"no list: English, no button", std::nullopt, Saved("de"), "en", false},
        {"an empty list is a list", List(std::vector<std::string>{}), Saved("de"), "de", true},
        {"an empty list alone", List(std::vector<std::string>{}), std::nullopt, "en", true},
        {"Spanish is skipped", List({"es-ES", "fr-FR"}), std::nullopt, "fr", true},
        {"a saved Spanish wins", List({"es-ES", "fr-FR"}), Saved("es"), "es", true},
        {"Spanish alone stays English", List({"es-ES"}), std::nullopt, "en", true},
        {"no game language", List({"pt-BR", "it-IT"}), std::nullopt, "en", true},
        {"nl is Dutch", List({"nl-NL"}), std::nullopt, "ne", true},
        {"ne is Dutch too", List({"ne"}), std::nullopt, "ne", true},
        {"first match wins", List({"it", "de-AT", "fr-FR"}), std::nullopt, "de", true},
        {"English stops the walk", List({"en-GB", "de-DE"}), std::nullopt, "en", true},
        {"a saved en never overrides", List({"de-DE"}), Saved("en"), "de", true},
        {"a saved en on French", List({"fr-FR"}), Saved("en"), "fr", true},
        {"an empty saved value", List({"fr-FR"}), Saved(""), "fr", true},
        {"an unknown saved value", List({"fr-FR"}), Saved("nl"), "fr", true},
        {"a saved Dutch", List({"en-US"}), Saved("ne"), "ne", true},
    };
    for (const auto& c : cases) {
        int reads = 0;
        // The saved setting is handed over as a callback, which lets the test count how often it
        // is asked for.
        const auto got = LanguageChoice::atStart(c.system, "en", [&] {
            ++reads;
            return c.saved;
        });
        EXPECT_EQ(got.lang, c.lang) << c.name;
        EXPECT_EQ(got.multiLang, c.multiLang) << c.name;
        // Without a list the saved setting is not even read.
        EXPECT_EQ(reads, c.system ? 1 : 0) << c.name;
    }
}

TEST(LanguageChoiceTest, NoMatchKeepsTheCurrentLanguage) {
    EXPECT_EQ(LanguageChoice::fromSystemList({"ja-JP"}, "fr"), "fr");
    EXPECT_EQ(LanguageChoice::fromSystemList({}, "de"), "de");
    // Only the first two letters count, as the device writes them.
    EXPECT_EQ(LanguageChoice::fromSystemList({"e"}, "de"), "de");
    // "frr" is cut to "fr" and matches, whereas the single letter above is too short to match
    // anything.
    EXPECT_EQ(LanguageChoice::fromSystemList({"frr"}, "en"), "fr");
}

// The parameter is compared whole and in lower case, unlike system list entries: "de-DE" is no
// match here, though "de-AT" in a list gives "de". Spanish is accepted, and "nl" again becomes
// "ne".
TEST(LanguageChoiceTest, PageParameter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"de", "de"}, {"fr", "fr"}, {"es", "es"}, {"ne", "ne"}, {"nl", "ne"},
        {"en", "en"}, {"EN", "en"}, {"it", "en"}, {"", "en"},   {"de-DE", "en"},
    };
    for (const auto& [param, lang] : cases) EXPECT_EQ(LanguageChoice::withPageParameter("en", param), lang) << param;
    // Anything that is not a choice leaves what was there.
    EXPECT_EQ(LanguageChoice::withPageParameter("fr", "en"), "fr");
    EXPECT_EQ(LanguageChoice::withPageParameter("fr", "xx"), "fr");
}

}  // namespace
