#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"

using namespace rt;

// The menu's text goes through fontconfig, which keeps what it allocated
// while reading its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

struct ContextMenuTest : testing::Test {
    Runtime rt{std::make_unique<ManualClock>()};
    HeadlessHost host{rt};
    Recorder stageEvents, menuEvents;
    std::vector<std::string> picked;

    void SetUp() override {
        rt.stage().setColor(0x2F6B1A);
        auto& m = rt.stage().contextMenu();
        m.customItems.push_back({"First", false, true, true, [this] { picked.push_back("First"); }});
        m.customItems.push_back({"Hidden", false, true, false, [this] { picked.push_back("Hidden"); }});
        m.customItems.push_back({"Second", true, true, true, [this] { picked.push_back("Second"); }});
        m.customItems.push_back({"Greyed", false, false, true, [this] { picked.push_back("Greyed"); }});
        stageEvents.listen(rt.stage(), {ev::MOUSE_DOWN, ev::CLICK, ev::RIGHT_CLICK, ev::KEY_DOWN});
        menuEvents.listen(m, {ev::MENU_SELECT, ev::MENU_ITEM_SELECT});
    }
    ContextMenuOverlay& menu() { return host.view().menu(); }
    // The centre of the row showing a custom item.
    Point rowOf(int item) {
        IRect b = menu().bounds();
        for (int y = b.y; y < b.y + b.height; ++y)
            if (menu().itemAt(b.x + 20, y) == item) return {b.x + 20.0, y + 8.0};
        ADD_FAILURE() << "no row for item " << item;
        return {};
    }
};

}  // namespace

TEST_F(ContextMenuTest, RightClickOpensTheMenuOverTheStage) {
    PixelBuffer& before = host.render();
    const uint32_t under = before.getPixel32(220, 210);
    host.click(200, 200, 2);
    ASSERT_TRUE(menu().isOpen());
    EXPECT_EQ(stageEvents.lines, (std::vector<std::string>{"rightClick 200,200"}));
    EXPECT_EQ(menuEvents.lines, (std::vector<std::string>{"menuSelect"}));
    // Visible items only: three rows.
    EXPECT_EQ(menu().itemAt(-1, -1), -1);
    rowOf(0);
    rowOf(2);
    rowOf(3);
    IRect b = menu().bounds();
    EXPECT_EQ(b.x, 200);
    EXPECT_EQ(b.y, 200);
    PixelBuffer& open = host.render();
    EXPECT_NE(open.getPixel32(220, 210), under);
    // Closing puts the stage back.
    host.key(vk::ESCAPE);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(host.render().getPixel32(220, 210), under);
    EXPECT_TRUE(picked.empty());
}

TEST_F(ContextMenuTest, PickingAnItemSelectsItAndTheStageSeesNothing) {
    host.click(100, 100, 2);
    Point p = rowOf(2);
    stageEvents.lines.clear();
    host.click(p.x, p.y);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(picked, (std::vector<std::string>{"Second"}));
    EXPECT_EQ(menuEvents.lines, (std::vector<std::string>{"menuSelect", "menuItemSelect 'Second'"}));
    EXPECT_TRUE(stageEvents.lines.empty());
}

TEST_F(ContextMenuTest, DisabledItemsAndPressesElsewhere) {
    host.click(100, 100, 2);
    Point grey = rowOf(3);
    host.click(grey.x, grey.y);
    EXPECT_TRUE(menu().isOpen());  // a greyed item does nothing
    EXPECT_TRUE(picked.empty());
    stageEvents.lines.clear();
    host.click(700, 500);  // elsewhere: the menu closes, the press goes no further
    EXPECT_FALSE(menu().isOpen());
    EXPECT_TRUE(stageEvents.lines.empty());
    host.click(700, 500);
    EXPECT_EQ(stageEvents.lines, (std::vector<std::string>{"mouseDown 700,500", "click 700,500"}));
}

TEST_F(ContextMenuTest, KeyboardChoosesSkippingGreyedItems) {
    host.click(100, 100, 2);
    host.key(vk::UP);      // from nothing, up wraps to the last enabled item
    host.key(vk::DOWN);    // past the greyed one, round to the first
    host.key(vk::RETURN);
    EXPECT_EQ(picked, (std::vector<std::string>{"First"}));
    // The keys went to the menu, not to the stage.
    EXPECT_EQ(stageEvents.lines, (std::vector<std::string>{"rightClick 100,100"}));
}

TEST_F(ContextMenuTest, StaysInsideTheOutputAndNeedsItems) {
    host.click(755, 535, 2);
    IRect b = menu().bounds();
    EXPECT_LE(b.x + b.width, 760);
    EXPECT_LE(b.y + b.height, 540);
    host.key(vk::ESCAPE);
    for (auto& it : rt.stage().contextMenu().customItems) it.visible = false;
    host.click(100, 100, 2);
    EXPECT_FALSE(menu().isOpen());
}
