#include <gtest/gtest.h>

#include "platform/host/ViewLayout.h"

using namespace rt;

namespace {
Point at(const ViewLayout& l, double x, double y) { return l.view.apply({x, y}); }
}  // namespace

TEST(ViewLayout, ScaleModesPlaceTheStage) {
    struct Case {
        ScaleMode mode;
        const char* align;
        int ow, oh;
        Point topLeft, bottomRight;  // where the 760x540 stage's corners land
        IRect viewport;
    };
    const Case cases[] = {
        // Same size: identity.
        {ScaleMode::ShowAll, "", 760, 540, {0, 0}, {760, 540}, {0, 0, 760, 540}},
        // Twice the size.
        {ScaleMode::ShowAll, "", 1520, 1080, {0, 0}, {1520, 1080}, {0, 0, 1520, 1080}},
        // Wider window: pillar-boxed, centred.
        {ScaleMode::ShowAll, "", 1000, 540, {120, 0}, {880, 540}, {120, 0, 760, 540}},
        // Taller window: letter-boxed, centred.
        {ScaleMode::ShowAll, "", 380, 600, {0, 165}, {380, 435}, {0, 165, 380, 270}},
        // Align moves the stage to a side of the bars.
        {ScaleMode::ShowAll, "L", 1000, 540, {0, 0}, {760, 540}, {0, 0, 760, 540}},
        {ScaleMode::ShowAll, "BR", 1000, 540, {240, 0}, {1000, 540}, {240, 0, 760, 540}},
        {ScaleMode::ShowAll, "T", 380, 600, {0, 0}, {380, 270}, {0, 0, 380, 270}},
        // Exact fit stretches.
        {ScaleMode::ExactFit, "", 380, 1080, {0, 0}, {380, 1080}, {0, 0, 380, 1080}},
        // No border fills and crops.
        {ScaleMode::NoBorder, "", 1520, 540, {0, -270}, {1520, 810}, {0, 0, 1520, 540}},
        // No scale: 1:1, the authored area centred, or placed by align.
        {ScaleMode::NoScale, "", 860, 640, {50, 50}, {810, 590}, {0, 0, 860, 640}},
        {ScaleMode::NoScale, "TL", 860, 640, {0, 0}, {760, 540}, {0, 0, 860, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toString(c.mode)) + " " + c.align + " " + std::to_string(c.ow) + "x" +
                     std::to_string(c.oh));
        ViewLayout l = computeViewLayout(c.mode, c.align, {0, 0, 760, 540}, 760, 540, c.ow, c.oh);
        Point tl = at(l, 0, 0), br = at(l, 760, 540);
        EXPECT_NEAR(tl.x, c.topLeft.x, 1e-9);
        EXPECT_NEAR(tl.y, c.topLeft.y, 1e-9);
        EXPECT_NEAR(br.x, c.bottomRight.x, 1e-9);
        EXPECT_NEAR(br.y, c.bottomRight.y, 1e-9);
        EXPECT_EQ(l.viewport, c.viewport);
        // The inverse maps output pixels back to the same stage point.
        Point back = l.toStage(tl.x + 10, tl.y + 10);
        Point fwd = l.view.apply(back);
        EXPECT_NEAR(fwd.x, tl.x + 10, 1e-9);
        EXPECT_NEAR(fwd.y, tl.y + 10, 1e-9);
    }
}

TEST(ViewLayout, BarsCoverExactlyWhatTheStageDoesNot) {
    for (auto [ow, oh] : {std::pair{1000, 540}, {380, 600}, {760, 540}, {1001, 777}}) {
        ViewLayout l = computeViewLayout(ScaleMode::ShowAll, "", {0, 0, 760, 540}, 760, 540, ow, oh);
        long area = static_cast<long>(l.viewport.width) * l.viewport.height;
        for (const IRect& b : l.bars()) {
            EXPECT_TRUE(b.intersect(l.viewport).empty());
            area += static_cast<long>(b.width) * b.height;
        }
        EXPECT_EQ(area, static_cast<long>(ow) * oh) << ow << "x" << oh;
    }
}

TEST(ViewLayout, SourceRectangleFillsTheOutput) {
    // A full-screen source rectangle: that part of the stage is what shows.
    ViewLayout l = computeViewLayout(ScaleMode::ShowAll, "", {100, 50, 380, 270}, 760, 540, 760, 540);
    Point tl = at(l, 100, 50), br = at(l, 480, 320);
    EXPECT_NEAR(tl.x, 0, 1e-9);
    EXPECT_NEAR(tl.y, 0, 1e-9);
    EXPECT_NEAR(br.x, 760, 1e-9);
    EXPECT_NEAR(br.y, 540, 1e-9);
}
