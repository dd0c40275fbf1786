#include "platform/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "platform/core/Context.h"
#include "platform/core/DisplayObject.h"
#include "platform/core/Log.h"
#include "platform/core/Stage.h"

namespace rt {


// ---------------------------------------------------------------- timers

namespace {
// Delays are whole milliseconds on a 64-bit clock; the longest one taken is
// the largest 32-bit count (almost 25 days). Negative and NaN delays are 0.
double clampedDelay(double ms) {
    constexpr double kLongest = 2147483647.0;
    return ms > 0 ? std::min(ms, kLongest) : 0.0;
}
}  // namespace

IntervalTimer::IntervalTimer(double delayMs, int repeatCount)
    : delay_(clampedDelay(delayMs)), repeatCount_(std::max(0, repeatCount)) {}

IntervalTimer::~IntervalTimer() { stop(); }

void IntervalTimer::start() {
    if (running_) return;
    auto* rt = Runtime::currentOrNull();
    if (!rt) throw std::logic_error("IntervalTimer started without a runtime");
    running_ = true;
    runtime_ = rt;
    due_ = rt->now() + static_cast<int64_t>(std::ceil(delay_));
    rt->addTimer(this);
}

void IntervalTimer::stop() {
    if (!running_) return;
    running_ = false;
    if (runtime_) runtime_->removeTimer(this);
    runtime_ = nullptr;
}

void IntervalTimer::reset() {
    stop();
    count_ = 0;
}

void IntervalTimer::setDelay(double ms) {
    delay_ = clampedDelay(ms);
    if (running_ && runtime_) due_ = runtime_->now() + static_cast<int64_t>(std::ceil(delay_));
}

// ---------------------------------------------------------------- runtime

Runtime::Runtime(std::unique_ptr<Clock> clock)
    : runtimes_(Context::current().runtimes()),
      clock_(clock ? std::move(clock) : std::make_unique<SystemClock>()) {
    runtimes_->push_back(this);
    self_ = std::make_shared<Runtime*>(this);
    stage_ = std::make_shared<Stage>(*this);
    nextFrameAt_ = static_cast<double>(now());
}

Runtime::~Runtime() {
    // Tear the tree down while this runtime is still current, so that
    // objects unregistering themselves find it.
    stage_->removeChildren();
    stage_.reset();
    // Timers that outlive this runtime are stopped, so they can be started
    // again on the next one.
    for (auto* tm : timers_) {
        tm->running_ = false;
        tm->runtime_ = nullptr;
    }
    timers_.clear();
    self_.reset();
    std::erase(*runtimes_, this);
}

Runtime& Runtime::current() {
    Runtime* rt = currentOrNull();
    if (!rt) throw std::logic_error("no runtime");
    return *rt;
}

Runtime* Runtime::currentOrNull() {
    auto& all = *Context::current().runtimes();
    return all.empty() ? nullptr : all.back();
}

ManualClock* Runtime::manualClock() {
    return clock_->isManual() ? static_cast<ManualClock*>(clock_.get()) : nullptr;
}

void Runtime::setFrameRate(double fps) {
    if (!(fps > 0)) return;
    frameRate_ = std::clamp(fps, 0.01, 1000.0);
    nextFrameAt_ = static_cast<double>(now()) + frameIntervalMs();
}

Registration Runtime::addPoller(std::function<void()> poll) {
    uint64_t id = ++pollerSerial_;
    pollers_[id] = std::move(poll);
    return Registration([owner = std::weak_ptr<Runtime*>(self_), id] {
        if (auto rt = owner.lock()) (*rt)->pollers_.erase(id);
    });
}

Registration Runtime::addSecretMask(std::function<std::string(std::string)> mask) {
    uint64_t id = ++maskSerial_;
    masks_[id] = std::move(mask);
    return Registration([owner = std::weak_ptr<Runtime*>(self_), id] {
        if (auto rt = owner.lock()) (*rt)->masks_.erase(id);
    });
}

std::string Runtime::maskSecrets(std::string text) const {
    for (const auto& [id, mask] : masks_) text = mask(std::move(text));
    return text;
}

void Runtime::callAtFrameEnd(std::function<void()> fn) { frameEnd_.push_back(std::move(fn)); }
void Runtime::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void Runtime::addTimer(IntervalTimer* t) {
    t->serial_ = ++timerSerial_;
    timers_.push_back(t);
}

void Runtime::removeTimer(IntervalTimer* t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

void Runtime::registerBroadcast(const std::string& type, DisplayObject* obj) {
    auto& v = broadcast_[type];
    if (std::find(v.begin(), v.end(), obj) == v.end()) v.push_back(obj);
}

void Runtime::unregisterBroadcast(const std::string& type, DisplayObject* obj) {
    auto it = broadcast_.find(type);
    if (it == broadcast_.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), obj), v.end());
}

void Runtime::broadcast(Event& e) {
    auto it = broadcast_.find(e.type());
    if (it == broadcast_.end()) return;
    // Listeners may add or drop objects while we go; walk a snapshot and
    // skip any object that left the registry in the meantime.
    std::vector<DisplayObject*> snapshot = it->second;
    for (DisplayObject* obj : snapshot) {
        auto& live = broadcast_[e.type()];
        if (std::find(live.begin(), live.end(), obj) == live.end()) continue;
        obj->dispatchEvent(e);
    }
}

void Runtime::pollAll() {
    if (inputPump_) guarded("input", inputPump_);
    // Copy the ids: a poller may unregister itself or others.
    std::vector<uint64_t> ids;
    ids.reserve(pollers_.size());
    for (auto& [id, fn] : pollers_) ids.push_back(id);
    for (uint64_t id : ids) {
        auto it = pollers_.find(id);
        if (it == pollers_.end()) continue;
        auto fn = it->second;
        guarded("poller", fn);
    }
}

void Runtime::runPosted() {
    if (posted_.empty()) return;
    auto batch = std::move(posted_);
    posted_.clear();
    for (auto& fn : batch) guarded("posted callback", fn);
}

void Runtime::fireDueTimers() {
    const int64_t t = now();
    // Timers due now, in due order (ties in start order). Each fires once per
    // pass; one that is late by several periods catches up on later turns.
    struct Due { IntervalTimer* timer; uint64_t serial; };
    std::vector<Due> due;
    for (auto* tm : timers_)
        if (tm->due_ <= t) due.push_back({tm, tm->serial_});
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.timer->due_ != b.timer->due_ ? a.timer->due_ < b.timer->due_ : a.serial < b.serial;
    });
    for (auto [tm, serial] : due) {
        if (std::find(timers_.begin(), timers_.end(), tm) == timers_.end()) continue;  // stopped meanwhile
        // Restarted meanwhile (or a new timer in a freed one's place): it
        // waits its whole delay from the restart.
        if (!tm->running_ || tm->serial_ != serial || tm->due_ > t) continue;
        tm->count_++;
        const int64_t period = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(tm->delay_)));
        tm->due_ += period;
        if (tm->due_ <= t) tm->due_ = t + period;  // late: skip missed ticks rather than burst
        const bool last = tm->repeatCount_ > 0 && tm->count_ >= tm->repeatCount_;
        if (last) tm->stop();
        LifeWatch alive = tm->life_.watch();
        auto tick = tm->onTick;
        auto complete = tm->onComplete;
        if (tick) guarded("timer", tick);
        // The tick may have destroyed its timer: then nothing more is said.
        if (last && complete && !alive.expired()) guarded("timer complete", complete);
    }
}

void Runtime::frame() {
    frames_++;
    // 3. timelines: every playing clip on the stage advances one frame.
    // Held weakly: a clip's frame may drop others (or itself) from the tree.
    std::vector<std::weak_ptr<DisplayObject>> live;
    forEachInTree(*stage_, [&](DisplayObject& o) { live.push_back(o.weak_from_this()); });
    for (auto& w : live)
        if (auto o = w.lock()) guarded("timeline", [&] { o->advanceFrame(); });
    // 4. enterFrame
    Event enter(ev::ENTER_FRAME);
    broadcast(enter);
    // 5. end-of-frame work
    auto work = std::move(frameEnd_);
    frameEnd_.clear();
    for (auto& fn : work) guarded("frame end", fn);
    Event exitEv(ev::EXIT_FRAME);
    broadcast(exitEv);
    // Objects that moved or changed under a still pointer.
    stage_->refreshPointer();
    // 6. render
    if (renderer_) guarded("render", renderer_);
    redrawRequested_ = false;
}

void Runtime::stepFrame() {
    pollAll();
    runPosted();
    fireDueTimers();
    frame();
}

int64_t Runtime::runOnce() {
    pollAll();
    runPosted();
    fireDueTimers();
    const double t = static_cast<double>(now());
    if (t >= nextFrameAt_) {
        // Scheduled before the frame runs, so a frame rate set inside it
        // times the next frame from now.
        nextFrameAt_ += frameIntervalMs();
        if (nextFrameAt_ < t) nextFrameAt_ = t + frameIntervalMs();  // fell behind: skip, never burst
        frame();
    } else if (redrawRequested_) {
        // A timer or callback asked to be seen now rather than at the next
        // frame: render only (no timelines, no frame events).
        redrawRequested_ = false;
        if (renderer_) guarded("render", renderer_);
    }
    if (!posted_.empty()) return 0;
    double next = nextFrameAt_;
    for (auto* tm : timers_) next = std::min(next, static_cast<double>(tm->due_));
    return std::max<int64_t>(0, static_cast<int64_t>(std::ceil(next - static_cast<double>(now()))));
}

void Runtime::advance(int64_t ms) {
    ManualClock* mc = manualClock();
    if (!mc) throw std::logic_error("advance() needs the manual clock");
    const int64_t end = mc->nowMs() + std::max<int64_t>(0, ms);
    runOnce();
    while (mc->nowMs() < end) {
        double next = nextFrameAt_;
        for (auto* tm : timers_) next = std::min(next, static_cast<double>(tm->due_));
        int64_t step = static_cast<int64_t>(std::ceil(next)) - mc->nowMs();
        step = std::clamp<int64_t>(step, 1, end - mc->nowMs());
        mc->advance(step);
        runOnce();
    }
}

void Runtime::stepFrames(int n) {
    for (int i = 0; i < n; ++i) {
        const uint64_t before = frames_;
        // Move to the next frame time, firing timers on the way.
        const int64_t target = static_cast<int64_t>(std::ceil(nextFrameAt_));
        if (ManualClock* mc = manualClock()) {
            if (target > mc->nowMs()) advance(target - mc->nowMs());
        }
        if (frames_ == before) {
            runOnce();
            if (frames_ == before) {
                stepFrame();
                nextFrameAt_ = static_cast<double>(now()) + frameIntervalMs();
            }
        }
    }
}

void Runtime::run() {
    quitRequested_ = false;
    while (!quitRequested_) {
        int64_t wait = runOnce();
        if (quitRequested_) break;
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(wait, 4)));
    }
}

}  // namespace rt
