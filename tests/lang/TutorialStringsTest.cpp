// The tutorial's texts in every string file, read with the game's own
// Localizer: every key is there in its own language (no English fallback),
// the markup is balanced, the ways to win carry their numbered headings,
// the dealer's button is named by that file's own caption, the keyboard
// text keeps 1 to 4 and A, S, D, F, and the touch file says tap. That each
// text fits the tutorial box's body in every edition is the box art test's
// (tests/art/BoxArtTest.cpp, EveryTextTheGameWritesFitsItsFieldInEveryLanguage).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tools/localizer/Localizer.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"hp.en.txt", "hp.mobile.txt", "hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"};

// One string file as the game reads it.
class StringFile {
public:
    explicit StringFile(const std::string& name) {
        std::ifstream in(fs::path(HOGPILE_SOURCE_DIR) / "lang" / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        loc_ = std::make_unique<Localizer>(std::nullopt, std::nullopt, Localizer::Callback{}, nullptr, true, "en",
                                           false, 3, std::nullopt, std::nullopt, true);
        loc_->missingStringOK(true);
        loc_->parseTextFile(s.str());
    }
    std::optional<std::string> get(const std::string& key) const { return loc_->get(key); }
    std::string at(const std::string& key) const { return get(key).value_or(""); }

private:
    std::unique_ptr<Localizer> loc_;
};

std::vector<std::string> tutorialKeys() {
    std::vector<std::string> keys = {"tuttitle_txt", "tutnext_mBtn", "tutnext_mBtnOK", "tutcloseX_mBtn"};
    for (int n = 1; n <= 14; ++n) keys.push_back("tutor" + std::to_string(n));
    return keys;
}

// Empty when every tag closes in order (a "<br/>" closes itself), else what
// is wrong. A lone "<" or ">" counts as broken markup too.
std::string markupFault(const std::string& html) {
    static const std::regex tag(R"(<(/?)([A-Za-z]+)([^<>]*?)(/?)>)");
    std::vector<std::string> open;
    std::string rest;
    size_t last = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), tag), end; it != end; ++it) {
        rest += html.substr(last, static_cast<size_t>(it->position()) - last);
        last = static_cast<size_t>(it->position() + it->length());
        std::string name = (*it)[2];
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if ((*it)[4].length() > 0) continue;  // <br/>
        if ((*it)[1].length() == 0) {
            open.push_back(name);
        } else {
            if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
            open.pop_back();
        }
    }
    rest += html.substr(last);
    if (!open.empty()) return "<" + open.back() + "> never closes";
    if (rest.find_first_of("<>") != std::string::npos) return "a lone < or >";
    return "";
}

TEST(TutorialStrings, TheMarkupCheckSeesFaults) {
    EXPECT_EQ(markupFault("a<br/>b <b>c</b>"), "");
    EXPECT_NE(markupFault("<b>c"), "");
    EXPECT_NE(markupFault("c</b>"), "");
    EXPECT_NE(markupFault("<b><i>c</b></i>"), "");
    EXPECT_NE(markupFault("1 < 2"), "");
}

TEST(TutorialStrings, EveryFileHasEveryTutorialTextInBalancedMarkup) {
    const StringFile english("hp.en.txt");
    for (const char* name : kFiles) {
        const StringFile f(name);
        for (const std::string& key : tutorialKeys()) {
            const auto text = f.get(key);
            ASSERT_TRUE(text) << name << " lacks " << key;
            EXPECT_FALSE(text->empty()) << name << " " << key;
            EXPECT_EQ(markupFault(*text), "") << name << " " << key << ": " << *text;
            if (std::string(name) != "hp.en.txt" && std::string(name) != "hp.mobile.txt" && key.starts_with("tutor") &&
                key != "tutor14") {
                EXPECT_NE(*text, english.at(key)) << name << " " << key << " is still English";
            }
        }
    }
    EXPECT_EQ(english.at("tutor14"), "Now go feed some pigs!");
}

// The four ways to win open with "#1." to "#4.", the way's name in double
// quotes (or the language's own quotation marks), then a line break.
TEST(TutorialStrings, TheFourWaysToWinCarryTheirNumberedHeadings) {
    const std::pair<const char*, const char*> ways[] = {
        {"tutor3", "#1. "}, {"tutor6", "#2. "}, {"tutor7", "#3. "}, {"tutor12", "#4. "}};
    static const std::regex heading(R"(^#[1-4]\. (".+"|„.+“|«.+»|« .+ ») ?<br/>)");
    for (const char* name : kFiles) {
        const StringFile f(name);
        for (const auto& [key, number] : ways) {
            const std::string text = f.at(key);
            EXPECT_TRUE(text.starts_with(number)) << name << " " << key << ": " << text;
            EXPECT_TRUE(std::regex_search(text, heading)) << name << " " << key << ": " << text;
        }
    }
}

// The two texts about the dealer's button name it as that file's own
// caption reads, so the player finds the button the text speaks of.
TEST(TutorialStrings, TheDealersButtonIsNamedByItsOwnCaption) {
    for (const char* name : kFiles) {
        const StringFile f(name);
        const std::string button = f.at("pdok_mBtn");
        ASSERT_FALSE(button.empty()) << name;
        for (const char* key : {"tutor12", "tutor13"})
            EXPECT_NE(f.at(key).find(button), std::string::npos)
                << name << " " << key << " does not name \"" << button << "\": " << f.at(key);
    }
}

// The keyboard text: one line per pile, left to right, each with its digit
// and its letter, whatever the language.
TEST(TutorialStrings, TheKeyboardTextKeepsOneToFourAndASDF) {
    for (const char* name : kFiles) {
        const StringFile f(name);
        const std::string text = f.at("tutor8");
        std::vector<std::string> lines;
        for (size_t from = 0;;) {
            const size_t at = text.find("<br/>", from);
            lines.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) break;
            from = at + 5;
        }
        ASSERT_EQ(lines.size(), 5u) << name << ": an opening line and one per pile: " << text;
        const char* keys[][2] = {{"1", "A"}, {"2", "S"}, {"3", "D"}, {"4", "F"}};
        for (int pile = 0; pile < 4; ++pile) {
            const std::regex line(std::string("^") + keys[pile][0] + R"( \S+ )" + keys[pile][1] + " ");
            EXPECT_TRUE(std::regex_search(lines[static_cast<size_t>(pile) + 1], line))
                << name << " pile " << pile + 1 << ": " << lines[static_cast<size_t>(pile) + 1];
        }
    }
}

// The touch file taps where the desktop clicks; the rest of its tutorial
// reads as the desktop's.
TEST(TutorialStrings, TheTouchFileTapsTheHandsAndTheButton) {
    const StringFile desk("hp.en.txt"), touch("hp.mobile.txt");
    for (const char* key : {"tutor4", "tutor13"}) {
        EXPECT_NE(desk.at(key).find("Click"), std::string::npos) << key;
        EXPECT_NE(touch.at(key).find("Tap"), std::string::npos) << key << ": " << touch.at(key);
        EXPECT_EQ(touch.at(key).find("lick"), std::string::npos) << key << ": " << touch.at(key);
    }
    EXPECT_NE(touch.at("tutor4").find("first tap"), std::string::npos) << touch.at("tutor4");
}

}  // namespace
