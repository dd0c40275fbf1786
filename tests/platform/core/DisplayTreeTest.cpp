/*
 * Checks the display tree from the outside: child order and parent links, lookup by name and path,
 * bounds and point conversion, hit tests, masks, matrices and what listeners may do during a
 * removal. Tests that use display objects build a Runtime on a ManualClock first, so it exists
 * before the sprites and, as locals are destroyed in reverse, goes after them. Sprites are linked
 * with addChild and hung under the stage where stage coordinates matter. The colour test works on
 * plain values and needs no runtime.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"

using namespace rt;

namespace {
std::shared_ptr<Sprite> named(const std::string& n) {
    auto s = std::make_shared<Sprite>();
    s->setName(n);
    return s;
}
// Lists the children by name from index 0 upwards, so one comparison checks order and count and
// shows up a child present twice.
std::vector<std::string> names(const Container& c) {
    std::vector<std::string> out;
    for (auto& ch : c.children()) out.push_back(ch->name());
    return out;
}
}  // namespace

TEST(DisplayTree, ChildOrderOperations) {
    Runtime rt(std::make_unique<ManualClock>());
    auto root = named("root");
    auto a = named("a"), b = named("b"), c = named("c");
    root->addChild(a);
    root->addChild(b);
    root->addChildAt(c, 0);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"c", "a", "b"}));
    // The index counts in the list without c: taking c out leaves a, b, and position 2 is then the
    // end.
    root->setChildIndex(c.get(), 2);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"a", "b", "c"}));
    root->bringToFront(a.get());
    EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "c", "a"}));
    root->addChildAt(a, 0);  // a move, not a second copy
    EXPECT_EQ(names(*root), (std::vector<std::string>{"a", "b", "c"}));
    // The tree is left as the sole owner of d, which is why the next line has to find it again by
    // name. With three children in place, 99 becomes index 3.
    root->addChildAt(named("d"), 99);  // clamped to the top
    EXPECT_EQ(root->getChildIndex(root->getChildByName("d").get()), 3);
    EXPECT_EQ(root->getChildIndex(named("zz").get()), -1);
    root->removeChild(b.get());
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(names(*root), (std::vector<std::string>{"a", "c", "d"}));
}

TEST(DisplayTree, ReparentingAndCyclesAreHandled) {
    Runtime rt(std::make_unique<ManualClock>());
    auto p1 = named("p1"), p2 = named("p2"), kid = named("kid");
    p1->addChild(kid);
    p2->addChild(kid);
    EXPECT_EQ(p1->numChildren(), 0);
    EXPECT_EQ(kid->parent(), p2.get());
    // An object cannot become its own ancestor.
    EXPECT_EQ(kid->addChild(p2), nullptr);
    EXPECT_EQ(p2->addChild(p2), nullptr);
}

TEST(DisplayTree, LookupByDottedPath) {
    Runtime rt(std::make_unique<ManualClock>());
    auto root = named("root");
    auto uc = named("uc_mc");
    auto constr = named("constr_mc");
    root->addChild(uc);
    uc->addChild(constr);
    EXPECT_EQ(root->getChildByPath("uc_mc.constr_mc"), constr);
    EXPECT_EQ(root->getChildByPath("uc_mc"), uc);
    EXPECT_EQ(root->getChildByPath("uc_mc.nothing"), nullptr);
    EXPECT_EQ(root->getChildByPath("missing.constr_mc"), nullptr);
    EXPECT_EQ(root->getChildByPath(""), nullptr);
}

TEST(DisplayTree, BoundsAndPointConversionThroughTransforms) {
    Runtime rt(std::make_unique<ManualClock>());
    auto parent = std::make_shared<Sprite>();
    auto child = std::make_shared<Sprite>();
    child->graphics().beginFill(0xFF0000);
    child->graphics().drawRect(0, 0, 10, 20);
    parent->addChild(child);
    rt.stage().addChild(parent);
    parent->setPosition(100, 50);
    parent->setScale(2);
    child->setX(5);
    // Child to stage: x is 5 * 2 + 100 = 110, y is 0 * 2 + 50 = 50, and the 10 by 20 box doubles
    // to 20 by 40.
    Rect b = child->getBounds(&rt.stage());
    EXPECT_DOUBLE_EQ(b.x, 110);
    EXPECT_DOUBLE_EQ(b.y, 50);
    EXPECT_DOUBLE_EQ(b.width, 20);
    EXPECT_DOUBLE_EQ(b.height, 40);
    // The local corner goes through the child's move first, then the parent's scale and position:
    // (10 + 5) * 2 + 100 = 130 and 20 * 2 + 50 = 90.
    Point g = child->localToGlobal({10, 20});
    EXPECT_DOUBLE_EQ(g.x, 130);
    EXPECT_DOUBLE_EQ(g.y, 90);
    Point l = child->globalToLocal(g);
    EXPECT_NEAR(l.x, 10, 1e-9);
    EXPECT_NEAR(l.y, 20, 1e-9);
    // Mirroring keeps the size positive and flips the box.
    child->setScaleX(-1);
    // Measured in the parent's coordinates, the parent's own scale and position do not count. The
    // box runs from 5 - 10 = -5 to 5.
    Rect m = child->getBounds(parent.get());
    EXPECT_DOUBLE_EQ(m.x, -5);
    EXPECT_DOUBLE_EQ(m.width, 10);
    // Rotation by 90 degrees swaps width and height.
    child->setScaleX(1);
    child->setRotation(90);
    EXPECT_NEAR(child->width(), 20, 1e-9);
    EXPECT_NEAR(child->height(), 10, 1e-9);
    child->setRotation(450);
    EXPECT_DOUBLE_EQ(child->rotation(), 90);
}

TEST(DisplayTree, SettingWidthScales) {
    Runtime rt(std::make_unique<ManualClock>());
    auto s = std::make_shared<Sprite>();
    s->graphics().beginFill(0);
    s->graphics().drawRect(0, 0, 50, 10);
    // The width is met by changing the scale, not the drawing: 100 / 50 = 2.
    s->setWidth(100);
    EXPECT_DOUBLE_EQ(s->scaleX(), 2);
    EXPECT_DOUBLE_EQ(s->width(), 100);
    auto empty = std::make_shared<Sprite>();
    empty->setWidth(100);  // nothing to scale: unchanged
    EXPECT_DOUBLE_EQ(empty->scaleX(), 1);
}

TEST(DisplayTree, HitTestsByBoundsAndByShape) {
    Runtime rt(std::make_unique<ManualClock>());
    auto s = std::make_shared<Sprite>();
    s->graphics().beginFill(0x00FF00);
    s->graphics().drawCircle(50, 50, 50);
    rt.stage().addChild(s);
    // The circle fills a box from 0 to 100 both ways. Point (3, 3) lies about 66 from the centre
    // (47 on each axis), beyond the radius of 50, so box and shape disagree there.
    struct Case { double x, y; bool bounds, shape; } cases[] = {
        {50, 50, true, true},   // centre
        {3, 3, true, false},    // corner of the box, outside the circle
        {120, 50, false, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(s->hitTestPoint(c.x, c.y, false), c.bounds) << c.x << "," << c.y;
        EXPECT_EQ(s->hitTestPoint(c.x, c.y, true), c.shape) << c.x << "," << c.y;
    }
}

TEST(DisplayTree, ObjectsUnderPointBackToFront) {
    Runtime rt(std::make_unique<ManualClock>());
    auto back = std::make_shared<Sprite>();
    back->setName("back");
    back->graphics().beginFill(0);
    back->graphics().drawRect(0, 0, 100, 100);
    // The holder draws nothing itself, so it is left out of the result although its child is in
    // it.
    auto holder = std::make_shared<Sprite>();
    auto front = std::make_shared<Shape>();
    front->setName("front");
    front->graphics().beginFill(0);
    front->graphics().drawRect(40, 40, 20, 20);
    holder->addChild(front);
    rt.stage().addChild(back);
    rt.stage().addChild(holder);
    auto under = rt.stage().getObjectsUnderPoint({50, 50});
    ASSERT_EQ(under.size(), 2u);
    EXPECT_EQ(under[0]->name(), "back");
    EXPECT_EQ(under[1]->name(), "front");
    EXPECT_EQ(rt.stage().getObjectsUnderPoint({10, 10}).size(), 1u);
}

TEST(DisplayTree, ColourTransformsNestAndClamp) {
    ColorTransform parent;
    parent.redMultiplier = 0.5;
    parent.redOffset = 10;
    ColorTransform child;
    child.redMultiplier = 2;
    child.redOffset = 200;
    // The combined red is multiplier 2 * 0.5 = 1 and offset 200 * 0.5 + 10 = 110. The step in
    // between must not be clamped: cutting 400 to 255 would end near 137 instead of 210.
    ColorTransform both = parent.concat(child);
    // child first: 100*2+200 = 400; parent: 400*0.5+10 = 210
    EXPECT_EQ((both.apply(0xFF640000) >> 16) & 0xFF, 210u);
    ColorTransform over;
    over.greenOffset = 300;
    over.blueMultiplier = -1;
    // Green is 0x20 + 300 = 332 and blue is 0x30 * -1 = -48, one past each end of the byte range.
    // Alpha has no change set and keeps 0x80.
    uint32_t px = over.apply(0x80102030);
    EXPECT_EQ((px >> 8) & 0xFF, 255u);  // clamped high
    EXPECT_EQ(px & 0xFF, 0u);           // clamped low
    EXPECT_EQ(px >> 24, 0x80u);
}

TEST(DisplayTree, ChangesBumpTheSubtreeVersionUpToTheRoot) {
    Runtime rt(std::make_unique<ManualClock>());
    auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>(), c = std::make_shared<Sprite>();
    a->addChild(b);
    b->addChild(c);
    // Read after the tree is linked, so that setX alone accounts for what follows.
    uint64_t va = a->subtreeVersion(), vb = b->subtreeVersion();
    c->setX(3);
    EXPECT_GT(a->subtreeVersion(), va);
    EXPECT_GT(b->subtreeVersion(), vb);
    uint64_t steady = a->subtreeVersion();
    c->setX(3);  // no change, no bump
    EXPECT_EQ(a->subtreeVersion(), steady);
}

TEST(DisplayTree, DynamicIntegerPropertiesAndClassNames) {
    Runtime rt(std::make_unique<ManualClock>());
    auto s = std::make_shared<Sprite>();
    EXPECT_FALSE(s->hasInt("mAppzVal"));
    EXPECT_EQ(s->getInt("mAppzVal", -1), -1);
    s->setInt("mAppzVal", 7);
    EXPECT_EQ(s->getInt("mAppzVal"), 7);
    // Until a name is set, className gives the C++ type with its namespace.
    EXPECT_EQ(s->className(), "rt::Sprite");
    s->setClassName("hpWelcome");
    EXPECT_EQ(s->className(), "hpWelcome");
}

TEST(DisplayTree, ScrollRectShiftsEverythingBelowIt) {
    Runtime rt(std::make_unique<ManualClock>());
    auto view = std::make_shared<Sprite>();
    view->setPosition(100, 100);
    // The rect's position scrolls the content and its size is the visible window, here 50 by 50.
    view->setScrollRect(Rect{10, 20, 50, 50});
    auto kid = std::make_shared<Sprite>();
    kid->graphics().beginFill(0);
    kid->graphics().drawRect(0, 0, 10, 10);
    kid->setPosition(30, 30);
    view->addChild(kid);
    rt.stage().addChild(view);
    // The window shows the content from (10, 20): kid's origin is drawn at
    // (100 + 30 - 10, 100 + 30 - 20).
    Point g = kid->localToGlobal({0, 0});
    EXPECT_DOUBLE_EQ(g.x, 120);
    EXPECT_DOUBLE_EQ(g.y, 110);
    Point l = kid->globalToLocal({125, 115});
    EXPECT_DOUBLE_EQ(l.x, 5);
    EXPECT_DOUBLE_EQ(l.y, 5);
    EXPECT_EQ(kid->getBounds(&rt.stage()), (Rect{120, 110, 10, 10}));
    EXPECT_EQ(kid->getBounds(view.get()), (Rect{30, 30, 10, 10}));
    // A view with a scroll rect measures as its window, at its own position, and not as the 10 by
    // 10 content.
    EXPECT_EQ(view->getBounds(&rt.stage()), (Rect{100, 100, 50, 50}));
    EXPECT_TRUE(kid->hitTestPoint(125, 115, true));
    // Without the scroll kid would cover 130 to 140 both ways, so a hit here would mean that the
    // hit test left the scroll out.
    EXPECT_FALSE(kid->hitTestPoint(135, 135, true));
    EXPECT_EQ(rt.stage().hitTarget(125, 115), kid.get());
    EXPECT_NE(rt.stage().hitTarget(135, 135), kid.get());
}

TEST(DisplayTree, SettingWidthOrHeightOfRotatedObjects) {
    Runtime rt(std::make_unique<ManualClock>());
    struct Case { double rotation, scaleX, scaleY; } cases[] = {
        {0, 1, 1}, {90, 1, 1}, {-90, 2, 1}, {30, 1, 1}, {180, -1, 1}, {120, 1, -2}, {90, 0.5, 3},
    };
    for (auto& c : cases) {
        for (bool settingWidth : {true, false}) {
            auto s = std::make_shared<Sprite>();
            s->graphics().beginFill(0);
            s->graphics().drawRect(0, 0, 40, 10);
            s->setScaleX(c.scaleX);
            s->setScaleY(c.scaleY);
            s->setRotation(c.rotation);
            const double w0 = s->width(), h0 = s->height();
            if (settingWidth) s->setWidth(w0 * 1.5);
            else s->setHeight(h0 * 1.5);
            std::string what = "rotation " + std::to_string(c.rotation) + (settingWidth ? " width" : " height");
            // The side set takes the new size; the other keeps its own where
            // some pair of scales allows it (at 30 degrees a wider box is
            // necessarily taller).
            EXPECT_NEAR(settingWidth ? s->width() : s->height(), (settingWidth ? w0 : h0) * 1.5, 1e-9) << what;
            // At multiples of 90 degrees each side hangs on one scale only. At 90 with scales of
            // 1, setting the width from 10 to 15 has to change scaleY, which leaves the height at
            // 40.
            if (std::fmod(std::fabs(c.rotation), 90.0) == 0) {
                EXPECT_NEAR(settingWidth ? s->height() : s->width(), settingWidth ? h0 : w0, 1e-9) << what;
            }
            // Mirrored objects stay mirrored.
            EXPECT_EQ(s->scaleX() < 0, c.scaleX < 0) << what;
            EXPECT_EQ(s->scaleY() < 0, c.scaleY < 0) << what;
        }
    }
    // At 45 degrees both scales count equally for each side: the width still
    // takes the size asked for.
    auto d = std::make_shared<Sprite>();
    d->graphics().beginFill(0);
    d->graphics().drawRect(0, 0, 40, 10);
    d->setRotation(45);
    d->setWidth(80);
    EXPECT_NEAR(d->width(), 80, 1e-9);
}

TEST(DisplayTree, SetMatrixKeepsSkewAndMirroring) {
    Runtime rt(std::make_unique<ManualClock>());
    const double r = M_PI / 6;
    Matrix cases[] = {
        {1, 0, 0, 1, 5, 6},                                             // plain move
        {2, 0, 0, 3, 0, 0},                                             // scale
        {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 1, 2},   // rotation
        {-1, 0, 0, 1, 10, 0},                                           // mirrored across x
        {1, 0, 0, -1, 0, 10},                                           // mirrored across y
        {1, 0, 0.5, 1, 0, 0},                                           // skewed x
        {1, 0.3, 0, 1, 0, 0},                                           // skewed y
        {-2, 0.5, 0.4, 1.5, 3, 4},                                      // mirrored and skewed
    };
    for (const Matrix& m : cases) {
        auto s = std::make_shared<Sprite>();
        s->setMatrix(m);
        // The object must give back the matrix it was handed, within rounding, whichever mix of
        // turn, mirror and skew it holds.
        Matrix got = s->matrix();
        for (auto [a, b] : {std::pair{got.a, m.a}, {got.b, m.b}, {got.c, m.c}, {got.d, m.d},
                            {got.tx, m.tx}, {got.ty, m.ty}})
            EXPECT_NEAR(a, b, 1e-9) << m.a << " " << m.b << " " << m.c << " " << m.d;
        // A mirrored matrix can be read as more than one angle; whichever is picked has to lie
        // within half a turn.
        EXPECT_GE(s->rotation(), -180);
        EXPECT_LE(s->rotation(), 180);
    }
    // A skewed object keeps its skew while it moves.
    auto s = std::make_shared<Sprite>();
    s->setMatrix({1, 0, 0.5, 1, 0, 0});
    s->setX(20);
    // Moving may change tx alone. A matrix rebuilt from scale and rotation only would drop the
    // 0.5.
    EXPECT_NEAR(s->matrix().c, 0.5, 1e-9);
    EXPECT_NEAR(s->matrix().tx, 20, 1e-9);
    // Not a number anywhere: the matrix is refused.
    s->setMatrix({NAN, 0, 0, 1, 0, 0});
    // The skewed matrix from before is still in force, so a is 1 and not NaN.
    EXPECT_NEAR(s->matrix().a, 1, 1e-9);
}

TEST(DisplayTree, AMaskIsReleasedWhenItsOwnerLetsGoOrIsDestroyed) {
    Runtime rt(std::make_unique<ManualClock>());
    auto m = std::make_shared<Shape>();
    {
        auto owner = std::make_shared<Sprite>();
        owner->setMask(m);
        EXPECT_TRUE(m->isMask());
    }
    EXPECT_FALSE(m->isMask());  // its owner is gone: an ordinary shape again
    // A mask set on the object itself is never counted, so taking it off
    // leaves nothing behind.
    auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>();
    a->setMask(a);
    a->setMask(nullptr);
    // b is now the one counted user of a. Had the earlier self-mask left a count behind, a would
    // still read as a mask after b lets go.
    b->setMask(a);
    EXPECT_TRUE(a->isMask());
    b->setMask(nullptr);
    EXPECT_FALSE(a->isMask());
}

TEST(DisplayTree, RemovalsThatListenersTurnAround) {
    Runtime rt(std::make_unique<ManualClock>());
    // A list that puts a placeholder in for every child removed cannot keep
    // removeChildren going: the children of the moment go, what the
    // listener adds stays. (Capped so that a regression ends.)
    auto holder = named("holder");
    holder->addChild(named("a"));
    holder->addChild(named("b"));
    int added = 0;
    Sprite* h = holder.get();
    holder->addEventListener(ev::REMOVED, [&](Event& e) {
        // REMOVED bubbles from the child up to the holder, so the target tells a child's removal
        // from the holder's own.
        if (e.target() != h && added < 50) { added++; h->addChild(named("placeholder")); }
    });
    holder->removeChildren();
    // Two children were there at the call, so the listener runs twice and its two placeholders
    // remain.
    EXPECT_EQ(added, 2);
    EXPECT_EQ(names(*holder), (std::vector<std::string>{"placeholder", "placeholder"}));
    // A listener dropping the last owner of the container mid-removal.
    auto owner = named("owner");
    auto box = named("box"), kid = named("kid");
    owner->addChild(box);
    box->addChild(kid);
    Sprite* raw = box.get();
    kid->addEventListener(ev::REMOVED, [&](Event& e) {
        // Takes box out of its owner while box is still inside removeChildAt, which drops the last
        // owning pointer to it.
        if (e.currentTarget() == e.target()) owner->removeChild(raw);
    });
    std::weak_ptr<Sprite> weakBox = box;
    box.reset();  // the owner holds it now
    // Called through the raw pointer so that the test holds no owner. box has to last until the
    // call is done; raw must not be used after this line.
    raw->removeChildAt(0);
    EXPECT_TRUE(weakBox.expired());
    // kid is still held here, and its parent link must be cleared rather than point at the
    // destroyed box.
    EXPECT_EQ(kid->parent(), nullptr);
    // A path with an empty part names nothing, even beside an unnamed child.
    auto root = named("root");
    auto unnamed = std::make_shared<Sprite>();
    auto x = named("x");
    root->addChild(unnamed);
    root->addChild(x);
    // The empty part sits alone, first, last and in the middle. In the third path the first part
    // does match, so the refusal comes from the empty one after it.
    for (const char* p : {"", ".x", "x.", "x..y"}) EXPECT_EQ(root->getChildByPath(p), nullptr) << p;
}
