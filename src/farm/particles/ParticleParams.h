#pragma once
// One particle's state: its per-frame physics, its own death tests, its
// draw matrix and colour transform; plus the spawn-point search, the
// direction helper and the parameter presets. Plain data the owner sets
// directly; nothing here draws.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Geometry.h"

class mRandom;
namespace rt {
class DisplayObject;
}

class ParticleParams {
public:
    // Start modes of generatePoint.
    static constexpr int kPointContains = 0;
    static constexpr int kPointStartTop = 1;
    static constexpr int kPointStartBottom = 2;
    static constexpr int kPointStartLeft = 3;
    static constexpr int kPointStartRight = 4;
    static constexpr int kPointStartOutside = 5;
    // Direction kinds of getDirection.
    static constexpr int kDirMouseRev = 0;
    static constexpr int kDirMouse = 1;
    static constexpr int kDirOutward = 2;
    static constexpr int kDirInward = 3;
    static constexpr int kDirManual = 4;

    using Rgb = std::array<double, 3>;

    double xVelocity = 0, yVelocity = 0;
    double gravity = 0;
    double friction = 1;
    double growerX = 1, growerY = 1;
    double scaleX = 1, scaleY = 1;
    double x = 0, y = 0;
    double rotation = 0;  // radians, clockwise on screen
    double rotateRate = 0;
    bool autoRotate = false;
    double fade = 1;
    double alpha = 1;
    double dieAlpha = 0.05;
    int32_t dieAfterFrames = 0;
    int32_t frameCount = 0;
    std::string id;
    bool die = false;
    std::function<void(ParticleParams&)> updateCB;
    std::function<rt::ColorTransform(ParticleParams&)> colorTransformCB;
    std::optional<Rgb> baseColor;
    std::optional<Rgb> fadeToColor;
    int32_t fadeColorFrames = 1;

    // The built-in update, or updateCB in its place.
    void updatePosition();
    void performUpdate();
    // The parameters' own death test: frame limit, faded out, or told to die.
    bool isDead() const;
    // Unless both are 1: one uniform value in [low, high) for both scales.
    void setInitialScale(double low, double high, mRandom& random);
    // Both velocities multiplied by the scale, or divided by it; a division
    // by 0 (or by something that is no number) leaves them as they are.
    void setVelocityForScale(double scale, bool multiply);
    // Offset (only when not centre-registered), rotate, scale, translate.
    rt::Matrix buildMatrix(double templateWidth, double templateHeight, double offsetX = 0, double offsetY = 0,
                           bool centreRegistered = true) const;
    // The tint or alpha transform; none when the particle draws as it is.
    std::optional<rt::ColorTransform> buildColorTrans();
    // "all", "all-all", or a comma-separated list of "RRGGBB" or "RRGGBB-RRGGBB".
    void setupColorsFromString(const std::string& text, mRandom& random);

    // A point on the object's drawn shape, in its parent's coordinates, by
    // a start mode; (0, 0) when none is found.
    static rt::Point generatePoint(const rt::DisplayObject& object, int mode, mRandom& random);
    // A direction as a fraction of a full turn.
    static double getDirection(int kind, double value, rt::Point from, rt::Point to);

    // Presets (angles in radians, random values uniform in [0, 1)).
    static ParticleParams makeFireworksParams(double x, double y, double speedX, double speedY, double grow,
                                              double fraction);
    static ParticleParams makeRingParams(double x, double y, double speedX, double speedY, double grow,
                                         double fraction);
    static ParticleParams makeDirectionalFireworksParams(double x, double y, double speedX, double speedY,
                                                         double grow, double spread, double direction,
                                                         mRandom& random, bool fixed = false);
    static ParticleParams makeSquishedRingParams(double x, double y, double speedX, double speedY, double grow,
                                                 double squish, mRandom& random,
                                                 std::optional<double> angle = std::nullopt);
    static ParticleParams makeSnowParams(double width, double height, double spread, double fall, double wind,
                                         mRandom& random, bool initial = true);
    static ParticleParams makeBubbleParams(double width, double height, double velocityX, double velocityY,
                                           double wind, double wiggle, mRandom& random, bool initial = true);
    static rt::ColorTransform rainbowTransform(ParticleParams& params);

private:
    // The bubble preset's extra update: a sideways wiggle after the move.
    double wiggle_ = 0;
};
