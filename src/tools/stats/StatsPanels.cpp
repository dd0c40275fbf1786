/*
 * Runs a developer overlay that holds at most one panel, a button that cycles through the panels,
 * and timed message boxes. Going on stage leads to onShow, which builds the button, opens the
 * panel recorded in mCurStats and starts the stacking timer. Leaving the stage leads to onHide,
 * which takes those down but keeps mCurStats, the trace log and the registered buttons, so a later
 * showing resumes where it stopped. Panels are built only in setCurPanel, afresh from that stored
 * state.
 */
#include "tools/stats/StatsPanels.h"

#include <algorithm>
#include <cmath>

#include "mKit/mApp.h"
#include "mKit/mTimer.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Stage.h"
#include "platform/text/TextField.h"
#include "tools/stats/PanelKit.h"
#include "tools/stats/ShowTrace.h"
#include "tools/stats/Stats.h"

void StatsPanels::installAsAppOverlay() {
    mApp::setStatsPanelsFactory(
        {[](mApp& app) -> std::shared_ptr<rt::DisplayObject> { return std::make_shared<StatsPanels>(&app); },
         // The log keeps the plain line; the viewer escapes what it shows.
         [](rt::DisplayObject& overlay, const std::string& line) {
             // The hook receives the overlay as a plain display object, so an overlay of another
             // class is passed over.
             if (auto* p = dynamic_cast<StatsPanels*>(&overlay)) p->addTrace(line);
         }});
}

StatsPanels::StatsPanels(mApp* a, int panel, double scaleX, double scaleY)
    : mTheApp(a), mScaleX(scaleX), mScaleY(scaleY), mCurStats(panel) {
    const double dpi = rt::Capabilities::current().screenDPI;
    // The resolution factor is capped at 2 and the result truncated: at scale 1, 96 dpi gives 11 *
    // 1.33 = 14, and 200 dpi gives 22.
    mFontSize = static_cast<int>(scaleX * kDefaultFontSize * std::min(dpi / 72.0, 2.0));
    addEventListener(rt::ev::ADDED_TO_STAGE, [this](rt::Event& e) {
        // keepInFront takes the overlay off its parent and puts it back; without the flag, that
        // would tear down and rebuild the open panel.
        if (e.target() == this && !mForcingOnTop) onShow();
    });
    addEventListener(rt::ev::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this && !mForcingOnTop) onHide();
    });
}

// Defined here because the header only forward-declares mTimer, and a unique_ptr needs the
// complete type to destroy it.
StatsPanels::~StatsPanels() = default;

int StatsPanels::stageWidth() const {
    rt::Stage* s = statskit::stageOf(this);
    return s ? static_cast<int>(s->stageWidth()) : 0;
}

int StatsPanels::stageHeight() const {
    rt::Stage* s = statskit::stageOf(this);
    return s ? static_cast<int>(s->stageHeight()) : 0;
}

// ---------------------------------------------------------------- registrations and log

void StatsPanels::setAlwaysSaveTrace(bool on) {
    mAlwaysSaveTrace = on;
    if (!on) mAllTrace.clear();
}

// The three vectors run in parallel, one index per button. The returned index shifts when an
// earlier button is removed, and an open button panel shows the new entry only once setCurPanel
// rebuilds it.
int StatsPanels::addButton(const std::string& name, Callback callback, int id) {
    mButtonNames.push_back(name);
    mButtonCallbacks.push_back(std::move(callback));
    mButtonIds.push_back(id);
    return static_cast<int>(mButtonNames.size()) - 1;
}

void StatsPanels::removeButton(const std::string& name) {
    auto it = std::find(mButtonNames.begin(), mButtonNames.end(), name);
    if (it == mButtonNames.end()) return;
    // The index is taken before the erase, which invalidates the iterator. With duplicate names
    // only the first entry goes.
    const auto i = it - mButtonNames.begin();
    mButtonNames.erase(it);
    mButtonCallbacks.erase(mButtonCallbacks.begin() + i);
    mButtonIds.erase(mButtonIds.begin() + i);
}

void StatsPanels::addTrace(const std::string& line) {
    if (mAlwaysSaveTrace) {
        mAllTrace.push_back(line);
        while (mAllTrace.size() > kMaxTraceLines) mAllTrace.pop_front();
    }
    // An open viewer gets the line even when the log is off; a viewer opened later starts from the
    // log's copy.
    if (mCurStats == kPanelTrace && mShowTrace) mShowTrace->addTrace(line);
}

// ---------------------------------------------------------------- panels

void StatsPanels::closePanel() {
    // mCurStats is left alone here, so the panel number can name a panel that is not open; hence
    // addTrace also tests the pointer.
    if (mStatsPanel) removeChild(mStatsPanel.get());
    if (mButtonPanel) removeChild(mButtonPanel.get());
    if (mShowTrace) removeChild(mShowTrace.get());
    mStatsPanel.reset();
    mButtonPanel.reset();
    mShowTrace.reset();
}

void StatsPanels::setCurPanel(int panel) {
    closePanel();
    mCurStats = panel;
    switch (panel) {
        case kPanelStats:
            mStatsPanel = std::make_shared<Stats>(mSimpleStats, mTheApp);
            addChild(mStatsPanel);
            break;
        case kPanelButtons: {
            mButtonPanel = std::make_shared<ButtonPanel>(mTheApp, 0, false, mScaleX, mScaleY);
            mButtonPanel->setNoFocus(mNoFocus);
            for (size_t i = 0; i < mButtonNames.size(); ++i)
                mButtonPanel->addButton(mButtonNames[i], mButtonCallbacks[i], mButtonIds[i]);
            addChild(mButtonPanel);
            auto rect = mButtonPanel->getButtonRect();
            // The button only ever moves down here: at y 120, a rectangle ending at 140 pushes it
            // to 145, while one ending at 100 leaves it. It returns to 120 when onShow builds it
            // anew.
            if (mNextPanelBtn && rect && rect->bottom() + 5 > mNextPanelBtn->y())
                mNextPanelBtn->setY(rect->bottom() + 5);
            break;
        }
        case kPanelTrace: {
            std::vector<std::string> lines;
            if (mAlwaysSaveTrace) lines.assign(mAllTrace.begin(), mAllTrace.end());
            mShowTrace = std::make_shared<ShowTrace>(mTheApp, std::move(lines), this, mScaleX, mScaleY);
            addChild(mShowTrace);
            break;
        }
        default:
            break;
    }
    // The button stays above the panel.
    if (mNextPanelBtn && mNextPanelBtn->parent() == this) setChildIndex(mNextPanelBtn.get(), numChildren() - 1);
}

void StatsPanels::setSimpleStats(bool on) {
    mSimpleStats = on;
    // Stats takes the mode in its constructor, so an open monitor has to be rebuilt.
    if (mCurStats == kPanelStats) setCurPanel(kPanelStats);
}

// ---------------------------------------------------------------- showing and hiding

std::shared_ptr<rt::TextField> StatsPanels::makeLabel(const std::string& html, double size, uint32_t colour) {
    statskit::LabelStyle style{size, colour, "center"};
    auto label = statskit::makeLabel(html, style, 200, mTextHeight);
    // The label starts 200 wide so that its text can be measured, then takes the text's width plus
    // padding.
    label->setWidth(label->textWidth() + 2 * mPaddingH);
    return label;
}

void StatsPanels::makeNextPanelButton() {
    // These sizes must be set before makeLabel reads them. A font size of 14 gives a height of 25
    // and paddings of 2.
    mTextHeight = static_cast<int>(1.8 * mFontSize);
    mPaddingH = mPaddingV = mFontSize / 5;
    const std::string caption = mTheApp && mTheApp->isMobile ? "Next" : "Next Panel";
    auto display = [&](uint32_t fill) -> rt::DisplayObjectPtr {
        auto label = makeLabel(caption, mFontSize, colors.txt);
        auto box = statskit::frameBox(label->fieldWidth() + 2 * mPaddingH, label->fieldHeight() + 2 * mPaddingV, fill);
        label->setPosition(0, mPaddingV);
        box->addChild(label);
        return box;
    };
    mNextPanelBtn = statskit::makeButton(display, {colors.btnUp, colors.btnDown, colors.btnOver}, false,
                                         [this] { setCurPanel((mCurStats + 1) % kPanelMax); });
    if (mNoFocus) statskit::refuseFocus(*mNextPanelBtn);
}

void StatsPanels::onShow() {
    if (!mNextPanelBtn) {
        makeNextPanelButton();
        mNextPanelBtn->setPosition(mPaddingH, 120);
        addChild(mNextPanelBtn);
    }
    // Comes after the button is added, since setCurPanel may shift the button and raises it above
    // the panel.
    setCurPanel(mCurStats);
    if (!mKeepInFrontTmr)
        mKeepInFrontTmr = std::make_unique<mTimer>(1000, true, [this](double) { keepInFront(); }, mTheApp);
}

void StatsPanels::onHide() {
    if (mKeepInFrontTmr) mKeepInFrontTmr->cancel();
    mKeepInFrontTmr.reset();
    if (mNextPanelBtn) removeChild(mNextPanelBtn.get());
    mNextPanelBtn.reset();
    closePanel();
}

void StatsPanels::keepInFront() {
    rt::Container* p = parent();
    if (!p || p->getChildIndex(this) == p->numChildren() - 1) return;
    // This reference keeps the overlay alive between removeChild and addChild.
    auto self = std::static_pointer_cast<rt::DisplayObject>(shared_from_this());
    mForcingOnTop = true;
    p->removeChild(this);
    p->addChild(self);
    mForcingOnTop = false;
}

void StatsPanels::changeScale(double scaleX, double scaleY) {
    mScaleX = scaleX;
    mScaleY = scaleY;
    const double dpi = rt::Capabilities::current().screenDPI;
    mFontSize = static_cast<int>(std::ceil(scaleX * dpi * kDefaultFontSize / 72.0));
    if (mNextPanelBtn) {
        // Sizes are fixed when the button and panel are built, so both are made again; mCurStats
        // brings the same panel back.
        onHide();
        onShow();
    }
}

void StatsPanels::alignNextPanelButtonLeft(bool flag) {
    if (!mNextPanelBtn) return;
    // The button's frame, not its frame line, gives its width.
    auto up = mNextPanelBtn->upState();
    const double w = up ? up->width() - 2 : mNextPanelBtn->width();
    // True puts the button at the right edge, false at the left. On a 760 wide stage with padding
    // 2 and w 80, true gives x 678.
    mNextPanelBtn->setX(flag ? stageWidth() - mPaddingH - w : mPaddingH);
}

// ---------------------------------------------------------------- messages

std::shared_ptr<rt::Sprite> StatsPanels::showMessage(const std::string& text, double ms) {
    auto label = makeLabel(text, 16, colors.messageColor);
    label->setMultiline(true);
    label->setHeight(label->textHeight() + 2 * mPaddingH);
    label->setY(2 * mPaddingV);
    auto box = statskit::frameBox(label->fieldWidth() + 2 * mPaddingH, label->fieldHeight() + 2 * mPaddingV,
                                  colors.messageBg);
    box->addChild(label);
    addChild(box);
    const double bw = label->fieldWidth() + 2 * mPaddingH, bh = label->fieldHeight() + 2 * mPaddingV;
    box->setPosition((stageWidth() - bw) / 2, (stageHeight() - bh) / 2);
    // Messages gone from the overlay give their timers back.
    std::erase_if(messages_, [this](const Message& msg) {
        auto b = msg.box.lock();
        return !b || b->parent() != this;
    });
    Message m;
    m.box = box;
    m.timer = std::make_unique<mTimer>(
        ms, false,
        [this, weak = std::weak_ptr<rt::DisplayObject>(box)](double) {
            if (auto b = weak.lock()) removeMessageSprite(b.get());
        },
        mTheApp);
    messages_.push_back(std::move(m));
    return box;
}

void StatsPanels::removeMessageSprite(const rt::DisplayObject* box) {
    // The parent test makes a second removal do nothing, as when the timer fires after the caller
    // has already removed the box.
    if (box && box->parent() == this) removeChild(box);
}
