// The trace viewer: lines shown as plain text, following the end, paging,
// filter and search, the level button and copying to the clipboard.
#include "StatsTestSupport.h"

#include "platform/services/HostBridges.h"
#include "platform/text/TextField.h"
#include "tools/stats/ShowTrace.h"

using statstest::OverlayTest;

namespace {

// The tests drive the viewer through its public buttons and fields, then read its state back in
// two ways: the text field for what is displayed and scrolled, and the list of shown lines for
// what the filter lets through.
class ShowTraceTest : public OverlayTest {
protected:
    std::shared_ptr<ShowTrace> viewer(std::vector<std::string> lines = {}) {
        auto v = std::make_shared<ShowTrace>(app.get(), std::move(lines));
        app->addChild(v);
        return v;
    }
    static std::vector<std::string> numbered(int n, const std::string& prefix = "line ") {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    }
    // Ending each line with a bar lets one string comparison check the content, the order and the
    // number of lines, and an empty viewer gives an empty string.
    static std::string shown(const ShowTrace& v) {
        std::string out;
        for (auto& l : v.shownLines()) out += l + "|";
        return out;
    }
    // The text is set on the field directly and no key events are sent, so a test must still click
    // Go or Next for it to take effect.
    void type(rt::TextField& field, const std::string& text) {
        stage().setFocus(&field);
        field.setText(text);
    }
};

TEST_F(ShowTraceTest, ThreeLinesShowAsThreeBlocksFromTheFirstAndTheNextLineFollows) {
    auto v = viewer({"one", "two", "three"});
    auto t = [&]() -> rt::TextField& { return *v->textField(); };
    EXPECT_EQ(t().numLines(), 3);
    EXPECT_EQ(t().getLineText(0), "one");
    EXPECT_EQ(t().getLineText(2), "three");
    EXPECT_EQ(t().scrollV(), 1);
    EXPECT_TRUE(v->following());
    // The text catches up with new lines at the next frame.
    rt::TextField* raw = v->textField().get();
    for (auto& l : numbered(40)) v->addTrace(l);
    runtime.stepFrames(1);
    // Three lines from the start plus 40 new ones make 43.
    EXPECT_EQ(raw->numLines(), 43);
    EXPECT_EQ(raw->scrollV(), raw->maxScrollV() - 5) << "following scrolls as >> does";
}

TEST_F(ShowTraceTest, PagingBackStopsFollowingAndToTheEndResumesIt) {
    auto v = viewer(numbered(60));
    auto t = [&]() -> rt::TextField& { return *v->textField(); };
    // Scroll positions count from 1, so the first line is 1 and not 0.
    clickOn(*v->beginBtn);
    EXPECT_EQ(t().scrollV(), 1);
    EXPECT_FALSE(v->following());
    v->addTrace("new while at the start");
    EXPECT_EQ(t().scrollV(), 1) << "new lines no longer move the view";

    clickOn(*v->plusBtn);
    // The distance from the first to the last visible line. It must be above 0, or the two page
    // clicks could cancel out in a field that shows a single line.
    const int page = t().bottomScrollV() - t().scrollV();
    EXPECT_GT(t().scrollV(), 1);
    clickOn(*v->minusBtn);
    EXPECT_EQ(t().scrollV(), 1) << "one page down, one page up";
    EXPECT_GT(page, 0);

    // Going to the end is what switches following back on, so the 20 lines added next must move
    // the view by themselves.
    clickOn(*v->endBtn);
    EXPECT_TRUE(v->following());
    const int before = t().scrollV();
    for (auto& l : numbered(20, "more ")) v->addTrace(l);
    EXPECT_GT(t().scrollV(), before);
    EXPECT_EQ(t().scrollV(), t().maxScrollV() - 5);
}

TEST_F(ShowTraceTest, TheWheelLeavesFollowingOn) {
    auto v = viewer(numbered(60));
    auto t = [&]() -> rt::TextField& { return *v->textField(); };
    ASSERT_TRUE(v->following());
    // Unlike the button to the beginning, the wheel moves the view without giving up following, so
    // the position holds only until the next line arrives.
    host->wheel(100, 50, 3);  // toward the start
    EXPECT_LT(t().scrollV(), t().maxScrollV() - 5) << "the wheel scrolled";
    EXPECT_TRUE(v->following());
    v->addTrace("next");
    EXPECT_EQ(t().scrollV(), t().maxScrollV() - 5) << "the next line brings the view back to the end";
}

TEST_F(ShowTraceTest, MarkupInALineIsShownAsWrittenAndCopiedAsTraced) {
    // The line mixes tags, an entity and a closing paragraph tag. If it reached the field
    // unescaped, it would lose characters or split into two blocks.
    const std::string line = "<b>not bold</b> &amp; <font color=\"#ff0000\">x</font> </p><p>";
    auto v = viewer({line});
    EXPECT_EQ(v->textField()->text(), line);
    EXPECT_EQ(v->textField()->numLines(), 1) << "a closing tag in a line starts no block";
    clickOn(*v->copyBtn);
    EXPECT_EQ(rt::Clipboard::text(), line + "\n");
}

TEST_F(ShowTraceTest, AFilterShowsMatchingLinesAndItsClearShowsEveryLine) {
    auto v = viewer({"abc one", "two", "xabcx three"});
    // The filter row is closed at first, so it has to be opened before Go or Clear can be clicked.
    clickOn(*v->filterBtn);
    ASSERT_TRUE(v->filterGoBtn->visible()) << "Filter opens its row";
    type(*v->filterText, "abc");
    clickOn(*v->filterGoBtn);
    EXPECT_TRUE(v->filterApplied());
    // The filter matches anywhere in a line: "xabcx three" has the text in its middle.
    EXPECT_EQ(shown(*v), "abc one|xabcx three|");
    v->addTrace("new abc");
    v->addTrace("new other");
    // New lines pass through the applied filter as they arrive. "new other" is held back from view
    // but not lost, as the next filter shows.
    EXPECT_EQ(shown(*v), "abc one|xabcx three|new abc|");

    // A second Go filters the held lines, not the filtered view.
    type(*v->filterText, "o");
    clickOn(*v->filterGoBtn);
    // "two" and "new other" were hidden by the filter "abc" and come back, since both contain an
    // "o". "xabcx three" and "new abc" do not, so they go.
    EXPECT_EQ(shown(*v), "abc one|two|new other|");
    EXPECT_TRUE(v->following());

    clickOn(*v->filterClearBtn);
    EXPECT_FALSE(v->filterApplied());
    EXPECT_EQ(v->filterText->text(), "");
    // Clearing restores the order of arrival, including the line that came in while it was
    // filtered out.
    EXPECT_EQ(shown(*v), "abc one|two|xabcx three|new abc|new other|");
    clickOn(*v->filterClearBtn);
    EXPECT_EQ(shown(*v), "abc one|two|xabcx three|new abc|new other|") << "no filter: the lines stay";
}

TEST_F(ShowTraceTest, ClearingUnderAFilterLeavesOnlyLaterLines) {
    auto overlay = std::make_shared<StatsPanels>(app.get());
    overlay->addTrace("logged");
    // Passing the overlay ties the viewer's Clear to the overlay's log. The overlay itself is
    // never shown here.
    auto v = std::make_shared<ShowTrace>(app.get(), std::vector<std::string>{"old abc", "old"}, overlay.get());
    app->addChild(v);
    clickOn(*v->filterBtn);
    type(*v->filterText, "abc");
    clickOn(*v->filterGoBtn);
    clickOn(*v->clearBtn);
    EXPECT_TRUE(v->shownLines().empty());
    EXPECT_TRUE(v->filterApplied()) << "the filter stays applied";
    EXPECT_TRUE(overlay->traceLog().empty()) << "the overlay's log is emptied too";
    // One later line matches the filter and one does not. Removing the filter must bring up both
    // and neither of the old ones, which proves that Clear emptied the held lines and not just the
    // view.
    v->addTrace("later abc");
    v->addTrace("later");
    clickOn(*v->filterClearBtn);
    EXPECT_EQ(shown(*v), "later abc|later|");
}

TEST_F(ShowTraceTest, SearchWrapsAroundInBothDirections) {
    auto v = viewer({"find me", "nothing", "find me again"});
    auto t = [&]() -> rt::TextField& { return *v->textField(); };
    clickOn(*v->searchBtn);
    ASSERT_TRUE(v->searchNextBtn->visible());
    type(*v->searchText, "find");
    // A line break counts as one character in the field's indices, so the second match starts at 7
    // + 1 + 7 + 1 = 16.
    const int first = 0, second = static_cast<int>(std::string("find me\rnothing\r").size());
    clickOn(*v->searchNextBtn);
    EXPECT_EQ(t().selectionBeginIndex(), first);
    EXPECT_EQ(t().selectionEndIndex(), first + 4);
    EXPECT_EQ(stage().focus(), &t()) << "the match takes the focus";
    // Each search goes on from the current selection, so the order of these clicks matters:
    // forward to the second match, forward around to the first, back around to the second, back to
    // the first.
    clickOn(*v->searchNextBtn);
    EXPECT_EQ(t().selectionBeginIndex(), second);
    clickOn(*v->searchNextBtn);
    EXPECT_EQ(t().selectionBeginIndex(), first) << "past the last match, the first";
    clickOn(*v->searchPrevBtn);
    EXPECT_EQ(t().selectionBeginIndex(), second) << "before the first match, the last";
    clickOn(*v->searchPrevBtn);
    EXPECT_EQ(t().selectionBeginIndex(), first);

    type(*v->searchText, "absent");
    clickOn(*v->searchNextBtn);
    EXPECT_EQ(t().selectionBeginIndex(), first) << "no match changes nothing";
    clickOn(*v->searchClearBtn);
    EXPECT_EQ(v->searchText->text(), "");
    EXPECT_EQ(t().selectionBeginIndex(), first) << "emptying the field keeps the selection";
}

TEST_F(ShowTraceTest, TheLevelButtonStepsAndWrapsTheApplicationsLevel) {
    // Verbose is the level from which the next step wraps to None, so starting here puts the wrap
    // in the first click.
    app->m_traceLevel = mApp::kTraceVerbose;
    auto v = viewer();
    // The label is looked up again on each call, because a level change may give the button a new
    // picture and a kept text field would then be stale.
    auto label = [&] {
        auto box = std::dynamic_pointer_cast<rt::Container>(v->levelBtn->upState());
        auto tf = std::dynamic_pointer_cast<rt::TextField>(box->getChildByName("label"));
        return tf->text();
    };
    EXPECT_EQ(label(), "Level: Verbose");
    const std::pair<int, const char*> steps[] = {
        {mApp::kTraceNone, "Level: None"}, {mApp::kTraceFatal, "Level: Fatal"},
        {mApp::kTraceError, "Level: Error"}, {mApp::kTraceWarning, "Level: Warning"}};
    for (const auto& [level, text] : steps) {
        clickOn(*v->levelBtn);
        EXPECT_EQ(app->m_traceLevel, level);
        EXPECT_EQ(label(), text);
    }
}

TEST_F(ShowTraceTest, ALevelOutsideTheTableGetsALabelAndStepsToNone) {
    // levelLabel must not use such a level as a table index. It falls back to the number, down to
    // both ends of the 32-bit range.
    for (int level : {-7, -1, 6, 99, INT32_MAX, INT32_MIN})
        EXPECT_EQ(ShowTrace::levelLabel(level), "Level: " + std::to_string(level));
    for (int level : {6, 1000, -3}) {
        app->m_traceLevel = level;
        auto v = viewer();
        clickOn(*v->levelBtn);
        // A level outside the table is not counted on by one: 6 goes to None and not to 7, and -3
        // goes to None and not to -2.
        EXPECT_EQ(app->m_traceLevel, mApp::kTraceNone) << "from " << level;
        app->removeChild(v.get());
    }
}

TEST_F(ShowTraceTest, CopyEndsLinesByTheSystemsLineEndAndTakesOnlyFilteredLines) {
    for (const auto& [os, end] : {std::pair<std::string, std::string>{"Linux", "\n"}, {"Windows 10", "\r\n"}}) {
        // The system name is replaced in the current capabilities before the viewer is made, so
        // that each round sees one system from start to end.
        rt::Capabilities::current().os = os;
        auto v = viewer({"a1", "b", "a2"});
        clickOn(*v->copyBtn);
        EXPECT_EQ(rt::Clipboard::text(), "a1" + end + "b" + end + "a2" + end) << os;
        clickOn(*v->filterBtn);
        type(*v->filterText, "a");
        clickOn(*v->filterGoBtn);
        clickOn(*v->copyBtn);
        // With "\r\n" as the line end, the filtered copy is "a1\r\na2\r\n": the last line gets its
        // line end too, and the hidden "b" leaves no gap.
        EXPECT_EQ(rt::Clipboard::text(), "a1" + end + "a2" + end) << os;
        app->removeChild(v.get());
    }
}

TEST_F(ShowTraceTest, LaidOutOnTheDesktopStageWithTheRowsClosed) {
    auto v = viewer();
    EXPECT_EQ(v->area().width, 760);
    EXPECT_EQ(v->area().height, 100);
    // The side buttons are placed from the right edge. A 2-pixel gap and a 28-pixel button give
    // 760 - 2 - 28 = 730, and the text field ends 2 pixels before that, at 728.
    EXPECT_EQ(v->beginBtn->x(), 730);
    EXPECT_EQ(v->clearBtn->y(), 4 * 20);
    EXPECT_EQ(v->copyBtn->x(), 760 - 2 - 70);
    EXPECT_EQ(v->copyBtn->y(), 8 * 20);
    EXPECT_EQ(v->textField()->fieldWidth(), 728);
    EXPECT_EQ(v->searchText->x(), 760 - 2 - 100 - 56);
    EXPECT_EQ(v->filterText->x(), 760 - 8 - 100 - 56);
    EXPECT_TRUE(v->searchBtn->visible());
    EXPECT_FALSE(v->searchNextBtn->visible());
    EXPECT_FALSE(v->filterGoBtn->visible());

    clickOn(*v->searchBtn);
    clickOn(*v->filterBtn);
    ASSERT_TRUE(v->searchNextBtn->visible());
    // Both rows are open at this point, so the checks below show that a new stage size lays the
    // viewer out again and closes them. The side buttons keep their distance from the right edge:
    // 600 - 30 = 570.
    stage().setStageSize(600, 540);
    EXPECT_EQ(v->area().width, 600);
    EXPECT_EQ(v->beginBtn->x(), 570);
    EXPECT_FALSE(v->searchNextBtn->visible()) << "the rows close again";
    EXPECT_FALSE(v->filterGoBtn->visible());
}

TEST_F(ShowTraceTest, OnAMobileDeviceTheViewerIsTallerWithBiggerButtons) {
    // The flag is set before the viewer is made, so the sizes are those of a first layout. The
    // side buttons are now 50 wide, which puts them at 708 instead of 730.
    app->isMobile = true;
    auto v = viewer();
    EXPECT_EQ(v->area().height, 110);
    EXPECT_EQ(v->beginBtn->x(), 760 - 2 - 50);
    EXPECT_EQ(v->minusBtn->y(), 32);
}

TEST_F(ShowTraceTest, TheViewerKeepsABoundedNumberOfLines) {
    auto v = viewer();
    // Three lines over the limit push out "0", "1" and "2", so "3" is the oldest one left.
    for (size_t i = 0; i < ShowTrace::kMaxLines + 3; ++i) v->addTrace(std::to_string(i));
    ASSERT_EQ(v->shownLines().size(), ShowTrace::kMaxLines);
    EXPECT_EQ(v->shownLines().front(), "3");
}

}  // namespace
