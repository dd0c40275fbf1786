// What the kit's templates make, in every edition: a button with eight
// states from one face, each holding the caption; the dialog panel; a nest
// that overshoots a little and rests at its end label.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "screens/main/MainArtChecker.h"

namespace {

using mainart::ChildKind;

std::shared_ptr<rt::ArtMovie> loadBuilt(const std::string& file) {
    std::ifstream in(std::string(HOGPILE_BINARY_DIR) + "/art/" + file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return rt::ArtMovie::load(bytes.data(), bytes.size(), file);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

TEST(MainArtKit, TemplatesMakeButtonsPanelsAndNestsInEveryEdition) {
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    mainart::ContractTable table;
    mainart::SymbolContract button{"kitOkButton", {}, {}};
    for (const char* s : {"nor", "ovr", "sel", "dis", "norOn", "ovrOn", "selOn", "disOn"}) {
        button.children.push_back(mainart::child(s, ChildKind::Clip));
        button.children.push_back(mainart::textChild(std::string(s) + ".caption_mc.button_txt", "IDS_OK"));
    }
    table.push_back(button);
    table.push_back({"kitSampleNest",
                     {mainart::child("dlg_mc", ChildKind::Clip), mainart::child("dlg_mc.ok_mBtn", ChildKind::Button),
                      mainart::textChild("dlg_mc.body_txt", "", true)},
                     {"labA", "labE"}});
    table.push_back({"kitSampleHolderNest", {mainart::child("node_mc", ChildKind::Holder)}, {"labA", "labE"}});
    for (const char* file : {"kitsample.reel", "kitsample_LRG.reel", "kitsample_Bipane.reel"}) {
        SCOPED_TRACE(file);
        auto movie = loadBuilt(file);
        ASSERT_TRUE(movie);
        auto failures = mainart::checkEdition(*movie, file, table);
        EXPECT_TRUE(failures.empty()) << joined(failures);
        auto fit = mainart::checkTextsFit(*movie, file);
        EXPECT_TRUE(fit.empty()) << joined(fit);

        // The states differ as the look says: pressed sits 1 px lower (at
        // the edition's scale), the "On" states light the lamp.
        auto btn = movie->createClip("kitOkButton");
        ASSERT_TRUE(btn);
        auto nor = std::dynamic_pointer_cast<rt::Container>(btn->getChildByName("nor"));
        auto sel = std::dynamic_pointer_cast<rt::Container>(btn->getChildByName("sel"));
        auto norOn = std::dynamic_pointer_cast<rt::Container>(btn->getChildByName("norOn"));
        ASSERT_TRUE(nor && sel && norOn);
        EXPECT_NEAR(sel->getChildByName("caption_mc")->y() - nor->getChildByName("caption_mc")->y(),
                    movie->editionScale(), 1e-6);
        EXPECT_FALSE(nor->getChildByName("lamp_mc")->visible());
        EXPECT_TRUE(norOn->getChildByName("lamp_mc")->visible());

        // The nest grows past its size and settles at 1 on its end label.
        auto nest = movie->createClip("kitSampleNest");
        ASSERT_TRUE(nest);
        double widest = 0;
        for (int f = 1; f <= nest->totalFrames(); ++f) {
            nest->gotoAndStop(f);
            widest = std::max(widest, nest->getChildByName("dlg_mc")->scaleX());
        }
        EXPECT_GT(widest, 1.02);
        EXPECT_LT(widest, 1.1);
        nest->gotoAndStop("labE");
        EXPECT_DOUBLE_EQ(nest->getChildByName("dlg_mc")->scaleX(), 1.0);
        EXPECT_DOUBLE_EQ(nest->getChildByName("dlg_mc")->alpha(), 1.0);
    }
}

}  // namespace
