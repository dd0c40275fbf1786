// The game's string files (lang/), read with the game's own Localizer: each
// line parses as written, every language carries exactly the English keys
// with the same placeholders, the touch file says tap, and the texts the
// game recognises or pairs up read as it expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/localizer/Localizer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLangDir = fs::path(HOGPILE_SOURCE_DIR) / "lang";

// The string files the build knows (and copies beside the binary).
std::vector<std::string> stringFileNames() {
    std::vector<std::string> names;
    std::stringstream list(HOGPILE_STRING_FILE_LIST);
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One string file as the game reads it: a dictionary-mode Localizer filled
// with the quoted form, plus its keys and raw texts for comparisons.
struct StringFile {
    std::string name;
    std::string text;
    std::unique_ptr<Localizer> loc;
    std::map<std::string, std::string> texts;  // key -> text, as stored

    explicit StringFile(std::string fileName) : name(std::move(fileName)) {
        text = readFile(kLangDir / name);
        loc = std::make_unique<Localizer>(std::nullopt, std::nullopt, Localizer::Callback{}, nullptr, true, "en",
                                          false, 3, std::nullopt, std::nullopt, true);
        loc->missingStringOK(true);
        loc->parseTextFile(text);
        loc->iterateAll([&](const std::string& key) { texts[key] = loc->get(key).value_or("<missing>"); });
    }
    std::string at(const std::string& key) const {
        auto it = texts.find(key);
        return it == texts.end() ? std::string("<no key ") + key + ">" : it->second;
    }
};

const StringFile& file(const std::string& name) {
    static std::map<std::string, std::unique_ptr<StringFile>> cache;
    auto& slot = cache[name];
    if (!slot) slot = std::make_unique<StringFile>(name);
    return *slot;
}

// The placeholders a text holds, in order of first appearance.
std::set<std::string> placeholders(const std::string& text) {
    static const std::regex re(R"(\{[0-9]+\})");
    std::set<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) out.insert(it->str());
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(StringFilesTest, TheBuildKnowsEveryLanguage) {
    auto names = stringFileNames();
    for (const char* name : {"hp.en.txt", "hp.mobile.txt", "hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"})
        EXPECT_TRUE(has(names, name)) << name;
    for (const auto& name : names) EXPECT_TRUE(fs::is_regular_file(kLangDir / name)) << name;
}

// Every line that is neither blank nor a comment must give exactly one entry
// with the text as written: the parser skips or cuts bad lines silently, so
// a slip in a file would otherwise only show as a missing or short text.
TEST(StringFilesTest, EveryLineParsesAsWritten) {
    for (const auto& name : stringFileNames()) {
        const auto& f = file(name);
        std::stringstream lines(f.text);
        std::set<std::string> seen;
        int lineNo = 0;
        for (std::string line; std::getline(lines, line);) {
            ++lineNo;
            const std::string where = name + ":" + std::to_string(lineNo);
            EXPECT_TRUE(line.empty() || line.back() != '\r') << where << ": CR LF line end";
            auto first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#') continue;
            EXPECT_EQ(first, 0u) << where << ": indented entry";
            auto eq = line.find('=');
            ASSERT_NE(eq, std::string::npos) << where << ": no '=' in \"" << line << "\"";
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            EXPECT_TRUE(seen.insert(key).second) << where << ": key " << key << " given twice";
            EXPECT_EQ(key.find_first_of(" \t"), std::string::npos) << where << ": blank in key [" << key << "]";
            EXPECT_EQ(value.find('='), std::string::npos) << where << ": a second '=' cuts the text";
            // An apostrophe is written twice; a lone one would vanish.
            static const std::regex oddQuotes("(^|[^'])('')*'([^']|$)");
            EXPECT_FALSE(std::regex_search(value, oddQuotes)) << where << ": lone apostrophe in " << value;
            EXPECT_FALSE(value.empty()) << where << ": empty text for " << key;
            EXPECT_EQ(f.texts.count(key), 1u) << where << ": " << key << " did not parse";
        }
        EXPECT_EQ(seen.size(), f.texts.size()) << name;
        EXPECT_GT(f.texts.size(), 0u) << name;
    }
}

TEST(StringFilesTest, EveryFileHasTheEnglishKeysAndPlaceholders) {
    const auto& en = file("hp.en.txt");
    for (const auto& name : stringFileNames()) {
        if (name == "hp.en.txt") continue;
        const auto& f = file(name);
        for (const auto& [key, text] : en.texts) {
            auto it = f.texts.find(key);
            if (it == f.texts.end()) {
                ADD_FAILURE() << name << " lacks " << key;
                continue;
            }
            EXPECT_EQ(placeholders(it->second), placeholders(text)) << name << " " << key << ": " << it->second;
        }
        for (const auto& [key, text] : f.texts)
            EXPECT_TRUE(en.texts.count(key)) << name << " has " << key << ", which English lacks";
    }
}

// The game fills only the arguments its callers pass; a placeholder beyond
// them would show as "{2}" on screen.
TEST(StringFilesTest, PlaceholdersAreTheFirstTwoArguments) {
    for (const auto& [key, text] : file("hp.en.txt").texts)
        for (const auto& p : placeholders(text)) EXPECT_TRUE(p == "{0}" || p == "{1}") << key << ": " << text;
}

TEST(StringFilesTest, TheTouchFileSaysTapWhereEnglishSaysClick) {
    const auto& en = file("hp.en.txt");
    const auto& touch = file("hp.mobile.txt");
    EXPECT_EQ(lower(touch.text).find("click"), std::string::npos) << "\"click\" left in hp.mobile.txt";
    int clickTexts = 0;
    for (const auto& [key, text] : en.texts) {
        if (lower(text).find("click") == std::string::npos) {
            EXPECT_EQ(touch.at(key), text) << key << ": the touch file is English like the desktop one";
            continue;
        }
        ++clickTexts;
        EXPECT_NE(lower(touch.at(key)).find("tap"), std::string::npos) << key << ": " << touch.at(key);
    }
    EXPECT_GT(clickTexts, 0) << "English names no click: the check above tests nothing";
}

TEST(StringFilesTest, GreetingFillsThePlayersName) {
    for (const auto& name : stringFileNames()) {
        const auto& f = file(name);
        auto greeting = f.loc->get("f1hdr_txt", "Farmer");
        ASSERT_TRUE(greeting) << name;
        EXPECT_NE(greeting->find("Farmer"), std::string::npos) << name << ": " << *greeting;
        EXPECT_EQ(greeting->find("{0}"), std::string::npos) << name << ": " << *greeting;
    }
    EXPECT_EQ(file("hp.en.txt").loc->get("f1hdr_txt", "Farmer"), "Welcome, Farmer!");
    EXPECT_EQ(file("hp.en.txt").loc->get("plconfirmDelete", "Pat's"), "Are you sure you want to delete \"Pat's\"?");
}

// The returning-player screen is relabelled with the first-time screen's
// keys, so the pairs must read the same or a caption changes on its own.
TEST(StringFilesTest, FirstAndReturningScreenCaptionsMatch) {
    const char* pairs[][2] = {
        {"f1audio_mBtn", "f2audio_mBtn"},
        {"f1audio_mBtn2", "f2audio_mBtn2"},
        {"f1fullScreen_mBtn", "f2fullScreen_mBtn"},
        {"f1fullScreen_mBtn2", "f2fullScreen_mBtn2"},
    };
    for (const auto& name : stringFileNames()) {
        const auto& f = file(name);
        for (const auto& p : pairs) EXPECT_EQ(f.at(p[0]), f.at(p[1])) << name << ": " << p[0] << " / " << p[1];
        EXPECT_NE(f.at("f1audio_mBtn"), f.at("f1audio_mBtn2")) << name;
        EXPECT_NE(f.at("f1fullScreen_mBtn"), f.at("f1fullScreen_mBtn2")) << name;
    }
}

// The server-error translation tells the language by this one text, so the
// three translated languages must carry exactly these words and the others
// none of them.
TEST(StringFilesTest, CancelMarksTheLanguageOfTheServerErrorTranslation) {
    const std::map<std::string, std::string> expected = {
        {"hp.de.txt", "Abbrechen"}, {"hp.es.txt", "Cancelar"},  {"hp.fr.txt", "Annuler"},
        {"hp.en.txt", "Cancel"},    {"hp.mobile.txt", "Cancel"}, {"hp.ne.txt", "Annuleren"},
    };
    for (const auto& [name, word] : expected) EXPECT_EQ(file(name).at("pw_cancel"), word) << name;
}

// A sentence that reads the same as in English was left untranslated; short
// captions ("OK", names of places and snacks) may rightly stay.
TEST(StringFilesTest, TranslationsLeaveNoEnglishSentence) {
    const auto& en = file("hp.en.txt");
    for (const char* name : {"hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"}) {
        const auto& f = file(name);
        for (const auto& [key, text] : en.texts) {
            if (text.find(' ') == std::string::npos || text.size() <= 20) continue;
            EXPECT_NE(f.at(key), text) << name << " " << key << " is still English";
        }
    }
}

// A field wraps a text at its own width, which differs by edition and form;
// a translation that also breaks a sentence by hand leaves a short line of
// a few words between the field's wrap and its break. The translations
// break their lines only after a sentence, a heading or a colon.
TEST(StringFilesTest, TranslationsBreakLinesOnlyBetweenSentences) {
    static const std::regex lineBreak(R"(<br\s*/?>)");
    for (const char* name : {"hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"}) {
        for (const auto& [key, text] : file(name).texts) {
            for (std::sregex_iterator it(text.begin(), text.end(), lineBreak), end; it != end; ++it) {
                std::string before = text.substr(0, static_cast<size_t>(it->position()));
                while (!before.empty() && before.back() == ' ') before.pop_back();
                if (before.empty() || before.back() == '>') continue;  // a break after a break
                bool ends = false;
                for (const char* mark : {".", "!", "?", ":", "\"", "\u00BB", "\u201C", "\u201D"})
                    ends = ends || before.ends_with(mark);
                EXPECT_TRUE(ends) << name << " " << key << ": a line break inside a sentence after \""
                                  << before.substr(before.size() - std::min<size_t>(before.size(), 30)) << "\"";
            }
        }
    }
}

TEST(StringFilesTest, TheBuildPutsTheFilesBesideTheBinary) {
    const fs::path beside(HOGPILE_BESIDE_BINARY_DIR);
    for (const auto& name : stringFileNames()) {
        ASSERT_TRUE(fs::is_regular_file(beside / name)) << name << " not beside the binary in " << beside;
        EXPECT_EQ(readFile(beside / name), file(name).text) << name << " beside the binary is stale";
    }
}

}  // namespace
