// Filters at bounded cost: a filter works only on what can show (plus the
// margin it reaches over), an unchanged filtered object reuses its picture
// within the renderer's picture budget, and a frame's filter work stays
// within its budget, the rest following in later frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "RenderTestUtil.h"
#include "platform/pixels/PixelCompare.h"
#include "platform/render/Renderer.h"
#include "support/LogCapture.h"

namespace rt {
namespace {

using namespace rt::testing;

constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

// The game's stage size.
struct FilterLimits : ::testing::Test {
    Scene scene{760, 540};
    Renderer renderer;
    std::shared_ptr<PixelBuffer> target = PixelBuffer::create(760, 540, false, 0xFF000000);
    std::vector<IRect> frame() { return renderer.render(scene.stage(), *target); }
    // A fresh picture of the stage with no budget at all.
    std::shared_ptr<PixelBuffer> reference() {
        auto t = PixelBuffer::create(760, 540, false, 0xFF000000);
        Renderer r;
        r.setFilterBudget(kUnlimited);
        r.render(scene.stage(), *t);
        return t;
    }
};

GlowFilter capGlow() {
    GlowFilter g;
    g.color = 0xFFCC00;
    g.blurX = g.blurY = 255;
    g.quality = 15;
    g.strength = 2;
    return g;
}

TEST_F(FilterLimits, EightBlursAtTheirCapsCostFramesWithinTheBudgetAndEndAsWithout) {
    for (int i = 0; i < 8; ++i) {
        auto d = rectSprite(40 + (i % 4) * 180, 60 + (i / 4) * 260, 120, 160, 0x336699 + i * 0x101010);
        d->setFilters({BlurFilter{255, 255, 15}});
        scene.stage().addChild(d);
    }
    // What the frame asks for without a budget is far beyond it.
    Renderer unbounded;
    unbounded.setFilterBudget(kUnlimited);
    auto t = PixelBuffer::create(760, 540, false, 0xFF000000);
    unbounded.render(scene.stage(), *t);
    const uint64_t asked = unbounded.stats().filterWork;
    ASSERT_EQ(unbounded.stats().filterPasses, 8u);
    ASSERT_GT(asked, 2 * Renderer::kDefaultFilterBudget);

    // Each frame keeps to the budget; the objects left over are caught up on
    // in the frames after it, until there is nothing left to draw.
    frame();
    int frames = 1;
    uint64_t before = 0;
    for (bool drawn = true; drawn && frames < 12;) {
        EXPECT_LE(renderer.stats().filterWork - before, renderer.filterBudget()) << "frame " << frames;
        before = renderer.stats().filterWork;
        drawn = !frame().empty();
        frames += drawn;
    }
    EXPECT_GT(renderer.stats().filtersDegraded, 0u);
    EXPECT_GT(frames, 2) << "the work spreads over frames";
    EXPECT_LT(frames, 12) << "and then ends";
    EXPECT_EQ(renderer.stats().filterPasses, 8u) << "each blur is run once";
    EXPECT_EQ(renderer.stats().filterWork, asked);
    PixelCompare cmp;
    cmp.tolerance = 2;
    auto res = cmp.compare(*target, *t);
    EXPECT_TRUE(res.match) << res.message;
}

TEST_F(FilterLimits, ABlurAndAGlowOnAnObjectScaledTenThousandTimes) {
    auto huge = rectSprite(100, 100, 10, 10, 0x884422);
    huge->setName("huge");
    huge->setScale(1e4);
    huge->setFilters({BlurFilter{255, 255, 15}, capGlow()});
    scene.stage().addChild(huge);

    // Unbounded, the filters still work only on the stage and their reach.
    Renderer unbounded;
    unbounded.setFilterBudget(kUnlimited);
    auto t = PixelBuffer::create(760, 540, false, 0xFF000000);
    unbounded.render(scene.stage(), *t);
    ASSERT_EQ(unbounded.stats().filterPasses, 2u);
    const uint64_t seen = 10ull * (760 + 2 * 4000) * (540 + 2 * 4000);  // ten sweeps, reach under 4000
    EXPECT_LT(unbounded.stats().filterWork, seen);

    // Within the default budget the frame does none of that work: this
    // object alone is past it, so it shows unfiltered and is not retried.
    testsupport::LogCapture log;
    frame();
    EXPECT_LE(renderer.stats().filterWork, renderer.filterBudget());
    EXPECT_EQ(renderer.stats().filtersDegraded, 1u);
    EXPECT_EQ(target->getPixel32(400, 300), 0xFF884422u);
    EXPECT_TRUE(frame().empty());
    renderer.invalidateAll();
    frame();
    EXPECT_EQ(log.count("Renderer: rt::Sprite 'huge': its filters would take " +
                        std::to_string(unbounded.stats().filterWork) + " pixel-passes with 16000000 left of the "
                        "budget of 16000000; drawn without them"),
              1)
        << "said once";

    // Drawn into a bitmap, the same budget holds for the one call.
    auto bitmap = PixelBuffer::create(760, 540, false, 0xFF000000);
    drawDisplayObject(*bitmap, *huge, huge->matrix());
    EXPECT_EQ(bitmap->getPixel32(400, 300), 0xFF884422u);
    EXPECT_EQ(log.count("Renderer: rt::Sprite 'huge': its filters"), 2);

    // A budget large enough lets the filters run.
    renderer.setFilterBudget(unbounded.stats().filterWork);
    renderer.invalidateAll();
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, 2u);
}

TEST_F(FilterLimits, AnOffStageOrClippedFilteredObjectDoesNoFilterWork) {
    auto far = rectSprite(-3000, 200, 200, 200, 0x00FF00);  // past the glow's reach too
    far->setFilters({capGlow()});
    scene.stage().addChild(far);
    GlowFilter glow;
    glow.blurX = glow.blurY = 8;
    auto off = rectSprite(-400, 200, 200, 200, 0x0000FF);
    off->setFilters({glow});
    scene.stage().addChild(off);
    auto list = std::make_shared<Sprite>();
    list->setPosition(100, 100);
    list->setScrollRect(Rect{0, 0, 200, 100});
    auto item = rectSprite(0, 600, 150, 40, 0xFF0000);  // scrolled out of sight
    item->setFilters({glow});
    list->addChild(item);
    scene.stage().addChild(list);
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, 0u);
    EXPECT_EQ(renderer.stats().filterWork, 0u);

    // Partly shown, each glow works on the shown part and its margin only:
    // far less than on the whole object.
    struct Case {
        const char* name;
        std::function<void()> partly, wholly;
    };
    const Case cases[] = {
        {"at the stage's edge", [&] { off->setX(-190); }, [&] { off->setX(100); }},
        {"under a scroll clip", [&] { item->setY(95); }, [&] { item->setY(20); }},
    };
    for (const Case& c : cases) {
        uint64_t before = renderer.stats().filterWork;
        c.partly();
        frame();
        const uint64_t part = renderer.stats().filterWork - before;
        EXPECT_GT(part, 0u) << c.name;
        // What shows matches a frame drawn afresh.
        PixelCompare cmp;
        cmp.tolerance = 2;
        auto res = cmp.compare(*target, *reference());
        EXPECT_TRUE(res.match) << c.name << ": " << res.message;
        before = renderer.stats().filterWork;
        c.wholly();
        frame();
        EXPECT_LT(part * 3, renderer.stats().filterWork - before) << c.name;
    }
}

TEST_F(FilterLimits, AnUnchangedFilteredObjectReusesItsPictureWithinThePictureBudget) {
    auto glowing = rectSprite(200, 200, 120, 80, 0x336699);
    GlowFilter glow;
    glow.blurX = glow.blurY = 12;
    glow.quality = 2;
    glowing->setFilters({glow});
    scene.stage().addChild(glowing);
    frame();
    const uint64_t work = renderer.stats().filterWork;
    ASSERT_GT(work, 0u);
    const uint64_t held = renderer.pictureBytes();
    EXPECT_GT(held, 0u);

    // The whole target drawn again: the picture serves, no filter runs.
    renderer.invalidateAll();
    frame();
    EXPECT_EQ(renderer.stats().filterWork, work);
    EXPECT_EQ(renderer.stats().cacheHits, 1u);

    // A change inside draws and filters it again, in place of the old one.
    glowing->graphics().drawRect(0, 0, 130, 90);
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, 2u);
    EXPECT_GT(renderer.pictureBytes(), held) << "the new picture is larger";
    EXPECT_LT(renderer.pictureBytes(), 2 * held + held / 2) << "and the old one is gone";

    // Removed from the stage, its picture goes.
    scene.stage().removeChild(glowing.get());
    frame();
    EXPECT_EQ(renderer.pictureBytes(), 0u);

    // Past the picture budget nothing is kept: every drawing filters again.
    scene.stage().addChild(glowing);
    renderer.setPictureBudget(1024);
    frame();
    EXPECT_EQ(renderer.pictureBytes(), 0u);
    const uint64_t passes = renderer.stats().filterPasses;
    renderer.invalidateAll();
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, passes + 1);
}

}  // namespace
}  // namespace rt
