// mApp's input hooks (their defaults), the debug overlay's key, the host
// page's key events and the stage handlers, which hand keys and mouse to the
// router (AppInputRouter): the focus holder and the capture holder first,
// then the application's hooks.
#include <cstdlib>

#include "mKit/mApp.h"
#include "mKit/AppFactories.h"
#include "platform/core/Runtime.h"

#include "mKit/mCompLayer.h"
#include "mKit/mSprite.h"

namespace {
// Turns text into a number when the whole of it parses: "65" gives 65 and "12.9" is cut to 12,
// while "", "12x", "-1" and a value above 4294967295 give 0. Writing the test as !(v >= 0) turns
// away NaN as well, and the range is checked before the cast because converting a double that does
// not fit in unsigned is undefined.
unsigned parseUnsigned(const std::string& t) {
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end == t.c_str() || *end != '\0' || !(v >= 0) || v > 4294967295.0) return 0;
    return static_cast<unsigned>(v);
}

// The text must be a number to count as set: "1" gives true, "0" gives false, and a word such as
// "true" does not parse and gives false.
bool parseFlag(const std::string& t) {
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end == t.c_str() || *end != '\0') return false;
    return v != 0;
}
}  // namespace

// ---------------------------------------------------------------- holders

void mApp::captureMouse(mSpriteIFace* holder) { input_.capture(holder); }
void mApp::releaseMouse() { input_.release(); }

// ---------------------------------------------------------------- default hooks

bool mApp::onKeyChar(const std::string& ch) {
    mTrace(kTraceVerbose, "Char generated: '" + ch + "'");
    return false;
}

namespace {
// Returns a reference into the current AppFactories, so the setter below writes straight into that
// set. A factory stored while one set is current is not seen once another becomes current.
mApp::StatsPanelsFactory& overlayFactory() { return AppFactories::current().statsPanels; }
}  // namespace

void mApp::setStatsPanelsFactory(StatsPanelsFactory factory) { overlayFactory() = std::move(factory); }
const mApp::StatsPanelsFactory& mApp::statsPanelsFactory() { return overlayFactory(); }

void mApp::createStatsPanels() {
    // With panels already up, or no create function set, nothing happens, so repeated calls cannot
    // stack a second overlay.
    if (m_statsPanels || !statsPanelsFactory().create) return;
    m_statsPanels = statsPanelsFactory().create(*this);
    // The factory may return null. m_statsPanels then stays null, and the next toggle tries to
    // create the panels again.
    if (m_statsPanels) addChild(m_statsPanels);
}

void mApp::toggleDebugOverlay() {
    if (!m_statsPanels) {
        createStatsPanels();
    } else {
        // The panels are taken from whatever parent they have now, which need not be the app. This
        // comes before the member is cleared, since the raw pointer is read from it.
        if (auto* p = m_statsPanels->parent()) p->removeChild(m_statsPanels.get());
        m_statsPanels = nullptr;
    }
}

bool mApp::onCtrlKey(const std::string& ch) {
    mTrace(kTraceVerbose, "CtrlKey generated: '" + ch + "'");
    // The key has to arrive as a capital "S", and with tracing at kTraceNone it falls through to
    // the false below.
    if (ch == "S" && m_traceLevel != kTraceNone) {
        // A held key toggles once per press, not per keyboard repeat.
        if (!m_keyIsAutoRepeat) toggleDebugOverlay();
        // A repeat is answered with true as well, so a held key counts as handled although it
        // toggles nothing.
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
    // An event of another class fails the cast and is dropped; the other key and mouse handlers
    // below filter in the same way.
    if (auto* k = dynamic_cast<rt::KeyboardEvent*>(&e)) input_.keyDown(*k);
}

void mApp::onStageKeyUp(rt::Event& e) {
    if (auto* k = dynamic_cast<rt::KeyboardEvent*>(&e)) input_.keyUp(*k);
}

std::string mApp::externalKeyEvent(const std::string& type, const std::string& charCode, const std::string& keyCode,
                                   const std::string& keyLocation, const std::string& ctrlKey,
                                   const std::string& altKey, const std::string& shiftKey) {
    // Any type text other than KEY_DOWN becomes a KEY_UP event. The lambda below makes the same
    // test on type, so the event's own type and the router call agree.
    rt::KeyboardEvent e(type == rt::ev::KEY_DOWN ? rt::ev::KEY_DOWN : rt::ev::KEY_UP);
    e.charCode = parseUnsigned(charCode);
    e.keyCode = parseUnsigned(keyCode);
    const unsigned loc = parseUnsigned(keyLocation);
    // The cast is made just for 0 to 3: "2" is kept, "7" becomes Standard, and text that does not
    // parse is already 0 by now.
    e.keyLocation = loc <= 3 ? static_cast<rt::KeyLocation>(loc) : rt::KeyLocation::Standard;
    e.ctrlKey = parseFlag(ctrlKey);
    e.altKey = parseFlag(altKey);
    e.shiftKey = parseFlag(shiftKey);
    // The lambda holds type by reference and works on the local event, so it must run before this
    // method returns. Its static_cast relies on handleEvent passing back the KeyboardEvent it was
    // given.
    handleEvent(e, [this, &type](rt::Event& ev) {
        auto& k = static_cast<rt::KeyboardEvent&>(ev);
        if (type == rt::ev::KEY_DOWN) input_.keyDown(k);
        else input_.keyUp(k);
    });
    return "";
}

// ---------------------------------------------------------------- mouse

void mApp::onStageMouseDown(rt::Event& e) {
    if (auto* m = dynamic_cast<rt::MouseEvent*>(&e)) input_.mouseDown(*m);
}

void mApp::onStageMouseUp(rt::Event& e) {
    if (auto* m = dynamic_cast<rt::MouseEvent*>(&e)) input_.mouseUp(*m);
}

void mApp::onStageMouseMove(rt::Event& e) {
    if (auto* m = dynamic_cast<rt::MouseEvent*>(&e)) input_.mouseMove(*m);
}

void mApp::onStageMouseLeave(rt::Event& e) { input_.mouseLeave(e); }

void mApp::onDeactivate(rt::Event&) { input_.deactivate(); }

void mApp::onStageResize(rt::Event& e) {
    rt::Stage* s = stage();
    if (!s) {
        mTrace(kTraceError, "stageResizedOrig: stage is null");
        return;
    }
    // In the other scale modes DWIDTH, DHEIGHT and the display keep their values, and the
    // stageResized hook is not called.
    if (s->scaleMode() != rt::ScaleMode::NoScale) return;
    // The new size is stored before stageResized runs, so an override of that hook can already
    // read it. Fractions are cut off: 800.7 gives 800.
    DWIDTH = static_cast<int>(s->stageWidth());
    DHEIGHT = static_cast<int>(s->stageHeight());
    if (display) {
        display->setWidth(DWIDTH);
        display->setHeight(DHEIGHT);
    } else {
        // A missing display is traced but does not end the method: the size is stored and the hook
        // still runs.
        mTrace(kTraceError, "stageResizedOrig: display is null");
    }
    stageResized(e);
}

void mApp::setUseMouseMoveDelay(bool on) { input_.setMoveDelay(on); }
