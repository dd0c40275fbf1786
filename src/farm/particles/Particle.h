#pragma once
// One entry of a particle system: the shared template it stamps (borrowed
// from the owner), its parameters (also the owner's) and whether the
// template is centre-registered.
#include <cstdint>
#include <memory>
#include <optional>

#include "farm/particles/ParticleParams.h"
#include "farm/particles/StampCache.h"
#include "platform/core/Geometry.h"
#include "platform/pixels/CairoTypes.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {
class DisplayObject;
class PixelBuffer;
}  // namespace rt

class Particle {
public:
    // Centre-registered only when asked and the template is an art clip; a
    // bitmap (or any other object) is drawn shifted by half its size.
    Particle(std::shared_ptr<rt::DisplayObject> templ, std::shared_ptr<ParticleParams> params,
             bool centreRegistered = true);

    void updatePosition() { params_->updatePosition(); }
    // Draws the template into the bitmap with the matrix and colour
    // transform, smoothing on.
    void drawOffscreen(rt::PixelBuffer& bitmap, double offsetX = 0, double offsetY = 0);
    // Dead when shrunk away, outside the dead rectangle (left and top edges
    // inside, right and bottom outside) or dead by its own parameters.
    bool isDead(const std::optional<rt::Rect>& deadRect = std::nullopt) const;
    // The same into a cairo context already on the bitmap's surface (the
    // container draws a whole frame through one context).
    void drawInto(cairo_t* cr, rt::PixelBuffer& bitmap, double offsetX, double offsetY);
    // Answers the pixels the stamp may have touched (empty when none). An
    // unturned, untinted bitmap stamp is blitted from the cache's picture
    // straight into the target's memory.
    rt::IRect drawInto(cairo_t* cr, rt::PixelBuffer& bitmap, const stamp::Target& memory, double offsetX,
                       double offsetY, StampCache* cache);

    // How the stamp goes into a frame: nothing to draw, a cache picture
    // (placed in at, not yet drawn), or a drawing that drawInto must make.
    enum class Stamp { None, Picture, Drawn };
    Stamp place(const stamp::Target& memory, double offsetX, double offsetY, StampCache& cache, StampPlacement& at);

    ParticleParams& pp() const { return *params_; }
    const std::shared_ptr<rt::DisplayObject>& templ() const { return templ_; }
    bool centreRegistered() const { return centreRegistered_; }
    double templateWidth() const { return width_; }
    double templateHeight() const { return height_; }
    // Whether the stamp is a bitmap's pixels, which never reach past the
    // box drawInto answers.
    bool stampsBitmap() const { return pixels_ != nullptr; }

private:
    // The cache's picture of the unturned bitmap stamp m, placed in at;
    // false when the scale is off the pictures' steps.
    bool placePicture(const stamp::Target& memory, const rt::Matrix& m, double alpha, StampCache& cache,
                      StampPlacement& at);

    std::shared_ptr<rt::DisplayObject> templ_;
    std::shared_ptr<ParticleParams> params_;
    bool centreRegistered_;
    double width_ = 0, height_ = 0;
    // Set when the template is a bitmap: drawn straight from its pixels.
    std::shared_ptr<rt::PixelBuffer> pixels_;
    // The cache's picture this particle stamped last, and its step.
    std::shared_ptr<const StampPicture> stamp_;
    int stampQx_ = 0, stampQy_ = 0;
    uint64_t stampVersion_ = 0;
};
