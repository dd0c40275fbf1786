/*
 * Keeps parallel lists of button names, callbacks and ids, and turns them into a wrapped row
 * layout whenever the panel comes onto the stage. Layout throws away the shown buttons and builds
 * new ones, measuring each label to size its frame, then paints a background to the height
 * reached. Each button carries its list index as text, and a click turns that text back into an
 * index to find the callback. Leaving the stage drops the buttons but not the lists.
 */
#include "tools/stats/ButtonPanel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Capabilities.h"
#include "platform/core/Log.h"
#include "platform/core/Stage.h"
#include "tools/stats/PanelKit.h"

ButtonPanel::ButtonPanel(mApp* app, int stageWidth, bool canResizeWithStage, double scaleX, double scaleY)
    : mTheApp(app), mCanResizeWithStage(canResizeWithStage), mScaleX(scaleX), mScaleY(scaleY) {
    const double dpi = rt::Capabilities::current().screenDPI;
    // The density factor is capped at 2. At scale 1 and 96 dpi, 11 * 1.33 = 14.67 rounds up to 15.
    mFontSize = static_cast<int>(std::ceil(scaleX * kDefaultFontSize * std::min(dpi / 72.0, 2.0)));
    mOrigStageWidth = stageWidth != 0 ? stageWidth : this->stageWidth();
    addEventListener(rt::ev::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) onShow();
    });
    addEventListener(rt::ev::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) onHide();
    });
}

ButtonPanel::~ButtonPanel() = default;

int ButtonPanel::stageWidth() const {
    rt::Stage* s = statskit::stageOf(this);
    return s ? static_cast<int>(s->stageWidth()) : 0;
}

// The three lists must grow together, because one index reads all of them. The new button appears
// at the next layout, not at once.
int ButtonPanel::addButton(const std::string& name, Callback callback, int id) {
    mButtonNames.push_back(name);
    mButtonCallbacks.push_back(std::move(callback));
    mButtonIds.push_back(id);
    return static_cast<int>(mButtonNames.size()) - 1;
}

void ButtonPanel::onShow() {
    // The placeholder is a real registration, so it stays first in the lists when buttons are
    // added later.
    if (mButtonNames.empty()) addButton("Button Panel Empty", [](std::optional<int>) {});
    createButtonsAtPosition();
    if (rt::Stage* s = stage(); s && !resizeListener_) {
        resizeListener_ = s->listen(rt::ev::RESIZE, [this](rt::Event&) { onStageResize(); });
    }
}

void ButtonPanel::onHide() {
    resizeListener_.release();
    graphics().clear();
    for (auto& b : buttons_) removeChild(b.get());
    buttons_.clear();
}

void ButtonPanel::onStageResize() {
    if (mResizingWithStage) createButtonsAtPosition();
}

void ButtonPanel::createButtonsAtPosition(std::optional<rt::Rect> rect) {
    mTextHeight = 2 * mFontSize;
    mPaddingH = mFontSize / 4;
    mPaddingV = 1;
    // An explicit rectangle switches off the relayout on stage resize.
    mResizingWithStage = mCanResizeWithStage && !rect;
    if (!rect) {
        const int sw = stageWidth();
        // Half the width difference shifts the row: an original width of 800 on a stage of 1000
        // gives -100.
        mOffsetX = (mOrigStageWidth - sw) / 2;
        rect = rt::Rect{double(mOffsetX), 0, sw * mScaleX, 400 * mScaleY};
    }
    mRect = rect;
    graphics().clear();
    for (auto& b : buttons_) removeChild(b.get());
    buttons_.clear();
    makeButtons();
}

std::shared_ptr<rt::SimpleButton> ButtonPanel::makeButton(size_t index, const std::string& name, int& width,
                                                          int& height) {
    statskit::LabelStyle style{double(mFontSize), colors.txt, "center"};
    auto measure = statskit::makeLabel(name, style, 200, mTextHeight);
    const double w = measure->textWidth() + 5, h = measure->textHeight() + 5;
    const double frameW = w + 2 * mPaddingH, frameH = h + 2 * mPaddingV;
    const double labelW = w + 2 * mPaddingV;
    width = static_cast<int>(frameW);
    height = static_cast<int>(frameH);
    auto display = [&](uint32_t fill) -> rt::DisplayObjectPtr {
        auto box = statskit::frameBox(frameW, frameH, fill);
        box->addChild(statskit::makeLabel(name, style, labelW, mTextHeight));
        return box;
    };
    auto b = statskit::makeButton(display, {colors.btnUp, colors.btnDown, colors.btnOver}, false,
                                  [this, n = std::to_string(index)] { onButtonClick(n); });
    b->setName(std::to_string(index));
    if (mNoFocus) statskit::refuseFocus(*b);
    return b;
}

void ButtonPanel::makeButtons() {
    if (!mRect) return;
    constexpr int gap = 2;
    int x = mOffsetX + gap;
    int y = static_cast<int>(mRect->y) + gap;
    rt::Log::line("left: " + std::to_string(x));
    std::shared_ptr<rt::SimpleButton> last;
    int lastHeight = 0;
    for (size_t i = 0; i < mButtonNames.size(); ++i) {
        int bw = 0, bh = 0;
        auto b = makeButton(i, mButtonNames[i], bw, bh);
        b->setPosition(x, y);
        x += bw + gap;
        // The button is placed first and moved down if it overruns. With offset 0, width 200 and
        // buttons 90 wide, the third starts at 186 and pushes x to 278, so it moves to x 2 on the
        // next row.
        if (x - mOffsetX > mRect->width) {
            y += bh + gap;
            b->setPosition(mOffsetX + gap, y);
            x = mOffsetX + gap + bw + gap;
        }
        addChild(b);
        buttons_.push_back(b);
        last = b;
        lastHeight = bh;
    }
    if (last) {
        // The height is known only after the last button is placed, so the background is drawn
        // here.
        mRect->height = last->y() + lastHeight + gap - mRect->y;
        auto& g = graphics();
        g.beginFill(colors.bg);
        g.drawRect(mRect->x, mRect->y, mRect->width, mRect->height);
        g.endFill();
    }
}

void ButtonPanel::onButtonClick(const std::string& buttonName) {
    size_t index = 0;
    try {
        index = std::stoul(buttonName);
    } catch (...) {
        return;
    }
    if (index >= mButtonCallbacks.size() || !mButtonCallbacks[index]) return;
    // Calling a copy keeps the function alive if the callback adds buttons and the vector
    // reallocates.
    auto fn = mButtonCallbacks[index];
    const int id = mButtonIds[index];
    if (id == -1) fn(std::nullopt);
    else fn(id);
}
