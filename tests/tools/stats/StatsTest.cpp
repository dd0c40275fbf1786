// The frame-rate and memory monitor: samples once a second on the manual
// clock, the simple form's state colours, clicks that step the target frame
// rate, and the memory figures from the platform's report.
#include "StatsTestSupport.h"

#include <cmath>

#include "platform/pixels/PixelBuffer.h"
#include "tools/stats/Stats.h"

using statstest::OverlayTest;

namespace {

// Lets a test set the frames counted and take a sample by hand.
class OpenStats : public Stats {
public:
    using Stats::fps;
    using Stats::sample;
    using Stats::Stats;
};

// Time moves only when a test advances the manual clock, so the number of samples taken is known.
// Most tests let the monitor sample by itself, while the one for the simple form sets the count by
// hand to reach exact limits.
class StatsTest : public OverlayTest {
protected:
    template <class T = Stats>
    std::shared_ptr<T> shown(bool simple, mApp* a) {
        // The application pointer may be null, in which case the monitor still samples but leaves
        // the line of tracked objects empty.
        auto s = std::make_shared<T>(simple, a);
        app->addChild(s);
        return s;
    }
};

TEST_F(StatsTest, Hex2CssDropsLeadingZeros) {
    EXPECT_EQ(Stats::hex2css(0xFFFF00), "#ffff00");
    // The number is written without padding to six digits: 0x00FF00 gives "#ff00".
    EXPECT_EQ(Stats::hex2css(0x00FF00), "#ff00");
    EXPECT_EQ(Stats::hex2css(0x000033), "#33");
}

TEST_F(StatsTest, AtASteadyRateEachSampleCountsTheTargetAndPlotsAtTheTop) {
    stage().setFrameRate(30);
    auto s = shown(false, app.get());
    // Three sampling periods and a margin of 100 ms, so the last sample covers a full second at
    // the steady rate.
    runtime.advance(3100);
    EXPECT_EQ(s->fpsLine().rfind("FPS: ", 0), 0u) << s->fpsLine();
    const std::string line = s->fpsLine();
    // The five characters of "FPS: " are skipped, and stoi stops at the blank before the slash,
    // which leaves the count alone.
    const int counted = std::stoi(line.substr(5));
    EXPECT_NEAR(counted, 30, 1) << line;
    EXPECT_NE(line.find(" / 30"), std::string::npos) << line;
    EXPECT_EQ(s->msLine().rfind("MS: ", 0), 0u);
    // At 30 frames a second one frame takes 1000 / 30 = 33.3 ms.
    EXPECT_NEAR(std::stoi(s->msLine().substr(4)), 33, 1) << "the time since the previous frame";

    // The frame point of the last sample sits at or near row 0 of column 69.
    const auto& g = *s->graphBitmap();
    // The newest sample is in the last column. Five rows are searched because a count one frame
    // short of the target plots slightly below the top.
    int row = -1;
    for (int y = 0; y < 5 && row < 0; ++y)
        if ((g.getPixel32(Stats::WIDTH - 1, y) & 0xFFFFFF) == 0xFFFF00) row = y;
    EXPECT_GE(row, 0) << "no frame point near the top of the band";
}

TEST_F(StatsTest, TheMemoryLinesReadThePlatformReportAndThePeakNeverTrailsIt) {
    auto s = shown(false, app.get());
    for (int i = 0; i < 4; ++i) {
        runtime.advance(1100);
        // The factor turns bytes into megabytes, being close to 1 / 1048576. Memory use can change
        // between the sample and this second reading, which is why 5 percent is allowed.
        const double expected = rt::Capabilities::memoryInUse() * 0.000000954;
        EXPECT_NEAR(s->memory(), expected, expected * 0.05 + 0.01) << "megabytes in use";
        EXPECT_GE(s->memoryPeak(), s->memory());
        EXPECT_EQ(s->memLine().rfind("MEM: ", 0), 0u);
        // The printed figures are compared as well as the values, since rounding the two lines
        // differently could show a peak below the current use.
        EXPECT_GE(std::stod(s->memMaxLine().substr(5)), std::stod(s->memLine().substr(5)));
    }
    EXPECT_EQ(s->mSprLine(), "mSpr: " + std::to_string(app->getTrackObjectsLength()));
}

TEST_F(StatsTest, WithoutAnApplicationTheTrackedObjectsLineIsEmpty) {
    auto s = shown(false, nullptr);
    runtime.advance(1100);
    EXPECT_EQ(s->mSprLine(), "");
    EXPECT_NE(s->fpsLine(), "FPS:") << "it still samples";
}

TEST_F(StatsTest, TheSimpleFormColoursTheCountByHowCloseItComes) {
    struct Case {
        unsigned counted;
        uint32_t colour;
        int barWidth;  // the bar drawn from x = 3
    };
    // Against a target of 30: below 24 red, below 27 yellow, else green.
    const Case cases[] = {{23, 0xFF0000, 47}, {24, 0xFFFF00, 50}, {25, 0xFFFF00, 52},
                          {27, 0x00FF00, 57}, {28, 0x00FF00, 59}, {30, 0x00FF00, 64}};
    stage().setFrameRate(30);
    auto s = shown<OpenStats>(true, app.get());
    for (const Case& c : cases) {
        s->fps = c.counted;
        s->sample(30);
        EXPECT_EQ(s->stateColour(), c.colour) << c.counted << " of 30";
        EXPECT_EQ(s->fpsLine(), "FPS: " + std::to_string(c.counted) + " / 30");
        const auto& g = *s->graphBitmap();
        EXPECT_EQ(g.getPixel32(3, 12) & 0xFFFFFF, c.colour) << "the bar starts at x = 3";
        // The last pixel of the bar and the first one behind it are both read, so a bar one pixel
        // too long or too short fails.
        EXPECT_EQ(g.getPixel32(3 + c.barWidth - 1, 12) & 0xFFFFFF, c.colour) << c.counted;
        EXPECT_EQ(g.getPixel32(3 + c.barWidth, 12) & 0xFFFFFF, 0x000033u) << c.counted;
    }
    EXPECT_EQ(s->panelHeight(), 40u);
}

TEST_F(StatsTest, ClicksOnTheLowerHalfLowerAndOnTheUpperHalfRaiseTheTarget) {
    stage().setFrameRate(30);
    auto s = shown(false, app.get());
    // One sample has to be taken first, so that the line already shows a count and a target. No
    // time passes after the click, so the new target must be written by the click itself.
    runtime.advance(1500);
    host->click(35, 100);
    EXPECT_EQ(stage().frameRate(), 29);
    EXPECT_NE(s->fpsLine().find(" / 29"), std::string::npos) << "the line shows the new target at once: "
                                                             << s->fpsLine();
    // Two clicks on the upper half lead from 29 over the starting rate to 31.
    host->click(35, 20);
    host->click(35, 20);
    EXPECT_EQ(stage().frameRate(), 31);
}

TEST_F(StatsTest, HidingReleasesTheGraphAndShowingStartsAnEmptyOne) {
    auto s = shown(false, app.get());
    runtime.advance(2500);
    const double peak = s->memoryPeak();
    app->removeChild(s.get());
    EXPECT_FALSE(s->graphBitmap());
    EXPECT_EQ(s->numChildren(), 0);
    app->addChild(s);
    ASSERT_TRUE(s->graphBitmap());
    // The pixel checked is in the newest column at the top, where a sample at full rate would be
    // drawn. Background colour there means nothing was carried over from the old graph, while the
    // peak is kept outside it and survives.
    const auto& g = *s->graphBitmap();
    EXPECT_EQ(g.getPixel32(Stats::WIDTH - 1, 0) & 0xFFFFFF, 0x000033u) << "the new graph is empty";
    EXPECT_EQ(s->memoryPeak(), peak);
}

}  // namespace
