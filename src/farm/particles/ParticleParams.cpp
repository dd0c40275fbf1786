/*
 * Moves a particle by one frame at a time and turns its state into a draw matrix and an optional
 * colour transform. An owner fills the fields directly or starts from a preset, then calls
 * updatePosition once a frame and reads isDead, buildMatrix and buildColorTrans. The frame count
 * drives the lifetime, the colour fade, the wiggle and the rainbow, so they advance together.
 * Presets and getDirection measure angles from straight down the screen: x takes the sine and y
 * the cosine.
 */
#include "farm/particles/ParticleParams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <vector>

#include "mKit/Color.h"
#include "mKit/mRandom.h"
#include "platform/core/Container.h"
#include "platform/core/DisplayObject.h"

namespace {
constexpr double kTwoPi = 2 * M_PI;

ParticleParams::Rgb rgbOf(const std::array<uint32_t, 3>& c) { return {double(c[0]), double(c[1]), double(c[2])}; }

// Six hex digits of a colour; 0 for a text that is none.
uint32_t hexValue(const std::string& text) {
    // stoul throws on text without leading hex digits or on a number too large, and both end as 0.
    // It stops at the first character that is no digit, and the mask keeps the low 24 bits, so
    // "FF112233" gives 0x112233.
    try {
        return static_cast<uint32_t>(std::stoul(text, nullptr, 16)) & 0xFFFFFF;
    } catch (...) {
        return 0;
    }
}
}  // namespace

// A callback replaces the whole step: the frame count, movement and fade stand still unless it
// changes them or calls performUpdate itself.
void ParticleParams::updatePosition() {
    if (updateCB)
        updateCB(*this);
    else
        performUpdate();
}

// A negative frameCount delays the start: from -3 the first two calls only count, and the third
// reaches 0 and moves.
void ParticleParams::performUpdate() {
    ++frameCount;
    if (frameCount < 0) return;  // held still
    // Friction comes before gravity and both before the move, so the new velocity counts at once.
    // A yVelocity of 10 with friction 0.9 and gravity 1 becomes 9 + 1 = 10, and y grows by 10.
    xVelocity *= friction;
    yVelocity *= friction;
    yVelocity += gravity;
    x += xVelocity;
    y += yVelocity;
    scaleX *= growerX;
    scaleY *= growerY;
    alpha *= fade;
    // A set rotateRate wins over autoRotate. The automatic angle points the template's top along
    // the movement: straight up gives 0, and straight right gives a quarter turn.
    if (rotateRate != 0)
        rotation += rotateRate;
    else if (autoRotate)
        rotation = std::atan2(xVelocity, -yVelocity);
    if (wiggle_ != 0) x += std::sin(frameCount) * wiggle_;
}

bool ParticleParams::isDead() const {
    // A limit of 0 means no limit. With 30 the particle is still alive at frame 30 and dead at 31.
    if (dieAfterFrames != 0 && frameCount > dieAfterFrames) return true;
    // A NaN alpha counts as faded out.
    if (!(alpha >= dieAlpha)) return true;
    return die;
}

void ParticleParams::setInitialScale(double low, double high, mRandom& random) {
    // Returns before drawing a number, so a fixed scale of 1 does not advance the random sequence.
    if (low == 1 && high == 1) return;
    const double s = low + random.nextNumber() * (high - low);
    scaleX = scaleY = s;
}

void ParticleParams::setVelocityForScale(double scale, bool multiply) {
    if (multiply) {
        xVelocity *= scale;
        yVelocity *= scale;
        return;
    }
    if (scale == 0 || !std::isfinite(scale)) return;
    xVelocity /= scale;
    yVelocity /= scale;
}

// The rightmost matrix acts first, so the steps run in the order they are written. For a 20 by 10
// template that is not centre-registered, at scale 2 and position (100, 50), the top left corner
// goes to (-10, -5), then (-20, -10), then (80, 40), which leaves the centre on the position.
// Since scaling follows the turn, unequal scales skew a turned stamp.
rt::Matrix ParticleParams::buildMatrix(double templateWidth, double templateHeight, double offsetX, double offsetY,
                                       bool centreRegistered) const {
    rt::Matrix m;
    if (!centreRegistered) m = rt::Matrix::translation(-templateWidth / 2, -templateHeight / 2);
    if (rotation != 0) {
        const double c = std::cos(rotation), s = std::sin(rotation);
        m = rt::Matrix{c, s, -s, c, 0, 0} * m;
    }
    if (scaleX != 1 || scaleY != 1) m = rt::Matrix::scaling(scaleX, scaleY) * m;
    return rt::Matrix::translation(x - offsetX, y - offsetY) * m;
}

std::optional<rt::ColorTransform> ParticleParams::buildColorTrans() {
    if (colorTransformCB) return colorTransformCB(*this);
    if (baseColor) {
        Rgb c = *baseColor;
        if (fadeToColor) {
            // No fade length (0 or less) means the fade is over at once.
            const double t = fadeColorFrames > 0 ? std::min(1.0, double(frameCount) / fadeColorFrames) : 1.0;
            for (int i = 0; i < 3; ++i) c[i] = (*baseColor)[i] + t * ((*fadeToColor)[i] - (*baseColor)[i]);
        }
        rt::ColorTransform ct;
        ct.alphaMultiplier = alpha;
        // The offsets are 0 or negative for channels up to 255, so white pixels take on the colour
        // and darker ones get darker still: a channel of 175 gives -80.
        ct.redOffset = c[0] - 255;
        ct.greenOffset = c[1] - 255;
        ct.blueOffset = c[2] - 255;
        return ct;
    }
    if (alpha >= 0 && alpha < 1) {
        rt::ColorTransform ct;
        ct.alphaMultiplier = alpha;
        return ct;
    }
    return std::nullopt;
}

// Sets baseColor and, for the paired forms, fadeToColor with a 40 frame fade. A single colour
// leaves an earlier fadeToColor in place, and empty text changes nothing.
void ParticleParams::setupColorsFromString(const std::string& text, mRandom& random) {
    auto hue = [&] { return rgbOf(Color::HslToRgb(random.nextInt(360))); };
    if (text == "all") {
        baseColor = hue();
        return;
    }
    if (text == "all-all") {
        baseColor = hue();
        fadeToColor = hue();
        fadeColorFrames = 40;
        return;
    }
    std::vector<std::string> entries;
    std::stringstream in(text);
    for (std::string e; std::getline(in, e, ',');) entries.push_back(e);
    if (entries.empty()) return;
    // One entry is picked at random. From "FF0000,00FF00-0000FF", index 0 gives plain red and
    // index 1 gives green fading to blue.
    const std::string& pick = entries[random.nextInt(static_cast<int>(entries.size()))];
    const auto dash = pick.find('-');
    baseColor = rgbOf(Color::hex2rgb(hexValue(pick.substr(0, dash))));
    if (dash != std::string::npos) {
        fadeToColor = rgbOf(Color::hex2rgb(hexValue(pick.substr(dash + 1))));
        fadeColorFrames = 40;
    }
}

// The search runs in the parent's coordinates, while the hit test wants stage ones, hence the
// conversion in onObject. A result of (0, 0) can also be a real hit, so callers cannot tell the
// two apart.
rt::Point ParticleParams::generatePoint(const rt::DisplayObject& object, int mode, mRandom& random) {
    const double bx = std::trunc(object.x()), by = std::trunc(object.y());
    const double bw = std::trunc(object.width()), bh = std::trunc(object.height());
    const rt::DisplayObject* parent = object.parent();
    auto onObject = [&](double px, double py) {
        const rt::Point stagePoint = parent ? parent->localToGlobal({px, py}) : rt::Point{px, py};
        return object.hitTestPoint(stagePoint.x, stagePoint.y, true);
    };
    // Never a NaN or an endless walk: a box without size or with no number
    // in it finds nothing.
    if (!std::isfinite(bx) || !std::isfinite(by) || !std::isfinite(bw) || !std::isfinite(bh) || bw < 0 || bh < 0)
        return {0, 0};
    if (mode == kPointContains) {
        // Random points in the box are tried until one lies on the shape; a thin or sparse shape
        // can miss all 20 times.
        for (int tries = 0; tries < 20; ++tries) {
            const double px = bx + random.nextNumber() * bw, py = by + random.nextNumber() * bh;
            if (onObject(px, py)) return {px, py};
        }
        return {0, 0};
    }
    // Adds 0 to 3 to the first start mode, which relies on the four side modes being numbered in a
    // row from 1 to 4.
    if (mode == kPointStartOutside) mode = kPointStartTop + random.nextInt(4);
    if (mode < kPointStartTop || mode > kPointStartRight) return {0, 0};
    constexpr double kStep = 3;
    // Each try picks a random spot on the chosen edge and walks straight across the box in steps
    // of 3, returning the first hit. Parts thinner than a step can be passed over, which is why
    // further tries follow from other spots.
    for (int tries = 0; tries < 10; ++tries) {
        double px = bx, py = by, dx = 0, dy = 0;
        switch (mode) {
            case kPointStartTop: px = bx + std::trunc(random.nextNumber() * bw); py = by; dy = kStep; break;
            case kPointStartBottom: px = bx + std::trunc(random.nextNumber() * bw); py = by + bh; dy = -kStep; break;
            case kPointStartLeft: px = bx; py = by + std::trunc(random.nextNumber() * bh); dx = kStep; break;
            default: px = bx + bw; py = by + std::trunc(random.nextNumber() * bh); dx = -kStep; break;
        }
        while (!(py > by + bh || py < by || px > bx + bw || px < bx)) {
            if (onObject(px, py)) return {px, py};
            px += dx;
            py += dy;
        }
    }
    return {0, 0};
}

// A target straight to the right of from gives 0.25 outward and 0.75 inward. Outward values to the
// left are negative, which sine and cosine accept. The mouse kinds ignore both points, and
// kDirManual falls to the default 0.
double ParticleParams::getDirection(int kind, double value, rt::Point from, rt::Point to) {
    switch (kind) {
        case kDirMouseRev: return value;
        case kDirMouse: return value + 0.5;
        case kDirOutward: return std::atan2(to.x - from.x, to.y - from.y) / kTwoPi;
        case kDirInward: return std::atan2(to.x - from.x, to.y - from.y) / kTwoPi + 0.5;
        default: return 0;
    }
}

ParticleParams ParticleParams::makeFireworksParams(double x, double y, double speedX, double speedY, double grow,
                                                   double fraction) {
    ParticleParams p;
    const double a = fraction * kTwoPi;
    // A ripple with ten waves per turn, a fifth of speedX in size, is laid over the plain ellipse.
    // At fraction 0.25 the ripple is -1/5, so xVelocity is 0.8 times speedX and yVelocity is about
    // 0.
    p.xVelocity = std::sin(a) * speedX + std::cos(10 * a) * speedX / 5;
    p.yVelocity = std::cos(a) * speedY + std::sin(10 * a) * speedX / 5;
    p.growerX = p.growerY = grow;
    p.x = x;
    p.y = y;
    return p;
}

// Evenly spaced fractions give velocities around an ellipse; fraction 0 heads down and 0.25 heads
// right.
ParticleParams ParticleParams::makeRingParams(double x, double y, double speedX, double speedY, double grow,
                                              double fraction) {
    ParticleParams p;
    const double a = fraction * kTwoPi;
    p.xVelocity = std::sin(a) * speedX;
    p.yVelocity = std::cos(a) * speedY;
    p.growerX = p.growerY = grow;
    p.x = x;
    p.y = y;
    return p;
}

ParticleParams ParticleParams::makeDirectionalFireworksParams(double x, double y, double speedX, double speedY,
                                                              double grow, double spread, double direction,
                                                              mRandom& random, bool fixed) {
    ParticleParams p;
    if (fixed) {
        p.xVelocity = speedX;
        p.yVelocity = speedY;
    } else {
        // The spread opens from the direction to one side, not around it: direction 0.5 with
        // spread 0.1 covers 0.5 to 0.6 of a turn. To centre it, a caller must pass a direction
        // lowered by half the spread.
        const double a = random.nextNumber() * kTwoPi * spread + kTwoPi * direction;
        // Each axis gets its own factor from 1 up to 2, so the heading also strays a little from
        // the angle.
        const double rx = random.nextNumber();
        const double ry = random.nextNumber();
        p.xVelocity = std::sin(a) * (speedX + rx * speedX);
        p.yVelocity = std::cos(a) * (speedY + ry * speedY);
    }
    p.growerX = p.growerY = grow;
    p.x = x;
    p.y = y;
    return p;
}

ParticleParams ParticleParams::makeSquishedRingParams(double x, double y, double speedX, double speedY, double grow,
                                                      double squish, mRandom& random, std::optional<double> angle) {
    ParticleParams p;
    // The squish shares a full 2 pi between the axes: 0.5 gives both a factor of pi, and 0.25
    // gives x a quarter of it and y three quarters. The factors also raise the speed, so 10 at
    // squish 0.5 peaks near 31.4. The angle argument is a fraction of a turn, not radians.
    const double s = squish * kTwoPi;
    const double a = (angle ? *angle : random.nextNumber()) * kTwoPi;
    p.xVelocity = std::sin(a) * speedX * s;
    p.yVelocity = std::cos(a) * speedY * (kTwoPi - s);
    p.growerX = p.growerY = grow;
    p.x = x;
    p.y = y;
    return p;
}

ParticleParams ParticleParams::makeSnowParams(double width, double height, double spread, double fall, double wind,
                                              mRandom& random, bool initial) {
    ParticleParams p;
    // The sideways speed is spread evenly around the wind: spread 4 with wind 1 gives -1 up to 3.
    // The initial flakes fill the whole height, and later ones enter at the top edge.
    p.xVelocity = random.nextNumber() * spread - spread / 2 + wind;
    p.yVelocity = fall;
    p.x = random.nextNumber() * width;
    p.y = initial ? random.nextNumber() * height : 0;
    return p;
}

ParticleParams ParticleParams::makeBubbleParams(double width, double height, double velocityX, double velocityY,
                                                double wind, double wiggle, mRandom& random, bool initial) {
    ParticleParams p;
    p.xVelocity = random.nextNumber() * velocityX - velocityX / 2 + wind;
    // Bubbles mirror the snow: they rise, and those made after the initial fill enter at the
    // bottom edge.
    p.yVelocity = -velocityY;
    p.x = random.nextNumber() * width;
    p.y = initial ? random.nextNumber() * height : height;
    p.wiggle_ = wiggle;
    return p;
}

rt::ColorTransform ParticleParams::rainbowTransform(ParticleParams& params) {
    // The hue moves 4 degrees a frame and comes round after 90 frames. Adding 360 keeps a negative
    // frame count in range: -1 gives 356.
    const ParticleParams::Rgb c = rgbOf(Color::HslToRgb(static_cast<uint32_t>(((params.frameCount * 4) % 360 + 360) % 360)));
    rt::ColorTransform ct;
    ct.alphaMultiplier = params.alpha;
    ct.redOffset = -c[0];
    ct.greenOffset = -c[1];
    ct.blueOffset = -c[2];
    return ct;
}
