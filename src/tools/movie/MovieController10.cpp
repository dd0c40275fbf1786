/*
 * Runs a clip's timeline in two ways that share m_StopFrame and the two callbacks. Frame play
 * (playTo, loop, backTo) only stores its goal and sets m_Tracking; the clip's EXIT_FRAME event
 * then leads to endOfFrame, which decides whether to go on, jump, step back or finish. Clock play
 * (the Flexible methods) starts a timer instead, and skipFrameTimer works out the due frame from
 * the elapsed time. Both move the clip through goTo, stopAll and playAll, which also reach nested
 * clips.
 */
#include "tools/movie/MovieController10.h"

#include <utility>

#include "mKit/mApp.h"
#include "platform/core/Runtime.h"

MovieController10::MovieController10(int id, rt::MovieClipPtr clip, mApp* a, bool reparentClip, bool restoreOnDispose)
    : mFlipbook(id, clip, a, reparentClip, restoreOnDispose) {
    // Without a clip no listener is registered, so endOfFrame is never reached from an event.
    if (!clip) {
        if (app) app->mTrace(mApp::kTraceWarning, "MovieController10", id, ": a clip is required; nothing will play");
        return;
    }
    watched_ = clip;
    exitListener_ = clip->listen(rt::ev::EXIT_FRAME, [this](rt::Event& e) { onExitFrame(e); });
}

MovieController10::~MovieController10() = default;

// ---------------------------------------------------------------- frames

int MovieController10::findLabel(const std::string& name) const {
    if (!child) return -1;
    for (auto& l : child->currentLabels())
        if (l.name == name) return l.frame;
    return -1;
}

// A label the clip lacks becomes -1, which playTo, loop and backTo reject; a number is passed on
// unchecked.
int MovieController10::getFrameFromObject(const Frame& frame) const {
    if (auto* n = std::get_if<int>(&frame)) return *n;
    return findLabel(std::get<std::string>(frame));
}

bool MovieController10::movable(const Frame& frame, const char* op) {
    if (!child) return false;
    // Only labels are looked up; a number passes whenever there is a child.
    if (auto* label = std::get_if<std::string>(&frame); label && findLabel(*label) < 0) {
        if (app)
            app->mTrace(mApp::kTraceWarning, std::string("MovieController10.") + op + ": no label \"" + *label + "\" in",
                        fullName());
        return false;
    }
    return true;
}

void MovieController10::myTrace(const std::string& text) {
    if (app) app->mTrace(text);
}

// Empty hook for subclasses; endOfFrame calls it before it reads the current frame.
void MovieController10::frameExitNotify(rt::MovieClip&) {}

// ---------------------------------------------------------------- nested clips

namespace {
// Moves this one clip only; stopAll and playAll do the descent into nested clips.
void moveClip(rt::MovieClip& clip, const MovieController10::Frame& frame, bool play) {
    if (auto* n = std::get_if<int>(&frame)) {
        if (play) clip.gotoAndPlay(*n);
        else clip.gotoAndStop(*n);
    } else {
        const auto& label = std::get<std::string>(frame);
        // A nested clip without the label stays where it is.
        if (play) clip.gotoAndPlay(label);
        else clip.gotoAndStop(label);
    }
}
}  // namespace

// Stops the clip, at frame if one is given, then does the same for its nested clips. With
// m_UseSeekAndHold the nested clips are sent to the same frame or label; otherwise they get
// nullptr and stop where they are.
void MovieController10::stopAll(rt::MovieClip& clip, const Frame* frame) {
    if (frame) moveClip(clip, *frame, false);
    else clip.stop();
    if (!m_StopChildren) return;
    // The children are held in a local list, so the loop does not depend on the clip's own list
    // while clips are being moved.
    auto kids = clip.children();
    for (auto& k : kids)
        if (auto* m = dynamic_cast<rt::MovieClip*>(k.get())) stopAll(*m, m_UseSeekAndHold ? frame : nullptr);
}

// Counterpart of stopAll with the same rules for nested clips.
void MovieController10::playAll(rt::MovieClip& clip, const Frame* frame) {
    if (frame) moveClip(clip, *frame, true);
    else clip.play();
    if (!m_StopChildren) return;
    auto kids = clip.children();
    for (auto& k : kids)
        if (auto* m = dynamic_cast<rt::MovieClip*>(k.get())) playAll(*m, m_UseSeekAndHold ? frame : nullptr);
}

// ---------------------------------------------------------------- play operations

void MovieController10::dropCallbacks() {
    m_EndCallback = nullptr;
    m_ProgCallback = nullptr;
}

void MovieController10::callEnd() {
    // Cleared first: an end callback that starts a new play keeps the new one.
    auto end = std::exchange(m_EndCallback, nullptr);
    if (end) end(getId());
}

// Plays on from the current frame and does not move the clip first; endOfFrame notices the
// arrival. When the frame cannot be resolved or there is no child, the callbacks are dropped
// uncalled and false is the only sign of it.
bool MovieController10::playTo(const Frame& frame, EndCallback end, ProgressCallback progress, bool all) {
    m_Reverse = false;
    m_Looping = false;
    m_StopFrame = getFrameFromObject(frame);
    if (m_StopFrame >= 1 && child) {
        m_EndCallback = std::move(end);
        m_ProgCallback = std::move(progress);
        m_Tracking = true;
        if (all) playAll(*child);
        else child->play();
        return true;
    }
    m_Tracking = false;
    dropCallbacks();
    return false;
}

bool MovieController10::playToEnd(EndCallback end, ProgressCallback progress) {
    // Without a child the frame is -1, which makes playTo fail in its usual way.
    return playTo(child ? child->totalFrames() : -1, std::move(end), std::move(progress));
}

bool MovieController10::loop(const Frame& first, const Frame& last, EndCallback end, ProgressCallback progress,
                             bool all) {
    m_Reverse = false;
    m_StartFrame = getFrameFromObject(first);
    m_StopFrame = getFrameFromObject(last);
    if (m_StartFrame < 1 || m_StopFrame < 1 || !child) {
        m_Tracking = false;
        m_Looping = false;
        dropCallbacks();
        return false;
    }
    if (m_StartFrame == m_StopFrame) {
        const Frame at = m_StartFrame;
        stopAll(*child, &at);
        return true;
    }
    // The limits may come in either order: loop(20, 5) runs from 5 to 20.
    if (m_StopFrame < m_StartFrame) std::swap(m_StartFrame, m_StopFrame);
    m_Tracking = true;
    m_Looping = true;
    m_EndCallback = std::move(end);
    m_ProgCallback = std::move(progress);
    const Frame at = m_StartFrame;
    if (all) playAll(*child, &at);
    else child->gotoAndPlay(m_StartFrame);
    return true;
}

bool MovieController10::loopAll(EndCallback end, ProgressCallback progress, bool all) {
    return loop(1, child ? child->totalFrames() : -1, std::move(end), std::move(progress), all);
}

// Sets up backward play without moving the clip; each endOfFrame then takes one step. With stop
// frame 3 and the clip on 6, the steps go to 5 and 4, and the next one reaches 3, stops there and
// calls the end callback.
bool MovieController10::backTo(const Frame& frame, EndCallback end, ProgressCallback progress) {
    m_Reverse = true;
    m_Looping = false;
    m_StopFrame = getFrameFromObject(frame);
    // Forgets the last step of an earlier run, which could otherwise suppress an equal first step
    // of this one.
    mReverseLastFrame = -1;
    if (m_StopFrame >= 0 && child) {
        m_EndCallback = std::move(end);
        m_ProgCallback = std::move(progress);
        m_Tracking = true;
        return true;
    }
    m_Tracking = false;
    dropCallbacks();
    return false;
}

void MovieController10::goTo(const Frame& frame, bool resetReverse) {
    if (resetReverse) m_Reverse = false;
    if (!movable(frame, "goTo")) return;
    stopAll(*child, &frame);
}

// Passes false so that m_Reverse survives the step; a plain goTo would turn the backward play into
// forward play.
void MovieController10::goToTimer(double, const Frame& frame) { goTo(frame, false); }

// With all, nested clips are started too, subject to m_StopChildren; without it only the clip
// itself is moved and played.
void MovieController10::playFrom(const Frame& frame, bool all) {
    m_Reverse = false;
    if (!movable(frame, "playFrom")) return;
    if (all) playAll(*child, &frame);
    else moveClip(*child, frame, true);
}

void MovieController10::stop() {
    cancelSkipFrameTimer();
    if (child) stopAll(*child);
}

// ---------------------------------------------------------------- end of each frame

void MovieController10::onExitFrame(rt::Event& e) {
    if (!m_Tracking || !child) return;
    // A callback may give up the last outside reference to this controller; this one keeps it
    // alive until the frame has been handled.
    auto keep = weak_from_this().lock();
    if (app) app->handleEvent(e, [this](rt::Event&) { endOfFrame(); });
    else endOfFrame();
}

void MovieController10::endOfFrame() {
    if (!child) return;
    frameExitNotify(*child);
    const int current = child->currentFrame();
    if (m_Reverse) {
        const int p = current - 1;
        if (p <= m_StopFrame) {
            // Cleared before callEnd, so that a new play started by the end callback keeps its own
            // m_Tracking.
            m_Tracking = false;
            const Frame at = p;
            stopAll(*child, &at);
            callEnd();
        } else if (p != mReverseLastFrame) {
            // The step itself is left to a timer, so the clip can still be on the same frame at
            // the next event. Remembering p prevents a second timer and a second progress report
            // for that step.
            mReverseLastFrame = p;
            reverseStep_ = std::make_unique<mTimer>(-1, false, [this, p](double now) { goToTimer(now, p); }, app);
            if (m_ProgCallback) m_ProgCallback(getId(), p, false);
        }
        return;
    }
    // Tests for "at or past": after playTo(10) with the clip already on 12, the next frame exit
    // sends it back to 10.
    if (current >= m_StopFrame) {
        if (m_Looping) {
            // The jump back comes before the callback, so whatever the callback does to the clip
            // is not overwritten by it.
            playFrom(m_StartFrame, true);
        } else {
            m_Tracking = false;
            goTo(m_StopFrame);
        }
        callEnd();
        return;
    }
    // Reached only before the stop frame; arrival there is reported by the end callback instead.
    if (m_ProgCallback) m_ProgCallback(getId(), current, false);
}

// ---------------------------------------------------------------- time-based play

bool MovieController10::startFlexible(int stopFrame, EndCallback end, ProgressCallback progress, int rate) {
    cancelSkipFrameTimer();
    if (!child) return false;
    m_StopFrame = stopFrame;
    m_EndCallback = std::move(end);
    m_ProgCallback = std::move(progress);
    m_SkipStartFrame = child->currentFrame();
    m_SkipFrameStarted = mTimer::getCurTime();
    m_SkipFrameTimer = std::make_unique<mTimer>(-1, true, [this](double now) { skipFrameTimer(now); }, app);
    m_SkipFrameRate = rate;
    return true;
}

bool MovieController10::playToFlexible(const Frame& frame, EndCallback end, ProgressCallback progress, bool all,
                                       bool canSkip, int rate) {
    // Without canSkip this is ordinary frame play and rate has no effect.
    if (!canSkip) return playTo(frame, std::move(end), std::move(progress), all);
    return startFlexible(getFrameFromObject(frame), std::move(end), std::move(progress), rate);
}

bool MovieController10::playToEndFlexible(int rate, EndCallback end, ProgressCallback progress) {
    return startFlexible(child ? child->totalFrames() : -1, std::move(end), std::move(progress), rate);
}

bool MovieController10::loopFlexible(int rate, ProgressCallback progress) {
    // A stop frame of 0: time-based play that never ends.
    return startFlexible(0, nullptr, std::move(progress), rate);
}

void MovieController10::skipFrameTimer(double now) {
    if (!child) return;
    auto keep = weak_from_this().lock();
    const int c = child->currentFrame();
    const int N = child->totalFrames();
    const long long elapsed = static_cast<long long>(now - m_SkipFrameStarted);
    int rate = m_SkipFrameRate;
    // A rate of 0 means the runtime's frame rate.
    if (rate == 0) rate = static_cast<int>(rt::Runtime::current().frameRate());
    // Elapsed time is in milliseconds: from frame 5 at 30 frames per second, 500 ms give 5 + 15 =
    // 20. The product is formed in long long, so a long run does not overflow int.
    int t = m_SkipStartFrame + static_cast<int>(static_cast<long long>(rate) * elapsed / 1000);
    // Clamping makes a late tick land exactly on the stop frame, which the end test below relies
    // on. A stop frame below 1 is never matched, and a position past the last frame wraps to one
    // within the clip.
    if (m_StopFrame >= 1 && t > m_StopFrame) t = m_StopFrame;
    else if (t > N) t = 1 + (t % N);
    // Moving from 10 to 13 reports 11 and 12 as skipped, then 13 as shown. A wrap to a lower frame
    // reports no skipped ones.
    if (m_ProgCallback && t > c)
        for (int f = c + 1; f < t; ++f) m_ProgCallback(getId(), f, true);
    if (t != c) {
        if (m_ProgCallback) m_ProgCallback(getId(), t, false);
        goTo(t);
    }
    if (t == m_StopFrame) {
        // Cancelled before the end callback, so a timer started by that callback is not the one
        // removed.
        cancelSkipFrameTimer();
        if (m_EndCallback) m_EndCallback(getId());
    }
}

void MovieController10::cancelSkipFrameTimer() {
    if (!m_SkipFrameTimer) return;
    m_SkipFrameTimer->cancel();
    m_SkipFrameTimer.reset();
}

// ---------------------------------------------------------------- dispose

void MovieController10::dispose() {
    if (isDisposed()) return;
    auto keep = weak_from_this().lock();
    cancelSkipFrameTimer();
    if (reverseStep_) {
        reverseStep_->cancel();
        reverseStep_.reset();
    }
    exitListener_.release();
    dropCallbacks();
    m_Tracking = false;
    if (child) stopAll(*child);
    watched_.reset();
    mFlipbook::dispose();
}
