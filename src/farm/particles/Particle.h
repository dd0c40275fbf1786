#pragma once
// One entry of a particle system: the shared template it stamps (borrowed
// from the owner), its parameters (also the owner's) and whether the
// template is centre-registered.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <optional>

#include "farm/particles/ParticleParams.h"
#include "platform/core/Geometry.h"
#include "platform/pixels/CairoTypes.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {
class DisplayObject;
class PixelBuffer;
}  // namespace rt

// Pictures of bitmap templates scaled to steps of 1/32, shared by the
// particles of one system: a small stamp is then one blit, not a resample.
class StampCache {
public:
    static constexpr int kSteps = 32;
    static constexpr int kMaxScale = 2;
    // The source scaled to the nearest step; none outside 1/32 .. 2.
    std::shared_ptr<rt::PixelBuffer> scaled(const std::shared_ptr<rt::PixelBuffer>& source, double sx, double sy);
    // The step a scale falls on (its picture's key).
    static int step(double scale) {
        const double q = scale * kSteps;
        return q > -1e6 && q < 1e6 ? static_cast<int>(q < 0 ? q - 0.5 : q + 0.5) : 0;
    }
    void clear() { entries_.clear(); }

private:
    struct Key {
        const rt::PixelBuffer* source;
        int qx, qy;
        bool operator<(const Key& o) const {
            return std::tie(source, qx, qy) < std::tie(o.source, o.qx, o.qy);
        }
    };
    struct Entry {
        std::weak_ptr<rt::PixelBuffer> source;
        uint64_t version = 0;
        std::shared_ptr<rt::PixelBuffer> picture;
    };
    std::map<Key, Entry> entries_;
};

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
    // Answers the pixels the stamp may have touched (empty when none).
    rt::IRect drawInto(cairo_t* cr, rt::PixelBuffer& bitmap, double offsetX, double offsetY, StampCache* cache);

    ParticleParams& pp() const { return *params_; }
    const std::shared_ptr<rt::DisplayObject>& templ() const { return templ_; }
    bool centreRegistered() const { return centreRegistered_; }
    double templateWidth() const { return width_; }
    double templateHeight() const { return height_; }
    // Whether the stamp is a bitmap's pixels, which never reach past the
    // box drawInto answers.
    bool stampsBitmap() const { return pixels_ != nullptr; }

private:
    std::shared_ptr<rt::DisplayObject> templ_;
    std::shared_ptr<ParticleParams> params_;
    bool centreRegistered_;
    double width_ = 0, height_ = 0;
    // Set when the template is a bitmap: drawn straight from its pixels.
    std::shared_ptr<rt::PixelBuffer> pixels_;
    // The cache's picture this particle stamped last, and its step.
    std::shared_ptr<rt::PixelBuffer> stamp_;
    int stampQx_ = 0, stampQy_ = 0;
    uint64_t stampVersion_ = 0;
};
