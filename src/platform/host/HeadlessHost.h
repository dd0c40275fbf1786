#pragma once
// A host without a display: the runtime on its manual clock, input fed by
// calls (or a HostScript), the stage drawn into a buffer only when asked.
// Input positions are output pixels, i.e. pixels of the screenshot, mapped
// into the stage through the view (the same as stage coordinates when the
// output has the stage's size).
#include <memory>
#include <string>

#include "platform/core/InputEvents.h"
#include "platform/host/HostEvents.h"
#include "platform/host/StageView.h"

namespace rt {

class Runtime;

class HeadlessHost {
public:
    // rt must run on a ManualClock (throws std::logic_error otherwise).
    // width/height 0: the output takes the stage's size.
    explicit HeadlessHost(Runtime& rt, int width = 0, int height = 0,
                          std::unique_ptr<FrameRenderer> renderer = nullptr);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    Runtime& runtime() { return rt_; }
    Stage& stage();
    // The system pointer's state as the application left it (no cursor here).
    bool systemCursorVisible();
    StageView& view() { return view_; }

    // --- time ---
    void wait(int64_t ms);
    void frames(int n);

    // --- output ---
    void resize(int w, int h);
    // Draws the stage now and returns the output.
    PixelBuffer& render();
    // Renders and writes a PNG; false and *error on failure.
    bool screenshot(const std::string& path, std::string* error = nullptr);

    // --- input (output pixels) ---
    void mouseMove(double x, double y);
    void mouseDown(double x, double y, int button = 1);
    void mouseUp(double x, double y, int button = 1);
    void click(double x, double y, int button = 1);
    // Presses at the start, moves in `steps` steps with one frame after
    // each, releases at the end.
    void drag(double x1, double y1, double x2, double y2, int steps = 10);
    void wheel(double x, double y, int delta);
    void mouseLeave();
    void setModifiers(bool ctrl, bool alt, bool shift);
    void keyDown(unsigned keyCode, bool repeat = false);
    void keyUp(unsigned keyCode);
    // Key down and up, with the modifiers held for it.
    void key(unsigned keyCode, bool ctrl = false, bool shift = false, bool alt = false);
    // Types UTF-8 text: key down, text input and key up for each character.
    void type(const std::string& utf8);
    // A finger tap (touch begin, end, tap) at a point.
    void tap(double x, double y);

    // --- application ---
    void setActive(bool active);
    // The window closes: the exit event, then the runtime is asked to quit
    // (false when a listener refused the exit).
    bool close();

private:
    Point toStage(double x, double y);
    Runtime& rt_;
    StageView view_;
    AppHooks hooks_;
    bool ctrl_ = false, alt_ = false, shift_ = false;
};

}  // namespace rt
