// The fair backgrounds of the main art as the build made them, in every
// edition: each covers the screen at every round's scroll, its strip really
// is wider than the screen, and the phone forms also cover the margin the
// phones' root layer leaves around the screen. HOGPILE_ART_SHOTS=DIR keeps
// a picture of each at the first round's and the last round's scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "art/BuiltEdition.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"

namespace {

const struct {
    const char* file;
    double scale;
    int width, height;
} kEditions[] = {{"hogpile.reel", 1.0, 760, 540},
                 {"hogpile_LRG.reel", 1024.0 / 760, 1024, 728},
                 {"hogpile_Bipane.reel", 838.0 / 760, 838, 596}};

// The game slides the strip this far left per round (at 760 wide).
constexpr double kScrollPerRound = 148;
// The phone's root layer sits at most this far right and down (at 760 wide).
constexpr double kPhoneBleedX = 128, kPhoneBleedY = 24;
// A colour no background draws: what shows where nothing is painted.
constexpr uint32_t kHole = 0xFF00FF;

class WelcomeArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};

    // Draws `clip` at (ox, oy) on a w x h stage over the hole colour and
    // counts the sampled pixels (a 40 x 30 grid) that still show the hole.
    int holes(const rt::DisplayObjectPtr& clip, int w, int h, double ox, double oy, const std::string& shot) {
        rt::HeadlessHost host(runtime, w, h);
        runtime.stage().setStageSize(w, h);
        auto backdrop = std::make_shared<rt::Sprite>();
        backdrop->graphics().beginFill(kHole);
        backdrop->graphics().drawRect(0, 0, w, h);
        backdrop->graphics().endFill();
        runtime.stage().addChild(backdrop);
        clip->setX(ox);
        clip->setY(oy);
        runtime.stage().addChild(clip);
        host.frames(1);
        rt::PixelBuffer& out = host.render();
        int missing = 0;
        for (int sy = 0; sy < 30; ++sy)
            for (int sx = 0; sx < 40; ++sx)
                missing += (out.getPixel(w * (2 * sx + 1) / 80, h * (2 * sy + 1) / 60) & 0xFFFFFF) == kHole;
        if (!shot.empty()) EXPECT_TRUE(out.savePng(shot)) << shot;
        runtime.stage().removeChild(clip.get());
        runtime.stage().removeChild(backdrop.get());
        return missing;
    }
};

TEST_F(WelcomeArt, EveryFairBackgroundCoversTheScreenAtEveryScroll) {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    for (const auto& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const std::string stem = std::string(e.file).substr(0, std::string(e.file).find('.'));
        for (int fair = 1; fair <= 4; ++fair) {
            for (const std::string form : {"", "PH"}) {
                const std::string name = "Bkgnd" + std::to_string(fair) + form;
                SCOPED_TRACE(std::string(e.file) + " " + name);
                auto bg = movie->createClip(name);
                ASSERT_TRUE(bg);
                auto strip = std::dynamic_pointer_cast<rt::MovieClip>(bg->getChildByName("bkgnd_wide_mc"));
                ASSERT_TRUE(strip);
                const double stripW = strip->getBounds(bg.get()).width;
                // Wide enough for five rounds of scrolling before it stops.
                EXPECT_GE(stripW, e.width + 5 * kScrollPerRound * e.scale);
                const bool phone = form == "PH";
                // On a phone the background sits at the root layer's offset
                // (bx, by) of a screen wider and taller by that margin on
                // both sides. The game puts the strip at -bx for the first
                // round, and never further left than the screen's width
                // less the strip's.
                const double bx = phone ? kPhoneBleedX * e.scale : 0, by = phone ? kPhoneBleedY * e.scale : 0;
                const int w = static_cast<int>(e.width + 2 * bx), h = static_cast<int>(e.height + 2 * by);
                const double ends[] = {-bx, std::min(-bx, e.width - stripW)};
                for (int i = 0; i < 2; ++i) {
                    strip->setX(ends[i]);
                    std::string shot = dir ? std::string(dir) + "/" + name + (i ? "_end_" : "_") + stem + ".png" : "";
                    EXPECT_EQ(holes(bg, w, h, bx, by, shot), 0) << "scroll " << ends[i];
                }
            }
        }
    }
}

}  // namespace
