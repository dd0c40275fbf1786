// The playing cards of the main art as the build made them: the 54 card
// symbols in every edition, all of the size of the card the game measures
// ("c_67"), drawn with the right suit colour and a corner index that tells
// every card apart in the strip a fanned pile leaves showing.
// HOGPILE_ART_SHOTS=DIR keeps contact sheets for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/art/ArtMovie.h"
#include "art/ArtScreen.h"
#include "art/BuiltEdition.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"

namespace {

struct Edition {
    const char* file;
    const char* tag;
    double scale;
};
const Edition kEditions[] = {{"hogpile.reel", "standard", 1.0},
                             {"hogpile_LRG.reel", "large", 1024.0 / 760},
                             {"hogpile_Bipane.reel", "dual", 838.0 / 760}};

// The engines' card scales: desktop, phone, dual-screen art.
constexpr double kDesktopScale = 0.217, kPhoneScale = 0.277, kDualScale = 0.46;

std::vector<std::string> cardSymbols() {
    std::vector<std::string> names;
    for (int n = 0; n <= 52; ++n) names.push_back("c_" + std::to_string(n));
    names.push_back("c_67");
    return names;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::shared_ptr<rt::ArtMovie> loadEdition(const std::string& file) { return loadBuiltEdition(file); }

uint32_t r8(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t g8(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t b8(uint32_t c) { return c & 0xFF; }
bool isRedInk(uint32_t c) { return r8(c) > 0xA0 && g8(c) < 0x80 && b8(c) < 0x80; }
bool isDarkInk(uint32_t c) { return r8(c) < 0x60 && g8(c) < 0x60 && b8(c) < 0x60; }

constexpr uint32_t kFelt = 0x2F6B1A;

// Lays cards out on a felt-coloured stage and draws it.
// The cards laid on a stage of felt.
class CardTable : public ArtScreen {
public:
    CardTable(rt::Runtime& runtime, int w, int h) : ArtScreen(runtime, w, h, kFelt) {}
};

class CardArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
};

TEST_F(CardArt, EveryEditionHasTheCardsAtTheSizeOfTheMeasuredCard) {
    for (const auto& e : kEditions) {
        SCOPED_TRACE(e.file);
        auto m = loadEdition(e.file);
        ASSERT_TRUE(m);
        auto reference = m->createClip("c_67");
        ASSERT_TRUE(reference);
        const rt::Rect ref = reference->getBounds(reference.get());
        // Drawn about 277 x 388 at 760 wide, from its top-left corner.
        EXPECT_NEAR(ref.width, 277 * e.scale, 1);
        EXPECT_NEAR(ref.height, 388 * e.scale, 1);
        EXPECT_NEAR(ref.x, 0, 0.01);
        EXPECT_NEAR(ref.y, 0, 0.01);
        for (const auto& name : cardSymbols()) {
            SCOPED_TRACE(name);
            auto info = m->describe(name);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->kind, rt::art::SymbolKind::Clip);
            auto clip = m->createClip(name);
            ASSERT_TRUE(clip);
            const rt::Rect b = clip->getBounds(clip.get());
            EXPECT_NEAR(b.x, ref.x, 0.01);
            EXPECT_NEAR(b.y, ref.y, 0.01);
            EXPECT_NEAR(b.width, ref.width, 0.01);
            EXPECT_NEAR(b.height, ref.height, 0.01);
        }
        // No card beyond the deck, the place and the back.
        EXPECT_FALSE(m->hasDefinition("c_53"));
    }
    // On the standard stage the engine's card is 60 x 84 whole pixels.
    auto m = loadEdition("hogpile.reel");
    ASSERT_TRUE(m);
    auto card = m->createClip("c_67");
    ASSERT_TRUE(card);
    card->setScale(kDesktopScale);
    EXPECT_EQ(static_cast<int>(card->width()), 60);
    EXPECT_EQ(static_cast<int>(card->height()), 84);
}

TEST_F(CardArt, RedSuitsInRedDarkSuitsInBlackAndEveryFannedStripDiffers) {
    // Each card at the desktop scale; the strip a fanned pile leaves showing
    // is a quarter of the card less 2 px: 13 px of its 60.
    auto m = loadEdition("hogpile.reel");
    ASSERT_TRUE(m);
    const int cardW = 60, cardH = 84, strip = cardW / 4 - 2;
    CardTable table(runtime, 14 * 64, 5 * 88);
    for (int n = 0; n < 54; ++n) {
        const std::string name = n < 53 ? "c_" + std::to_string(n) : "c_67";
        ASSERT_TRUE(table.place(*m, name, 2 + (n % 13) * 64, 2 + (n / 13) * 88, kDesktopScale)) << name;
    }
    rt::PixelBuffer& out = table.draw();
    std::map<std::vector<uint32_t>, int> strips;
    for (int n = 0; n < 52; ++n) {
        SCOPED_TRACE("c_" + std::to_string(n));
        const int x0 = 2 + (n % 13) * 64, y0 = 2 + (n / 13) * 88;
        const bool red = n / 13 == 1 || n / 13 == 2;  // diamonds, hearts
        int redInk = 0, darkInk = 0;
        std::vector<uint32_t> pixels;
        for (int y = y0 + 2; y < y0 + cardH / 2; ++y) {
            for (int x = x0 + 1; x < x0 + strip; ++x) {
                uint32_t c = out.getPixel(x, y);
                pixels.push_back(c & 0xFFFFFF);
                redInk += isRedInk(c);
                darkInk += isDarkInk(c);
            }
        }
        // The index is big enough to see: a rank over a pip, in the suit's ink.
        EXPECT_GT(red ? redInk : darkInk, 40) << "red " << redInk << ", dark " << darkInk;
        EXPECT_EQ(red ? darkInk : redInk, 0) << "red " << redInk << ", dark " << darkInk;
        auto [it, fresh] = strips.emplace(pixels, n);
        EXPECT_TRUE(fresh) << "the fanned strip looks like c_" << it->second << "'s";
        // The face is white where nothing is drawn: a card, not a hole.
        EXPECT_EQ(out.getPixel(x0 + cardW / 2, y0 + 3) & 0xFFFFFF, 0xFFFFFFu);
    }
    // The empty place shades the felt all over, so it takes clicks and shows
    // where a pile goes.
    const int px = 2, py = 2 + 4 * 88;
    for (auto [dx, dy] : {std::pair{cardW / 2, cardH / 2}, {4, cardH / 2}, {cardW / 2, cardH - 5}, {cardW - 5, 10}}) {
        uint32_t c = out.getPixel(px + dx, py + dy) & 0xFFFFFF;
        EXPECT_NE(c, kFelt) << dx << "," << dy;
        EXPECT_LT(r8(c) + g8(c) + b8(c), 3 * 0xE0) << std::hex << c;
    }
    // The back's red and white checks blend to a rosy pink at this size.
    long red = 0, green = 0;
    for (int y = 6; y < 30; ++y) {
        for (int x = 6; x < 20; ++x) {
            uint32_t c = out.getPixel(2 + 64 + x, 2 + 4 * 88 + y);
            red += r8(c);
            green += g8(c);
        }
    }
    EXPECT_GT(red, green + 14 * 24 * 40) << "the back shows its red checks";
}

TEST_F(CardArt, ContactSheetsAtTheShownAndFullSize) {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    if (!dir) GTEST_SKIP() << "HOGPILE_ART_SHOTS=DIR writes the sheets";
    auto sheet = [&](rt::ArtMovie& m, double scale, const std::string& file) {
        auto probe = m.createClip("c_67");
        ASSERT_TRUE(probe);
        probe->setScale(scale);
        const int w = static_cast<int>(probe->width()), h = static_cast<int>(probe->height());
        const int gap = std::max(4, w / 10), fan = w / 4 - 2;
        // Four suit rows of 13, then the place, the back and a fanned pile of eight.
        CardTable table(runtime, gap + 13 * (w + gap), gap + 5 * (h + gap));
        for (int n = 0; n < 52; ++n)
            ASSERT_TRUE(table.place(m, "c_" + std::to_string(n), gap + (n % 13) * (w + gap), gap + (n / 13) * (h + gap), scale));
        const int y = gap + 4 * (h + gap);
        table.place(m, "c_52", gap, y, scale);
        table.place(m, "c_67", gap + (w + gap), y, scale);
        const int pile[] = {0, 22, 35, 48, 9, 10, 24, 51};
        for (int k = 0; k < 8; ++k) table.place(m, "c_" + std::to_string(pile[k]), gap + 2 * (w + gap) + k * fan, y, scale);
        for (int k = 0; k < 5; ++k) table.place(m, "c_" + std::to_string(13 * 2 + 9 + k % 4), gap + 5 * (w + gap) + k * fan, y, scale);
        EXPECT_TRUE(table.draw().savePng(std::string(dir) + "/" + file)) << file;
    };
    for (const auto& e : kEditions) {
        auto m = loadEdition(e.file);
        ASSERT_TRUE(m);
        sheet(*m, kDesktopScale, std::string("cards-") + e.tag + ".png");
        if (std::string(e.tag) == "standard") {
            sheet(*m, kPhoneScale, "cards-phone.png");
            sheet(*m, 1.0, "cards-full.png");
            // The twelve portraits at full size, a suit a row.
            CardTable faces(runtime, 6 * 290, 4 * 400);
            for (int s = 0; s < 4; ++s)
                for (int k = 0; k < 3; ++k)
                    faces.place(*m, "c_" + std::to_string(s * 13 + 10 + k), 6 + k * 290, 6 + s * 400, 1.0);
            for (int k = 0; k < 3; ++k) faces.place(*m, "c_" + std::to_string(39 + 7 + k), 6 + (3 + k) * 290, 6, 1.0);
            faces.place(*m, "c_13", 6 + 3 * 290, 406, 1.0);
            faces.place(*m, "c_52", 6 + 4 * 290, 406, 1.0);
            faces.place(*m, "c_67", 6 + 5 * 290, 406, 1.0);
            EXPECT_TRUE(faces.draw().savePng(std::string(dir) + "/cards-portraits.png"));
        }
        if (std::string(e.tag) == "dual") sheet(*m, kDualScale, "cards-dual-art.png");
    }
}

#ifdef HOGPILE_PYTHON
TEST(CardArtRender, DrawingAgainGivesTheSameBytes) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("cards-again-" + std::to_string(::getpid()));
    std::string cmd = std::string("'") + HOGPILE_PYTHON + "' '" + HOGPILE_SOURCE_DIR + "/art/main/cards/render.py' '" +
                      dir.string() + "' --style '" + HOGPILE_SOURCE_DIR + "/art/style/style.xml'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const auto& name : cardSymbols()) {
        auto again = readFile((dir / (name + ".svg")).string());
        EXPECT_FALSE(again.empty()) << name;
        EXPECT_EQ(again, readFile(std::string(HOGPILE_BINARY_DIR) + "/art/cards/" + name + ".svg")) << name;
    }
    fs::remove_all(dir);
}
#endif

}  // namespace
