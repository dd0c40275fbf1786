#pragma once
// A player's input as the tests give it, through the stage: a click (the
// pointer moves there, presses and lets go at one point), a click in the
// middle of what the player sees, and running the program until something
// holds.
#include <poll.h>

#include <functional>

#include "platform/core/DisplayObject.h"
#include "platform/core/Geometry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"

namespace testsupport {

inline void clickAt(rt::Stage& stage, double x, double y) {
    stage.inputMouseMove(x, y);
    stage.inputMouseDown(x, y);
    stage.inputMouseUp(x, y);
}

// In the middle of the object's bounds as the stage sees them.
inline void clickMiddleOf(rt::Stage& stage, const rt::DisplayObject& target) {
    const rt::Rect r = target.getBounds(&stage);
    clickAt(stage, r.x + r.width / 2, r.y + r.height / 2);
}

// Takes steps until done holds, at most `turns` of them; done is asked
// before each step and once after the last. True once it held.
template <class Done, class Step>
bool pumpUntil(Done&& done, Step&& step, int turns) {
    for (int i = 0; i < turns; ++i) {
        if (done()) return true;
        step();
    }
    return done();
}

// Runs the runtime's loop, its manual clock moving 1 ms a turn, until done
// holds; real I/O (files, loopback peers) may progress for up to
// `ioWaitMs` of real time between turns.
inline bool pumpClockUntil(rt::Runtime& runtime, const std::function<bool()>& done, int turns, int ioWaitMs) {
    return pumpUntil(
        done,
        [&] {
            runtime.advance(1);
            if (!done()) ::poll(nullptr, 0, ioWaitMs);
        },
        turns);
}

}  // namespace testsupport
