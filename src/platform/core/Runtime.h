#pragma once
// The one event loop. Each display frame, in this order:
//   1. input and I/O polled (host input, then every registered poller);
//   2. due interval timers fired;
//   3. every playing clip on the stage advanced one frame;
//   4. the enterFrame event broadcast (a jump made here shows this frame);
//   5. end-of-frame work (callAtFrameEnd queue, then exitFrame broadcast);
//   6. render (the host's renderer, when one is attached).
// Everything happens on the thread that calls step(); nothing is locked.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EventDispatcher.h"

namespace rt {

class Stage;
class DisplayObject;
class Runtime;

// A repeating runtime timer: fires every delay ms, repeatCount times
// (0 = forever). Owned by whoever makes it; destroying it stops it.
class IntervalTimer {
public:
    IntervalTimer(double delayMs, int repeatCount = 0);
    ~IntervalTimer();
    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    std::function<void()> onTick;      // each firing
    std::function<void()> onComplete;  // after the last firing of a counted timer

    void start();
    void stop();
    void reset();  // stop and set currentCount to 0
    bool running() const { return running_; }
    double delay() const { return delay_; }
    void setDelay(double ms);
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int n) { repeatCount_ = n; }
    int currentCount() const { return count_; }

private:
    friend class Runtime;
    double delay_;
    int repeatCount_;
    int count_ = 0;
    bool running_ = false;
    int64_t due_ = 0;
    uint64_t serial_ = 0;  // start order, ties fire in start order
    // The runtime that holds it while it runs: the one current at start(),
    // which need not be the current one when it stops.
    Runtime* runtime_ = nullptr;
    LifeToken life_;  // a tick may destroy its timer
};

// An RAII handle for a registered poller or hook; dropping it unregisters.
class Registration {
public:
    Registration() = default;
    explicit Registration(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~Registration() { release(); }
    Registration(Registration&& o) noexcept : undo_(std::move(o.undo_)) { o.undo_ = nullptr; }
    Registration& operator=(Registration&& o) noexcept {
        if (this != &o) { release(); undo_ = std::move(o.undo_); o.undo_ = nullptr; }
        return *this;
    }
    void release() { if (undo_) { auto u = std::move(undo_); undo_ = nullptr; u(); } }
private:
    std::function<void()> undo_;
};

class Runtime {
public:
    // A runtime on the system clock, or on a manual clock for tests.
    explicit Runtime(std::unique_ptr<Clock> clock = nullptr);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of the current context (the last one made in it that is
    // still alive).
    static Runtime& current();
    static Runtime* currentOrNull();
    // A weak handle on this runtime that empties when it goes: for objects
    // that must later leave this runtime's lists whichever one is current.
    std::weak_ptr<Runtime*> handle() const { return self_; }

    // Milliseconds since this runtime started.
    int64_t now() const { return clock_->nowMs(); }
    Clock& clock() { return *clock_; }
    ManualClock* manualClock();  // null on the system clock

    Stage& stage() { return *stage_; }

    // Frame rate of the stage in frames per second (0.01 .. 1000).
    double frameRate() const { return frameRate_; }
    void setFrameRate(double fps);
    double frameIntervalMs() const { return 1000.0 / frameRate_; }
    uint64_t frameCount() const { return frames_; }

    // I/O pollers run at step 1 of every frame and on every loop turn.
    Registration addPoller(std::function<void()> poll);
    // Called at step 1 before pollers: the host drains its input queue.
    void setInputPump(std::function<void()> pump) { inputPump_ = std::move(pump); }
    // Step 6; the host's renderer.
    void setRenderer(std::function<void()> render) { renderer_ = std::move(render); }
    // Work queued for the end of the current (or next) frame, run once.
    void callAtFrameEnd(std::function<void()> fn);
    // Work to run on the next loop turn (before timers), run once; how
    // asynchronous answers are delivered without re-entering the caller.
    void post(std::function<void()> fn);
    // A timer tick asks for a redraw (updateAfterEvent): the loop turn that
    // fired it renders at once when no frame falls due in that turn.
    void requestRedraw() { redrawRequested_ = true; }
    bool redrawRequested() const { return redrawRequested_; }

    // --- driving the loop ---
    // Runs one whole frame now (steps 1 to 6), whatever the clock says.
    void stepFrame();
    // One loop turn: polls, fires due timers and posted work, and runs a
    // frame when one is due. Returns the ms until the next thing is due.
    int64_t runOnce();
    // Manual clock: moves time by ms, firing timers and frames as they fall due.
    void advance(int64_t ms);
    // Manual clock: runs n frames, moving the clock one frame interval each.
    void stepFrames(int n);
    // Real clock: loops until quit() (used by the hosts).
    void run();
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // --- secrets ---
    // The texts of exceptions the loop catches pass through every mask
    // added here before they are logged, so that a secret inside a message
    // (a login ticket, a key) is masked as a trace would mask it. Dropping
    // the registration removes the mask.
    Registration addSecretMask(std::function<std::string(std::string)> mask);
    std::string maskSecrets(std::string text) const;

    // --- for the display tree ---
    void registerBroadcast(const std::string& type, DisplayObject* obj);
    void unregisterBroadcast(const std::string& type, DisplayObject* obj);
    void broadcast(Event& e);  // enterFrame, exitFrame, activate, deactivate, render

    // --- for IntervalTimer ---
    void addTimer(IntervalTimer* t);
    void removeTimer(IntervalTimer* t);

private:
    void pollAll();
    void fireDueTimers();
    void runPosted();
    void frame();

    // The live runtimes of the context this one was made in, in making
    // order; the last is current, so one that goes out of order never
    // leaves a dangling current runtime behind.
    std::shared_ptr<std::vector<Runtime*>> runtimes_;
    // Pollers' registrations hold this weakly: dropping one after the
    // runtime is gone (or while another is current) finds the right list.
    std::shared_ptr<Runtime*> self_;
    std::unique_ptr<Clock> clock_;
    std::shared_ptr<Stage> stage_;
    double frameRate_ = 30.0;
    double nextFrameAt_ = 0;
    uint64_t frames_ = 0;
    uint64_t timerSerial_ = 0;
    uint64_t pollerSerial_ = 0;
    uint64_t maskSerial_ = 0;
    bool redrawRequested_ = false;
    bool quitRequested_ = false;
    std::vector<IntervalTimer*> timers_;
    std::map<uint64_t, std::function<void()>> pollers_;
    std::map<uint64_t, std::function<std::string(std::string)>> masks_;
    std::function<void()> inputPump_;
    std::function<void()> renderer_;
    std::vector<std::function<void()>> frameEnd_;
    std::vector<std::function<void()>> posted_;
    std::map<std::string, std::vector<DisplayObject*>> broadcast_;
};

}  // namespace rt
