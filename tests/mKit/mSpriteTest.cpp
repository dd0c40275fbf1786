/*
 * Exercises mSprite against a simulated stage: stacking by priority, placement and size,
 * backgrounds, bitmaps and clips, mouse routing, lookup at a point, disposal and hover tips.
 * Sprites stand under the application's root layer, which orders them by priority when they are
 * placed or their priority changes. Mouse events either travel up from the sprite that was hit or,
 * while a sprite holds the capture, are routed to it by the application. The counting sprites
 * record the hooks that ran, so the tests can tell a single call from a doubled or lost one.
 */
#include <gtest/gtest.h>

#include "DisplayTestApp.h"
#include "mKit/mTimer.h"
#include "platform/core/MovieClip.h"
#include "platform/render/Renderer.h"

namespace {

class mSpriteTest : public DisplayTest {
protected:
    // Priorities of the root layer's framework sprites, back to front.
    std::vector<int> order(mSprite& parent) {
        // The result holds ids, not priorities. Children that are not mSprites, such as art clips
        // and shapes, are left out, so it shows relative order and not child indices.
        std::vector<int> ids;
        for (auto& c : parent.children())
            if (auto* s = dynamic_cast<mSprite*>(c.get())) ids.push_back(s->getId());
        return ids;
    }
};

// ---------------------------------------------------------------- stacking

TEST_F(mSpriteTest, StackingGoesBehindEqualAndHigherPriorities) {
    struct Case {
        std::vector<int> priorities;  // of sprites 1, 2, 3 ..., placed in that order
        std::vector<int> backToFront; // resulting ids
    };
    const Case cases[] = {
        {{0, 5, 5}, {1, 3, 2}},       // the second 5 goes behind the first
        {{5, 0, 5}, {2, 3, 1}},
        {{1, 2, 3}, {1, 2, 3}},
        {{3, 2, 1}, {3, 2, 1}},
        {{2, 2, 2}, {3, 2, 1}},       // among equals the one placed last is behind
    };
    for (const auto& c : cases) {
        // Each case gets a layer of its own, so nothing left from an earlier case can affect where
        // a sprite goes.
        auto layer = mSprite::make<mCompLayer>(0, std::nullopt, app.get());
        layer->setParent(app->display.get());
        std::vector<std::shared_ptr<CountingSprite>> keep;
        for (size_t i = 0; i < c.priorities.size(); ++i) {
            auto s = mSprite::make<CountingSprite>(int(i + 1), app.get());
            // The priority is stored before the sprite has a parent, because setParent picks the
            // place from it. For {5, 0, 5}, sprite 2 goes behind 1, then 3 goes in front of 2 but
            // behind the equal 1, giving 2, 3, 1.
            s->setZVal(c.priorities[i]);
            s->setParent(layer.get());
            keep.push_back(s);
        }
        EXPECT_EQ(order(*layer), c.backToFront);
        layer->dispose();
    }
}

TEST_F(mSpriteTest, PriorityChangeRestacksOnlyWhenTheValueChanges) {
    auto a = boxSprite(1, 0, 0, 10, 10);
    auto b = boxSprite(2, 0, 0, 10, 10);
    b->setPriority(4);
    EXPECT_EQ(order(*app->display), (std::vector<int>{1, 2}));
    // Someone reorders the siblings by hand; the same priority again restacks nothing.
    app->display->setChildIndex(b.get(), 0);
    b->setPriority(4);
    EXPECT_EQ(order(*app->display), (std::vector<int>{2, 1}));
    b->setPriority(5);
    EXPECT_EQ(order(*app->display), (std::vector<int>{1, 2}));
}

TEST_F(mSpriteTest, UnderAPlainContainerAPriorityIsOnlyStored) {
    auto plain = std::make_shared<rt::Sprite>();
    app->display->addChild(plain);
    auto a = mSprite::make<mSprite>(1, app.get());
    auto b = mSprite::make<mSprite>(2, app.get());
    plain->addChild(a);
    plain->addChild(b);
    // A plain rt::Sprite keeps no priority order, so the child stays at index 0 despite the higher
    // value.
    a->setPriority(9);
    EXPECT_EQ(a->getPriority(), 9);
    EXPECT_EQ(plain->getChildIndex(a.get()), 0);
}

TEST_F(mSpriteTest, ArtClipsTakePartThroughTheirZValProperty) {
    auto layer = app->display;
    auto clipHigh = std::make_shared<rt::MovieClip>();
    clipHigh->setInt(mSprite::kZValKey, 3);
    auto plainClip = std::make_shared<rt::MovieClip>();  // no mAppzVal: no part in the order
    layer->addChild(plainClip);
    layer->addChild(clipHigh);
    auto s = mSprite::make<mSprite>(1, app.get());
    s->setPriority(2);
    // The sprite's place is found against the clip's stored 3, while the clip without the property
    // is passed over. The result is plainClip, s, clipHigh.
    s->setParent(layer.get());
    // Behind the clip of priority 3, in front of the clip without one.
    EXPECT_EQ(layer->getChildIndex(s.get()), layer->getChildIndex(clipHigh.get()) - 1);
    EXPECT_GT(layer->getChildIndex(s.get()), layer->getChildIndex(plainClip.get()));

    // setChildPriority writes the property and restacks the clip.
    layer->setChildPriority(clipHigh, 1);
    EXPECT_EQ(clipHigh->getInt(mSprite::kZValKey), 1);
    EXPECT_LT(layer->getChildIndex(clipHigh.get()), layer->getChildIndex(s.get()));
}

// ---------------------------------------------------------------- position

TEST_F(mSpriteTest, AnchorsPlaceAndReportTheLogicalSize) {
    auto s = mSprite::make<mSprite>(1, app.get());
    s->setWidth(5);
    s->setHeight(5);
    s->setPositionXY(10, 10);
    EXPECT_EQ(s->getPosition(mSprite::CENTER), (rt::Point{12.5, 12.5}));
    EXPECT_EQ(s->getPosition(mSprite::BOTTOMRIGHT), (rt::Point{15, 15}));
    // The anchor names the point that lands on the given coordinates, so half the size is taken
    // off before the cut to whole numbers.
    s->setPosition(10.0, 10.0, mSprite::CENTER);
    EXPECT_EQ(s->x(), 7);  // 10 - 2.5 cut to 7
    EXPECT_EQ(s->y(), 7);
    // Coordinates are cut toward zero, so -3.7 becomes -3 and not -4.
    s->setPosition(rt::Point{9.9, -3.7});
    EXPECT_EQ(s->x(), 9);
    EXPECT_EQ(s->y(), -3);
    // A scaled sprite aligns with its scaled size.
    s->rt::DisplayObject::setScaleX(2);
    s->setPositionAlign(100, 100, mSprite::BOTTOMRIGHT);
    EXPECT_EQ(s->x(), 90);
    EXPECT_EQ(s->y(), 95);
}

TEST_F(mSpriteTest, LogicalSizeOfACellIsTheSourceRectangleOrTheCell) {
    auto whole = mSprite::make<mSprite>(1, cell(30, 20, 0, 0, 30, 20), std::nullopt, app.get());
    EXPECT_EQ(whole->getSize(), mDimension(30, 20));
    whole->setWidth(99);  // the cell decides
    EXPECT_EQ(whole->getWidth(), 30);
    // The rectangle's size counts, not its offset: the bounds still start at (0, 0) although the
    // cut begins at (5, 5).
    auto part = mSprite::make<mSprite>(2, cell(30, 20, 0, 0, 30, 20), rt::Rect{5, 5, 10, 8}, app.get());
    EXPECT_EQ(part->getSize(), mDimension(10, 8));
    EXPECT_EQ(part->getBounds2(), (rt::Rect{0, 0, 10, 8}));
}

TEST_F(mSpriteTest, BackgroundStaysAtTheBackAndSetWidthReturnsThePreviousValue) {
    auto s = mSprite::make<mSprite>(1, app.get());
    s->addChild(std::make_shared<rt::Shape>());
    s->setHeight(10);
    s->setBgColor(0xFF0000, 0.5);
    EXPECT_EQ(s->getChildIndex(s->getChildAt(0).get()), 0);
    auto bgShape = s->getChildAt(0);
    // The return value is the previous width, first 0 and then 40, and the background shape is
    // resized in place rather than replaced.
    EXPECT_EQ(s->setWidth(40), 0);
    EXPECT_EQ(s->setWidth(50), 40);
    EXPECT_EQ(s->getChildAt(0), bgShape);
    EXPECT_EQ(bgShape->width(), 50);
}

TEST_F(mSpriteTest, ASemiTransparentBackgroundTurnsOpaqueWhenResized) {
    // A white stage makes the alpha measurable: black at 0.5 over 255 gives about 128 per channel,
    // with 2 allowed for rounding.
    stage().setColor(0xFFFFFF);
    auto s = mSprite::make<mSprite>(1, app.get());
    s->setWidth(20);
    s->setHeight(20);
    s->setBgColor(0x000000, 0.5);
    s->setParent(app->display.get());
    auto half = rt::takeScreenshot(stage())->getPixel32(10, 10);
    EXPECT_NEAR(int((half >> 16) & 0xFF), 128, 2);  // grey: half black over white
    s->setWidth(30);
    EXPECT_EQ(rt::takeScreenshot(stage())->getPixel32(10, 10), 0xFF000000u);
    // x = 25 lies outside the old width of 20, so this pixel shows that the background grew as
    // well.
    EXPECT_EQ(rt::takeScreenshot(stage())->getPixel32(25, 10), 0xFF000000u);
}

TEST_F(mSpriteTest, SetBitmapReplacesTheCell) {
    auto first = cell(30, 20, 0, 0, 30, 20);
    // The rectangle is smaller than the cell, so the picture needs a mask, which counts as a
    // second child.
    auto s = mSprite::make<mSprite>(1, first, rt::Rect{0, 0, 10, 10}, app.get());
    const int before = s->numChildren();  // the cell and its mask
    EXPECT_EQ(before, 2);
    auto second = cell(40, 40, 0, 0, 40, 40);
    // Without a rectangle no mask is needed, so both old children go and one new picture remains;
    // the id is untouched.
    s->setBitmap(second, std::nullopt);
    EXPECT_EQ(s->getBitmap(), second);
    EXPECT_EQ(s->numChildren(), 1);
    EXPECT_EQ(s->getSize(), mDimension(40, 40));
    EXPECT_EQ(s->getId(), 1);
    // Someone took the picture away: the failure is traced and the rebuild goes on.
    auto taken = s->getChildAt(0);
    // The sprite still remembers this picture as its own, so the next setBitmap tries to remove a
    // child that is no longer there.
    s->removeChild(taken.get());
    s->setBitmap(first, std::nullopt);
    EXPECT_EQ(s->numChildren(), 1);
    bool traced = false;
    // rfind with position 0 can only match at the start of the line, so this tests for a prefix.
    for (auto& l : log) traced |= l.rfind("Couldn't remove child ", 0) == 0;
    EXPECT_TRUE(traced);
}

TEST_F(mSpriteTest, ClipRectangles) {
    auto s = mSprite::make<mSprite>(1, app.get());
    app->m_traceLevel = mApp::kTraceWarning;
    EXPECT_EQ(s->getClipSize(), mDimension(0, 0));  // no clip: a warning and nothing
    s->setClipRect(rt::Rect{5, 5, 30, 20});
    EXPECT_EQ(s->getClipSize(), mDimension(30, 20));
    ASSERT_TRUE(s->mask());
    // The clip's mask is a child of the sprite, so a replacement that left the old one behind
    // would show as two children.
    s->setClipRect(rt::Rect{0, 0, 8, 9});  // replaces the old one
    EXPECT_EQ(s->numChildren(), 1);
    EXPECT_EQ(s->getClipSize(), mDimension(8, 9));
    s->removeClip();
    EXPECT_EQ(s->mask(), nullptr);
    EXPECT_EQ(s->numChildren(), 0);
}

// ---------------------------------------------------------------- presses

TEST_F(mSpriteTest, PressOnATransparentPixelGoesToTheSpriteBehind) {
    auto back = boxSprite(1, 0, 0, 100, 100);
    // Opaque on its left half only.
    auto front = cellSprite(2, cell(100, 100, 0, 0, 50, 100), 0, 0);
    front->setPriority(1);
    // This has the same half-opaque cell, placed at x = 200, so 275 is again 75 inside it and
    // transparent; only the acceptTransparent flag differs.
    auto frontTaking = cellSprite(3, cell(100, 100, 0, 0, 50, 100), 200, 0, /*acceptTransparent=*/true);
    auto backOfTaking = boxSprite(4, 200, 0, 100, 100);
    backOfTaking->setPriority(-1);  // behind frontTaking

    click(75, 10);  // transparent part of front
    EXPECT_EQ(front->downs, 0);
    EXPECT_EQ(back->downs, 1);

    click(25, 10);  // opaque part
    EXPECT_EQ(front->downs, 1);
    EXPECT_EQ(back->downs, 1);

    click(275, 10);  // transparent, but this sprite takes every point of its cell
    EXPECT_EQ(frontTaking->downs, 1);
    EXPECT_EQ(backOfTaking->downs, 0);
}

TEST_F(mSpriteTest, DeadPointHandOverRunsEachHookOnce) {
    // A cell sprite inside a plain sprite with a background: the parent is
    // found at the dead point, but it hears the press anyway as it travels up.
    auto outer = boxSprite(1, 0, 0, 100, 100);
    auto inner = cellSprite(2, cell(50, 50, 0, 0, 10, 10), 0, 0, false, outer.get());
    // The point is inside the 50 x 50 cell but outside its opaque 10 x 10 corner. If the hand-over
    // called the parent directly while the event also travelled up, outer would count two.
    click(30, 30);
    EXPECT_EQ(inner->downs, 0);
    EXPECT_EQ(outer->downs, 1);
}

TEST_F(mSpriteTest, ConsumedPressStopsBeforeEnclosingSpritesAndTheApplication) {
    auto outer = boxSprite(1, 0, 0, 100, 100);
    auto inner = boxSprite(2, 10, 10, 20, 20, outer.get());
    click(15, 15);
    EXPECT_EQ(inner->downs, 1);
    EXPECT_EQ(outer->downs, 1);
    EXPECT_EQ(app->downs, 1);

    // With consume set, the release stops at inner as well as the press, which is why app->ups
    // stays at 1 below.
    inner->consume = true;
    click(15, 15);
    EXPECT_EQ(inner->downs, 2);
    EXPECT_EQ(outer->downs, 1);
    EXPECT_EQ(app->downs, 1);
    EXPECT_EQ(inner->ups, 2);
    EXPECT_EQ(app->ups, 1);
}

TEST_F(mSpriteTest, WhileAnyoneHoldsTheCaptureSpritesLeaveTheirEventsAlone) {
    auto holder = boxSprite(1, 0, 0, 50, 50);
    auto other = boxSprite(2, 100, 0, 50, 50);
    // This capture is taken by hand and outlasts the releases below, so all three parts of the
    // test run under it.
    app->captureMouse(holder.get());

    click(120, 10);  // on the other sprite
    EXPECT_EQ(other->downs, 0);
    EXPECT_EQ(other->ups, 0);
    EXPECT_EQ(holder->downs, 1);  // from the application's routing
    EXPECT_EQ(holder->ups, 1);

    // The event hits the holder and is also routed to it by the application. The sprite's own
    // listener must stand back, or each hook would run twice.
    click(10, 10);  // on the holder itself: still exactly one call per event
    EXPECT_EQ(holder->downs, 2);
    EXPECT_EQ(holder->ups, 2);
    EXPECT_EQ(app->downs, 0);

    stage().inputMouseDown(10, 10);
    stage().inputMouseMove(20, 20);
    EXPECT_EQ(holder->drags, 1);
    stage().inputMouseUp(20, 20);
    // The count is taken here because the clicks above may already have moved the pointer over the
    // holder.
    const int movesBefore = holder->moves;
    stage().inputMouseMove(25, 25);
    EXPECT_EQ(holder->moves, movesBefore + 1);
}

TEST_F(mSpriteTest, MovesCallDragOrMoveByTheButtonState) {
    auto s = boxSprite(1, 0, 0, 50, 50);
    stage().inputMouseMove(10, 10);
    EXPECT_EQ(s->moves, 1);
    // The same pointer motion calls onDrag-type counting while the button is down, so drags rises
    // and moves stays at 1.
    stage().inputMouseDown(10, 10);
    stage().inputMouseMove(12, 12);
    EXPECT_EQ(s->drags, 1);
    EXPECT_EQ(s->moves, 1);
}

TEST_F(mSpriteTest, ClickCallbackRunsOnThePressWithTheLayerId) {
    auto s = boxSprite(7, 0, 0, 50, 50);
    std::vector<int> calls;
    EXPECT_FALSE(s->hasClickCallBack());
    s->setClickCallBack([&](int id, mSprite* who) {
        calls.push_back(id);
        EXPECT_EQ(who, s.get());
        // True marks the press as handled, so it does not travel on to the application.
        return true;
    });
    EXPECT_TRUE(s->hasClickCallBack());
    stage().inputMouseDown(10, 10);
    EXPECT_EQ(calls, std::vector<int>{7});
    EXPECT_EQ(app->downs, 0);  // the callback's true stopped the press
    stage().inputMouseUp(10, 10);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(mSpriteTest, OverWithAnotherHolderOnlyReportsNoFocus) {
    auto s = boxSprite(1, 0, 0, 50, 50);
    auto holder = boxSprite(2, 100, 0, 50, 50);
    stage().inputMouseMove(10, 10);
    EXPECT_TRUE(s->isMouseOver);
    EXPECT_EQ(s->overChanges, std::vector<bool>{true});
    // x = 80 lies in the gap between the two sprites, so the pointer leaves one without entering
    // the other.
    stage().inputMouseMove(80, 10);
    EXPECT_FALSE(s->isMouseOver);
    EXPECT_EQ(s->overChanges, (std::vector<bool>{true, false}));

    app->captureMouse(holder.get());
    // While another sprite holds the capture, the over goes to the separate no-focus record and
    // isMouseOver stays false. The out that follows is still reported, so overChanges ends with
    // two false values in a row.
    stage().inputMouseMove(10, 10);
    EXPECT_FALSE(s->isMouseOver);
    EXPECT_EQ(s->overNoFocus, std::vector<bool>{true});
    stage().inputMouseMove(80, 10);  // out is reported with or without capture
    EXPECT_EQ(s->overChanges, (std::vector<bool>{true, false, false}));
}

TEST_F(mSpriteTest, WithHandleErrorsAHookThatThrowsIsReportedAndTheLoopGoesOn) {
    class Throwing : public mSprite {
    public:
        using mSprite::mSprite;
        int calls = 0;
        bool onLButtonDown(int, int) override {
            // Only the first press throws, so the second one shows whether input still reaches the
            // hook afterwards.
            if (++calls == 1) throw std::runtime_error("hook failed");
            return true;
        }
    };
    // With this flag set the exception is caught, logged and counted in app->reported instead of
    // leaving the event call.
    app->m_handleErrors = true;
    auto s = mSprite::make<Throwing>(1, app.get());
    s->setWidth(50);
    s->setHeight(50);
    // The sprite has no picture, so the background gives it the drawn area that a press can hit.
    s->setBgColor(0);
    s->setParent(app->display.get());
    stage().inputMouseDown(10, 10);
    EXPECT_EQ(app->reported, 1);
    bool logged = false;
    for (auto& l : log) logged |= l.find("hook failed") != std::string::npos;
    EXPECT_TRUE(logged);
    stage().inputMouseUp(10, 10);
    stage().inputMouseDown(10, 10);
    EXPECT_EQ(s->calls, 2);
    EXPECT_EQ(app->reported, 1);
}

// ---------------------------------------------------------------- sprite at a point

TEST_F(mSpriteTest, SpriteAtPointPrefersTheBackOfEqualsAndTheFrontOtherwise) {
    auto a = boxSprite(1, 0, 0, 50, 50);
    auto b = boxSprite(2, 20, 0, 50, 50);  // same priority, placed later: behind a
    ASSERT_LT(app->display->getChildIndex(b.get()), app->display->getChildIndex(a.get()));
    // Both sprites cover x = 30 and have equal priority, and the answer is the one at the back.
    EXPECT_EQ(app->getSpriteAtPoint(30, 10), b.get());

    // Priorities 3 (back) and 1 (front), stacked by hand.
    auto back = mSprite::make<CountingSprite>(3, cell(50, 50, 0, 0, 50, 50), std::nullopt, app.get());
    auto front = mSprite::make<CountingSprite>(4, cell(50, 50, 0, 0, 50, 50), std::nullopt, app.get());
    // The priorities are stored without any restacking, and addChild then places the sprites in
    // call order. The lower priority ends up in front, an order that setParent would not produce.
    back->setZVal(3);
    front->setZVal(1);
    back->setPositionXY(200, 0);
    front->setPositionXY(200, 0);
    app->display->addChild(back);
    app->display->addChild(front);
    EXPECT_EQ(app->getSpriteAtPoint(210, 10), front.get());

    // A dead point of the only sprite there gives nothing.
    auto lone = cellSprite(5, cell(50, 50, 0, 0, 10, 10), 400, 0);
    // 430 is 30 inside the cell, past its opaque 10 x 10 corner, and no other sprite lies beneath,
    // so the lookup finds nothing.
    EXPECT_EQ(app->getSpriteAtPoint(430, 30), nullptr);
    EXPECT_EQ(app->getSpriteAtPoint(405, 5), lone.get());
    EXPECT_EQ(app->getSpriteAtPoint(700, 500), nullptr);
}

TEST_F(mSpriteTest, LivePointTest) {
    auto s = cellSprite(1, cell(20, 20, 0, 0, 10, 20), 100, 100);
    // The point is given in stage coordinates: 105 is 5 inside the cell and opaque, while 115 is
    // 15 inside and transparent.
    EXPECT_TRUE(s->isPointLive(105, 105));
    EXPECT_FALSE(s->isPointLive(115, 105));
    EXPECT_FALSE(s->isPointLive(99, 105));   // just outside the cell
    EXPECT_FALSE(s->isPointLive(130, 105));
    // Through a source rectangle the point is shifted into the cell.
    auto cut = mSprite::make<mSprite>(2, cell(20, 20, 10, 0, 10, 20), rt::Rect{10, 0, 10, 20}, app.get());
    cut->setPositionXY(0, 300);
    EXPECT_TRUE(cut->isPointLive(5, 305));
    // Without a cell: live unless asked to look at what is drawn.
    auto empty = mSprite::make<mSprite>(3, app.get());
    EXPECT_TRUE(empty->isPointLive(5, 5));
    // The false asks for something actually drawn at the point; the 10 x 10 background added below
    // provides it.
    EXPECT_FALSE(empty->isPointLive(5, 5, false));
    empty->setWidth(10);
    empty->setHeight(10);
    empty->setBgColor(0);
    EXPECT_TRUE(empty->isPointLive(5, 5, false));
}

// ---------------------------------------------------------------- lifetime

TEST_F(mSpriteTest, DisposeReleasesTheCaptureAndLeavesTheTree) {
    auto s = boxSprite(1, 0, 0, 50, 50);
    app->captureMouse(s.get());
    s->dispose();
    EXPECT_EQ(app->getCapture(), nullptr);
    // Losing the capture through dispose is reported to the sprite once, and the second dispose
    // below does not repeat it.
    EXPECT_EQ(s->lost, 1);
    EXPECT_EQ(s->parent(), nullptr);
    EXPECT_FALSE(s->hasEventListener(rt::ev::MOUSE_DOWN));
    s->dispose();  // twice is harmless
    EXPECT_EQ(s->lost, 1);
}

TEST_F(mSpriteTest, UseOutsideMAppLiesJustBehindTheObject) {
    auto holder = std::make_shared<rt::Sprite>();
    app->display->addChild(holder);
    auto first = std::make_shared<rt::Shape>();
    auto clip = std::make_shared<rt::MovieClip>();
    clip->setPosition(30, 40);
    holder->addChild(first);
    holder->addChild(clip);
    auto s = mSprite::make<mSprite>(1, app.get());
    // The sprite takes the clip's index, 1, and pushes the clip to 2. It also takes over the
    // clip's position, and the true moves the clip to x = 0.
    s->useOutsideMApp(clip, true);
    EXPECT_EQ(holder->getChildIndex(s.get()), 1);
    EXPECT_EQ(holder->getChildIndex(clip.get()), 2);
    EXPECT_EQ(s->getPosition(), (rt::Point{30, 40}));
    EXPECT_EQ(clip->x(), 0);
    auto orphan = std::make_shared<rt::MovieClip>();
    auto t = mSprite::make<mSprite>(2, app.get());
    // A clip without a parent offers no place to insert the sprite, so it stays unattached.
    t->useOutsideMApp(orphan);
    EXPECT_EQ(t->parent(), nullptr);
}

// ---------------------------------------------------------------- hover tip

TEST_F(mSpriteTest, HoverTipShowsAfterTheDelayBesideTheSprite) {
    app->display->setBgColor(0);  // the root layer's drawn size is its logical size
    auto s = boxSprite(1, 100, 100, 40, 20);
    auto tip = mSprite::make<mSprite>(9, app.get());
    tip->setWidth(30);
    tip->setHeight(10);
    s->setHoverImage(tip);
    EXPECT_FALSE(tip->getVisible());

    stage().inputMouseMove(110, 110);
    // The delay is 1200: one short of it shows nothing, and two more pass it.
    runtime.advance(1199);
    EXPECT_FALSE(tip->getVisible());
    runtime.advance(2);
    EXPECT_TRUE(tip->getVisible());
    EXPECT_EQ(tip->getParent(), app->display.get());
    EXPECT_EQ(tip->getPriority(), s->getPriority() + 1);
    // Middle right: x = right + 2, y = top + (height - tipHeight) / 2, then up by one.
    EXPECT_EQ(tip->getPosition(), (rt::Point{142, 104}));

    stage().inputMouseMove(300, 300);
    EXPECT_FALSE(tip->getVisible());
}

TEST_F(mSpriteTest, HoverTipStaysInsideTheRootLayer) {
    // At the right edge a middle-right tip flips to W - tipWidth - 2.
    auto s = boxSprite(1, 720, 100, 40, 20);
    auto tip = mSprite::make<mSprite>(9, app.get());
    tip->setWidth(30);
    tip->setHeight(10);
    app->display->setBgColor(0);  // the root layer's drawn size is its logical size
    s->setHoverImage(tip);
    stage().inputMouseMove(730, 110);
    runtime.advance(1300);
    ASSERT_TRUE(tip->getVisible());
    // Beside the sprite the tip would start at 720 + 40 + 2 = 762; it is drawn back so that it
    // ends 2 short of the layer's edge.
    EXPECT_EQ(tip->x(), app->display->getWidth() - 30 - 2);
}

TEST_F(mSpriteTest, HoverDelayIsCancelledByLeavingAndByDispose) {
    auto s = boxSprite(1, 100, 100, 40, 20);
    auto tip = mSprite::make<mSprite>(9, app.get());
    s->setHoverImage(tip);
    stage().inputMouseMove(110, 110);
    runtime.advance(600);
    // Leaving cancels the delay, and coming back starts it again from zero; a delay that ran on
    // would have shown the tip by 1300.
    stage().inputMouseMove(300, 300);
    stage().inputMouseMove(110, 110);
    runtime.advance(700);  // 1300 since the first over, 700 since the second
    EXPECT_FALSE(tip->getVisible());
    // The second delay is still running with 500 to go, so the long advance below would show the
    // tip if dispose had left it active.
    s->dispose();
    runtime.advance(2000);
    EXPECT_FALSE(tip->getVisible());
    EXPECT_EQ(tip->parent(), nullptr);
}

}  // namespace
