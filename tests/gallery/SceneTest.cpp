// The gallery's scenes and fill mode: scenes composed over symbol names on
// a small table fixture (cards fanned from the pile markers, gaps named for
// every symbol the movie lacks), the scene sheets of the test movie at each
// size, and a string file's texts written into keyed fields, with the
// fields that then overflow named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <unistd.h>

#include "gallery/Fill.h"
#include "gallery/Scenes.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtFactory.h"
#include "screens/main/MainArtScene.h"
#include "support/LogCapture.h"
#include "support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

std::shared_ptr<rt::ArtMovie> loadBuilt(const std::string& file) {
    std::ifstream in(std::string(HOGPILE_BINARY_DIR) + "/art/" + file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return rt::ArtMovie::load(bytes.data(), bytes.size(), file);
}

bool holds(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(part) != std::string::npos; });
}

class Scenes : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    testsupport::LogCapture log;
    fs::path dir = fs::temp_directory_path() / ("gallery-scenes-" + std::to_string(::getpid()));
    ~Scenes() override { fs::remove_all(dir); }
};

TEST_F(Scenes, CardsFanFromTheirMarkersAndEveryMissingSymbolIsNamed) {
    auto movie = loadBuilt("minitable.reel");
    ASSERT_TRUE(movie);
    std::vector<std::pair<std::string, rt::DisplayObject*>> made;
    mainart::SceneOptions options;
    options.onCreated = [&](const std::string& name, rt::DisplayObject& o) { made.push_back({name, &o}); };
    mainart::SceneComposer composer(*movie, options);
    // The size reference is 277 wide: a card shows about 60 wide.
    EXPECT_NEAR(composer.cardWidth(), 277 * 0.217, 1.0);
    const double step = composer.cardWidth() / 4 - 2;

    mainart::Scene scene = composer.playScreen({{0, 1}, {}, {}, {2}}, {3, 0});
    EXPECT_EQ(scene.width, 760);
    auto at = [&](const std::string& name, int nth) -> rt::DisplayObject* {
        for (auto& [n, o] : made)
            if (n == name && nth-- == 0) return o;
        return nullptr;
    };
    struct Want {
        const char* card;
        int nth;
        double x, y;
    };
    // Markers: pile 1 at (20, 40), pile 4 at (290, 40), the deal place at (300, -60).
    const Want wants[] = {{"c_0", 0, 20, 40},     {"c_1", 0, 20 + step, 40}, {"c_2", 0, 290, 40},
                          {"c_3", 0, 300, -60}, {"c_0", 1, 300 + step, -60}};
    for (const Want& w : wants) {
        rt::DisplayObject* card = at(w.card, w.nth);
        ASSERT_TRUE(card) << w.card;
        EXPECT_NEAR(card->x(), w.x, 0.01) << w.card << " #" << w.nth;
        EXPECT_NEAR(card->y(), w.y, 0.01) << w.card << " #" << w.nth;
        EXPECT_NEAR(card->scaleX(), 0.217, 1e-9);
    }
    // The table was there; the rest of the screen is named, each once.
    EXPECT_FALSE(holds(scene.missing, "cardPlay"));
    for (const char* gone : {"no symbol Bkgnd1", "no symbol ui", "no symbol snackSign1", "no symbol stopPTD",
                             "no symbol sBanner"})
        EXPECT_EQ(std::count(scene.missing.begin(), scene.missing.end(), gone), 1) << gone;
    // The sample pile value went into the table's number field.
    rt::DisplayObject* table = at("cardPlay", 0);
    ASSERT_TRUE(table);
    auto v1 = mainart::childAtPath(table->shared_from_this(), "v1_txt");
    auto* text = dynamic_cast<rt::TextField*>(v1.get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "7/17");

    // A phone in German asks for the phone and language forms by the naming rule.
    options.size = mainart::SceneSize::Phone;
    options.language = "de";
    mainart::SceneComposer phone(*movie, options);
    EXPECT_NEAR(phone.cardScale(), 0.277, 1e-9);
    mainart::Scene german = phone.playScreen();
    for (const char* gone : {"no symbol cardPlayLOCPH", "no symbol uiFPH", "no symbol snackSign1de",
                             "no symbol stopPTDPH", "no symbol sBannerPH", "no symbol Bkgnd1PH"})
        EXPECT_TRUE(holds(german.missing, gone)) << gone;
    EXPECT_TRUE(holds(phone.winner().missing, "no symbol winnerNestLOCPH"));
    // eorC's phone form is "PH" in every language; eorW has no language form.
    EXPECT_TRUE(holds(phone.roundDialog("eorC").missing, "no symbol eorCPH"));
    options.size = mainart::SceneSize::Standard;
    mainart::SceneComposer desk(*movie, options);
    EXPECT_TRUE(holds(desk.roundDialog("eorW").missing, "no symbol eorW"));
    EXPECT_TRUE(holds(desk.roundDialog("eorL").missing, "no symbol eorLLOC"));
    EXPECT_TRUE(holds(desk.welcomeWithLanguageMenu().missing, "no symbol welcomeF1LOC"));
}

TEST_F(Scenes, EverySceneOfTheTestMovieAtEachSizeItServes) {
    const struct {
        const char* file;
        std::vector<const char*> sizes;
        int width, height;
    } editions[] = {{"reeltest.reel", {"standard", "phone"}, 760, 540},
                    {"reeltest_LRG.reel", {"large", "phone"}, 1024, 728},
                    {"reeltest_Bipane.reel", {"dual"}, 1024, 912}};
    const char* scenes[] = {"play",   "welcome", "eorW",     "eorC",          "eorK2",
                            "eorL",   "winner",  "dealer",   "tutorial",      "tutorialDealer"};
    for (const auto& e : editions) {
        SCOPED_TRACE(e.file);
        auto movie = loadBuilt(e.file);
        ASSERT_TRUE(movie);
        gallery::SceneRun run;
        std::string error;
        const std::string stem = fs::path(e.file).stem().string();
        ASSERT_TRUE(gallery::writeScenes(runtime, *movie, dir.string(), stem, "en", nullptr, &run, &error)) << error;
        ASSERT_EQ(run.files.size(), e.sizes.size() * std::size(scenes));
        for (const char* size : e.sizes)
            for (const char* scene : scenes) {
                const std::string file = (dir / (stem + "_" + size + "_" + scene + ".png")).string();
                EXPECT_NE(std::find(run.files.begin(), run.files.end(), file), run.files.end()) << file;
                std::ifstream in(file, std::ios::binary);
                std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                auto pixels = rt::decodePicture(png.data(), png.size());
                ASSERT_TRUE(pixels) << file;
                EXPECT_EQ(pixels->width(), e.width);
                EXPECT_GT(pixels->height(), e.height);  // the header and the list of gaps
            }
        // The test movie has none of the main art: every scene says so.
        EXPECT_TRUE(holds(run.messages, movie->label() + " " + e.sizes[0] + " play: no symbol cardPlay"));
        EXPECT_TRUE(holds(run.messages, std::string(e.sizes[0]) + " winner: no symbol winnerNest"));
    }
}

TEST_F(Scenes, AStringFileFillsKeyedFieldsAndNamesTheOverflows) {
    auto movie = loadBuilt("minitable.reel");
    ASSERT_TRUE(movie);
    std::string error;
    auto fill = gallery::StringFill::load(std::string(GALLERY_FIXTURES) + "/minitable.de.txt", &error);
    ASSERT_TRUE(fill) << error;
    EXPECT_EQ(fill->language(), "de");
    EXPECT_EQ(fill->size(), 2u);

    auto table = movie->create("cardPlay");
    ASSERT_TRUE(table);
    EXPECT_EQ(fill->fill(*table), 1);  // the keyed message; the pile value has no key
    auto* mess = dynamic_cast<rt::TextField*>(mainart::childAtPath(table, "mess1_txt").get());
    auto* value = dynamic_cast<rt::TextField*>(mainart::childAtPath(table, "v1_txt").get());
    ASSERT_TRUE(mess && value);
    EXPECT_EQ(mess->text(), "Fünf-Karten-Charlie! 50 Punkte");
    EXPECT_EQ(value->text(), "0");
    table->setName("cardPlay");
    rt::Sprite overlay;
    std::vector<std::string> lines;
    gallery::markOverflows(*table, *table, overlay, "overflow: ", &lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("overflow: cardPlay.mess1_txt: text \"Fünf-Karten-Charlie! 50 Punkte\"", 0), 0u)
        << lines[0];
    EXPECT_GT(overlay.getBounds(&overlay).width, 0);  // outlined

    // The names a string file can carry.
    const std::pair<const char*, const char*> names[] = {
        {"lang/hp.de.txt", "de"}, {"hp.ne.txt", "ne"}, {"hp.en.txt", "en"}, {"hp.mobile.txt", "en"}, {"x.txt", "en"}};
    for (const auto& [file, code] : names) EXPECT_EQ(gallery::languageOfFile(file), code) << file;
    EXPECT_FALSE(gallery::StringFill::load((dir / "none.txt").string(), &error));
    EXPECT_NE(error.find("none.txt: cannot be read"), std::string::npos) << error;
}

TEST_F(Scenes, TheToolFillsFromAStringFileAndSaysWhatIsMissingOrOverflows) {
    const std::string tool = std::string(HOGPILE_BINARY_DIR) + "/devtools/gallery/gallery";
    const std::string cmd = "'" + tool + "' '" + HOGPILE_BINARY_DIR + "/art/minitable.reel' -o '" + dir.string() +
                            "' --scenes --fill '" + GALLERY_FIXTURES + "/minitable.de.txt'";
    std::string out;
    ASSERT_EQ(testsupport::runCommand(cmd, &out), 0) << out;
    // German forms, by the file's language: the table there is cardPlayLOC.
    EXPECT_TRUE(fs::exists(dir / "minitable_de_standard_play.png")) << out;
    EXPECT_TRUE(fs::exists(dir / "minitable_de_phone_winner.png")) << out;
    EXPECT_TRUE(fs::exists(dir / "minitable_1.png")) << out;
    EXPECT_NE(out.find("minitable.reel standard play de: no symbol cardPlayLOC"), std::string::npos) << out;
    // The contact sheet's table is filled and its message overflows.
    EXPECT_NE(out.find("minitable.reel: cardPlay: overflow: mess1_txt: text \"Fünf-Karten-Charlie! 50 Punkte\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("missing, 1 overflowing"), std::string::npos) << out;

    // A string file that cannot be read stops it with the reason.
    std::string bad;
    EXPECT_EQ(testsupport::runCommand("'" + tool + "' '" + HOGPILE_BINARY_DIR + "/art/minitable.reel' -o '" +
                                          dir.string() + "' --fill '" + (dir / "no.txt").string() + "'",
                                      &bad),
              1);
    EXPECT_NE(bad.find("gallery: "), std::string::npos) << bad;
    EXPECT_NE(bad.find("no.txt: cannot be read"), std::string::npos) << bad;
}

}  // namespace
