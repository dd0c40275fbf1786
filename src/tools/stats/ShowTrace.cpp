/*
 * Queues trace lines and turns them into the html of one text field, with the controls laid out
 * beside and below it. addTrace only stores a line and marks the text stale; the next frame, or a
 * handler that needs the current text, calls flush to render it. shown_ is what the field
 * displays, and held_ keeps the unfiltered lines while a filter is applied. changeSize builds and
 * places the controls but does not add them; onShow does that when the sprite reaches the stage,
 * and onHide takes them off again. scrolledToEnd decides whether a flush or a new layout also
 * moves the text to its end.
 */
#include "tools/stats/ShowTrace.h"

#include <algorithm>
#include <cmath>

#include "mKit/mApp.h"
#include "platform/base/NumberText.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/services/HostBridges.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextField.h"
#include "platform/base/Utf8.h"
#include "tools/stats/PanelKit.h"
#include "tools/stats/StatsPanels.h"

// The order matters here: the field and its style sheet must exist before renderText fills it, and
// changeSize then sizes it and builds the controls that onShow adds later. A null app or overlay
// is accepted, and the code that uses either one checks it first.
ShowTrace::ShowTrace(mApp* a, std::vector<std::string> lines, StatsPanels* overlay, double scaleX, double scaleY)
    : mScaleX(scaleX), mScaleY(scaleY), app(a), statsPanels(overlay) {
    // Going through pushLine applies the limit to the starting lines too: of 2500 lines given, the
    // last 2000 stay.
    for (auto& l : lines) pushLine(shown_, l);
    text = std::make_shared<rt::TextField>();
    auto sheet = std::make_shared<rt::StyleSheet>();
    sheet->setStyle("p", {{"font-size", rt::numberText(mFontSize) + "px"},
                          {"font-family", "_sans"},
                          {"leading", "-2"},
                          {"text-align", "left"},
                          {"color", "#000000"}});
    text->setStyleSheet(sheet);
    text->setCondenseWhite(true);
    text->setMultiline(true);
    text->setWordWrap(true);
    text->setMouseWheelEnabled(true);
    text->setSelectable(true);
    text->setAlwaysShowSelection(true);
    // Set before changeSize, which then finishes with onEnd, so the viewer opens on the newest
    // lines.
    scrolledToEnd = true;
    renderText();
    changeSize();
    // Acts only when this sprite itself is the target. onShow adds children, and an event about
    // one of them that arrived here would otherwise run onShow again in the middle of its own
    // work.
    addEventListener(rt::ev::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) onShow();
    });
    addEventListener(rt::ev::ENTER_FRAME, [this](rt::Event&) { flush(); });
    addEventListener(rt::ev::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) onHide();
    });
    // The viewer has no stage of its own during construction, so it asks for the runtime's. It
    // therefore listens for resizes even while it is not shown.
    if (rt::Stage* s = statskit::stageOf(nullptr)) {
        resizeListener_ = s->listen(rt::ev::RESIZE, [this](rt::Event&) { onStageResize(); });
    }
}

ShowTrace::~ShowTrace() = default;

std::string ShowTrace::levelLabel(int level) {
    static const char* const labels[] = {"Level: None", "Level: Fatal", "Level: Error",
                                         "Level: Warning", "Level: Info", "Level: Verbose"};
    // A level from outside the table (the host parameter has no bound)
    // shows its number.
    if (level < 0 || level >= static_cast<int>(std::size(labels))) return "Level: " + std::to_string(level);
    return labels[level];
}

// ---------------------------------------------------------------- text

void ShowTrace::pushLine(std::deque<std::string>& lines, const std::string& line) {
    lines.push_back(line);
    while (lines.size() > kMaxLines) lines.pop_front();
}

// Rebuilds the whole field from shown_, one paragraph per line so that the "p" style applies to
// each. It does not scroll; callers that want the end call onEnd afterwards.
void ShowTrace::renderText() {
    // Cleared before any scrolling, because flush and onEnd call each other: the nested flush
    // finds nothing stale and returns, which ends the recursion.
    stale_ = false;
    std::string html;
    for (const auto& l : shown_) html += "<p>" + rt::htmlEscape(l) + "</p>";
    text->setHtmlText(html);
}

// Costs almost nothing when no line has arrived, so handlers call it freely before they read
// scroll positions or text.
void ShowTrace::flush() {
    if (!stale_) return;
    renderText();
    if (scrolledToEnd) onEnd();
}

// With a filter applied, held_ takes every line and shown_ only those that contain filterStr,
// case-sensitively. The two queues are trimmed separately, so a rare match can stay in shown_
// after 2000 later lines have pushed it out of held_; the next filter run or clear rebuilds shown_
// from held_ and drops it.
void ShowTrace::addTrace(const std::string& line) {
    if (filterApplied_) {
        pushLine(held_, line);
        if (line.find(filterStr) != std::string::npos) pushLine(shown_, line);
    } else {
        pushLine(shown_, line);
    }
    stale_ = true;
}

// ---------------------------------------------------------------- layout

std::shared_ptr<rt::SimpleButton> ShowTrace::makeButton(const std::string& label, double w, double h,
                                                        void (ShowTrace::*fn)()) {
    statskit::LabelStyle style{mFontSize, colors.txt, "center"};
    auto display = [&](uint32_t fill) -> rt::DisplayObjectPtr {
        auto box = statskit::frameBox(w, h, fill);
        auto lab = statskit::makeLabel(label, style, w, h);
        // Centres the text by its measured height, less 2 pixels: with a height of 18 and text 14
        // high, y is (18 - 14) / 2 - 2 = 0.
        lab->setY((h - lab->textHeight()) / 2 - 2);
        // setButtonLabel finds the label inside the box by this name.
        lab->setName("label");
        box->addChild(lab);
        return box;
    };
    auto b = statskit::makeButton(display, {colors.btnUp, colors.btnDown, colors.btnOver}, true,
                                  [this, fn] { (this->*fn)(); });
    return b;
}

// Each state has its own box and label, so all three are changed; otherwise the old text would
// come back on a press or when the pointer moves over. The y position is worked out again from
// buttonHeight_, which holds the height the last changeSize gave its buttons.
void ShowTrace::setButtonLabel(rt::SimpleButton& b, const std::string& label) {
    for (const auto& d : {b.upState(), b.overState(), b.downState()}) {
        auto box = std::dynamic_pointer_cast<rt::Container>(d);
        if (!box) continue;
        if (auto lab = std::dynamic_pointer_cast<rt::TextField>(box->getChildByName("label"))) {
            statskit::setLabel(*lab, label);
            lab->setY((buttonHeight_ - lab->textHeight()) / 2 - 2);
        }
    }
}

std::shared_ptr<rt::TextField> ShowTrace::makeInput(double w, double h) {
    auto f = std::make_shared<rt::TextField>();
    f->setType(rt::TextFieldType::Input);
    f->setBorder(true);
    f->setBorderColor(0x000000);
    f->setTextColor(colors.txt);
    f->setSize(w, h);
    return f;
}

// Builds every button and field anew and leaves the sprite without children, so onShow has to
// follow while the viewer is on the stage, as in onStageResize. The filter itself survives a
// rebuild, since it lives in filterStr and held_ and not in the controls.
void ShowTrace::changeSize(std::optional<rt::Rect> area) {
    // Without an app the desktop sizes apply.
    const bool mobile = app && app->isMobile;
    const double viewerH = mobile ? 110 : 100;
    const double bw = mobile ? 50 : 28, bh = mobile ? 30 : 18;
    buttonHeight_ = bh;
    if (!area) {
        rt::Stage* s = statskit::stageOf(this);
        double w = s ? s->stageWidth() : 0;
        // The width of everything on the stage, when there is something.
        if (s && s->width() > 0) w = std::min(w, s->width());
        theRect = rt::Rect{0, 0, w, viewerH};
        resizeWithStage = true;
    } else {
        theRect = *area;
        resizeWithStage = false;
    }
    graphics().clear();
    // The old controls must go before the members are overwritten; they would otherwise stay as
    // children underneath the new ones.
    removeChildren();

    // Horizontal positions count back from the right edge W, and each row is one button height
    // plus the gap g. At scale 1 with the desktop sizes g is 2, so row(3) is 3 * (2 + 18) = 60.
    const double W = std::trunc(theRect.width * mScaleX), g = std::trunc(2 * mScaleX);
    auto row = [&](int k) { return k * (g + bh); };
    auto place = [](const rt::DisplayObjectPtr& o, double x, double y) { o->setPosition(x, y); };
    // The backing of an input field: a plain fill, no frame line.
    auto fieldBacking = [this](double w, double h) {
        auto box = std::make_shared<rt::Sprite>();
        box->graphics().beginFill(colors.btnUp);
        box->graphics().drawRect(0, 0, w, h);
        box->graphics().endFill();
        return box;
    };

    // The paging column. With W 800, g 2 and bw 28 its x is 800 - 2 - 28 = 770.
    beginBtn = makeButton("&lt;&lt;", bw, bh, &ShowTrace::onBegin);
    minusBtn = makeButton("&lt;", bw, bh, &ShowTrace::onPageUp);
    plusBtn = makeButton("&gt;", bw, bh, &ShowTrace::onPageDown);
    endBtn = makeButton("&gt;&gt;", bw, bh, &ShowTrace::onEnd);
    clearBtn = makeButton("X", bw, bh, &ShowTrace::onClear);
    place(beginBtn, W - g - bw, row(0));
    place(minusBtn, W - g - bw, row(1));
    place(plusBtn, W - g - bw, row(2));
    place(endBtn, W - g - bw, row(3));
    place(clearBtn, W - g - bw, row(4));

    // From the right: the toggle, clear, next, the 60-pixel input on its backing, then previous.
    // These controls touch, so only one g is subtracted: with W 800 and bw 28 they start at 758,
    // 730, 702, 642 and 614.
    searchBtn = makeButton("Search", 40, bh, &ShowTrace::onSearchToggle);
    searchClearBtn = makeButton("X", bw, bh, &ShowTrace::onSearchClear);
    searchNextBtn = makeButton("&gt;", bw, bh, &ShowTrace::onSearchNext);
    searchPrevBtn = makeButton("&lt;", bw, bh, &ShowTrace::onSearchPrev);
    searchText = makeInput(60, bh);
    searchBg = fieldBacking(60, bh);
    place(searchBtn, W - g - 40, row(5));
    place(searchClearBtn, W - g - 40 - bw, row(5));
    place(searchNextBtn, W - g - 40 - 2 * bw, row(5));
    place(searchText, W - g - 100 - 2 * bw, row(5));
    place(searchBg, W - g - 100 - 2 * bw, row(5));
    place(searchPrevBtn, W - g - 100 - 3 * bw, row(5));

    // Here each further control subtracts one more g, which leaves a gap between neighbours: with
    // W 800, g 2 and bw 28 they start at 758, 728, 698 and 636.
    filterBtn = makeButton("Filter", 40, bh, &ShowTrace::onFilterToggle);
    filterClearBtn = makeButton("X", bw, bh, &ShowTrace::onFilterClear);
    filterGoBtn = makeButton("Go", bw, bh, &ShowTrace::onFilterGo);
    filterText = makeInput(60, bh);
    filterBg = fieldBacking(60, bh);
    place(filterBtn, W - g - 40, row(6));
    place(filterClearBtn, W - 2 * g - 40 - bw, row(6));
    place(filterGoBtn, W - 3 * g - 40 - 2 * bw, row(6));
    place(filterText, W - 4 * g - 100 - 2 * bw, row(6));
    place(filterBg, W - 4 * g - 100 - 2 * bw, row(6));

    // The label is read from the app at every rebuild, so it also picks up a level that was
    // changed elsewhere.
    levelBtn = makeButton(levelLabel(app ? app->m_traceLevel : 0), 70, bh, &ShowTrace::onLevel);
    copyBtn = makeButton("Copy All", 70, bh, &ShowTrace::onCopy);
    place(levelBtn, W - g - 70, row(7));
    place(copyBtn, W - g - 70, row(8));

    text->setPosition(theRect.x, theRect.y);
    // The text ends one gap before the paging column. Without a stage W is 0 and the difference is
    // negative, so it is held at 0.
    text->setSize(std::max(0.0, W - 2 * g - bw), theRect.height);
    if (scrolledToEnd) onEnd();
}

// Switches one row's extra controls together; the Search and Filter buttons themselves are not
// touched. The toggles rely on this, as they read the state of the whole row from a single
// control.
void ShowTrace::setRowVisible(bool search, bool on) {
    if (search) {
        for (const rt::DisplayObjectPtr& o : {rt::DisplayObjectPtr(searchNextBtn), rt::DisplayObjectPtr(searchPrevBtn),
                                              rt::DisplayObjectPtr(searchClearBtn), rt::DisplayObjectPtr(searchBg),
                                              rt::DisplayObjectPtr(searchText)})
            if (o) o->setVisible(on);
    } else {
        for (const rt::DisplayObjectPtr& o : {rt::DisplayObjectPtr(filterGoBtn), rt::DisplayObjectPtr(filterClearBtn),
                                              rt::DisplayObjectPtr(filterBg), rt::DisplayObjectPtr(filterText)})
            if (o) o->setVisible(on);
    }
}

// Paints the backing and adds the controls that the last changeSize made. Each input's backing
// comes before the input in the list, because later children are drawn on top.
void ShowTrace::onShow() {
    auto& g = graphics();
    g.clear();
    g.beginFill(colors.bg);
    g.drawRect(theRect.x, theRect.y, theRect.width, theRect.height);
    g.endFill();
    for (const rt::DisplayObjectPtr& o :
         {rt::DisplayObjectPtr(text), rt::DisplayObjectPtr(beginBtn), rt::DisplayObjectPtr(minusBtn),
          rt::DisplayObjectPtr(plusBtn), rt::DisplayObjectPtr(endBtn), rt::DisplayObjectPtr(clearBtn),
          rt::DisplayObjectPtr(searchBtn), rt::DisplayObjectPtr(filterBtn), rt::DisplayObjectPtr(levelBtn),
          rt::DisplayObjectPtr(copyBtn), rt::DisplayObjectPtr(searchNextBtn), rt::DisplayObjectPtr(searchPrevBtn),
          rt::DisplayObjectPtr(searchClearBtn), rt::DisplayObjectPtr(searchBg), rt::DisplayObjectPtr(searchText),
          rt::DisplayObjectPtr(filterGoBtn), rt::DisplayObjectPtr(filterClearBtn), rt::DisplayObjectPtr(filterBg),
          rt::DisplayObjectPtr(filterText)})
        if (o) addChild(o);
    // Both rows start folded each time the viewer is shown or laid out again on the stage.
    setRowVisible(true, false);
    setRowVisible(false, false);
}

// The members still own the controls, so a later onShow can add the same ones again.
void ShowTrace::onHide() {
    graphics().clear();
    removeChildren();
}

// A viewer with a fixed area ignores the stage size. Off the stage only the layout is renewed, and
// the children wait for onShow.
void ShowTrace::onStageResize() {
    if (!resizeWithStage) return;
    changeSize();
    if (stage()) onShow();
}

// ---------------------------------------------------------------- scrolling

void ShowTrace::onBegin() {
    flush();
    text->setScrollV(1);
    scrolledToEnd = false;
}

void ShowTrace::onPageUp() {
    flush();
    text->setScrollV(text->scrollV() - (text->bottomScrollV() - text->scrollV()));
    scrolledToEnd = false;
}

void ShowTrace::onPageDown() {
    flush();
    text->setScrollV(text->scrollV() + (text->bottomScrollV() - text->scrollV()));
    scrolledToEnd = text->scrollV() > text->bottomScrollV() - 5;
}

void ShowTrace::onEnd() {
    flush();
    text->setScrollV(text->maxScrollV() - 5);
    scrolledToEnd = true;
}

// An applied filter stays in force, so later lines are still tested against it; held_ is emptied
// as well, or clearing the filter would bring the old lines back. The text is rendered directly
// because flush does nothing when no new line is waiting.
void ShowTrace::onClear() {
    shown_.clear();
    if (filterApplied_) held_.clear();
    renderText();
    scrolledToEnd = true;
    if (statsPanels) statsPanels->clearTrace();
}

// ---------------------------------------------------------------- search

void ShowTrace::onSearchToggle() { setRowVisible(true, !searchClearBtn->visible()); }

// Selects the next match in the shown text, wrapping to the start after the last one. In "abab"
// with the first "ab" selected, the search for "ab" starts at 1 and finds 2; pressed again it
// starts at 3, finds nothing and wraps to 0.
void ShowTrace::onSearchNext() {
    flush();
    // Both texts are decoded because selection indexes count characters, while a UTF-8 string
    // counts bytes: one "é" before a match would shift a byte index by one.
    const std::u32string needle = rt::utf8::decode(searchText->text());
    if (needle.empty()) return;
    const std::u32string hay = rt::utf8::decode(text->text());
    // With text selected, from one past the selection's start, so that a
    // match right after the selected one is found too; with nothing
    // selected, from the caret, so that a match right there is found.
    const int begin = text->selectionBeginIndex();
    const bool selected = text->selectionEndIndex() > begin;
    const size_t from = std::min(hay.size(), size_t(begin) + (selected ? 1 : 0));
    size_t at = hay.find(needle, from);
    // A search that began at 0 has already covered everything, so only a later start wraps.
    if (at == std::u32string::npos && from > 0) at = hay.find(needle, 0);
    if (at == std::u32string::npos) return;
    if (rt::Stage* s = text->stage()) s->setFocus(text.get());
    text->setSelection(static_cast<int>(at), static_cast<int>(at + needle.size()));
}

// Finds the last match that starts before the selection or caret, else wraps to the last one in
// the text. In "abab" with the selection at 2, rfind from 1 gives 0; from there the wrap gives 2.
void ShowTrace::onSearchPrev() {
    flush();
    const std::u32string needle = rt::utf8::decode(searchText->text());
    if (needle.empty()) return;
    const std::u32string hay = rt::utf8::decode(text->text());
    const int begin = text->selectionBeginIndex();
    size_t at = std::u32string::npos;
    // At index 0 nothing lies before, and the subtraction would wrap round to a huge position, so
    // this step is left out.
    if (begin > 0) at = hay.rfind(needle, size_t(begin) - 1);
    if (at == std::u32string::npos && size_t(begin) < hay.size()) at = hay.rfind(needle);
    if (at == std::u32string::npos) return;
    if (rt::Stage* s = text->stage()) s->setFocus(text.get());
    text->setSelection(static_cast<int>(at), static_cast<int>(at + needle.size()));
}

void ShowTrace::onSearchClear() { searchText->setText(""); }

// ---------------------------------------------------------------- filter

void ShowTrace::onFilterToggle() { setRowVisible(false, !filterGoBtn->visible()); }

// Narrows the shown lines to those that contain the typed text. Running it again with another text
// starts from all held lines, not from the last result.
void ShowTrace::onFilterGo() {
    filterStr = filterText->text();
    // Only the first run saves the lines. Saving again would replace the full list with the
    // filtered one and lose the rest.
    if (!filterApplied_) {
        held_ = shown_;
        filterApplied_ = true;
    }
    shown_.clear();
    for (const auto& l : held_)
        if (l.find(filterStr) != std::string::npos) shown_.push_back(l);
    renderText();
    onEnd();
}

// Puts back the held lines, including those that arrived during the filter. With no filter applied
// it only empties the input and goes to the end.
void ShowTrace::onFilterClear() {
    filterText->setText("");
    filterStr.clear();
    if (filterApplied_) {
        shown_ = std::move(held_);
        // A moved-from deque has no specified content, so it is emptied explicitly.
        held_.clear();
        filterApplied_ = false;
        renderText();
    }
    onEnd();
}

// ---------------------------------------------------------------- level and copy

void ShowTrace::onLevel() {
    if (!app) return;
    int level = app->m_traceLevel + 1;
    if (level > mApp::kTraceVerbose || level < mApp::kTraceNone) level = mApp::kTraceNone;
    app->m_traceLevel = level;
    setButtonLabel(*levelBtn, levelLabel(level));
}

// Copies from shown_ and not from the field, so the lines are unescaped and include those not yet
// rendered. With a filter applied only the matching lines are copied. Every line, the last one
// too, gets the platform's line ending.
void ShowTrace::onCopy() {
    const bool windows = rt::Capabilities::current().os.find("Windows") != std::string::npos;
    const char* end = windows ? "\r\n" : "\n";
    std::string out;
    for (const auto& l : shown_) out += l + end;
    rt::Clipboard::setText(out);
}
