#pragma once
// movieController: plays an art clip from one frame label to another and
// says, through a callback, when the animation has arrived. Every
// animation chain of the game (the pig, the vendor, a snack throw, the
// doggy bag, banners and dialogs) is a goTo of a start label followed by a
// playTo of an end label whose callback starts the next pair.
//
//   movieController mc(clip, 7);
//   mc.goTo("labA");
//   mc.playTo("labB", [](int id) { /* next step */ });
//
// The moment of the end is the contract the chains rest on: the clip shows
// every frame up to and including the target, the target once more on the
// next display frame, and the end callback runs during that next frame with
// the clip already stopped on the target. The clip never shows a frame past
// it. The end callback is taken out before it is called, so it may start a
// new run on the same controller.
//
// Labels are matched without regard to case; the first label in frame order
// wins. A label the clip lacks makes playTo, backTo and loop answer false
// (their callbacks never come) and makes goTo show frame 1, stopped.
//
// The controller does not own the clip and the clip does not keep the
// controller alive. Its owner cancels it before dropping it (destroying it
// cancels as well); several controllers may drive one clip. It works on the
// clip's per-frame event, which the runtime delivers after it has advanced
// the playing clips and before it draws.
#include <functional>
#include <string>
#include <variant>

#include "platform/core/LifeToken.h"
#include "platform/core/MovieClip.h"

class movieController {
public:
    // A frame number (from 1) or a label.
    using Target = std::variant<int, std::string>;
    using EndCallback = std::function<void(int id)>;
    using ProgressCallback = std::function<void(int id, int frame)>;

    explicit movieController(rt::MovieClipPtr clip, int id = 0);
    ~movieController();
    movieController(const movieController&) = delete;
    movieController& operator=(const movieController&) = delete;

    // Stops listening and drops the clip for good: no callback follows, and
    // every later call does nothing.
    void cancel();
    // A playTo, backTo or loop run is active.
    bool isGoing() const { return tracking; }
    // The frame of the first label whose name equals the name, both in lower
    // case; -1 when there is none (or no clip).
    int findLabel(const std::string& name) const;

    // Jumps there and stops; ends any run. A label the clip lacks shows
    // frame 1, the rest pose.
    void goTo(const Target& target);
    // Plays forward from wherever the playhead stands (no jump first) until
    // the target; false, with any run ended and the clip untouched, for a
    // label the clip lacks. A frame number past the clip's end stands for
    // its last frame.
    bool playTo(const Target& target, EndCallback end = nullptr, ProgressCallback progress = nullptr);
    // Steps back one frame per display frame (the clip is not started) and
    // ends once it would pass the target.
    bool backTo(const Target& target, EndCallback end = nullptr, ProgressCallback progress = nullptr);
    // Jumps there and lets the clip play freely, without a run.
    void playFrom(const Target& target);
    // Plays the frames between the two targets (either order) endlessly; the
    // end callback fires after the first lap only. Equal targets stop the
    // clip there.
    bool loop(const Target& first, const Target& last, EndCallback end = nullptr,
              ProgressCallback progress = nullptr);

    const rt::MovieClipPtr& clip() const { return mc; }
    int id() const { return tid; }

private:
    // The frame of a target, or -1 for a label the clip lacks (or a number
    // below 1).
    int resolve(const Target& target) const;
    // Stores a run towards the target; false (any run ended) when it
    // resolves to no frame.
    bool startRun(const Target& target, EndCallback end, ProgressCallback progress, bool back);
    void endRun();
    void onFrame();
    void stepForward(int f);
    void stepBackward(int f);
    void progress(int frame);
    // Takes the stored end callback out and calls it; the last thing a step
    // does, since the callback may destroy this controller.
    void finish();

    rt::MovieClipPtr mc;
    EndCallback endCallback;
    ProgressCallback progCallback;
    int startFrame = -1;
    int stopFrame = -1;
    int tid = 0;
    bool tracking = false;
    bool looping = false;
    bool hasRolledOver = false;
    bool backwards = false;
    int run = 0;  // counts run starts and ends: a callback that replaced its run is seen
    rt::LifeToken life;
    rt::Subscription frameListener;  // on mc, so dropped before it
};
