// The main art movie as the build made it: its 64 sound cues decoded by the
// game's own loader and sound decoder in every edition, and the volume
// slider art that the shell drives.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "art/BuiltEdition.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/media/Sound.h"

namespace {

// The cues in the order the game registers them; the card-move cue's symbol
// is "cardFlick".
const std::vector<std::string> kCues = {
    "TwentyOne", "FiveCardChar", "Bust1", "Bust2", "ButtonHit", "Congrats", "Dialog", "cardFlick", "Deal",
    "InvalidMove", "LevelUpMusic", "Quota", "Shuffle", "Straight", "SnackToss_Pt1", "SnackTossSack", "Warning",
    "Enter1", "Enter2", "Enter3", "Exit1", "Exit2", "SnackBagOut", "sn1", "sn2", "sn3", "sn4", "sn5", "sn6", "sn7",
    "sn8", "sn9", "sn10", "sn11", "sn12", "sn13", "sn14", "sn15", "sn16", "sn17", "sn18", "sn19", "sn20", "sn21",
    "RubTummy1", "RubTummy2", "RubTummy3", "Hiccup1", "Hiccup2", "Hiccup3", "Oink1", "Oink2", "Oink3", "Yawn1",
    "Yawn2", "Yawn3", "MouthPoint1", "MouthPoint2", "MouthPoint3", "IntroGAME_LOOP", "IntroGAME_BUMP1",
    "IntroGAME_BUMP2", "IntroGAME_BUMP3", "keeper"};

struct EditionFile {
    const char* file;
    double scale;
};
const EditionFile kEditions[] = {{"hogpile.reel", 1.0}, {"hogpile_LRG.reel", 1024.0 / 760}, {"hogpile_Bipane.reel", 838.0 / 760}};

std::vector<uint8_t> readBuilt(const std::string& rel) {
    std::ifstream in(std::string(HOGPILE_BINARY_DIR) + "/" + rel, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::shared_ptr<rt::ArtMovie> loadEdition(const std::string& file) { return loadBuiltEdition(file); }

// Music and the barker's calls may run long; everything else stays under a second.
struct Limits {
    double minMs, maxMs;
};
Limits limitsOf(const std::string& cue) {
    if (cue == "IntroGAME_LOOP") return {6000, 20000};
    if (cue == "LevelUpMusic") return {1500, 6000};
    if (cue.rfind("IntroGAME_BUMP", 0) == 0) return {1000, 5000};
    return {20, 1000};
}

double peakDb(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak == 0 ? -1000 : 20 * std::log10(peak / 32768.0);
}

class MainArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};

    std::shared_ptr<const rt::PcmData> decode(rt::ArtMovie& m, const std::string& cue) {
        auto sound = m.createSound(cue);
        if (!sound || sound->failed() || !sound->pcm()) return nullptr;
        return sound->pcm();
    }

    std::map<std::string, std::shared_ptr<const rt::PcmData>> decodeAll() {
        auto m = loadEdition("hogpile.reel");
        std::map<std::string, std::shared_ptr<const rt::PcmData>> out;
        if (!m) return out;
        for (const auto& cue : kCues) out[cue] = decode(*m, cue);
        return out;
    }
};

TEST_F(MainArt, EveryCueDecodesInEveryEditionWithinItsLengthAndPeak) {
    auto standard = loadEdition("hogpile.reel");
    ASSERT_TRUE(standard);
    for (const auto& e : kEditions) {
        auto m = loadEdition(e.file);
        ASSERT_TRUE(m);
        for (const auto& cue : kCues) {
            SCOPED_TRACE(std::string(e.file) + " " + cue);
            auto info = m->describe(cue);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->kind, rt::art::SymbolKind::Sound);
            auto pcm = decode(*m, cue);
            ASSERT_TRUE(pcm);
            EXPECT_EQ(pcm->channels, 1);
            EXPECT_EQ(pcm->rate, 22050);
            Limits lim = limitsOf(cue);
            EXPECT_GE(pcm->lengthMs(), lim.minMs);
            EXPECT_LE(pcm->lengthMs(), lim.maxMs);
            // Normalised to -3 dBFS: at it, never over it.
            double db = peakDb(pcm->samples);
            EXPECT_LE(db, -2.99);
            EXPECT_GE(db, -3.2);
            // Every edition carries the same sound.
            EXPECT_EQ(*m->soundBytes(cue), *standard->soundBytes(cue));
        }
        // The name the game registers the card move under is not a symbol.
        EXPECT_FALSE(m->createSound("CardFlick"));
    }
}

TEST_F(MainArt, NoTwoCuesAlike) {
    auto pcm = decodeAll();
    ASSERT_EQ(pcm.size(), kCues.size());
    for (size_t i = 0; i < kCues.size(); ++i) {
        for (size_t j = i + 1; j < kCues.size(); ++j) {
            const auto& a = pcm[kCues[i]];
            const auto& b = pcm[kCues[j]];
            ASSERT_TRUE(a && b);
            // Correlation of the two over their common length: a copy, a
            // copy at another level or one with a little noise come near 1.
            size_t n = std::min(a->samples.size(), b->samples.size());
            double ab = 0, aa = 0, bb = 0;
            for (size_t k = 0; k < n; ++k) {
                double x = a->samples[k], y = b->samples[k];
                ab += x * y;
                aa += x * x;
                bb += y * y;
            }
            double corr = (aa > 0 && bb > 0) ? ab / std::sqrt(aa * bb) : 1;
            EXPECT_LT(std::abs(corr), 0.8) << kCues[i] << " sounds like " << kCues[j];
        }
    }
}

// Fundamental frequency of a tone from its upward zero crossings (times
// interpolated between samples) while it is louder than a tenth of its peak.
double fundamentalHz(const rt::PcmData& pcm) {
    const auto& s = pcm.samples;
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    const double floor = peak / 10.0;
    double first = -1, last = -1;
    int cycles = -1;
    for (size_t k = 1; k < s.size(); ++k) {
        if (s[k - 1] < 0 && s[k] >= 0 && std::abs(s[k]) + std::abs(s[k - 1]) > 0) {
            // Only crossings inside the loud part count.
            bool loud = false;
            for (size_t w = k; w < std::min(s.size(), k + 120) && !loud; ++w) loud = std::abs(s[w]) > floor;
            if (!loud) break;
            double t = (k - 1) + static_cast<double>(-s[k - 1]) / (s[k] - s[k - 1]);
            if (first < 0) first = t;
            last = t;
            ++cycles;
        }
    }
    return cycles > 0 ? cycles * pcm.rate / (last - first) : 0;
}

TEST_F(MainArt, SnackTonesRiseOneStepPerSnack) {
    auto pcm = decodeAll();
    double previous = 0;
    for (int k = 1; k <= 21; ++k) {
        std::string cue = "sn" + std::to_string(k);
        ASSERT_TRUE(pcm[cue]) << cue;
        double f = fundamentalHz(*pcm[cue]);
        EXPECT_GT(f, 200) << cue;
        if (previous > 0) {
            // One step: higher, by about a semitone (2^(1/12) = 1.059).
            EXPECT_GT(f / previous, 1.04) << cue << " at " << f << " Hz after " << previous;
            EXPECT_LT(f / previous, 1.08) << cue << " at " << f << " Hz after " << previous;
        }
        previous = f;
    }
}

TEST_F(MainArt, PigCuesGoLowerWithSize) {
    // Size 1 is a small, high pig; size 3 a big, low one.
    auto pcm = decodeAll();
    for (const char* family : {"Oink", "Hiccup", "MouthPoint"}) {
        double f1 = fundamentalHz(*pcm[std::string(family) + "1"]);
        double f2 = fundamentalHz(*pcm[std::string(family) + "2"]);
        double f3 = fundamentalHz(*pcm[std::string(family) + "3"]);
        EXPECT_GT(f1, f2 * 1.2) << family;
        EXPECT_GT(f2, f3 * 1.2) << family;
    }
}

TEST_F(MainArt, MenuLoopJoinsItsStartWithoutAClick) {
    auto pcm = decodeAll();
    const auto& loop = pcm["IntroGAME_LOOP"];
    ASSERT_TRUE(loop);
    const auto& s = loop->samples;
    ASSERT_GT(s.size(), 22050u);
    // The step from the last sample back to the first is no bigger than the
    // steps the music itself takes nearly everywhere.
    std::vector<int> steps;
    for (size_t k = 1; k < s.size(); ++k) steps.push_back(std::abs(s[k] - s[k - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    int p99 = steps[steps.size() * 99 / 100];
    int seam = std::abs(s.front() - s.back());
    EXPECT_LE(seam, p99) << "seam step " << seam << ", 99% of steps within " << p99;
    // And the music plays on through the seam: no fade out before it and no
    // fade in after it.
    auto rms = [&](size_t from, size_t n) {
        double sum = 0;
        for (size_t k = from; k < from + n; ++k) sum += double(s[k]) * s[k];
        return std::sqrt(sum / n);
    };
    const size_t window = 22050 / 20;
    double end = rms(s.size() - window, window), start = rms(0, window), body = rms(0, s.size());
    EXPECT_GT(end, body * 0.3);
    EXPECT_GT(start, body * 0.3);
}

TEST_F(MainArt, VolumeControlHasItsThumbAndFillInEveryEdition) {
    for (const auto& e : kEditions) {
        SCOPED_TRACE(e.file);
        auto m = loadEdition(e.file);
        ASSERT_TRUE(m);
        auto info = m->describe("volCntrl");
        ASSERT_TRUE(info);
        auto has = [&](const char* name) {
            return std::any_of(info->children.begin(), info->children.end(),
                               [&](const auto& c) { return c.name == name && c.firstFrame == 1; });
        };
        EXPECT_TRUE(has("slider_mBtn"));
        EXPECT_TRUE(has("fill_mc"));
        auto clip = m->createClip("volCntrl");
        ASSERT_TRUE(clip);
        auto thumb = clip->getChildByName("slider_mBtn");
        auto fill = clip->getChildByName("fill_mc");
        ASSERT_TRUE(thumb && fill);
        // The track is the fill's drawn height: 100 px at 760 wide.
        EXPECT_GT(fill->height(), 0);
        EXPECT_NEAR(fill->height(), 100 * e.scale, 1);
        // The thumb starts at the top of the track and the fill stands on
        // its bottom, growing upwards as the game sets its height.
        EXPECT_NEAR(thumb->y() + fill->height(), fill->y(), 0.5);
        fill->setHeight(40 * e.scale);
        EXPECT_NEAR(fill->y(), thumb->y() + 100 * e.scale, 0.5);
        EXPECT_NEAR(fill->getBounds(clip.get()).bottom(), fill->y(), 1);
    }
}

TEST_F(MainArt, VolumeControlDrawsTheLevelTheGameSets) {
    // The slider as the game drives it: the fill raised to 60 % of the
    // track and the thumb moved to its top. Lit slot below the thumb, dark
    // slot above it. HOGPILE_ART_SHOTS=DIR keeps the pictures for a look.
    for (const auto& e : kBuiltEditions) {
        SCOPED_TRACE(e.file);
        auto m = loadEdition(e.file);
        ASSERT_TRUE(m);
        rt::HeadlessHost host(runtime, 120, 260);
        runtime.stage().setStageSize(120, 260);
        auto backdrop = std::make_shared<rt::Sprite>();
        backdrop->graphics().beginFill(0x3E8E3E);
        backdrop->graphics().drawRect(0, 0, 120, 260);
        backdrop->graphics().endFill();
        runtime.stage().addChild(backdrop);
        auto clip = m->createClip("volCntrl");
        ASSERT_TRUE(clip);
        clip->setX(10);
        clip->setY(10);
        runtime.stage().addChild(clip);
        auto thumb = clip->getChildByName("slider_mBtn");
        auto fill = clip->getChildByName("fill_mc");
        ASSERT_TRUE(thumb && fill);
        const double track = fill->height();
        const double maxY = thumb->y() + track;
        fill->setHeight(track * 0.6);
        thumb->setY(maxY - track * 0.6);
        host.frames(1);
        rt::PixelBuffer& out = host.render();
        if (const char* dir = std::getenv("HOGPILE_ART_SHOTS"))
            out.savePng(std::string(dir) + "/volCntrl" + std::to_string(e.width) + ".png");
        const int x = static_cast<int>(10 + fill->x());
        uint32_t lit = out.getPixel(x, static_cast<int>(10 + maxY - track * 0.3));
        uint32_t dark = out.getPixel(x, static_cast<int>(10 + maxY - track * 0.85));
        auto r = [](uint32_t c) { return (c >> 16) & 0xFF; };
        auto g = [](uint32_t c) { return (c >> 8) & 0xFF; };
        auto b = [](uint32_t c) { return c & 0xFF; };
        EXPECT_TRUE(r(lit) > 0xD0 && g(lit) > 0xA0 && b(lit) < 0x90) << std::hex << lit;
        EXPECT_TRUE(r(dark) < 0x80 && g(dark) < 0x80) << std::hex << dark;
        runtime.stage().removeChild(clip.get());
        runtime.stage().removeChild(backdrop.get());
    }
}

#if defined(HOGPILE_MAIN_ART_DEFINES)
TEST(MainArtBuild, CompilingAgainGivesTheSameBytesInEveryEdition) {
    // The compiler run again on the same sources, in another time zone,
    // writes every edition byte for byte as the build did.
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("main-art-again-" + std::to_string(::getpid()));
    std::string cmd = std::string("TZ=Pacific/Kiritimati '") + HOGPILE_BINARY_DIR + "/devtools/reelc/reelc' '" +
                      HOGPILE_SOURCE_DIR + "/art/main/hogpile.xml' -o '" + dir.string() + "' " +
                      HOGPILE_MAIN_ART_DEFINES;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const auto& e : kEditions) {
        std::ifstream in(dir / e.file, std::ios::binary);
        std::vector<uint8_t> again((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(again.empty()) << e.file;
        EXPECT_TRUE(again == readBuilt(std::string("art/") + e.file)) << e.file;
    }
    fs::remove_all(dir);
}
#endif

#if defined(HOGPILE_PYTHON) && defined(HOGPILE_GM_SOUNDFONT)
TEST(SoundCueRender, RenderingAgainGivesTheSameBytes) {
    // One cue of each kind: sox synthesis, General MIDI and a voice.
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("cues-again-" + std::to_string(::getpid()));
    std::string cmd = std::string("'") + HOGPILE_PYTHON + "' '" + HOGPILE_SOURCE_DIR + "/art/sounds/render.py' '" +
                      dir.string() + "' --soundfont '" + HOGPILE_GM_SOUNDFONT +
                      "' --only cardFlick sn7 Congrats IntroGAME_BUMP2";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* cue : {"cardFlick", "sn7", "Congrats", "IntroGAME_BUMP2"}) {
        std::ifstream in(dir / (std::string(cue) + ".wav"), std::ios::binary);
        std::vector<uint8_t> again((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(again.empty()) << cue;
        EXPECT_EQ(again, readBuilt(std::string("art/sounds/") + cue + ".wav")) << cue;
    }
    fs::remove_all(dir);
}
#endif

}  // namespace
