// Screen layout: which art editions load, where the root layer and every
// top-level screen go, the letterbox bars and the resize handling.
#include <algorithm>

#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "mKit/mSprite.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "shell/Hogpile.h"
#include "shell/ProgramMovie.h"

std::pair<int, int> Hogpile::stageSizeFor(rt::DeviceProfile profile) {
    if (profile == rt::DeviceProfile::DualScreen) return {1024, 912};
    return {760, 540};
}

// Asking for the name also has an effect: when the choice falls to the large edition,
// useLargeArtwork is switched on, and nothing here switches it off again.
std::string Hogpile::mainArtFile() {
    if (useDualArtwork) return "hogpile_Bipane.reel";
    // The program movie's authored width, not the stage's.
    if (ProgramMovie::authoredWidth() == 760) return "hogpile.reel";
    useLargeArtwork = true;
    return "hogpile_LRG.reel";
}

// The live stage decides here, with any fraction of its width dropped. With no stage yet the large
// edition is chosen.
std::string Hogpile::farmArtFile() const {
    if (useDualArtwork) return "wallow_Bipane.reel";
    const rt::Stage* s = stage();
    if (s && static_cast<int>(s->stageWidth()) == 760) return "wallow.reel";
    return "wallow_LRG.reel";
}

// The order of the tests matters: a phone with DWIDTH 1280 takes {64, 20} because the phone tests
// come before the {128, 4} one.
rt::Point Hogpile::layoutOffset() const {
    if (useDualArtwork) return {93, 7};
    if (isIOS && isPhone) return screenWidth == 1136 ? rt::Point{88, 17} : rt::Point{0, 17};
    if (isPhone) return DWIDTH == 1280 ? rt::Point{64, 20} : rt::Point{0, 20};
    if (DWIDTH == 1280) return {128, 4};
    if (DWIDTH == 760) return {0, 0};
    return {0, 20};
}

void Hogpile::placeRootLayer() {
    // The flag is set only once display exists, so a call that comes too early can be repeated;
    // after that the layer is placed once.
    if (rootPlaced_ || !display) return;
    rootPlaced_ = true;
    if (isIOS && isPhone && screenWidth == 1136) {
        if (rt::Stage* s = stage()) {
            s->setScaleMode(rt::ScaleMode::NoScale);
            s->setAlign("TL");
        }
        // With width 1136 the inset is (1136 - 1060) / 2 = 38, so the left bar spans -62 to 38 and
        // the right one starts at 1098.
        buildBars(100, 0);
    }
    const rt::Point at = layoutOffset();
    display->setPositionXY(static_cast<int>(at.x), static_cast<int>(at.y));
}

// A length of zero or less falls back to the measured size. Bars from an earlier call are removed
// first, so repeated calls don't pile them up.
void Hogpile::buildBars(int extraWidth, int extraHeight, int acrossLength, int downLength, uint32_t colour) {
    int w = screenWidth, h = screenHeight;
    if (screenWidth != 1136) {
        const rt::Stage* s = stage();
        if (!s) {
            if (auto* r = rt::Runtime::currentOrNull()) s = &r->stage();
        }
        w = s ? static_cast<int>(s->stageWidth()) : 0;
        h = s ? static_cast<int>(s->stageHeight()) : 0;
        // Width is taken as the longer side: a stage reporting 540 by 760 is laid out as 760 by
        // 540.
        if (h > w) std::swap(w, h);
    }
    const int down = downLength > 0 ? downLength : h;
    const int across = acrossLength > 0 ? acrossLength : w;
    if (!bars)
        bars.emplace();
    else
        cleanupBars();
    auto addBar = [&](int x, int y, int bw, int bh) {
        auto bar = mSprite::make<mSprite>(0, this);
        bar->setWidth(bw);
        bar->setHeight(bh);
        bar->setBgColor(colour & 0xFFFFFF, 1);
        bar->setPositionXY(x, y);
        addChild(bar);
        bars->push_back(bar);
    };
    if (extraWidth > 0) {
        const int inset = (screenWidth - 1060) / 2;
        addBar(isIOS ? inset - extraWidth : -extraWidth, 0, extraWidth, down);
        addBar(isIOS ? screenWidth - inset : w, 0, extraWidth, down);
    }
    if (extraHeight > 0) {
        addBar(0, -extraHeight, across, extraHeight);
        addBar(0, h, across, extraHeight);
    }
}

void Hogpile::cleanupBars() {
    if (!bars) return;
    for (auto& bar : *bars)
        if (bar && bar->parent()) bar->parent()->removeChild(bar.get());
    bars->clear();
}

void Hogpile::moveBarsUp() {
    if (!bars) return;
    for (auto& bar : *bars) addChild(bar);
}

// The offset is added to the object's present position, so passing the same object twice shifts it
// twice: with dual artwork, x 10 becomes 103, then 196.
void Hogpile::myAddChild(const std::shared_ptr<rt::DisplayObject>& object) {
    if (!object) return;
    addChild(object);
    const rt::Point shift = layoutOffset();
    object->setX(object->x() + shift.x);
    object->setY(object->y() + shift.y);
    // The system message is added again without a second shift, then the bars, which keeps both
    // above the new object.
    if (sysDlgMc && sysDlgMc != object) addChild(sysDlgMc);
    moveBarsUp();
}

void Hogpile::onWrapperResized() {
    if (!wrapperH && !isApp) return;
    if (isIOS || isAndroid) return;
    if (isFullScreen() && !isApp) {
        buildBars(200, 200, DWIDTH + 100, DHEIGHT + 100, 0x000000);
        return;
    }
    rt::NativeWindow* win = applicationWindow();
    if (!win) return;
    // The listener calls this same method, so the flag keeps each resize from registering another
    // one.
    if (!nativeWindowResizeSet) {
        nativeWindowResizeSet = true;
        windowResize_ = win->listen(rt::ev::RESIZE, [this](rt::Event&) { onWrapperResized(); });
    }
    const int ww = static_cast<int>(win->bounds.width), wh = static_cast<int>(win->bounds.height);
    if (DWIDTH <= 0 || DHEIGHT <= 0) return;
    // For a 760 by 540 layout, a 1000 by 600 window gives content width 844 and side bars of 156.
    // At 800 by 600, 844 doesn't fit, so the height becomes 568 and the bars above and below get
    // 32.
    int contentWidth = static_cast<int>(static_cast<double>(DWIDTH) / DHEIGHT * wh);
    int contentHeight = wh;
    int extraWidth = ww - contentWidth, extraHeight = 0;
    if (contentWidth > ww) {
        contentWidth = ww;
        contentHeight = static_cast<int>(static_cast<double>(DHEIGHT) / DWIDTH * ww);
        extraWidth = 0;
        extraHeight = wh - contentHeight;
    }
    // In a small window the bars still run at least the full layout's length.
    contentWidth = std::max(contentWidth, DWIDTH);
    contentHeight = std::max(contentHeight, DHEIGHT);
    buildBars(extraWidth, extraHeight, contentWidth, contentHeight, 0xA0A0A0);
}

void Hogpile::onFullscreenChange(rt::Event&) {
    if (!fullScreenButton) return;
    const rt::Stage* s = stage();
    const bool began = s && s->displayState() != rt::DisplayState::Normal;
    const char* key = began ? "f1fullScreen_mBtn2" : "f1fullScreen_mBtn";
    // The English text is used only when no localized label could be set.
    if (!localizeButton(fullScreenButton.get(), key))
        fullScreenButton->setButtonText(began ? "Exit full screen" : "Enter full screen");
}
