// mApp's keyboard and mouse routing: the focus holder and the capture holder
// first, then the application's hooks.
#include <cstdlib>

#include "mKit/mApp.h"
#include "platform/core/Runtime.h"
#include "platform/text/Utf8.h"

#include "mKit/mCompLayer.h"
#include "mKit/mSprite.h"

namespace {
// The one-character text of a character code; a code that is no character
// reads as U+FFFD.
std::string charOf(unsigned code) {
    std::string s;
    rt::utf8::append(s, static_cast<char32_t>(code));
    return s;
}

unsigned parseUnsigned(const std::string& t) {
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end == t.c_str() || *end != '\0' || !(v >= 0) || v > 4294967295.0) return 0;
    return static_cast<unsigned>(v);
}

bool parseFlag(const std::string& t) {
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end == t.c_str() || *end != '\0') return false;
    return v != 0;
}
}  // namespace

// ---------------------------------------------------------------- holders

void mApp::captureMouse(mSpriteIFace* holder) {
    if (mouseCap && mouseCap != holder) {
        mSpriteIFace* old = mouseCap;
        old->onCaptureLost();
    }
    mouseCap = holder;
}

void mApp::releaseMouse() {
    mSpriteIFace* old = mouseCap;
    mouseCap = nullptr;
    if (old) old->onCaptureLost();
}

// ---------------------------------------------------------------- default hooks

bool mApp::onKeyChar(const std::string& ch) {
    mTrace(kTraceVerbose, "Char generated: '" + ch + "'");
    return false;
}

namespace {
mApp::StatsPanelsFactory& overlayFactory() {
    static mApp::StatsPanelsFactory f;
    return f;
}
}  // namespace

void mApp::setStatsPanelsFactory(StatsPanelsFactory factory) { overlayFactory() = std::move(factory); }
const mApp::StatsPanelsFactory& mApp::statsPanelsFactory() { return overlayFactory(); }

void mApp::createStatsPanels() {
    if (m_statsPanels || !statsPanelsFactory().create) return;
    m_statsPanels = statsPanelsFactory().create(*this);
    if (m_statsPanels) addChild(m_statsPanels);
}

void mApp::toggleDebugOverlay() {
    if (!m_statsPanels) {
        createStatsPanels();
    } else {
        if (auto* p = m_statsPanels->parent()) p->removeChild(m_statsPanels.get());
        m_statsPanels = nullptr;
    }
}

bool mApp::onCtrlKey(const std::string& ch) {
    mTrace(kTraceVerbose, "CtrlKey generated: '" + ch + "'");
    if (ch == "S" && m_traceLevel != kTraceNone) {
        // A held key toggles once per press, not per keyboard repeat.
        if (!m_keyIsAutoRepeat) toggleDebugOverlay();
        return true;
    }
    return false;
}

bool mApp::onAltKey(const std::string& ch) {
    mTrace(kTraceVerbose, "AltKey generated: '" + ch + "'");
    return false;
}

bool mApp::onKeyRepeat(const std::string&, unsigned, unsigned, rt::KeyboardEvent&) { return false; }

bool mApp::onKeyPress(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent&) {
    mTrace(kTraceVerbose, "Key pressed: (charCode: " + std::to_string(charCode) +
                              ", keyCode: " + std::to_string(keyCode) + ") '" + ch + "'");
    return false;
}

bool mApp::onKeyRelease(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent&) {
    mTrace(kTraceVerbose, "Key released: (charCode: " + std::to_string(charCode) +
                              ", keyCode: " + std::to_string(keyCode) + ") '" + ch + "'");
    return false;
}

void mApp::onMouseOut() {}
bool mApp::onLButtonUp(int, int) { return false; }
bool mApp::onLButtonDown(int, int) { return false; }
bool mApp::onLDrag(int, int) { return false; }
bool mApp::onMoveMouse(int, int) { return false; }
void mApp::stageResized(rt::Event&) {}

// ---------------------------------------------------------------- keys

void mApp::onStageKeyDown(rt::Event& e) {
    if (auto* k = dynamic_cast<rt::KeyboardEvent*>(&e)) keyDown(*k);
}

void mApp::onStageKeyUp(rt::Event& e) {
    if (auto* k = dynamic_cast<rt::KeyboardEvent*>(&e)) keyUp(*k);
}

void mApp::keyDown(rt::KeyboardEvent& e) {
    if (_appIsPaused) return;
    const unsigned loc = static_cast<unsigned>(e.keyLocation);
    // The same key with the same modifiers and no key-up since: the keyboard
    // repeats a held key. The stored character code plays no part here, as
    // it is cleared after every Alt or Ctrl character.
    const bool sameKeyHeld = e.keyCode == lastKeyCode && e.altKey == lastAltKey && e.ctrlKey == lastMenuKey &&
                             e.shiftKey == lastShiftKey && loc == lastKeyLocation;
    const bool repeat = sameKeyHeld && e.charCode == lastCharCode;
    lastCharCode = e.charCode;
    lastKeyCode = e.keyCode;
    lastAltKey = e.altKey;
    lastMenuKey = e.ctrlKey;
    lastShiftKey = e.shiftKey;
    lastKeyLocation = loc;

    struct AutoRepeatScope {
        bool& flag;
        bool saved;
        AutoRepeatScope(bool& f, bool v) : flag(f), saved(f) { flag = v; }
        ~AutoRepeatScope() { flag = saved; }
    } autoRepeat(m_keyIsAutoRepeat, e.repeat || sameKeyHeld);

    const std::string ch = charOf(e.charCode);
    mSprite* holder = keyCap;
    if (!repeat) {
        bool handled = false;
        if (holder) handled = holder->onKeyPress(ch, e.charCode, e.keyCode, e);
        if (!handled) onKeyPress(ch, e.charCode, e.keyCode, e);
    } else {
        onKeyRepeat(ch, e.charCode, e.keyCode, e);
    }
    if (e.charCode == 0) return;
    if (e.altKey) {
        bool handled = false;
        if (keyCap) handled = keyCap->onAltKey(ch);
        if (!handled) onAltKey(ch);
        lastCharCode = 0;
    } else if (e.ctrlKey) {
        bool handled = false;
        if (keyCap) handled = keyCap->onCtrlKey(ch);
        if (!handled) onCtrlKey(ch);
        lastCharCode = 0;
    } else if (e.charCode != 27 && e.charCode != 127 && e.charCode != 8 && e.charCode != 13) {
        bool handled = false;
        if (keyCap) handled = keyCap->onKeyChar(ch);
        if (!handled) onKeyChar(ch);
    }
}

void mApp::keyUp(rt::KeyboardEvent& e) {
    if (_appIsPaused) return;
    lastCharCode = 0xFFFFFFFFu;
    lastKeyCode = 0xFFFFFFFFu;
    const std::string ch = charOf(e.charCode);
    bool handled = false;
    if (keyCap) handled = keyCap->onKeyRelease(ch, e.charCode, e.keyCode, e);
    if (!handled) onKeyRelease(ch, e.charCode, e.keyCode, e);
}

std::string mApp::externalKeyEvent(const std::string& type, const std::string& charCode, const std::string& keyCode,
                                   const std::string& keyLocation, const std::string& ctrlKey,
                                   const std::string& altKey, const std::string& shiftKey) {
    rt::KeyboardEvent e(type == rt::ev::KEY_DOWN ? rt::ev::KEY_DOWN : rt::ev::KEY_UP);
    e.charCode = parseUnsigned(charCode);
    e.keyCode = parseUnsigned(keyCode);
    const unsigned loc = parseUnsigned(keyLocation);
    e.keyLocation = loc <= 3 ? static_cast<rt::KeyLocation>(loc) : rt::KeyLocation::Standard;
    e.ctrlKey = parseFlag(ctrlKey);
    e.altKey = parseFlag(altKey);
    e.shiftKey = parseFlag(shiftKey);
    handleEvent(e, [this, &type](rt::Event& ev) {
        auto& k = static_cast<rt::KeyboardEvent&>(ev);
        if (type == rt::ev::KEY_DOWN) keyDown(k);
        else keyUp(k);
    });
    return "";
}

// ---------------------------------------------------------------- mouse

namespace {
int whole(double v) { return static_cast<int>(v); }
}  // namespace

bool mApp::lastMouseEventOnDisplayListItem() const { return lastMouseEvent.has_value() && lastMouseEventOnItem; }

void mApp::onStageMouseDown(rt::Event& e) {
    auto* m = dynamic_cast<rt::MouseEvent*>(&e);
    if (!m) return;
    if (!_appIsPaused) {
        lastMouseEvent = *m;
        lastMouseEventOnItem = m->target() && m->target() != stage();
        if (mouseCap) mouseCap->onLButtonDown(whole(m->stageX), whole(m->stageY));
        else onLButtonDown(whole(m->stageX), whole(m->stageY));
    }
    lastMouseMoveEvent.reset();
}

void mApp::onStageMouseUp(rt::Event& e) {
    auto* m = dynamic_cast<rt::MouseEvent*>(&e);
    if (!m) return;
    if (!_appIsPaused) {
        lastMouseEvent = *m;
        lastMouseEventOnItem = m->target() && m->target() != stage();
        if (mouseCap) mouseCap->onLButtonUp(whole(m->stageX), whole(m->stageY));
        else onLButtonUp(whole(m->stageX), whole(m->stageY));
    }
    lastMouseMoveEvent.reset();
}

void mApp::onStageMouseMove(rt::Event& e) {
    auto* m = dynamic_cast<rt::MouseEvent*>(&e);
    if (!m || _appIsPaused) return;
    if (mouseMoveTmr) {
        lastMouseMoveEvent = *m;
        mouseMoveTmr->reset();
        mouseMoveTmr->start();
        return;
    }
    routeMouseMove(*m);
}

void mApp::routeMouseMove(rt::MouseEvent& m) {
    lastMouseEvent = m;
    lastMouseEventOnItem = m.target() && m.target() != stage();
    const int x = whole(m.stageX), y = whole(m.stageY);
    if (mouseCap) {
        if (m.buttonDown) mouseCap->onLDrag(x, y);
        else mouseCap->onMoveMouse(x, y);
    } else {
        if (m.buttonDown) onLDrag(x, y);
        else onMoveMouse(x, y);
    }
}

void mApp::onMouseMoveTimer() {
    if (!lastMouseMoveEvent) return;
    rt::MouseEvent m = *lastMouseMoveEvent;
    lastMouseMoveEvent.reset();
    handleEvent(m, [this](rt::Event& ev) { routeMouseMove(static_cast<rt::MouseEvent&>(ev)); });
}

void mApp::onStageMouseLeave(rt::Event& e) {
    if (_appIsPaused) return;
    rt::MouseEvent m(rt::ev::MOUSE_LEAVE);
    if (auto* me = dynamic_cast<rt::MouseEvent*>(&e)) m = *me;
    else if (rt::Stage* s = stage()) {
        m.stageX = s->mouseX();
        m.stageY = s->mouseY();
        m.buttonDown = s->buttonDown();
    }
    lastMouseEvent = m;
    lastMouseEventOnItem = false;
    onMouseOut();
    if (lastMouseMoveEvent) lastMouseMoveEvent = m;
}

void mApp::onDeactivate(rt::Event&) {
    if (mouseCap) {
        mSpriteIFace* old = mouseCap;
        old->onCaptureLost();
        mouseCap = nullptr;
    }
    onMouseOut();
}

void mApp::onStageResize(rt::Event& e) {
    rt::Stage* s = stage();
    if (!s) {
        mTrace(kTraceError, "stageResizedOrig: stage is null");
        return;
    }
    if (s->scaleMode() != rt::ScaleMode::NoScale) return;
    DWIDTH = static_cast<int>(s->stageWidth());
    DHEIGHT = static_cast<int>(s->stageHeight());
    if (display) {
        display->setWidth(DWIDTH);
        display->setHeight(DHEIGHT);
    } else {
        mTrace(kTraceError, "stageResizedOrig: display is null");
    }
    stageResized(e);
}

void mApp::setUseMouseMoveDelay(bool on) {
    if (!on) {
        cleanupMouseMove();
        return;
    }
    if (mouseMoveTmr) return;
    mouseMoveTmr = std::make_unique<rt::IntervalTimer>(1, 1);
    mouseMoveTmr->onTick = [this] { onMouseMoveTimer(); };
}

void mApp::cleanupMouseMove() {
    if (mouseMoveTmr) {
        mouseMoveTmr->stop();
        mouseMoveTmr.reset();
    }
}
