// Creating the play screen's pieces by name: each registers exactly the
// keyed fields its table gives (the cards-short warning's label inside the
// HUD too; the score only on the HUD forms that write it through a key),
// and no registration changes what the art shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "art/BuiltEdition.h"
#include "platform/core/Runtime.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtFactory.h"

namespace {

class MainArtPlayScreen : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    rt::StringTableComponent component;
};

TEST_F(MainArtPlayScreen, EachPieceRegistersItsKeyedFieldsAndKeepsItsTexts) {
    const std::vector<std::string> hudKeys = {"IDS_UICARDSLEFT_TXT", "IDS_UICARDSLEFT_TXT", "IDS_UIHAVE_TXT",
                                              "IDS_UILEVEL_TXT", "IDS_UINEED_TXT"};
    auto withScore = hudKeys;
    withScore.push_back("IDS_UISCORE");
    const struct {
        const char* symbol;
        std::vector<std::string> keys;  // sorted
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
            component.clear();
            auto clip = factory.create(c.symbol);
            ASSERT_TRUE(clip);
            std::vector<std::string> keys;
            for (const auto& r : component.registrations()) {
                keys.push_back(r.key);
                // Every field is there, so each is registered itself.
                EXPECT_TRUE(r.field.lock()) << r.key;
            }
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(keys, c.keys);
            auto field = std::dynamic_pointer_cast<rt::TextField>(mainart::childAtPath(clip, c.path));
            ASSERT_TRUE(field) << c.path;
            EXPECT_EQ(field->text(), c.text);
        }
    }
}

}  // namespace
