/*
 * Turns plain method calls into stage input, clock steps and drawn pixels, with no display
 * involved. Mouse buttons, moves, the wheel and single keys are checked against the view's menu
 * first and reach the stage only when the menu leaves them; typed text and taps go straight to the
 * stage. Positions pass through toStage, which refreshes the view before mapping. The modifier
 * state is kept here as well as in the stage, so that key and type can change it for a moment and
 * then put it back.
 */
#include "platform/host/HeadlessHost.h"

#include <stdexcept>

#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HostEvents.h"
#include "platform/host/KeyNames.h"
#include "platform/base/Utf8.h"

namespace rt {

HeadlessHost::HeadlessHost(Runtime& rt, int width, int height, std::unique_ptr<FrameRenderer> renderer)
    : rt_(rt), view_(rt.stage(), std::move(renderer)), hooks_(rt) {
    // The members are built by now, so this throw unwinds them and hooks_ takes its hooks away
    // again. The destructor body does not run then, which is why the stage's handler is set only
    // further down.
    if (!rt.manualClock()) throw std::logic_error("HeadlessHost needs a runtime on the manual clock");
    if (width > 0 && height > 0) view_.setOutputSize(width, height);
    // Without a screen, a full-screen request simply takes effect.
    Stage& s = rt.stage();
    // The handler sits in the stage and refers to that same stage; the destructor clears it so
    // that it does not outlast the host.
    s.onDisplayStateRequest = [&s](DisplayState d) { s.applyDisplayState(d); };
    s.window().title = "Hogpile";
}

HeadlessHost::~HeadlessHost() {
    rt_.stage().onDisplayStateRequest = nullptr;
}

Stage& HeadlessHost::stage() { return rt_.stage(); }
bool HeadlessHost::systemCursorVisible() { return rt_.stage().systemCursorVisible(); }

void HeadlessHost::wait(int64_t ms) { rt_.advance(ms); }
void HeadlessHost::frames(int n) { rt_.stepFrames(n); }

void HeadlessHost::resize(int w, int h) {
    view_.setOutputSize(w, h);
    // The bounds are read back from the view instead of taken from w and h, so the window and the
    // output agree on whatever size the view settled on.
    stage().window().setBounds({0, 0, static_cast<double>(view_.outputWidth()),
                                static_cast<double>(view_.outputHeight())});
}

PixelBuffer& HeadlessHost::render() {
    view_.render();
    return view_.buffer();
}

bool HeadlessHost::screenshot(const std::string& path, std::string* error) {
    PixelBuffer& b = render();
    if (!b.savePng(path)) {
        if (error) *error = "cannot write the screenshot " + path;
        return false;
    }
    return true;
}

Point HeadlessHost::toStage(double x, double y) {
    // Anything that changed the output or the stage since the last call may have moved the
    // mapping, so it is brought up to date before use.
    view_.update();
    return view_.toStage(x, y);
}

void HeadlessHost::mouseMove(double x, double y) {
    if (view_.menu().pointerMove(x, y)) return;
    Point p = toStage(x, y);
    stage().inputMouseMove(p.x, p.y);
}

void HeadlessHost::mouseDown(double x, double y, int button) {
    if (view_.menu().pointerDown(x, y)) return;
    Point p = toStage(x, y);
    stage().inputMouseDown(p.x, p.y, button);
}

void HeadlessHost::mouseUp(double x, double y, int button) {
    if (view_.menu().pointerUp(x, y)) return;
    Point p = toStage(x, y);
    // The stage hears of the release before the menu opens, so its listeners still run with the
    // menu closed.
    stage().inputMouseUp(p.x, p.y, button);
    // The right button's release opens the stage's menu, when it has items.
    if (button != 1) view_.menu().openAt(x, y, view_.outputWidth(), view_.outputHeight());
}

void HeadlessHost::click(double x, double y, int button) {
    mouseMove(x, y);
    mouseDown(x, y, button);
    mouseUp(x, y, button);
}

void HeadlessHost::drag(double x1, double y1, double x2, double y2, int steps) {
    if (steps < 1) steps = 1;
    mouseMove(x1, y1);
    mouseDown(x1, y1);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // The frame comes before the move: the first frame still sees the pointer at the press
        // point, and the last move is followed by the release with no frame between. From 0 to 100
        // in 4 steps the moves go to 25, 50, 75 and 100.
        frames(1);
        mouseMove(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    mouseUp(x2, y2);
}

void HeadlessHost::wheel(double x, double y, int delta) {
    if (view_.menu().isOpen()) return;
    // The stage must have the pointer at this spot before the wheel turns there.
    mouseMove(x, y);
    Point p = toStage(x, y);
    stage().inputMouseWheel(p.x, p.y, delta);
}

void HeadlessHost::mouseLeave() { stage().inputMouseLeave(); }

void HeadlessHost::setModifiers(bool ctrl, bool alt, bool shift) {
    ctrl_ = ctrl;
    alt_ = alt;
    shift_ = shift;
    stage().setModifiers(ctrl, alt, shift);
}

void HeadlessHost::keyDown(unsigned keyCode, bool repeat) {
    if (view_.menu().keyDown(keyCode)) return;
    stage().inputKeyDown(keyCode, charCodeForKey(keyCode, shift_), KeyLocation::Standard, repeat);
}

void HeadlessHost::keyUp(unsigned keyCode) {
    if (view_.menu().isOpen()) return;
    stage().inputKeyUp(keyCode, charCodeForKey(keyCode, shift_), KeyLocation::Standard);
}

void HeadlessHost::key(unsigned keyCode, bool ctrl, bool shift, bool alt) {
    const bool c = ctrl_, a = alt_, s = shift_;
    setModifiers(ctrl, alt, shift);
    keyDown(keyCode);
    keyUp(keyCode);
    setModifiers(c, a, s);
}

void HeadlessHost::type(const std::string& text) {
    const bool c = ctrl_, a = alt_, s = shift_;
    for (const char32_t code32 : utf8::decode(text)) {
        const unsigned cp = code32;
        std::string ch;
        utf8::append(ch, code32);  // a broken byte is typed as U+FFFD
        bool shift = false;
        // Characters from 128 up get no key code, so U+00E9 sends its text alone. A newline goes
        // the other way: key events with character code 13 and no text.
        const unsigned code = cp < 128 ? keyCodeForChar(cp, shift) : 0;
        setModifiers(false, false, shift);
        if (code) stage().inputKeyDown(code, cp == '\n' ? 13 : cp, KeyLocation::Standard, false);
        // Control characters are keys, not text.
        if (cp >= 32 && cp != 127) stage().inputText(ch);
        if (code) stage().inputKeyUp(code, cp == '\n' ? 13 : cp, KeyLocation::Standard);
    }
    setModifiers(c, a, s);
}

void HeadlessHost::tap(double x, double y) {
    Point p = toStage(x, y);
    // All three events carry the same touch id, 1, which makes them one finger.
    stage().inputTouch(ev::TOUCH_BEGIN, 1, p.x, p.y);
    stage().inputTouch(ev::TOUCH_END, 1, p.x, p.y);
    stage().inputTouch(ev::TOUCH_TAP, 1, p.x, p.y);
}

void HeadlessHost::setActive(bool active) {
    // The menu goes first, so listeners to the deactivation run with no menu open.
    if (!active) view_.menu().close();
    hostSetActive(rt_, active);
}

bool HeadlessHost::close() { return hostExit(rt_); }

}  // namespace rt
