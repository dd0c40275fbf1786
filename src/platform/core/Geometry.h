/*
 * Plain value types for 2D layout and colour, with the maths defined inline and no shared state.
 * Bounds are built by uniting rectangles and carried between coordinate spaces by mapping their
 * corners through a matrix. Matrices and colour transforms nest the same way: the parent stands on
 * the left and the child's effect comes first, so a chain can be folded into one value before it
 * meets a point or a pixel.
 */
#pragma once
// Points, rectangles, affine matrices and colour transforms of the display tree.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rt {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Edges are derived from origin and size. A zero or negative size counts as empty, and the set
// operations below rely on that instead of normalising it.
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    // Half-open: the left and top edges are inside, the right and bottom ones outside, so a point
    // on the border of two adjacent rectangles belongs to one of them.
    bool contains(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    // Union that ignores empty rectangles.
    Rect united(const Rect& o) const {
        // Without these two checks a default Rect would drag the union to the origin when bounds
        // are accumulated from nothing.
        if (o.isEmpty()) return *this;
        if (isEmpty()) return o;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    Rect intersected(const Rect& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        // Rectangles that merely touch share no area and give the default empty Rect, so
        // intersects() is false for them.
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    bool intersects(const Rect& o) const { return !intersected(o).isEmpty(); }
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Matrix&) const = default;

    static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Scale, then rotate (degrees, clockwise on screen), then translate.
    static Matrix compose(double x, double y, double sx, double sy, double rotationDeg) {
        double r = rotationDeg * M_PI / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        // Example: x 10, y 0, scale 2 by 1, rotation 90 gives a 0, b 2, c -1, d 0, so point (1, 0)
        // lands on (10, 2).
        return {sx * cs, sx * sn, -sy * sn, sy * cs, x, y};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out tx and ty, as suits a distance or direction, which a translation must not shift.
    Point applyVector(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // this * o: first o, then this.
    Matrix operator*(const Matrix& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    double determinant() const { return a * d - b * c; }
    bool invertible() const { return std::fabs(determinant()) > 1e-12; }
    Matrix inverted() const {
        double det = determinant();
        // A matrix that flattens the plane has no inverse; the all-zero result sends each point to
        // the origin and avoids dividing by almost zero.
        if (std::fabs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The translation is undone after the linear part, so it is the negated offset passed
        // through the inverted linear part.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Takes the box around all four mapped corners, because under rotation or a flip any of them
    // can become the extreme one. An empty input loses its position too.
    Rect mapRect(const Rect& r) const {
        if (r.isEmpty()) return {};
        Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                      apply({r.right(), r.bottom()})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x); t = std::min(t, q.y);
            rr = std::max(rr, q.x); bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
};

// Per-channel multipliers and offsets; result = clamp(c * mul + off, 0, 255).
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;
    bool operator==(const ColorTransform&) const = default;

    bool isIdentity() const { return *this == ColorTransform{}; }
    // A plain fade through alphaMultiplier does not count here, but an alpha offset does.
    bool affectsColour() const {
        return redMultiplier != 1 || greenMultiplier != 1 || blueMultiplier != 1 ||
               redOffset != 0 || greenOffset != 0 || blueOffset != 0 || alphaOffset != 0;
    }
    // A tint that replaces every colour by rgb (as setting `color` does).
    static ColorTransform solid(uint32_t rgb) {
        // Zero multipliers drop the source colour and the offsets supply the new one; alpha keeps
        // its multiplier of 1. For 0x336699 the offsets are 51, 102 and 153.
        ColorTransform t;
        t.redMultiplier = t.greenMultiplier = t.blueMultiplier = 0;
        t.redOffset = (rgb >> 16) & 0xFF;
        t.greenOffset = (rgb >> 8) & 0xFF;
        t.blueOffset = rgb & 0xFF;
        return t;
    }
    // Nesting: the child's transform applied first, then this (the parent's).
    ColorTransform concat(const ColorTransform& inner) const {
        ColorTransform r;
        r.redMultiplier = redMultiplier * inner.redMultiplier;
        r.greenMultiplier = greenMultiplier * inner.greenMultiplier;
        r.blueMultiplier = blueMultiplier * inner.blueMultiplier;
        r.alphaMultiplier = alphaMultiplier * inner.alphaMultiplier;
        // The child's offset is scaled by the parent's multiplier. Child 0.5 and 10 under parent 2
        // and 5 gives 1 and 25: 100 becomes 60, then 125, the same as 100 + 25. Nothing is clamped
        // in between.
        r.redOffset = redOffset + redMultiplier * inner.redOffset;
        r.greenOffset = greenOffset + greenMultiplier * inner.greenOffset;
        r.blueOffset = blueOffset + blueMultiplier * inner.blueOffset;
        r.alphaOffset = alphaOffset + alphaMultiplier * inner.alphaOffset;
        return r;
    }
    static uint8_t clampChannel(double v) {
        // Rounds before clamping, with halves going away from zero: 127.5 gives 128, -3 gives 0
        // and 300 gives 255.
        return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
    // Applies to one unpremultiplied ARGB pixel.
    uint32_t apply(uint32_t argb) const {
        uint8_t A = clampChannel(((argb >> 24) & 0xFF) * alphaMultiplier + alphaOffset);
        uint8_t R = clampChannel(((argb >> 16) & 0xFF) * redMultiplier + redOffset);
        uint8_t G = clampChannel(((argb >> 8) & 0xFF) * greenMultiplier + greenOffset);
        uint8_t B = clampChannel((argb & 0xFF) * blueMultiplier + blueOffset);
        return (uint32_t(A) << 24) | (uint32_t(R) << 16) | (uint32_t(G) << 8) | B;
    }
};

}  // namespace rt
