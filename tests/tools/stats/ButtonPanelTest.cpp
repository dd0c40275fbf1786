// The debug button panel: rows of buttons across the stage, the fitted
// background, callbacks by index and id, and following the stage size.
#include "StatsTestSupport.h"

#include "platform/pixels/PixelBuffer.h"
#include "tools/stats/ButtonPanel.h"

using statstest::OverlayTest;

namespace {

// Each test fills a panel first and then puts it on the application, because the button list is
// built when the panel is shown and emptied when it is hidden. The helpers measure what a button
// draws, so the layout checks compare real frame sizes and not numbers the panel reports about
// itself.
class ButtonPanelTest : public OverlayTest {
protected:
    std::shared_ptr<ButtonPanel> shown(std::shared_ptr<ButtonPanel> p) {
        app->addChild(p);
        return p;
    }
    // The frame's own size: the 2-pixel frame line reaches one pixel past
    // it on each side.
    static rt::Rect frame(const rt::SimpleButton& b) {
        // A frame 60 pixels wide has content bounds 62 wide that start one pixel further left.
        // Adding 1 to x and y and taking 2 off each size gives the 60 back.
        const rt::Rect r = std::dynamic_pointer_cast<rt::Sprite>(b.upState())->contentBounds();
        return {r.x + 1, r.y + 1, r.width - 2, r.height - 2};
    }
    static double width(const rt::SimpleButton& b) { return frame(b).width; }
    static double height(const rt::SimpleButton& b) { return frame(b).height; }
};

TEST_F(ButtonPanelTest, AnEmptyPanelShowsOneButtonThatDoesNothing) {
    auto p = shown(std::make_shared<ButtonPanel>(app.get()));
    ASSERT_EQ(p->buttons().size(), 1u);
    EXPECT_EQ(p->buttonNames(), std::vector<std::string>{"Button Panel Empty"});
    clickOn(*p->buttons()[0]);
    EXPECT_TRUE(std::find(log.begin(), log.end(), "left: 2") != log.end()) << "the first x goes to the debug output";
}

TEST_F(ButtonPanelTest, ButtonsFillARowAndWrapToTheNextOne) {
    auto p = std::make_shared<ButtonPanel>(app.get());
    // The factor 37 makes the labels grow from "Button 0" to "Button 1073", so the widths differ
    // and the row arithmetic is tried with more than one size.
    for (int i = 0; i < 30; ++i) p->addButton("Button " + std::to_string(i * 37), nullptr);
    shown(p);
    const auto& bs = p->buttons();
    ASSERT_EQ(bs.size(), 30u);
    int rows = 1;
    for (size_t i = 0; i < bs.size(); ++i) {
        const rt::SimpleButton& b = *bs[i];
        // The right edge needs the same 2-pixel gap as the left, so a button may end at 758 at the
        // latest.
        EXPECT_LE(b.x() + width(b) + 2, 760) << "button " << i << " passes the stage's right edge";
        if (i == 0) {
            EXPECT_EQ(b.x(), 2);
            EXPECT_EQ(b.y(), 2);
            continue;
        }
        const rt::SimpleButton& prev = *bs[i - 1];
        if (b.y() == prev.y()) {
            // Positions are whole pixels.
            EXPECT_EQ(b.x(), prev.x() + int(width(prev)) + 2) << "button " << i;
        } else {
            ++rows;
            // A wrap is right only when the button would not have fitted behind the previous one.
            // With the previous button at 690 and both 50 wide, the sum is 690 + 50 + 2 + 50 + 2 =
            // 794, past 760.
            EXPECT_GT(prev.x() + int(width(prev)) + 2 + int(width(b)) + 2, 760) << "button " << i << " wrapped too early";
            EXPECT_EQ(b.x(), 2) << "button " << i;
            EXPECT_EQ(b.y(), prev.y() + int(height(prev)) + 2) << "button " << i;
        }
    }
    // With a single row the wrap branch above would not run, and its checks would pass without
    // testing anything.
    EXPECT_GT(rows, 1) << "the fixture needs more than one row";
}

TEST_F(ButtonPanelTest, TheBackgroundCoversExactlyTheFittedRectangle) {
    auto p = std::make_shared<ButtonPanel>(app.get());
    for (int i = 0; i < 12; ++i) p->addButton("Some debug button " + std::to_string(i), nullptr);
    shown(p);
    auto rect = p->getButtonRect();
    ASSERT_TRUE(rect);
    const auto& last = *p->buttons().back();
    // The rectangle ends 2 pixels below the last row, the same gap as between rows, while its
    // width stays that of the stage even if no row fills it.
    EXPECT_EQ(rect->bottom(), last.y() + int(height(last)) + 2);
    EXPECT_EQ(rect->width, 760);

    // The rectangle alone does not prove what is drawn, so the rendered pixels are read too. The
    // mask drops the alpha byte and leaves the colour.
    rt::PixelBuffer& shot = host->render();
    const int bottom = static_cast<int>(rect->bottom());
    // Below the last button, at the right end where no button is.
    EXPECT_EQ(shot.getPixel32(755, bottom - 1) & 0xFFFFFF, 0x000033u) << "inside the background";
    EXPECT_NE(shot.getPixel32(755, bottom + 1) & 0xFFFFFF, 0x000033u) << "below the background";
}

TEST_F(ButtonPanelTest, ClicksCallTheCallbackAtTheButtonsIndexWithItsId) {
    auto p = std::make_shared<ButtonPanel>(app.get());
    std::vector<std::string> calls;
    p->addButton("seven", [&](std::optional<int> id) { calls.push_back(id ? std::to_string(*id) : "none"); }, 7);
    p->addButton("plain", [&](std::optional<int> id) { calls.push_back(id ? std::to_string(*id) : "none"); });
    p->addButton("no callback", nullptr, 3);
    shown(p);
    for (auto& b : p->buttons()) clickOn(*b);
    // The third button has an id but no callback: its click adds no entry and must not shift the
    // others. A button registered without an id hands its callback an empty optional, recorded as
    // "none".
    EXPECT_EQ(calls, (std::vector<std::string>{"7", "none"}));
}

TEST_F(ButtonPanelTest, AFollowingPanelShiftsItsRowsByHalfTheStageChange) {
    auto follow = std::make_shared<ButtonPanel>(app.get(), 0, true);
    auto fixed = std::make_shared<ButtonPanel>(app.get(), 0, false);
    follow->addButton("A", nullptr);
    fixed->addButton("A", nullptr);
    shown(follow);
    shown(fixed);
    ASSERT_EQ(follow->buttons()[0]->x(), 2);
    stage().setStageSize(700, 540);
    // The stage shrinks from 760 to 700, so half the change is 30, and the first button moves from
    // 2 to 30 + 2 = 32.
    EXPECT_EQ(follow->offsetX(), 30);
    EXPECT_EQ(follow->buttons()[0]->x(), 32);
    EXPECT_EQ(follow->getButtonRect()->width, 700);
    EXPECT_EQ(fixed->buttons()[0]->x(), 2) << "a panel that does not follow keeps its layout";

    // Hidden, it lets go of the stage; shown again, it lays out afresh.
    app->removeChild(follow.get());
    EXPECT_TRUE(follow->buttons().empty());
    // The stage changes while the panel is hidden, so the 2 expected below can come only from a
    // layout made at the new showing, not from the old offset of 30.
    stage().setStageSize(760, 540);
    shown(follow);
    EXPECT_EQ(follow->buttons()[0]->x(), 2);
}

TEST_F(ButtonPanelTest, AGivenRectangleKeepsItsWidthAndRowsStartAtTheOffset) {
    auto p = std::make_shared<ButtonPanel>(app.get());
    p->addButton("A", nullptr);
    shown(p);
    // The panel is already laid out here, so this call must replace its rows and rectangle. The
    // top does count for the rows: 50 plus the 2-pixel gap gives y = 52.
    p->createButtonsAtPosition(rt::Rect{100, 50, 300, 10});
    auto r = p->getButtonRect();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->x, 100);
    EXPECT_EQ(r->width, 300);
    EXPECT_EQ(p->buttons()[0]->x(), 2) << "rows start at the offset, not at the rectangle's left";
    EXPECT_EQ(p->buttons()[0]->y(), 52);
    EXPECT_GT(r->height, 10) << "the height is fitted to the rows";
}

}  // namespace
