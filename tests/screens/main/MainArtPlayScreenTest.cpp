// Creating the play screen's pieces by name: each registers exactly the
// keyed fields its table gives (the cards-short warning's label inside the
// HUD too; the score only on the HUD forms that write it through a key),
// and no registration changes what the art shows. Every field holds the
// longest text the game writes into it, in every language's string file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "art/BuiltEdition.h"
#include "platform/core/Runtime.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtChecker.h"
#include "screens/main/MainArtFactory.h"
#include "tools/localizer/StringFileParser.h"

namespace {

// Loads built art editions and tests the clips they make from two sides. The registration test
// goes through the factory, which reports keyed fields to the fixture's component, so that
// component must be cleared between clips. The two text tests take clips straight from the movie
// and need neither factory nor component. One walks the whole clip tree for letters; the other
// writes texts from the language files into fields found by dotted path and measures them.
// GoogleTest builds a fresh fixture for each test, so no registration passes from one test to the
// next.
class MainArtPlayScreen : public ::testing::Test {
protected:
    // Declared first, so it is built before the component and destroyed after it.
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    rt::StringTableComponent component;
};

TEST_F(MainArtPlayScreen, EachPieceRegistersItsKeyedFieldsAndKeepsItsTexts) {
    // The cards-left key stands twice: once for the HUD's own label and once for the label inside
    // cardsShort_mc. The whole list is compared, so losing either registration fails the test.
    const std::vector<std::string> hudKeys = {"IDS_UICARDSLEFT_TXT", "IDS_UICARDSLEFT_TXT", "IDS_UIHAVE_TXT",
                                              "IDS_UILEVEL_TXT", "IDS_UINEED_TXT"};
    // "IDS_UISCORE" sorts after "IDS_UINEED_TXT", so appending it keeps the list sorted, as the
    // comparison with the sorted registrations needs.
    auto withScore = hudKeys;
    withScore.push_back("IDS_UISCORE");
    const struct {
        const char* symbol;
        std::vector<std::string> keys;  // sorted
        // For uiF this is the score field, which has no key in that form: its art text is checked
        // although it must not be registered.
        const char* path;               // a field whose art text must stay
        const char* text;
    } cases[] = {
        {"ui", withScore, "level_txt", "Level"},
        {"ui1280", withScore, "cardsShort_mc.cardsLeft_txt", "Cards Left"},
        {"uiF", hudKeys, "score_txt", "Score: 1,234,567"},
        {"uiFPH", hudKeys, "have_txt", "In the Bag"},
        {"cardPlay",
         {"IDS_FIVECHARLIE", "IDS_FIVECHARLIE", "IDS_FIVECHARLIE", "IDS_FIVECHARLIE", "IDS_TWENNYONE"},
         "mess4_txt",
         "Busted!"},
        {"cardPlayLOCPH",
         {"IDS_FIVECHARLIE", "IDS_FIVECHARLIE", "IDS_FIVECHARLIE", "IDS_FIVECHARLIE", "IDS_TWENNYONE"},
         "mess1_txt",
         "21! 200"},
        {"stopPTDPH", {"IDS_DONEEARLY_TXT"}, "stopTutA_mc.stopTut_mc.body_txt",
         "Done already? Finish the round now and play the dealer!"},
        {"sBanner", {"IDS_STRAIGHTBANNER"}, "banner_mc.strt_txt", "Straight!"},
    };
    for (const char* file : {"hogpile.reel", "hogpile_Bipane.reel"}) {
        auto movie = loadBuiltEdition(file);
        ASSERT_TRUE(movie);
        mainart::MainArtFactory factory(movie, component);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(file) + " " + c.symbol);
            // The component outlives the clips and both factories; without this the keys of the
            // case before would be counted again.
            component.clear();
            // The clip has to stay in this variable while the registrations are read: the
            // component holds fields weakly, and lock() would give null once the clip is gone.
            auto clip = factory.create(c.symbol);
            ASSERT_TRUE(clip);
            std::vector<std::string> keys;
            for (const auto& r : component.registrations()) {
                keys.push_back(r.key);
                // Every field is there, so each is registered itself.
                EXPECT_TRUE(r.field.lock()) << r.key;
            }
            // The order of registration is left open, but the number is not: cardPlay must give
            // IDS_FIVECHARLIE exactly four times and IDS_TWENNYONE once.
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(keys, c.keys);
            // A path that leads nowhere and a child that is no text field both end as null here,
            // so the assertion below covers both.
            auto field = std::dynamic_pointer_cast<rt::TextField>(mainart::childAtPath(clip, c.path));
            ASSERT_TRUE(field) << c.path;
            EXPECT_EQ(field->text(), c.text);
        }
    }
}

// Every text a clip shows on frame 1, at any depth, with its path.
void collectTexts(const std::shared_ptr<rt::DisplayObject>& o, const std::string& path,
                  std::vector<std::pair<std::string, std::string>>& out) {
    // Results go into a list and not a map, because unnamed siblings share one path and would
    // overwrite each other.
    if (auto* field = dynamic_cast<rt::TextField*>(o.get())) out.push_back({path, field->text()});
    if (auto* box = dynamic_cast<rt::Container*>(o.get()))
        for (int i = 0; i < box->numChildren(); ++i)
            collectTexts(box->getChildAt(i), path + "." + box->getChildAt(i)->name(), out);
}

// Clips come from createClip, so what is read is the art's own text, with no factory in between.
TEST_F(MainArtPlayScreen, TheOtherLanguagesTablesShowNoWords) {
    // The art's own texts stand until the game writes them; in the "LOC"
    // forms they are figures and signs only, never English.
    for (const char* file : {"hogpile.reel", "hogpile_LRG.reel", "hogpile_Bipane.reel"}) {
        auto movie = loadBuiltEdition(file);
        ASSERT_TRUE(movie);
        for (const char* symbol : {"cardPlayLOC", "cardPlayLOCPH"}) {
            auto clip = movie->createClip(symbol);
            ASSERT_TRUE(clip) << symbol;
            std::vector<std::pair<std::string, std::string>> texts;
            collectTexts(clip, symbol, texts);
            // Guards the loop below, which would pass without checking anything if the walk found
            // no fields.
            EXPECT_GE(texts.size(), 10u) << symbol;
            // One letter is enough to fail: "21! 200" passes, "Busted!" does not. The lambda takes
            // unsigned char because isalpha is undefined for negative values, which bytes above
            // 127 can be as plain char.
            for (const auto& [path, text] : texts)
                EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c); }))
                    << file << " " << path << ": \"" << text << "\"";
        }
    }
}

// The texts of a string file by key, with "{0}" filled as the game fills it.
std::map<std::string, std::string> stringsOf(const std::string& file) {
    // Binary mode hands the parser the bytes as they are on disk, without newline translation.
    std::ifstream in(std::string(HOGPILE_SOURCE_DIR) + "/lang/" + file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An ASSERT cannot be used in a function that returns a value. An unreadable file is reported
    // here, and the caller goes on with the map it gets.
    EXPECT_FALSE(text.empty()) << file;
    std::map<std::string, std::string> out;
    // Assigning through the index means that a key reported twice keeps its later value.
    StringFileParser::parse(text, true, [&](const std::string& key, const std::string& value) { out[key] = value; });
    return out;
}

// Replaces the first "{0}" only: "Score: {0}" with "1,234,567" gives "Score: 1,234,567". A text
// without the mark comes back unchanged, so an empty one stays empty.
std::string filled(std::string text, const std::string& arg) {
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, arg);
    return text;
}

TEST_F(MainArtPlayScreen, EveryFieldHoldsTheLongestTextTheGameWritesInEveryLanguage) {
    // One row of the check: each text is tried at the same path in each of the symbols.
    struct Write {
        std::vector<std::string> symbols;
        std::string path;
        std::vector<std::string> texts;  // what the game may write there
    };
    const std::vector<std::string> huds = {"ui", "ui1280", "uiF", "uiFPH"};
    const std::vector<std::string> tables = {"cardPlay", "cardPlayLOC", "cardPlayPH", "cardPlayLOCPH"};
    // The hit button's caption is measured only in these two forms, not in the phone ones.
    const std::vector<std::string> desktopTables = {"cardPlay", "cardPlayLOC"};
    for (const char* lang : {"hp.de.txt", "hp.en.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt", "hp.mobile.txt"}) {
        // Not const, because indexing inserts an empty string for a key the file lacks. That empty
        // string is what the assertion before setText looks for.
        auto s = stringsOf(lang);
        const std::string pts = filled(s["xpts"], "100");
        std::vector<std::string> messages, fourth;
        for (const char* key : {"fiveC21", "twennyone", "fiveCharlie", "busted", "winner", "pushwins", "nocards", "toolow"})
            messages.push_back(s[key]);
        // The fourth pile after three wins: its text, " (x4)" and the points.
        for (const char* key : {"winner", "pushwins"}) fourth.push_back(s[key] + " (x4)" + pts);
        // The fourth pile can also show the plain messages, so its list has ten entries: the two
        // built above and the eight of the other piles.
        fourth.insert(fourth.end(), messages.begin(), messages.end());
        // Entries read from s change with the language file; the quoted figures are the same for
        // all six. The score is tried both in the file's wording and as the fixed English text.
        const std::vector<Write> writes = {
            {huds, "level_txt", {s["uilevel_txt"]}},
            {huds, "need_txt", {s["uineed_txt"]}},
            {huds, "have_txt", {s["uihave_txt2"], s["uihave_txt3"]}},
            {huds, "cardsLeft_txt", {s["uicardsLeft_txt"]}},
            {huds, "cardsShort_mc.cardsLeft_txt", {s["uicardsLeft_txt"]}},
            {huds, "score_txt", {filled(s["uiscore"], "1,234,567"), "Score: 1,234,567"}},
            {huds, "levelNum_txt", {"99"}},
            {huds, "needNumber_txt", {"99"}},
            {huds, "haveNumber_txt", {"99"}},
            {huds, "cardsLeftNum_txt", {"52"}},
            {huds, "cardsShort_mc.cardsLeftNum_txt", {"52"}},
            {huds, "timer_txt", {":80"}},
            {huds, "timeShort_mc.timer_txt", {":80"}},
            {huds, "weight_txt", {"999"}},
            {{"ui"}, "howToPlay_mBtn.nor.caption_mc.button_txt", {s["uihowToPlay_mBtn"]}},
            {{"ui"}, "myStats_mBtn.nor.caption_mc.button_txt", {s["uimyStats_mBtn"]}},
            {{"ui"}, "leaderboard_mBtn.nor.caption_mc.button_txt", {s["uileaderboard_mBtn"]}},
            {{"ui"}, "farm_mBtn.nor.caption_mc.button_txt", {s["uifarm_mBtn"]}},
            {tables, "mess1_txt", messages},
            {tables, "mess4_txt", fourth},
            {tables, "v1_txt", {"11/21"}},
            {tables, "vd_txt", {"21"}},
            {desktopTables, "h1.nor.caption_mc.button_txt", {s["hit_mBtn"]}},
            {{"stopPTD", "stopPTDPH"}, "stopTutA_mc.stopTut_mc.body_txt", {s["doneearly_txt"]}},
            {{"sBanner", "sBannerPH"}, "banner_mc.strt_txt", {s["straightbanner"]}},
        };
        for (const char* file : {"hogpile.reel", "hogpile_LRG.reel", "hogpile_Bipane.reel"}) {
            auto movie = loadBuiltEdition(file);
            ASSERT_TRUE(movie);
            for (const Write& w : writes)
                for (const std::string& symbol : w.symbols) {
                    // A new clip for each row and symbol, so no text written for an earlier row is
                    // left in it.
                    auto clip = movie->createClip(symbol);
                    ASSERT_TRUE(clip) << symbol;
                    auto field = std::dynamic_pointer_cast<rt::TextField>(mainart::childAtPath(clip, w.path));
                    ASSERT_TRUE(field) << symbol << "." << w.path;
                    for (const std::string& text : w.texts) {
                        // Ends the whole test at the first empty text, since an empty string would
                        // fit any box and hide the missing key.
                        ASSERT_FALSE(text.empty()) << lang << ": a key for " << w.path << " is missing";
                        // Must come before the measuring, which reads the field's current text.
                        field->setText(text);
                        // An EXPECT, so one run lists each text that overflows, with its measured
                        // size beside the field's.
                        EXPECT_TRUE(mainart::textFitsItsBox(*field))
                            << lang << " " << file << " " << symbol << "." << w.path << ": \"" << text << "\" is "
                            << field->textWidth() << " x " << field->textHeight() << " in " << field->fieldWidth()
                            << " x " << field->fieldHeight();
                    }
                }
        }
    }
}

}  // namespace
