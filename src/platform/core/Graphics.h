#pragma once
// Vector drawing commands recorded by Sprite and Shape, replayed with cairo.
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/pixels/CairoTypes.h"

namespace rt {

class PixelBuffer;

class Graphics {
public:
    void clear();
    void beginFill(uint32_t rgb, double alpha = 1.0);
    // A bitmap fill, tiled when repeat is set.
    void beginBitmapFill(std::shared_ptr<PixelBuffer> bitmap, const Matrix& m = {},
                         bool repeat = true, bool smooth = false);
    // Linear gradient from c0 to c1 across the box (angle in degrees).
    void beginLinearGradientFill(uint32_t c0, double a0, uint32_t c1, double a1,
                                 const Rect& box, double angleDeg = 90);
    void endFill();
    // thickness <= 0 or NaN switches lines off.
    void lineStyle(double thickness = 0, uint32_t rgb = 0, double alpha = 1.0);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cx, double cy, double x, double y);
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH = -1);
    void drawCircle(double x, double y, double r);
    void drawEllipse(double x, double y, double w, double h);

    bool empty() const { return ops_.empty(); }
    Rect bounds() const;
    void render(cairo_t* cr) const;
    bool hit(double x, double y) const;
    uint64_t version() const { return version_; }

private:
    enum class Op { Fill, BitmapFill, Gradient, EndFill, Line, Move, LineTo, Curve, Rect, RoundRect, Circle, Ellipse };
    struct Cmd {
        explicit Cmd(Op o) : op(o) {}
        Op op;
        double v[8] = {};
        uint32_t c0 = 0, c1 = 0;
        std::shared_ptr<PixelBuffer> bitmap;
        Matrix m;
        bool flag = false, flag2 = false;
    };
    void push(Cmd c);
    // solid: every fill and line as opaque paint, for hit tests (a shape is
    // hit by where it is drawn, whatever the alpha or the bitmap holds).
    void replay(cairo_t* cr, bool solid) const;
    std::vector<Cmd> ops_;
    uint64_t version_ = 0;
};

}  // namespace rt
