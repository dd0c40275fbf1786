// The developer overlay: opened and closed by the application's Ctrl + S,
// its panel cycle, its trace log, its debug buttons, keeping itself in
// front and its message boxes.
#include "StatsTestSupport.h"

#include "platform/host/HostScript.h"
#include "platform/text/TextField.h"
#include "tools/stats/ButtonPanel.h"
#include "tools/stats/ShowTrace.h"
#include "tools/stats/Stats.h"

using statstest::OverlayTest;

namespace {

// The tests reach the overlay through the application, by key press, trace call or click, so they
// cover the wiring between the two as well as the panels. A few build an overlay directly when a
// setting has to be in place before it is first shown.
class StatsPanelsTest : public OverlayTest {
protected:
    // Opens the overlay as a developer does.
    StatsPanels& open() {
        ctrlShiftS();
        EXPECT_NE(overlay(), nullptr) << "Ctrl + S did not open the overlay";
        return *overlay();
    }
    // The button is fetched anew for each click, because hiding the overlay or changing its scale
    // replaces it.
    void clickNext() { clickOn(*overlay()->nextPanelButton()); }
    // Needs the trace panel open: with another panel there is no viewer to read.
    std::string viewerText() { return overlay()->traceViewer()->textField()->text(); }
};

TEST_F(StatsPanelsTest, CtrlShiftSOpensOnceAPressAndClosesWhileTracing) {
    EXPECT_EQ(overlay(), nullptr) << "no overlay before the key";
    StatsPanels& o = open();
    EXPECT_EQ(o.parent(), app.get()) << "the overlay lies on the application's own level";
    // The last child is drawn on top, so the overlay's index must be the highest.
    EXPECT_EQ(app->getChildIndex(&o), app->numChildren() - 1) << "above the root layer";
    EXPECT_EQ(o.curPanel(), StatsPanels::kPanelNone);
    ASSERT_TRUE(o.nextPanelButton());
    EXPECT_EQ(o.nextPanelButton()->y(), 120);

    // A held key repeats its key-down: the overlay stays open.
    host->setModifiers(true, false, true);
    host->keyDown('S');
    host->keyDown('S', true);
    host->keyDown('S', true);
    host->keyUp('S');
    host->setModifiers(false, false, false);
    EXPECT_EQ(overlay(), nullptr) << "one press closes it once, whatever the repeats";

    // A lower-case s, or Ctrl + S with tracing off, does nothing.
    host->setModifiers(true, false, false);
    host->keyDown('S');
    host->keyUp('S');
    host->setModifiers(false, false, false);
    EXPECT_EQ(overlay(), nullptr);
    // Tracing is switched off while no overlay is open, so this covers opening. That the key
    // cannot close an open overlay either is tested with the viewer's level button.
    app->m_traceLevel = mApp::kTraceNone;
    ctrlShiftS();
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(StatsPanelsTest, FourClicksOnNextPanelCycleBackToNoPanel) {
    StatsPanels& o = open();
    struct Step {
        int panel;
        bool stats, buttons, trace;
    };
    // Each row names the one panel that may exist after the click. Checking all three each time
    // shows that the panel before it was released, and the fourth row returns to the start.
    const Step steps[] = {{StatsPanels::kPanelStats, true, false, false},
                          {StatsPanels::kPanelButtons, false, true, false},
                          {StatsPanels::kPanelTrace, false, false, true},
                          {StatsPanels::kPanelNone, false, false, false}};
    for (const Step& s : steps) {
        clickNext();
        EXPECT_EQ(o.curPanel(), s.panel);
        EXPECT_EQ(bool(o.statsPanel()), s.stats) << "panel " << s.panel;
        EXPECT_EQ(bool(o.buttonPanel()), s.buttons) << "panel " << s.panel;
        EXPECT_EQ(bool(o.traceViewer()), s.trace) << "panel " << s.panel;
    }
    EXPECT_EQ(o.numChildren(), 1) << "only the button is shown";
    EXPECT_EQ(o.getChildAt(0).get(), o.nextPanelButton().get());
}

TEST_F(StatsPanelsTest, TheViewerShowsEarlierLinesThenNewOnesAsPlainText) {
    StatsPanels& o = open();
    // Each line is traced with a different panel showing: none, the monitor, the buttons and the
    // viewer. The log has to collect them all, and the viewer has to show those from before it
    // opened followed by the one traced afterwards.
    app->mTrace(mApp::kTraceInfo, "first");
    o.setCurPanel(StatsPanels::kPanelStats);
    app->mTrace(mApp::kTraceInfo, "<b>bold?</b> & <font color='#ff0000'>red</font>");
    o.setCurPanel(StatsPanels::kPanelButtons);
    app->mTrace(mApp::kTraceWarning, "third");
    o.setCurPanel(StatsPanels::kPanelTrace);
    app->mTrace(mApp::kTraceError, "fourth, while open");

    ASSERT_TRUE(o.traceViewer());
    // The log holds the level's name, the text and a closing blank.
    const std::vector<std::string> expected{"INFO first ", "INFO <b>bold?</b> & <font color='#ff0000'>red</font> ",
                                            "WARNING third ", "ERROR fourth, while open "};
    ASSERT_EQ(o.traceLog().size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(o.traceLog().begin(), o.traceLog().end()), expected)
        << "the log keeps the lines as they were traced, in order";
    // Markup in a trace line is shown as written, not interpreted.
    // (White space is condensed, so the blank that ends each line goes.)
    EXPECT_EQ(viewerText(), "INFO first\nINFO <b>bold?</b> & <font color='#ff0000'>red</font>\nWARNING third\n"
                            "ERROR fourth, while open");
}

TEST_F(StatsPanelsTest, TheLogKeepsABoundedNumberOfLinesDroppingTheOldest) {
    StatsPanels& o = open();
    const size_t extra = 25;
    for (size_t i = 0; i < StatsPanels::kMaxTraceLines + extra; ++i) o.addTrace("line " + std::to_string(i));
    ASSERT_EQ(o.traceLog().size(), StatsPanels::kMaxTraceLines);
    EXPECT_EQ(o.traceLog().front(), "line " + std::to_string(extra));
    EXPECT_EQ(o.traceLog().back(), "line " + std::to_string(StatsPanels::kMaxTraceLines + extra - 1));
}

TEST_F(StatsPanelsTest, WithoutSavingTheViewerOpensEmptyAndShowsOnlyLinesWhileOpen) {
    StatsPanels& o = open();
    o.addTrace("kept");
    // The line is added before saving is switched off, so the empty log shows that lines already
    // held are dropped as well as later ones refused.
    o.setAlwaysSaveTrace(false);
    EXPECT_TRUE(o.traceLog().empty()) << "switching saving off empties the log";
    o.addTrace("not kept");
    EXPECT_TRUE(o.traceLog().empty());
    // The viewer is filled from the log when it opens, and the log is empty. Lines traced from now
    // on reach it directly, without being stored in the log.
    o.setCurPanel(StatsPanels::kPanelTrace);
    EXPECT_EQ(viewerText(), "");
    o.addTrace("while open");
    EXPECT_EQ(viewerText(), "while open");
    EXPECT_TRUE(o.traceLog().empty());
}

TEST_F(StatsPanelsTest, RegisteredButtonsCallBackWithTheirIdAndAnEmptyListShowsOneButton) {
    StatsPanels& o = open();
    o.setCurPanel(StatsPanels::kPanelButtons);
    ASSERT_TRUE(o.buttonPanel());
    ASSERT_EQ(o.buttonPanel()->buttons().size(), 1u);
    EXPECT_EQ(o.buttonPanel()->buttonNames(), std::vector<std::string>{"Button Panel Empty"});
    clickOn(*o.buttonPanel()->buttons()[0]);  // does nothing, and nothing breaks

    std::vector<std::optional<int>> calls;
    auto record = [&](std::optional<int> id) { calls.push_back(id); };
    // addButton returns the index at which the button was registered, counted from 0.
    EXPECT_EQ(o.addButton("Seven", record, 7), 0);
    EXPECT_EQ(o.addButton("Plain", record), 1);
    EXPECT_EQ(o.addButton("Gone", record), 2);
    o.removeButton("Gone");
    // Removing a name that was not registered must leave the list as it is.
    o.removeButton("never registered");
    EXPECT_EQ(o.buttonNames(), (std::vector<std::string>{"Seven", "Plain"}));
    ASSERT_EQ(o.buttonPanel()->buttons().size(), 1u) << "registrations reach the panel at its next opening";

    // Choosing the panel that is already open builds it again, and that is how the two registered
    // buttons get in. A shortcut for an unchanged panel would leave the placeholder standing.
    o.setCurPanel(StatsPanels::kPanelButtons);
    ASSERT_EQ(o.buttonPanel()->buttons().size(), 2u);
    clickOn(*o.buttonPanel()->buttons()[0]);
    clickOn(*o.buttonPanel()->buttons()[1]);
    // The button registered without an id must deliver an empty optional, not 0, which would be a
    // valid id.
    EXPECT_EQ(calls, (std::vector<std::optional<int>>{7, std::nullopt}));
}

TEST_F(StatsPanelsTest, AButtonPanelReachingBelow115PushesTheNextButtonDownForGood) {
    StatsPanels& o = open();
    // Forty buttons make enough rows to reach past y = 115. With fewer, the Next button would stay
    // at 120 and the test would prove nothing.
    for (int i = 0; i < 40; ++i) o.addButton("Debug button number " + std::to_string(i), nullptr);
    o.setCurPanel(StatsPanels::kPanelButtons);
    auto rect = o.buttonPanel()->getButtonRect();
    ASSERT_TRUE(rect);
    ASSERT_GT(rect->bottom(), 115) << "the fixture needs rows below y = 115";
    // The button keeps 5 pixels below the panel: a panel ending at 150 would put it at 155.
    EXPECT_EQ(o.nextPanelButton()->y(), rect->bottom() + 5);
    // The moved position is kept to compare with the trace and monitor panels, neither of which
    // may pull the button back up.
    const double moved = o.nextPanelButton()->y();
    clickNext();
    EXPECT_EQ(o.curPanel(), StatsPanels::kPanelTrace);
    EXPECT_EQ(o.nextPanelButton()->y(), moved) << "it is not moved back while the overlay stays shown";
    o.setCurPanel(StatsPanels::kPanelStats);
    EXPECT_EQ(o.nextPanelButton()->y(), moved);

    // Hidden and shown again, the button is back at y = 120 on the same panel.
    app->removeChild(&o);
    EXPECT_FALSE(o.nextPanelButton());
    EXPECT_FALSE(o.statsPanel());
    app->addChild(app->m_statsPanels);
    EXPECT_EQ(o.curPanel(), StatsPanels::kPanelStats);
    ASSERT_TRUE(o.statsPanel());
    EXPECT_EQ(o.nextPanelButton()->y(), 120);
}

TEST_F(StatsPanelsTest, AChildAddedAboveIsPassedWithinASecondKeepingLogPanelAndButton) {
    StatsPanels& o = open();
    o.addTrace("before");
    o.setCurPanel(StatsPanels::kPanelStats);
    // The monitor samples once a second, so 1.5 seconds are enough for a first peak above 0.
    runtime.advance(1500);
    const double peak = o.statsPanel()->memoryPeak();
    ASSERT_GT(peak, 0) << "the monitor has sampled";
    auto oldGraph = o.statsPanel()->graphBitmap();
    auto button = o.nextPanelButton();

    auto cover = std::make_shared<rt::Sprite>();
    // Adding a child puts it above the overlay. The overlay has to notice that by itself, as no
    // test call tells it to move.
    app->addChild(cover);
    ASSERT_NE(app->getChildIndex(&o), app->numChildren() - 1);
    runtime.advance(1000);
    EXPECT_EQ(app->getChildIndex(&o), app->numChildren() - 1) << "on top again";
    // Coming back to the front keeps the very same button, unlike hiding and showing the overlay,
    // which makes a new one. The monitor restarts its graph but carries its peak over.
    EXPECT_EQ(o.nextPanelButton(), button);
    EXPECT_EQ(o.curPanel(), StatsPanels::kPanelStats);
    ASSERT_TRUE(o.statsPanel());
    EXPECT_NE(o.statsPanel()->graphBitmap(), oldGraph) << "the monitor's graph starts again";
    EXPECT_GE(o.statsPanel()->memoryPeak(), peak) << "its peak stays";
    EXPECT_EQ(std::vector<std::string>(o.traceLog().begin(), o.traceLog().end()), std::vector<std::string>{"before"});
}

TEST_F(StatsPanelsTest, ClosingWithTheKeyDropsTheLogAndTheNextOverlayStartsAfresh) {
    StatsPanels& o = open();
    o.addTrace("old line");
    // The overlay is closed with the viewer open, so the next one must take over neither the old
    // log nor the chosen panel.
    o.setCurPanel(StatsPanels::kPanelTrace);
    ctrlShiftS();
    EXPECT_EQ(overlay(), nullptr);
    StatsPanels& again = open();
    EXPECT_TRUE(again.traceLog().empty());
    EXPECT_EQ(again.curPanel(), StatsPanels::kPanelNone);
}

TEST_F(StatsPanelsTest, TheViewersLevelButtonTurningTracingOffLocksTheKey) {
    StatsPanels& o = open();
    // The level is set after opening, as the key needs tracing to be on. From Verbose a single
    // click on the level button reaches None.
    app->m_traceLevel = mApp::kTraceVerbose;
    o.setCurPanel(StatsPanels::kPanelTrace);
    clickOn(*o.traceViewer()->levelBtn);  // Verbose wraps to None
    EXPECT_EQ(app->m_traceLevel, mApp::kTraceNone);
    // The count is taken after the click, so a line logged up to that point does not disturb the
    // comparison below.
    const size_t lines = o.traceLog().size();
    ctrlShiftS();
    // Comparing addresses rules out a closed overlay as well as one closed and replaced by
    // another.
    EXPECT_EQ(overlay(), &o) << "the key no longer closes it";
    // Even the fatal level must not get through once the level is None.
    app->mTrace(mApp::kTraceFatal, "not traced");
    EXPECT_EQ(o.traceLog().size(), lines) << "no further lines arrive";
}

TEST_F(StatsPanelsTest, AMessageBoxSitsInTheMiddleUntilItsTime) {
    StatsPanels& o = open();
    auto box = o.showMessage("Saved", 2000);
    ASSERT_EQ(box->parent(), &o);
    // The bounds are taken in stage coordinates, so the centre can be compared with half the stage
    // size. Two pixels are allowed for rounding and the frame line.
    const rt::Rect b = box->getBounds(&stage());
    EXPECT_NEAR(b.x + b.width / 2, stage().stageWidth() / 2, 2);
    EXPECT_NEAR(b.y + b.height / 2, stage().stageHeight() / 2, 2);
    // The box lasts 2000 ms: it must still be there after 1900 and be gone after 2100.
    runtime.advance(1900);
    EXPECT_EQ(box->parent(), &o);
    runtime.advance(200);
    EXPECT_EQ(box->parent(), nullptr);

    auto early = o.showMessage("Early", 5000);
    o.removeMessageSprite(early.get());
    EXPECT_EQ(early->parent(), nullptr);
    auto stranger = std::make_shared<rt::Sprite>();
    // This sprite belongs to the application, so its removal through the overlay must be refused.
    app->addChild(stranger);
    o.removeMessageSprite(stranger.get());
    EXPECT_EQ(stranger->parent(), app.get()) << "only the overlay's own boxes are removed";
}

TEST_F(StatsPanelsTest, SizesFollowTheScreenDpiAndChangeScaleRebuildsTheButton) {
    struct Case {
        double dpi;
        int constructed, afterChangeScale;
    };
    // The sizes fit 11 * dpi / 72. At 96 dpi that is 14.67, cut to 14 at construction but rounded
    // to 15 by changeScale. At 200 dpi it is 30.56, held at 22 at construction but 31 after
    // changeScale.
    for (const Case& c : {Case{72, 11, 11}, Case{96, 14, 15}, Case{144, 22, 22}, Case{200, 22, 31}}) {
        // The resolution must be set before the overlay is made, because the constructor already
        // works out the font size from it.
        rt::Capabilities::current().screenDPI = c.dpi;
        auto o = std::make_shared<StatsPanels>(app.get());
        EXPECT_EQ(o->fontSize(), c.constructed) << c.dpi << " dpi";
        app->addChild(o);
        // Holding the old button keeps it alive, so the new one cannot turn up at the same address
        // and pass for it.
        auto button = o->nextPanelButton();
        o->changeScale(1, 1);
        EXPECT_EQ(o->fontSize(), c.afterChangeScale) << c.dpi << " dpi";
        EXPECT_NE(o->nextPanelButton(), button) << "the shown overlay rebuilds its button";
        app->removeChild(o.get());
    }
}

TEST_F(StatsPanelsTest, TheNextButtonAlignsToEitherEdge) {
    StatsPanels& o = open();
    // One reference serves for both alignments, since aligning moves the button and does not
    // rebuild it.
    auto& b = *o.nextPanelButton();
    const double left = b.x();
    o.alignNextPanelButtonLeft(true);
    const rt::Rect r = b.getBounds(&stage());
    // The frame line reaches one pixel past the frame on each side.
    EXPECT_NEAR(r.x + r.width - 1, stage().stageWidth() - left, 1);
    o.alignNextPanelButtonLeft(false);
    EXPECT_EQ(b.x(), left);
}

TEST_F(StatsPanelsTest, OnAMobileDeviceTheButtonSaysNextAndNoFocusButtonsGiveTheFocusAway) {
    app->isMobile = true;
    auto o = std::make_shared<StatsPanels>(app.get());
    // The setting is made before the overlay is shown, so it applies to the Next button from its
    // creation.
    o->setNoFocus(true);
    app->addChild(o);
    auto box = std::dynamic_pointer_cast<rt::Container>(o->nextPanelButton()->upState());
    ASSERT_TRUE(box);
    auto label = std::dynamic_pointer_cast<rt::TextField>(box->getChildAt(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Next");
    // The focus is given to the button on purpose. It must pass it on at once, so the stage ends
    // up with no focus at all.
    stage().setFocus(o->nextPanelButton().get());
    EXPECT_EQ(stage().focus(), nullptr);

    o->setCurPanel(StatsPanels::kPanelButtons);
    auto& b = *o->buttonPanel()->buttons()[0];
    stage().setFocus(&b);
    EXPECT_EQ(stage().focus(), nullptr) << "the button panel takes the overlay's setting";
}

TEST_F(StatsPanelsTest, AScriptedSessionOpensTheOverlayAndWalksToTheButtonPanel) {
    // Parsing and running each report their error text, so a failure names the script's problem.
    // ASSERT leaves only this lambda, and the test itself goes on after a failed run.
    auto run = [&](const std::string& text) {
        std::string error;
        auto script = rt::HostScript::parse(text, &error);
        ASSERT_TRUE(script) << error;
        ASSERT_TRUE(script->run(*host, &error)) << error;
    };
    // 83 is the key code of S.
    run("key 83 ctrl shift\n");
    ASSERT_TRUE(overlay()) << "Ctrl + upper-case S from the script";
    bool called = false;
    // Registered before the button panel opens, because a panel already open would not show it.
    overlay()->addButton("Deal again", [&](std::optional<int>) { called = true; });
    // The clicks depend on the layout: Next Panel starts at y = 120, so (30, 132) lies inside it,
    // and the first debug button starts at (2, 2), so (40, 12) hits that. A single row of buttons
    // is too short to push Next Panel down.
    run("frames 2\n"
        "click 30 132\n"  // Next Panel: the monitor
        "wait 1100\n"
        "click 30 132\n"  // the button panel
        "click 40 12\n");  // its first button
    EXPECT_EQ(overlay()->curPanel(), StatsPanels::kPanelButtons);
    EXPECT_TRUE(called);
}

}  // namespace
