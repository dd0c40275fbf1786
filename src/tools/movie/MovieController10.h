#pragma once
// MovieController10: plays an art clip along a stretch of its timeline and
// reports back through callbacks. It plays forward to a frame, loops between
// two frames, plays backwards, and plays by the clock (skipping frames to
// keep time). It is a clip wrapper, so it stands on any layer.
//
// A frame is a number (from 1) or a label. Playing to a frame and looping
// turn a label into its number first; goTo and playFrom need a label that
// the clip has (a missing one is a warning trace and nothing more).
//
// Create controllers with MovieController10::create (or mSprite::make<T>).
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "mKit/mFlipbook.h"
#include "mKit/mTimer.h"

class MovieController10 : public mFlipbook {
public:
    using Frame = std::variant<int, std::string>;
    using EndCallback = std::function<void(int id)>;
    // Frame play reports (id, frame, false); time-based play also reports
    // frames it skipped, with true.
    using ProgressCallback = std::function<void(int id, int frame, bool skipped)>;

    // The clip is required: without one the controller does nothing.
    MovieController10(int id, rt::MovieClipPtr clip, mApp* app, bool reparent = false, bool restoreOnDispose = false);
    ~MovieController10() override;

    static std::shared_ptr<MovieController10> create(int id, rt::MovieClipPtr clip, mApp* app, bool reparent = false,
                                                     bool restoreOnDispose = false) {
        return mSprite::make<MovieController10>(id, std::move(clip), app, reparent, restoreOnDispose);
    }

    // Stopping, playing and moving also reach the nested clips (default on).
    void stopChildren(bool on) { m_StopChildren = on; }
    // Nested clips move to the clip's frame instead of stopping or playing where they are.
    void useSeekAndHold(bool on) { m_UseSeekAndHold = on; }

    bool playTo(const Frame& frame, EndCallback end = nullptr, ProgressCallback progress = nullptr, bool all = true);
    bool playToEnd(EndCallback end = nullptr, ProgressCallback progress = nullptr);
    bool loop(const Frame& first, const Frame& last, EndCallback end = nullptr, ProgressCallback progress = nullptr,
              bool all = true);
    bool loopAll(EndCallback end = nullptr, ProgressCallback progress = nullptr, bool all = true);
    bool backTo(const Frame& frame, EndCallback end = nullptr, ProgressCallback progress = nullptr);
    bool playReverseTo(const Frame& frame, EndCallback end = nullptr, ProgressCallback progress = nullptr) {
        return backTo(frame, std::move(end), std::move(progress));
    }
    bool playReverseToBegin(EndCallback end = nullptr, ProgressCallback progress = nullptr) {
        return backTo(1, std::move(end), std::move(progress));
    }
    bool playToFlexible(const Frame& frame, EndCallback end = nullptr, ProgressCallback progress = nullptr,
                        bool all = true, bool canSkip = false, int rate = 0);
    bool playToEndFlexible(int rate, EndCallback end = nullptr, ProgressCallback progress = nullptr);
    bool loopFlexible(int rate, ProgressCallback progress = nullptr);
    void goTo(const Frame& frame, bool resetReverse = true);
    void playFrom(const Frame& frame, bool all = true);
    void stop();
    // The frame of the clip's first label of exactly that name, or -1.
    int findLabel(const std::string& name) const;

    void dispose() override;
    void cancel() { dispose(); }
    void shutdown() { dispose(); }

    bool isTracking() const { return m_Tracking; }
    bool isLooping() const { return m_Looping; }
    bool isReverse() const { return m_Reverse; }

protected:
    virtual int getFrameFromObject(const Frame& frame) const;
    virtual void myTrace(const std::string& text);
    virtual void skipFrameTimer(double now);
    virtual void cancelSkipFrameTimer();
    virtual void stopAll(rt::MovieClip& clip, const Frame* frame = nullptr);
    virtual void playAll(rt::MovieClip& clip, const Frame* frame = nullptr);
    virtual void frameExitNotify(rt::MovieClip& clip);
    virtual void goToTimer(double now, const Frame& frame);

    EndCallback m_EndCallback;
    ProgressCallback m_ProgCallback;
    int m_StartFrame = -1;
    int m_StopFrame = -1;
    bool m_Tracking = false;
    bool m_Looping = false;
    bool m_Reverse = false;
    bool m_StopChildren = true;
    std::unique_ptr<mTimer> m_SkipFrameTimer;
    double m_SkipFrameStarted = 0;
    int m_SkipStartFrame = 0;
    int m_SkipFrameRate = 0;
    bool m_UseSeekAndHold = false;
    int mReverseLastFrame = -1;

private:
    void onExitFrame(rt::Event& e);
    void endOfFrame();
    void callEnd();
    void dropCallbacks();
    bool startFlexible(int stopFrame, EndCallback end, ProgressCallback progress, int rate);
    // A frame the clip can be moved to; false (with a warning) for a label it lacks.
    bool movable(const Frame& frame, const char* op);

    rt::MovieClipPtr watched_;
    rt::Subscription exitListener_;  // on watched_, so dropped before it
    std::unique_ptr<mTimer> reverseStep_;
};

using MovieController10Ptr = std::shared_ptr<MovieController10>;
