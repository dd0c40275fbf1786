/*
 * Drives a drop-down with stage mouse input and checks its items, captions, callbacks and place in
 * the display tree. The fixture builds a box clip at (50, 300) inside a holder, and the control
 * takes over that place. Opening the list moves the control up to the application and takes the
 * mouse capture; closing has to undo both. Chosen names collect in one vector and open or close
 * notices in another, so a test can also assert that nothing was reported.
 */
#include "mKit/mDropDown.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "DisplayTestApp.h"
#include "mKit/mButton.h"
#include "mKit/mRepeatingButton.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"

namespace {

// A 100 x 20 clip with a shape and the caption fields of a button.
rt::MovieClipPtr captionClip(const std::string& name) {
    auto clip = std::make_shared<rt::MovieClip>();
    clip->setName(name);
    auto face = std::make_shared<rt::Shape>();
    face->graphics().beginFill(0xCCCCCC);
    face->graphics().drawRect(0, 0, 100, 20);
    clip->addChild(face);
    for (const char* f : {"button_txt", "button_txt2"}) {
        auto tf = std::make_shared<rt::TextField>();
        tf->setName(f);
        tf->setSize(100, 20);
        clip->addChild(tf);
    }
    return clip;
}

std::string caption(const rt::DisplayObjectPtr& clip, const std::string& field = "button_txt") {
    auto c = std::dynamic_pointer_cast<rt::Container>(clip);
    // A missing clip or field gives a marker text, so a wrong name fails the comparison instead of
    // dereferencing null.
    auto f = c ? std::dynamic_pointer_cast<rt::TextField>(c->getChildByName(field)) : nullptr;
    return f ? f->text() : "<no field>";
}

class mDropDownTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // The class has to be registered before a test calls make(), because items are built from
        // the class name passed there.
        mApp::registerClass("ddItem", SymbolClass{"ddItem", [] { return captionClip("item"); }, nullptr});
        holder = std::make_shared<rt::Sprite>();
        app->display->addChild(holder);
        other = std::make_shared<rt::Sprite>();  // something above the box
        holder->addChild(other);
    }
    std::shared_ptr<mDropDown> make(std::vector<std::string> items = {"Red,the red one", "Green,the green one"}) {
        box = captionClip("box");
        box->setPosition(50, 300);
        // The box goes in below the sibling, at index 0. A control put back by a plain append
        // would end at index 1 and fail the index checks.
        holder->addChildAt(box, 0);
        auto dd = mDropDown::create(
            7, app.get(), box, [this](mDropDown*, const std::string& n) { reports.push_back(n); }, "ddItem",
            std::move(items));
        dd->setPopupPopDownCallback([this](mDropDown*, bool open) { pops.push_back(open); });
        return dd;
    }
    // Moves the pointer before pressing, as a real mouse would. The release is left to the test,
    // so it can drag first or let go elsewhere.
    void press(double x, double y) {
        stage().inputMouseMove(x, y);
        stage().inputMouseDown(x, y);
    }
    rt::MovieClipPtr box;
    std::shared_ptr<rt::Sprite> holder, other;
    std::vector<std::string> reports;
    std::vector<bool> pops;
};

TEST_F(mDropDownTest, TheControlTakesTheBoxPlaceAndStacksItsItemsUpward) {
    auto dd = make();
    EXPECT_EQ(dd->parent(), holder.get());
    EXPECT_EQ(holder->getChildIndex(dd.get()), 0);
    EXPECT_EQ(dd->x(), 50);
    EXPECT_EQ(dd->y(), 300);
    // The control now carries the offset of 50, 300, so the box has to sit at its origin or the
    // offset would count twice.
    EXPECT_EQ(box->x(), 0);
    ASSERT_EQ(dd->items().size(), 2u);
    // Items are 20 high and stack away from the box: upward they start at -20 and -40, downward at
    // 20 and 40, just below the 20 high box. Changing direction moves existing items too, and
    // later ones follow it.
    EXPECT_EQ(dd->items()[0]->y(), -20);
    EXPECT_EQ(dd->items()[1]->y(), -40);
    EXPECT_FALSE(dd->items()[0]->visible());
    EXPECT_EQ(dd->items()[0]->name(), "Red");
    EXPECT_EQ(caption(dd->items()[0]->getClip()), "Red");
    dd->setPopsDownward();
    EXPECT_EQ(dd->items()[0]->y(), 20);
    EXPECT_EQ(dd->items()[1]->y(), 40);
    dd->addItem("third", "Blue");
    EXPECT_EQ(dd->items()[2]->y(), 60);
    dd->setPopsUpward();
    EXPECT_EQ(dd->items()[2]->y(), -60);
}

TEST_F(mDropDownTest, FourFieldItemsCarryTwoListAndTwoBoxCaptions) {
    // The first item splits into the name and first list caption "A", the second list caption "B",
    // and the box captions "C" and "D". The second item has a single field, so it brings no
    // caption for the box.
    auto dd = make({"A,B,C,D", "Plain"});
    ASSERT_EQ(dd->items().size(), 2u);
    auto item = dd->items()[0];
    EXPECT_EQ(item->name(), "A");
    EXPECT_EQ(caption(item->getClip()), "A");
    EXPECT_EQ(caption(item->getClip(), "button_txt2"), "B");
    dd->selectItem("A");
    EXPECT_EQ(caption(box), "C");
    EXPECT_EQ(caption(box, "button_txt2"), "D");
    EXPECT_TRUE(reports.empty()) << "selecting reports nothing";
    dd->setButtonText("first", 1);
    EXPECT_EQ(caption(box), "first") << "caption 1 is the field without a digit";
    dd->selectItem("Plain");
    EXPECT_EQ(caption(box), "first") << "an item without a selection caption leaves the box alone";
}

TEST_F(mDropDownTest, TheFirstClickOpensTheListAndKeepsItOpen) {
    auto dd = make();
    press(60, 310);
    EXPECT_EQ(pops, std::vector<bool>{true});
    EXPECT_TRUE(dd->isPopped());
    EXPECT_TRUE(dd->getPushed());
    EXPECT_TRUE(dd->items()[0]->visible());
    EXPECT_EQ(dd->parent(), app.get()) << "lifted above everything";
    EXPECT_EQ(app->getChildIndex(dd.get()), app->numChildren() - 1);
    // The coordinates stay at 50, 300 under the new parent, so the control does not jump on screen
    // when it is lifted.
    EXPECT_EQ(dd->x(), 50);
    EXPECT_EQ(dd->y(), 300);
    EXPECT_EQ(app->getCapture(), dd.get());
    stage().inputMouseUp(60, 310);
    // The release that ends the opening click happens over the box with no item under it. It must
    // leave the list open, or a plain click could never show it.
    EXPECT_TRUE(dd->isPopped());
    EXPECT_TRUE(reports.empty());

    // A second click on the box with no item under the pointer closes it.
    press(60, 310);
    stage().inputMouseUp(60, 310);
    EXPECT_FALSE(dd->isPopped());
    // Closing on the box reports an empty name, while a press outside the list reports nothing at
    // all.
    EXPECT_EQ(reports, std::vector<std::string>{""});
    EXPECT_EQ(dd->parent(), holder.get());
    EXPECT_EQ(holder->getChildIndex(dd.get()), 0);
    EXPECT_EQ(app->getCapture(), nullptr);
}

TEST_F(mDropDownTest, PressDragOntoAnItemAndReleaseChoosesIt) {
    auto dd = make();
    press(60, 310);
    stage().inputMouseMove(60, 270);  // the second item, from y 260 to 280
    // The control is at y 300 and the second item at -40, so the item spans 260 to 280 and y 270
    // hits its middle.
    EXPECT_EQ(dd->itemUnderPointer(), dd->items()[1].get());
    stage().inputMouseUp(60, 270);
    EXPECT_FALSE(dd->isPopped());
    // In "Green,the green one" the first field is the name that gets reported and the second is
    // the caption the box takes on.
    EXPECT_EQ(reports, std::vector<std::string>{"Green"});
    EXPECT_EQ(caption(box), "the green one");
    EXPECT_EQ(dd->parent(), holder.get());
    EXPECT_EQ(dd->x(), 50);
    EXPECT_EQ(dd->y(), 300);
    EXPECT_FALSE(dd->items()[1]->visible());
}

TEST_F(mDropDownTest, APressOutsideTheOpenListClosesItAndReachesNothingElse) {
    auto dd = make();
    press(60, 310);
    stage().inputMouseUp(60, 310);
    // Counted after the opening click, so only the outside press that follows could change it.
    const int appDowns = app->downs;
    press(400, 100);
    EXPECT_FALSE(dd->isPopped());
    EXPECT_EQ(app->downs, appDowns) << "the application's own hook is not reached";
    stage().inputMouseUp(400, 100);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(dd->parent(), holder.get());
}

TEST_F(mDropDownTest, ReleasingOutsideAfterTheOpeningPressClosesSilently) {
    auto dd = make();
    press(60, 310);
    stage().inputMouseMove(400, 100);
    // Still the same press that opened the list. Letting go over the box would keep it open, but
    // letting go away from both box and items closes it without a report.
    stage().inputMouseUp(400, 100);
    EXPECT_FALSE(dd->isPopped());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(app->getCapture(), nullptr);
}

TEST_F(mDropDownTest, ADisabledControlIgnoresItsBoxButAnOpenListStillCloses) {
    auto dd = make();
    dd->enable(false);
    press(60, 310);
    stage().inputMouseUp(60, 310);
    EXPECT_FALSE(dd->isPopped());
    dd->enable(true);
    press(60, 310);
    stage().inputMouseUp(60, 310);
    ASSERT_TRUE(dd->isPopped());
    // Disabled while open: the outside press must still be handled, or the control would stay
    // lifted out of its holder.
    dd->setEnabled(false);
    press(400, 100);
    stage().inputMouseUp(400, 100);
    EXPECT_FALSE(dd->isPopped());
    EXPECT_EQ(dd->parent(), holder.get());
}

TEST_F(mDropDownTest, InsideARepeatingButtonThePressIsLeftToTheWrapper) {
    auto dd = make();
    auto wrapper = mRepeatingButton::create(3, app.get(), dd, 150, [] {});
    ASSERT_EQ(dd->parent(), wrapper.get());
    // Calls the handler directly. False means the press was not taken, so the list stays shut, no
    // notice is sent and the capture is not claimed.
    EXPECT_FALSE(dd->onLButtonDown(60, 310));
    EXPECT_FALSE(dd->isPopped());
    EXPECT_TRUE(pops.empty());
    EXPECT_NE(app->getCapture(), static_cast<mSpriteIFace*>(dd.get()));
}

TEST_F(mDropDownTest, LosingTheCaptureClosesTheListAndPutsTheControlBackOnce) {
    auto dd = make();
    press(60, 310);
    stage().inputMouseUp(60, 310);
    // Drops the notice from opening, so the check below sees exactly one close notice and a
    // doubled one would fail.
    pops.clear();
    auto thief = boxSprite(3, 500, 500, 10, 10);
    app->captureMouse(thief.get());
    EXPECT_FALSE(dd->isPopped());
    EXPECT_FALSE(dd->getPushed());
    EXPECT_EQ(dd->parent(), holder.get());
    EXPECT_EQ(holder->getChildIndex(dd.get()), 0);
    EXPECT_EQ(holder->numChildren(), 2) << "put back exactly once";
    EXPECT_EQ(dd->x(), 50);
    EXPECT_EQ(dd->y(), 300);
    // The close must not release the capture here, since it already belongs to the new owner.
    EXPECT_EQ(app->getCapture(), thief.get());
    EXPECT_EQ(pops, std::vector<bool>{false});

    // Closing from code runs the capture-lost close inside the close; the
    // control still goes back once.
    app->releaseMouse();
    // Opens the list from code, without a mouse press, after the other sprite has given up the
    // capture.
    dd->setPushed(true);
    EXPECT_EQ(dd->parent(), app.get());
    dd->popIt(false);
    EXPECT_EQ(dd->parent(), holder.get());
    EXPECT_EQ(holder->numChildren(), 2);
    EXPECT_EQ(dd->y(), 300);
    EXPECT_FALSE(dd->isPopped());
}

TEST_F(mDropDownTest, AnItemArtClassThatIsMissingAddsNoItem) {
    // The empty braces replace the two default items with an empty list.
    auto dd = make({});
    // The two empty options only fill the places before the last argument, which names the art
    // class for this one item.
    dd->addItem("x", "Ghost", std::nullopt, std::nullopt, "noSuchClass");
    EXPECT_TRUE(dd->items().empty());
    bool logged = false;
    for (auto& l : log) logged |= l.find("noSuchClass") != std::string::npos;
    EXPECT_TRUE(logged);
    dd->addItem("y", "Real");
    EXPECT_EQ(dd->items().size(), 1u);
    // "Real" held the slot at -20. If clearing left the running offset alone, "Again" would land
    // at -40.
    dd->clearItems();
    EXPECT_TRUE(dd->items().empty());
    dd->addItem("y", "Again");
    EXPECT_EQ(dd->items()[0]->y(), -20) << "stacking starts again";
}

}  // namespace
