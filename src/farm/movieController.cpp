/*
 * Drives a clip towards a stop frame, one step per ENTER_FRAME event. playTo, backTo and loop
 * store a run through startRun; onFrame then compares the playhead with stopFrame and either
 * reports progress or ends the run through finish. Callbacks may start another run or destroy the
 * controller, so each step updates its own state before calling out and touches no member
 * afterwards unless it has checked that it still may.
 */
#include "farm/movieController.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/core/Event.h"

namespace {
bool sameLabel(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
}  // namespace

movieController::movieController(rt::MovieClipPtr clip, int id) : mc(std::move(clip)), tid(id) {
    if (mc) frameListener = mc->listen(rt::ev::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
}

movieController::~movieController() { cancel(); }

void movieController::cancel() {
    frameListener.release();
    endRun();
    mc.reset();
}

int movieController::findLabel(const std::string& name) const {
    if (!mc) return -1;
    for (const auto& l : mc->currentLabels())
        if (sameLabel(l.name, name)) return l.frame;
    return -1;
}

int movieController::resolve(const Target& target) const {
    if (!mc) return -1;
    if (const auto* label = std::get_if<std::string>(&target)) return findLabel(*label);
    const int frame = std::get<int>(target);
    if (frame < 1) return -1;
    // A run towards a frame the clip never reaches would never end.
    return std::min(frame, std::max(1, mc->totalFrames()));
}

void movieController::endRun() {
    // Changing the number tells a progress callback still on the stack that its run is over, so
    // progress does not put it back.
    ++run;
    tracking = false;
    looping = false;
    backwards = false;
    endCallback = nullptr;
    progCallback = nullptr;
}

void movieController::goTo(const Target& target) {
    if (!mc) return;
    endRun();
    const int frame = resolve(target);
    mc->gotoAndStop(frame >= 1 ? frame : 1);
}

void movieController::playFrom(const Target& target) {
    if (!mc) return;
    endRun();
    const int frame = resolve(target);
    mc->gotoAndPlay(frame >= 1 ? frame : 1);
}

bool movieController::startRun(const Target& target, EndCallback end, ProgressCallback progress, bool back) {
    const int frame = resolve(target);
    if (frame < 1) {
        endRun();
        return false;
    }
    ++run;
    stopFrame = frame;
    endCallback = std::move(end);
    progCallback = std::move(progress);
    tracking = true;
    looping = false;
    backwards = back;
    hasRolledOver = false;
    return true;
}

bool movieController::playTo(const Target& target, EndCallback end, ProgressCallback progress) {
    if (!startRun(target, std::move(end), std::move(progress), false)) return false;
    // mc needs no check here: without a clip resolve gives -1 and startRun has already answered
    // false.
    mc->play();
    return true;
}

bool movieController::backTo(const Target& target, EndCallback end, ProgressCallback progress) {
    return startRun(target, std::move(end), std::move(progress), true);
}

bool movieController::loop(const Target& first, const Target& last, EndCallback end, ProgressCallback progress) {
    int a = resolve(first);
    int b = resolve(last);
    if (a < 1 || b < 1) {
        endRun();
        return false;
    }
    // A lap of one frame has nothing to play, so the clip rests there and the callbacks passed in
    // are dropped uncalled.
    if (a == b) {
        endRun();
        mc->gotoAndStop(a);
        return true;
    }
    if (b < a) std::swap(a, b);
    startRun(b, std::move(end), std::move(progress), false);
    startFrame = a;
    looping = true;
    mc->gotoAndPlay(startFrame);
    return true;
}

// ---------------------------------------------------------------- each display frame

void movieController::onFrame() {
    if (!tracking || !mc) return;
    const int f = mc->currentFrame();
    if (backwards) stepBackward(f);
    else stepForward(f);
}

void movieController::stepForward(int f) {
    // The playhead wraps from the last frame to 1, so a target on the last
    // frame is passed when frame 1 comes after the target has been shown.
    const bool passed = f > stopFrame || (stopFrame == mc->totalFrames() && f == 1 && hasRolledOver);
    // Set after passed is worked out, so the target gets its full display frame. In a 30-frame
    // clip with target 30, frame 30 sets the flag and the following frame 1 ends the run; without
    // the flag, a run begun at frame 1 would end at once.
    if (f == stopFrame) hasRolledOver = true;
    if (passed) {
        if (looping) {
            hasRolledOver = false;
            mc->gotoAndPlay(startFrame);
        } else {
            // Cleared before finish, because the end callback may start a new run, and clearing it
            // afterwards would stop that one.
            tracking = false;
            mc->gotoAndStop(stopFrame);
        }
        finish();
        return;
    }
    progress(f);
}

void movieController::stepBackward(int f) {
    const int p = f - 1;
    // From frame 10 with target 8 the clip shows 9, then 8, and the next step finds 7 below the
    // target and ends with the clip still on 8. As stopFrame is at least 1, the clip is not sent
    // to frame 0.
    if (p < stopFrame) {
        tracking = false;
        backwards = false;
        finish();
        return;
    }
    mc->gotoAndStop(p);
    progress(p);
}

void movieController::progress(int frame) {
    if (!progCallback) return;
    // Moved out while it runs: it may end or replace this run, or destroy
    // the controller. It is put back only when the run goes on unchanged.
    auto fn = std::move(progCallback);
    progCallback = nullptr;
    const rt::LifeWatch alive = life.watch();
    const int thisRun = run;
    fn(tid, frame);
    // alive is tested first, since run must not be read once the callback has destroyed the
    // controller.
    if (!alive.expired() && run == thisRun) progCallback = std::move(fn);
}

void movieController::finish() {
    auto end = std::exchange(endCallback, nullptr);
    // Both callbacks are cleared before the call, so those of a run started inside it survive; in
    // a loop, later laps go on without either.
    progCallback = nullptr;
    if (end) end(tid);
}
