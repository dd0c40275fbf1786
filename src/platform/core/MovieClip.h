#pragma once
// A sprite with a timeline: frames numbered from 1, labels, a playhead that
// wraps from the last frame to 1. What the frames hold comes from a Timeline
// (art symbols supply one); a clip without one has a single frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Sprite.h"

namespace rt {

class MovieClip;

struct FrameLabel {
    std::string name;
    int frame = 1;
    bool operator==(const FrameLabel&) const = default;
};

// Shared by every instance of one clip symbol.
class Timeline {
public:
    virtual ~Timeline() = default;
    virtual int totalFrames() const = 0;
    virtual const std::vector<FrameLabel>& labels() const = 0;  // in frame order
    // Brings the clip's timeline-placed children to the state of `frame`.
    virtual void constructFrame(MovieClip& clip, int frame) = 0;
};

class MovieClip : public Sprite {
public:
    MovieClip() = default;
    explicit MovieClip(std::shared_ptr<Timeline> t) { setTimeline(std::move(t)); }

    // Installs a timeline and shows its first frame (stopped only if asked).
    void setTimeline(std::shared_ptr<Timeline> t);
    const std::shared_ptr<Timeline>& timeline() const { return timeline_; }

    int currentFrame() const { return current_; }
    int totalFrames() const;
    bool isPlaying() const { return playing_; }
    const std::vector<FrameLabel>& currentLabels() const;
    // The label of the current frame, or the last label before it ("" for none).
    std::string currentLabel() const;
    // The label placed on exactly the current frame ("" for none).
    std::string currentFrameLabel() const;
    // Frame of a label, or 0 when the clip has no such label.
    int frameOfLabel(const std::string& label) const;

    void play();
    void stop();
    // Frame numbers are clamped to 1..totalFrames; an unknown label leaves the
    // clip as it was and returns false.
    bool gotoAndStop(int frame);
    bool gotoAndStop(const std::string& label);
    bool gotoAndPlay(int frame);
    bool gotoAndPlay(const std::string& label);
    void nextFrame();
    void prevFrame();

    // Runtime hook: one frame of play.
    void advanceFrame() override;

private:
    void showFrame(int frame);
    std::shared_ptr<Timeline> timeline_;
    int current_ = 1;
    bool playing_ = true;
};

using MovieClipPtr = std::shared_ptr<MovieClip>;

}  // namespace rt
