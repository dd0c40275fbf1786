#pragma once
// A small particle engine: every particle is a stamp of a shared template
// drawn with its own position, scale, rotation, alpha and tint, and all of
// them go each display frame into one off-screen bitmap the size of the
// stage that this one sprite shows. The engine knows nothing of the game.
//
// Each frame, in this order: an empty list calls the all-dead callback once
// (and auto-disposes) and ends the frame; else the bitmap is erased, every
// particle is updated, drawn and tested (until the first dead one), the
// list is rebuilt without the dead, the frame count advances and the frame
// callback runs every N-th frame with the number removed. Particles added
// in a callback are first updated on the next frame.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "farm/particles/Particle.h"
#include "farm/particles/StampBands.h"
#include "mKit/mSprite.h"

class mApp;

class Particles : public mSprite {
public:
    using FrameCallback = std::function<void(Particles&, int removed)>;
    using AllDeadCallback = std::function<void(Particles&)>;

    explicit Particles(mApp* app, bool smallBitmap = false);
    ~Particles() override;

    void addParticle(std::shared_ptr<rt::DisplayObject> templ, std::shared_ptr<ParticleParams> params,
                     bool centreRegistered = true);
    void setupCallback(FrameCallback callback, int everyN = 1);
    void setDeadRect(std::optional<rt::Rect> rect) { deadRect_ = rect; }
    const std::optional<rt::Rect>& deadRect() const { return deadRect_; }
    void setAllDeadCallback(AllDeadCallback callback) { allDead_ = std::move(callback); }
    void setAutoDispose(bool on) { autoDispose_ = on; }
    void killAllParticles();
    void changeOffscreenBitmapRect(const rt::Rect& rect);
    int numParticles() const { return static_cast<int>(list_.size()); }
    const std::vector<Particle>& particles() const { return list_; }
    // Frames that had particles.
    double frameCount() const { return frames_; }
    // The mSprite disposal, then the per-frame update stops. The list stays.
    void dispose() override;
    // Whether the per-frame update still runs.
    bool running() const;

    // One frame's work (what the per-frame update runs; benches call it).
    void step();

    // A new smoothed bitmap of the object drawn once (at least 1 x 1);
    // centred moves the drawing by half its size (a centre-registered clip
    // becomes a top-left picture).
    static std::shared_ptr<rt::DisplayObject> flattenParticle(const rt::DisplayObject& object, bool centred = true);
    static void doToAllChildren(rt::DisplayObject& container, const std::function<void(rt::DisplayObject&)>& fn);
    static void mouseOffAllChildren(rt::DisplayObject& container);

    bool mLimitedErase = false;
    const std::shared_ptr<rt::PixelBuffer>& offscreen() const { return offscreen_; }
    const rt::Rect& offscreenRect() const { return offscreenRect_; }

private:
    void showBuffer(const std::shared_ptr<rt::PixelBuffer>& buffer);
    void clearShown();
    void cutSmallBitmap();

    FrameCallback frameCallback_;
    int everyN_ = 1, counter_ = 0;
    AllDeadCallback allDead_;
    bool autoDispose_ = false;
    double frames_ = 0;
    std::optional<rt::Rect> deadRect_;
    std::shared_ptr<rt::PixelBuffer> offscreen_;
    rt::Rect offscreenRect_;
    bool smallBitmapMode_ = false;
    std::shared_ptr<rt::PixelBuffer> smallBitmap_;
    rt::Rect smallRect_;
    std::shared_ptr<rt::Bitmap> shown_;
    std::vector<Particle> list_;
    StampCache stamps_;
    // The pixels drawn last frame: the rest of the bitmap is transparent,
    // so only they are erased, and only they are shown (the renderer then
    // redraws that much of the stage, not the whole of it).
    rt::IRect drawn_;
    bool drawnKnown_ = false;
    // The box each stamp of last frame touched (inside the bitmap), and
    // their summed area.
    std::vector<rt::IRect> stampRects_;
    int64_t stampArea_ = 0;
    // Last frame's boxes, which this frame clears first.
    void boxesToErase(std::vector<rt::IRect>& boxes) const;
    std::vector<rt::IRect> erase_;
    // This frame's cache pictures, laid down band by band.
    std::vector<StampPlacement> placed_;
    StampBands bands_;
    void showDrawn();
    rt::Subscription frameListener_;
};
