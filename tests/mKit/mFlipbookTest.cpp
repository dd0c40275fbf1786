/*
 * Checks a wrapper that adopts a movie clip as its child, covering placement, size, access to
 * named children and operations on the whole tree. With reparenting the wrapper takes over the
 * clip's slot and position, and disposing it either puts the clip back or leaves it detached,
 * depending on the restore flag. Without reparenting the clip still moves into the wrapper, but
 * the wrapper itself gets no parent. The shared test clip holds a drawing, a text field and a clip
 * with another clip nested inside.
 */
#include "mKit/mFlipbook.h"

#include <gtest/gtest.h>

#include "DisplayTestApp.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"

namespace {

// A clip with a 100 x 40 drawing and some named children.
rt::MovieClipPtr artClip(const std::string& name = "card_mc") {
    auto clip = std::make_shared<rt::MovieClip>();
    clip->setName(name);
    auto face = std::make_shared<rt::Shape>();
    face->graphics().beginFill(0x336699);
    face->graphics().drawRect(0, 0, 100, 40);
    clip->addChild(face);
    auto lamp = std::make_shared<rt::MovieClip>();
    lamp->setName("lamp_mc");
    auto inner = std::make_shared<rt::MovieClip>();
    inner->setName("inner_mc");
    lamp->addChild(inner);
    clip->addChild(lamp);
    auto label = std::make_shared<rt::TextField>();
    label->setName("label_txt");
    label->setText("old");
    // The label is smaller than the 100 x 40 drawing and starts at the same origin, so it does not
    // add to the clip's measured size.
    label->setSize(50, 20);
    clip->addChild(label);
    return clip;
}

using mFlipbookTest = DisplayTest;

TEST_F(mFlipbookTest, ReparentWithRestoreTakesTheClipsPlaceAndGivesItBack) {
    auto holder = std::make_shared<rt::Sprite>();
    app->display->addChild(holder);
    // Two shapes before the clip and one after put it at index 2, so neither appending nor
    // inserting at the front would pass the index checks.
    holder->addChild(std::make_shared<rt::Shape>());
    holder->addChild(std::make_shared<rt::Shape>());
    auto clip = artClip();
    clip->setPosition(30, 40);
    holder->addChild(clip);  // the third child
    holder->addChild(std::make_shared<rt::Shape>());

    auto fb = mFlipbook::create(5, clip, app.get(), /*reparent=*/true, /*restore=*/true);
    EXPECT_EQ(holder->getChildIndex(fb.get()), 2);
    EXPECT_EQ(fb->getPosition(), (rt::Point{30, 40}));
    EXPECT_EQ(clip->parent(), fb.get());
    // The wrapper now holds 30, 40. If the clip kept it as well, it would be drawn at 60, 80.
    EXPECT_EQ(clip->x(), 0);
    EXPECT_EQ(fb->getChild(), clip);
    EXPECT_EQ(fb->fullName(), "card_mc");

    fb->dispose();
    // Both the slot and the position come back, so the holder looks as it did before wrapping.
    EXPECT_EQ(holder->getChildIndex(clip.get()), 2);
    EXPECT_EQ(clip->x(), 30);
    EXPECT_EQ(clip->y(), 40);
    EXPECT_EQ(fb->parent(), nullptr);
}

TEST_F(mFlipbookTest, ReparentWithoutRestoreTakesTheClipAway) {
    auto holder = std::make_shared<rt::Sprite>();
    app->display->addChild(holder);
    auto clip = artClip();
    clip->setPosition(30, 40);
    holder->addChild(clip);
    auto fb = mFlipbook::create(5, clip, app.get(), true, false);
    fb->dispose();
    EXPECT_EQ(clip->parent(), nullptr);
    // The position moved to the wrapper on creation and is not handed back without restore, so the
    // clip stays at 0, 0.
    EXPECT_EQ(clip->x(), 0);
    EXPECT_EQ(clip->y(), 0);
}

TEST_F(mFlipbookTest, WithoutReparentTheClipKeepsItsPosition) {
    auto holder = std::make_shared<rt::Sprite>();
    app->display->addChild(holder);
    auto clip = artClip();
    clip->setPosition(30, 40);
    holder->addChild(clip);
    auto fb = mFlipbook::create(5, clip, app.get());
    // The clip has left the holder even so, and the caller has to place the wrapper to make it
    // show again.
    EXPECT_EQ(fb->parent(), nullptr);
    EXPECT_EQ(clip->parent(), fb.get());
    EXPECT_EQ(clip->x(), 30);
    EXPECT_EQ(fb->getPosition(), (rt::Point{0, 0}));
}

TEST_F(mFlipbookTest, SizeIsTheDrawnSizeOfTheClipOnceThereIsOne) {
    auto fb = mFlipbook::create(1, nullptr, app.get());
    // With no clip there is nothing to measure, so the width is simply stored. Once a clip is set,
    // its drawn width of 100 wins over the 7.
    fb->setWidth(7);
    EXPECT_EQ(fb->getWidth(), 7);
    EXPECT_EQ(fb->fullName(), fb->name());
    fb->setClip(artClip());
    EXPECT_EQ(fb->getWidth(), 100);
    EXPECT_EQ(fb->getHeight(), 40);
    // The qualified call runs the base class setter and bypasses any override. The reported width
    // follows the scale: 100 * 0.5 = 50.
    fb->rt::DisplayObject::setScaleX(0.5);
    EXPECT_EQ(fb->getWidth(), 50);
    // A new clip replaces the old one.
    auto second = artClip("second_mc");
    // Fetched before the swap, because afterwards the wrapper returns the new clip and the old one
    // could no longer be checked.
    auto first = fb->getChild();
    fb->setClip(second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(fb->fullName(), "second_mc");
}

TEST_F(mFlipbookTest, NamedChildren) {
    auto clip = artClip();
    auto fb = mFlipbook::create(1, clip, app.get());
    auto lamp = fb->getMCChild("lamp_mc");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(fb->getMCChild("label_txt"), nullptr);  // not a clip
    EXPECT_EQ(fb->getMCChild("inner_mc"), nullptr);   // not a direct child
    // The dotted path goes down one level per name, which reaches the nested clip that the plain
    // lookup above does not find.
    EXPECT_EQ(fb->getMCChild2("lamp_mc.inner_mc"), lamp->getChildByName("inner_mc"));

    fb->showMCChild("lamp_mc", false);
    EXPECT_FALSE(lamp->visible());
    fb->stopMCChild("lamp_mc");
    EXPECT_FALSE(lamp->isPlaying());
    fb->playMCChild("lamp_mc");
    EXPECT_TRUE(lamp->isPlaying());

    ASSERT_TRUE(fb->getTFChild("label_txt"));
    fb->setTFChildText("label_txt", "new text");
    EXPECT_EQ(fb->getTFChild("label_txt")->text(), "new text");
    fb->showTFChild("label_txt", false);
    EXPECT_FALSE(fb->getTFChild("label_txt")->visible());

    fb->showAllChildren();
    // Goes over the clip's direct children of whatever type, so the unnamed drawing is checked
    // along with the lamp and the label.
    for (auto& c : clip->children()) EXPECT_TRUE(c->visible());
    fb->hideAllChildren();
    for (auto& c : clip->children()) EXPECT_FALSE(c->visible());
}

TEST_F(mFlipbookTest, AMissingNamedChildIsAWarningAndNothingElse) {
    // The count below relies on warnings being written to the log.
    app->m_traceLevel = mApp::kTraceWarning;
    auto fb = mFlipbook::create(1, artClip(), app.get());
    fb->showMCChild("nothere_mc", true);
    fb->stopMCChild("nothere_mc");
    fb->playMCChild("nothere_mc");
    fb->setTFChildText("nothere_txt", "x");
    fb->showTFChild("nothere_txt", true);
    int warnings = 0;
    // Both words must be in the same line, so unrelated log output is not counted. Five calls with
    // a missing name give five warnings.
    for (auto& l : log) warnings += l.find("WARNING") != std::string::npos && l.find("nothere") != std::string::npos;
    EXPECT_EQ(warnings, 5);
    // With no clip at all these calls must simply return. They come after the count, so it says
    // nothing about their logging.
    auto empty = mFlipbook::create(2, nullptr, app.get());
    empty->showMCChild("x", true);
    empty->showAllChildren(false);
    empty->stopAllChildren();
}

TEST_F(mFlipbookTest, WholeTreeOperations) {
    auto clip = artClip();
    auto fb = mFlipbook::create(1, clip, app.get());
    auto lamp = fb->getMCChild("lamp_mc");
    auto inner = std::dynamic_pointer_cast<rt::MovieClip>(lamp->getChildByName("inner_mc"));
    fb->stopAllChildren();
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_FALSE(lamp->isPlaying());
    EXPECT_FALSE(inner->isPlaying());
    fb->playAllChildren();
    EXPECT_TRUE(inner->isPlaying());

    std::vector<rt::Container*> visited;
    mFlipbook::doToAllChildren(*fb, [&](rt::Container& c) { visited.push_back(&c); });
    // The walk starts with the wrapper itself and visits a parent before its children. The drawing
    // and the text field are not containers, so they are left out.
    EXPECT_EQ(visited, (std::vector<rt::Container*>{fb.get(), clip.get(), lamp.get(), inner.get()}));
}

TEST_F(mFlipbookTest, MouseOffLetsPressesThroughToWhatIsBehind) {
    // Covers the point 10, 10 as well, so a press there shows up either in the wrapper's callback
    // or in this box.
    auto behind = boxSprite(1, 0, 0, 200, 200);
    auto fb = mFlipbook::create(2, artClip(), app.get());
    fb->setParent(app->display.get());
    fb->setPriority(5);
    auto hits = 0;
    fb->setClickCallBack([&](int, mSprite*) { ++hits; return true; });
    click(10, 10);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(behind->downs, 0);
    fb->mouseOffAllChildren();
    click(10, 10);
    // The count stays at 1 from the first click, while the box behind gets its first press.
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(behind->downs, 1);
}

}  // namespace
