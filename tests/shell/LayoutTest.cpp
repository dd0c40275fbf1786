// Screen layout: the art editions, the layout offsets, myAddChild's
// stacking, the letterbox bars and the window resizes.
#include "ShellFixture.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "platform/text/TextField.h"
#include "mKit/mSprite.h"
#include "platform/core/MovieClip.h"

namespace shelltest {
namespace {

class Layout : public ShellTest {
protected:
    // A Hogpile that has constructed and started (its root layer exists),
    // without waiting for the rest of the chain.
    std::shared_ptr<Hogpile> started() { return launchUntilStep("doInit"); }
    static int barWidth(const Hogpile& a, size_t i) { return (*a.bars)[i]->getWidth(); }
    static int barHeight(const Hogpile& a, size_t i) { return (*a.bars)[i]->getHeight(); }
};

TEST_F(Layout, TheOffsetTableFirstMatchingRow) {
    auto a = started();
    struct Case {
        bool dual, ios, phone;
        int screenWidth, dwidth;
        double x, y;
    };
    const Case cases[] = {
        {true, true, true, 1136, 1280, 93, 7},     // dual artwork wins over everything
        {false, true, true, 1136, 760, 88, 17},    // iOS phone 1136 wide
        {false, true, true, 1334, 760, 0, 17},     // any other iOS phone
        {false, false, true, 1280, 1280, 64, 20},  // other phone, design 1280
        {false, false, true, 1280, 760, 0, 20},    // other phone, any other design
        {false, false, false, 1920, 1280, 128, 4}, // design 1280
        {false, false, false, 1920, 760, 0, 0},    // design 760
        {false, false, false, 1920, 1024, 0, 20},  // any other design
        {false, true, false, 1024, 1024, 0, 20},   // an iOS tablet is no phone
    };
    for (const Case& c : cases) {
        a->useDualArtwork = c.dual;
        a->isIOS = c.ios;
        a->isPhone = c.phone;
        a->screenWidth = c.screenWidth;
        a->DWIDTH = c.dwidth;
        const rt::Point p = a->layoutOffset();
        EXPECT_EQ(p.x, c.x) << c.dual << c.ios << c.phone << " " << c.screenWidth << " " << c.dwidth;
        EXPECT_EQ(p.y, c.y) << c.dual << c.ios << c.phone << " " << c.screenWidth << " " << c.dwidth;
    }
}

TEST_F(Layout, TheRootLayerIsPlacedOnceAndScreensAreShiftedOnTopInOrder) {
    useProfile(rt::DeviceProfile::DualScreen);
    auto a = started();
    EXPECT_EQ(a->display->x(), 93);
    EXPECT_EQ(a->display->y(), 7);
    a->display->setPositionXY(0, 0);
    a->placeRootLayer();  // placed once: a second call changes nothing
    EXPECT_EQ(a->display->x(), 0);

    a->buildBars(100, 0);
    auto dialog = std::make_shared<rt::MovieClip>();
    a->sysDlgMc = dialog;
    a->myAddChild(dialog);
    auto screen = std::make_shared<rt::MovieClip>();
    screen->setX(10);
    screen->setY(20);
    a->myAddChild(screen);
    EXPECT_EQ(screen->x(), 103);
    EXPECT_EQ(screen->y(), 27);
    // The screen lies below the system dialog, the bars above both.
    const int screenAt = a->getChildIndex(screen.get()), dialogAt = a->getChildIndex(dialog.get());
    EXPECT_LT(screenAt, dialogAt);
    for (auto& bar : *a->bars) EXPECT_GT(a->getChildIndex(bar.get()), dialogAt);
    EXPECT_EQ(a->getChildIndex((*a->bars)[1].get()), a->numChildren() - 1);  // in their list order
}

TEST_F(Layout, MainArtByTheProgramMoviesWidthFarmArtByTheStageWidth) {
    {
        auto a = launch();
        EXPECT_EQ(a->mainArtFile(), "hogpile.reel");
        EXPECT_FALSE(a->useLargeArtwork);
        struct Case {
            int width;
            const char* farm;
        };
        for (const Case& c : {Case{760, "wallow.reel"}, Case{761, "wallow_LRG.reel"}, Case{1024, "wallow_LRG.reel"}}) {
            stage().setStageSize(c.width, 540);
            EXPECT_EQ(a->farmArtFile(), c.farm) << c.width;
        }
        a->useDualArtwork = true;
        EXPECT_EQ(a->mainArtFile(), "hogpile_Bipane.reel");
        EXPECT_EQ(a->farmArtFile(), "wallow_Bipane.reel");
    }
}

TEST_F(Layout, AProgramMovieNotAuthored760WideLoadsTheLargeEdition) {
    // A stage-scaled stage would show the authored size; the stage here is the
    // runtime's, so only the program movie's width decides.
    useInstallWithout({"program.reel"});
    installCopy("hogpile_LRG.reel", "program.reel");  // authored 1024 wide
    auto a = launch();
    EXPECT_EQ(a->mainArtFile(), "hogpile_LRG.reel");
    EXPECT_TRUE(a->useLargeArtwork);
}

TEST_F(Layout, BarsOfAnIOSPhone1136Wide) {
    auto a = started();
    a->isIOS = true;
    a->screenWidth = 1136;
    a->screenHeight = 640;
    a->buildBars(100, 0);
    ASSERT_EQ(a->bars->size(), 2u);
    EXPECT_EQ((*a->bars)[0]->x(), -62);
    EXPECT_EQ((*a->bars)[1]->x(), 1098);
    EXPECT_EQ(barWidth(*a, 0), 100);
    EXPECT_EQ(barHeight(*a, 0), 640);
    // Built again, the old ones go.
    const auto old = *a->bars;
    a->buildBars(0, 50);
    for (auto& bar : old) EXPECT_EQ(bar->parent(), nullptr);
    ASSERT_EQ(a->bars->size(), 2u);
    EXPECT_EQ((*a->bars)[0]->y(), -50);
    EXPECT_EQ((*a->bars)[1]->y(), 640);
    for (auto& bar : *a->bars) EXPECT_EQ(bar->parent(), a.get());
    a->cleanupBars();
    EXPECT_TRUE(a->bars->empty());
}

TEST_F(Layout, ADesktopWindowGetsGreyBarsWithTheIntegerCutsAndTheRaise) {
    auto a = started();
    a->DWIDTH = 1280;
    a->DHEIGHT = 752;
    struct Case {
        int ww, wh;
        int bars, width, height;
    };
    // 1280 / 752 x 900 = 1531.9: two side bars 69 wide and 900 high. A window
    // 1000 wide: content 1000 x 587, raised to 1280 wide: bars 1280 x 313
    // above and below.
    for (const Case& c : {Case{1600, 900, 2, 69, 900}, Case{1000, 900, 2, 1280, 313}}) {
        stage().window().setBounds({0, 0, static_cast<double>(c.ww), static_cast<double>(c.wh)});
        a->onWrapperResized();
        ASSERT_TRUE(a->bars);
        ASSERT_EQ(static_cast<int>(a->bars->size()), c.bars) << c.ww;
        EXPECT_EQ(barWidth(*a, 0), c.width) << c.ww;
        EXPECT_EQ(barHeight(*a, 0), c.height) << c.ww;
        EXPECT_TRUE(a->nativeWindowResizeSet);
    }
    // The window's resize event rebuilds them by itself.
    stage().window().setBounds({0, 0, 1600, 900});
    EXPECT_EQ(barWidth(*a, 0), 69);
    EXPECT_EQ(barHeight(*a, 0), 900);
}

TEST_F(Layout, ResizesChangeNothingOnDevicesAndOnAPageWithoutWrapper) {
    useProfile(rt::DeviceProfile::IPhone);
    auto a = started();
    stage().window().setBounds({0, 0, 1600, 900});
    a->onWrapperResized();
    EXPECT_FALSE(a->bars);
    a->isApp = false;
    a->isIOS = false;
    a->onWrapperResized();  // a web page without a wrapper
    EXPECT_FALSE(a->bars);
    EXPECT_FALSE(a->nativeWindowResizeSet);
}

TEST_F(Layout, TheFullScreenButtonIsRelabelledWhenFullScreenBeginsAndEnds) {
    useInstallWithout({"hp.en.txt"});  // no strings: the built-in English captions
    stage().onDisplayStateRequest = [this](rt::DisplayState d) { stage().applyDisplayState(d); };
    auto a = launchAndStart();
    auto look = std::make_shared<rt::MovieClip>();
    auto caption = std::make_shared<rt::TextField>();
    caption->setName("button_txt");
    auto nor = std::make_shared<rt::MovieClip>();
    nor->setName("nor");
    nor->addChild(caption);
    look->addChild(nor);
    a->fullScreenButton = mButton::create(7, look, a.get());
    a->setFullScreen(true, false);
    EXPECT_EQ(caption->text(), "Exit full screen");
    a->setFullScreen(false);
    EXPECT_EQ(caption->text(), "Enter full screen");
}

}  // namespace
}  // namespace shelltest
