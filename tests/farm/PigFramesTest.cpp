// Frame sequences to look at (HOGPILE_ART_SHOTS=DIR): the real pig and the
// real vendor over the built main art on the play screen's fair and HUD,
// played by their own code on the manual clock, one display frame a cell:
// one throw (the vendor's wind-up, the snack from his hand into the pig's
// open mouth, the chew) and one bag eating (the tosses out of the bag, the
// wait and the up-blink, each snack falling into the mouth, the chews).
// The chains must also end cleanly: every frame is drawn, and the test
// checks that nothing warns and the pig is at rest afterwards.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PigFixture.h"
#include "art/BuiltEdition.h"
#include "farm/vendorGuy.h"
#include "farm/vendorHost.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"

namespace pigtest {
namespace {

// The vendor over the same main art, his card flights over the app.
class FramesVendorHost : public vendorHost {
public:
    FramesVendorHost(mApp& a, std::shared_ptr<rt::ArtMovie> art) : app_(a), art_(std::move(art)) {}
    mApp& app() override { return app_; }
    std::shared_ptr<rt::MovieClip> getClip(const std::string& name) override {
        return art_->hasDefinition(name) ? art_->createClip(name) : nullptr;
    }
    void addOnTop(const std::shared_ptr<rt::DisplayObject>& clip) override { app_.addChild(clip); }
    bool isPhone() override { return false; }
    bool noShadows() override { return false; }
    int roundSnackNumber(int) override { return 4; }

private:
    mApp& app_;
    std::shared_ptr<rt::ArtMovie> art_;
};

// The recording host with the real vendor's throw and the main art's snacks.
class FramesHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void vendorStartThrow(std::function<void()> handUp) override {
        note("vendor startThrow");
        guy->startThrow(std::move(handUp));
    }
    void vendorFinishThrow() override {
        note("vendor finishThrow");
        guy->finishThrow([this] { guy->goTo("vStrt"); });
    }
    void vendorLookAtPig() override { guy->lookAtPig(); }
    std::shared_ptr<rt::DisplayObject> getSnackAnim() override {
        ++snackAnims;
        return mainArt->create("snack5");
    }
    vendorGuy* guy = nullptr;
};

// Pages of frames: each frame's picture, cut to a region and shrunk by a
// whole factor (the average of each factor x factor block), in a cell of a
// page of columns x rows; a full page is written as <stem>_<n>.png.
class FrameSheet {
public:
    FrameSheet(rt::IRect region, int factor, int columns, int rows, std::string stem)
        : region_(region), factor_(factor), cellW_(region.width / factor), cellH_(region.height / factor),
          columns_(columns), rows_(rows), stem_(std::move(stem)) {}
    ~FrameSheet() { finish(); }
    void add(const rt::PixelBuffer& frame) {
        if (!page_) {
            page_ = rt::PixelBuffer::create(columns_ * (cellW_ + 4), rows_ * (cellH_ + 4), false);
            page_->fillRect(page_->rect(), 0xFF303030);
            cell_ = 0;
        }
        const int x0 = (cell_ % columns_) * (cellW_ + 4) + 2, y0 = (cell_ / columns_) * (cellH_ + 4) + 2;
        for (int y = 0; y < cellH_; ++y)
            for (int x = 0; x < cellW_; ++x) {
                uint32_t r = 0, g = 0, b = 0;
                for (int dy = 0; dy < factor_; ++dy)
                    for (int dx = 0; dx < factor_; ++dx) {
                        const uint32_t p =
                            frame.getPixel(region_.x + x * factor_ + dx, region_.y + y * factor_ + dy);
                        r += (p >> 16) & 0xFF;
                        g += (p >> 8) & 0xFF;
                        b += p & 0xFF;
                    }
                const uint32_t n = static_cast<uint32_t>(factor_ * factor_);
                page_->setPixel(x0 + x, y0 + y, ((r / n) << 16) | ((g / n) << 8) | (b / n));
            }
        ++frames_;
        if (++cell_ == columns_ * rows_) finish();
    }
    // Writes the page begun, if any; true when every page was written.
    bool finish() {
        if (page_) {
            saved_ = page_->savePng(stem_ + "_" + std::to_string(++pages_) + ".png") && saved_;
            page_.reset();
        }
        return saved_;
    }
    int frames() const { return frames_; }

private:
    rt::IRect region_;
    int factor_, cellW_, cellH_;
    int columns_, rows_;
    std::string stem_;
    std::shared_ptr<rt::PixelBuffer> page_;
    int cell_ = 0, frames_ = 0, pages_ = 0;
    bool saved_ = true;
};

class PigFrames : public PigTest {
protected:
    std::unique_ptr<FramesHost> framesHost;
    std::unique_ptr<FramesVendorHost> vendorHost_;
    std::unique_ptr<vendorGuy> guy;
    std::shared_ptr<rt::ArtMovie> art;

    void TearDown() override {
        if (guy) guy->cancel();
        dropPig();
        guy.reset();
        PigTest::TearDown();
    }
    // The play screen's fair, the vendor behind the HUD and the pig at its
    // stand point, as the shell builds them.
    void board(int startWeight, const std::string& edition = "hogpile.reel", const std::string& hud = "ui",
               const std::string& standAt = "pigStand") {
        art = loadBuiltEdition(edition);
        ASSERT_TRUE(art);
        framesHost = std::make_unique<FramesHost>(*app);
        framesHost->mainArt = art;
        vendorHost_ = std::make_unique<FramesVendorHost>(*app, art);
        auto* layer = app->display.get();
        layer->addChild(art->createClip("Bkgnd1"));
        guy = std::make_unique<vendorGuy>(*vendorHost_);
        guy->customize(0);
        layer->addChild(guy->root());
        guy->goTo("vStrt");
        framesHost->guy = guy.get();
        layer->addChild(art->createClip(hud));
        auto stand = art->createClip(standAt);
        auto at = stand->getChildByName("stand_mc");
        pig = std::make_unique<piggy>(*framesHost);
        pig->root()->setPosition(at->x(), at->y());
        layer->addChild(pig->root());
        pig->changePigSize(true, false, startWeight, 4, 1);
    }
    // Steps one display frame at a time, drawing each into the sheet,
    // until done() or the frame limit.
    int record(rt::HeadlessHost& screen, FrameSheet& sheet, const std::function<bool()>& done, int limit,
               int every = 1) {
        int n = 0;
        while (!done() && n < limit) {
            screen.frames(1);
            if (n % every == 0) sheet.add(screen.render());
            ++n;
        }
        return n;
    }
};

TEST_F(PigFrames, OneThrowAndOneBagEatingFrameByFrame) {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "HOGPILE_ART_SHOTS not set";
    const std::string at = std::string(dir) + "/";
    rt::HeadlessHost screen(runtime, 760, 540);
    runtime.stage().setStageSize(760, 540);
    board(64);  // class 4, mid-class: the head has an offset
    screen.frames(2);
    {
        // The throw at half size, from the vendor's wind-up to the chew's
        // end, the pig to the vendor's hand; then a second throw close up
        // on the pig's head, at full size.
        FrameSheet sheet({40, 80, 640, 360}, 2, 4, 6, at + "pig_throw_frames");
        pig->givePigSnack(0, 2);
        const int frames = record(screen, sheet, [&] { return !pig->waitingSnack(); }, 80);
        EXPECT_LT(frames, 80) << "the throw ends";
        screen.frames(1);
        sheet.add(screen.render());
        EXPECT_TRUE(sheet.finish());
        EXPECT_EQ(framesHost->count("updateWeight"), 1);
        // Around the head: the pig's upper part with room above for the drop.
        const rt::Rect body = pig->root()->getBounds(&runtime.stage());
        const int left = static_cast<int>(body.x) - 15, top = static_cast<int>(body.y) - 50;
        FrameSheet mouth({left, top, static_cast<int>(body.width) + 30, 150}, 1, 8, 6, at + "pig_throw_mouth");
        pig->givePigSnack(0, 1);
        record(screen, mouth, [&] { return !pig->waitingSnack(); }, 80);
        EXPECT_TRUE(mouth.finish());
        EXPECT_EQ(framesHost->count("updateWeight"), 2);
    }
    {
        // The bag: three snacks, eaten toward a quota of 3 (the draws of
        // 0.5 give the hiccup and the shifty glance), every second frame
        // around the pig.
        framesHost->bag = 3;
        pig->showBag(3);
        screen.frames(2);
        FrameSheet sheet({70, 110, 220, 310}, 1, 8, 4, at + "pig_bag_frames");
        pig->eatExtraSnacks(3);
        const int frames = record(screen, sheet, [&] { return !pig->waitingSnack(); }, 240, 2);
        EXPECT_LT(frames, 240) << "the eating ends";
        screen.frames(1);
        sheet.add(screen.render());
        EXPECT_TRUE(sheet.finish());
        EXPECT_EQ(framesHost->bag, 0);
        EXPECT_EQ(framesHost->count("updateWeight"), 5);
    }
    EXPECT_EQ(traces.count("cannot"), 0);
    EXPECT_EQ(traces.count("no symbol"), 0);
}

// The trot in and the trot out where the pig stands furthest from the
// screen's left edge, on the large edition's phone table: both run from
// and to beyond the screen's edges, the dust under the trotters; every
// second frame of the whole screen, at a quarter.
TEST_F(PigFrames, TheTrotsOnTheLargeEditionsPhoneTable) {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "HOGPILE_ART_SHOTS not set";
    rt::HeadlessHost screen(runtime, 1024, 728);
    runtime.stage().setStageSize(1024, 728);
    board(120, "hogpile_LRG.reel", "uiFPH", "pigStandPH");
    framesHost->seen = rt::Rect{0, 0, 1024, 728};
    screen.frames(2);
    FrameSheet sheet({0, 0, 1024, 728}, 4, 4, 6, std::string(dir) + "/pig_trots_large_phone");
    pig->waitPigEnter();
    pig->ensurePigEnter();
    sheet.add(screen.render());
    record(screen, sheet, [&] { return !pig->pigIsEntering(); }, 60, 2);
    bool gone = false;
    pig->pigRunAway([&] { gone = true; });
    record(screen, sheet, [&] { return gone; }, 60, 2);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(sheet.finish());
}

}  // namespace
}  // namespace pigtest
