/*
 * Records drawing calls as a list of commands and later replays them on a cairo context, measures
 * them or tests a point against them. Replay gathers path pieces until the fill changes, paints
 * that run, and sets outlines aside as segments to be stroked after the last fill. The hit test is
 * a replay in opaque paint onto a single pixel, so it follows the same geometry as drawing. Each
 * command keeps its arguments in numbered slots, so a recorder and the cases that read its command
 * in replay and bounds must agree on the layout.
 */
#include "platform/core/Graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/core/DisplayObject.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {

namespace {
// rx and ry arrive as full corner widths and heights; they are halved here and limited to half the
// box. For a box of 100 by 20 with corners 30 by 30 the radii become 15 and 10. If either is zero
// the result is a plain rectangle.
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double rx, double ry) {
    rx = std::min(std::fabs(rx) / 2, std::fabs(w) / 2);
    ry = std::min(std::fabs(ry) / 2, std::fabs(h) / 2);
    if (rx <= 0 || ry <= 0) { cairo_rectangle(cr, x, y, w, h); return; }
    // Starts a separate piece, so the first arc is not joined by a line to whatever was drawn
    // before.
    cairo_new_sub_path(cr);
    cairo_save(cr);
    // Draws a unit arc under a scale, which gives an elliptical corner. The transform is restored
    // at once, but the path survives, since cairo does not keep the path in its saved state; a
    // later stroke therefore has an undistorted line width.
    auto corner = [&](double cx, double cy, double a0, double a1) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a1);
        cairo_restore(cr);
    };
    // The corners run top right, bottom right, bottom left, top left. cairo_arc draws a line from
    // the current point to the start of its arc, and those lines form the straight sides, so the
    // order matters.
    corner(x + w - rx, y + ry, -M_PI / 2, 0);
    corner(x + w - rx, y + h - ry, 0, M_PI / 2);
    corner(x + rx, y + h - ry, M_PI / 2, M_PI);
    corner(x + rx, y + ry, M_PI, 3 * M_PI / 2);
    cairo_restore(cr);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero or negative radius adds nothing to the path; a zero scale would also put the cairo
    // context into an error state.
    if (rx <= 0 || ry <= 0) return;
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
}
}  // namespace

// Recording goes through here so that the version moves with each added command. clear() changes
// the list directly and therefore takes a new version itself.
void Graphics::push(Cmd c) {
    ops_.push_back(std::move(c));
    version_ = nextDisplayVersion();
}

void Graphics::clear() {
    ops_.clear();
    version_ = nextDisplayVersion();
}

void Graphics::beginFill(uint32_t rgb, double alpha) {
    Cmd c{Op::Fill};
    c.c0 = rgb;
    c.v[0] = alpha;
    push(std::move(c));
}

// The command shares ownership of the bitmap, which keeps it alive until the commands are cleared.
// A null bitmap is accepted, and replay then paints nothing for that run.
void Graphics::beginBitmapFill(std::shared_ptr<PixelBuffer> bitmap, const Matrix& m, bool repeat, bool smooth) {
    Cmd c{Op::BitmapFill};
    c.bitmap = std::move(bitmap);
    c.m = m;
    c.flag = repeat;
    c.flag2 = smooth;
    push(std::move(c));
}

// Slots 0 and 1 hold the two alphas, 2 to 5 the box and 6 the angle; the gradient case in replay
// reads them back by the same numbers.
void Graphics::beginLinearGradientFill(uint32_t c0, double a0, uint32_t c1, double a1, const Rect& box,
                                       double angleDeg) {
    Cmd c{Op::Gradient};
    c.c0 = c0;
    c.c1 = c1;
    c.v[0] = a0;
    c.v[1] = a1;
    c.v[2] = box.x;
    c.v[3] = box.y;
    c.v[4] = box.width;
    c.v[5] = box.height;
    c.v[6] = angleDeg;
    push(std::move(c));
}

void Graphics::endFill() { push(Cmd(Op::EndFill)); }

void Graphics::lineStyle(double thickness, uint32_t rgb, double alpha) {
    Cmd c{Op::Line};
    // NaN and infinity become 0, which the thickness checks in replay and bounds take as no line.
    c.v[0] = std::isfinite(thickness) ? thickness : 0;
    c.v[1] = alpha;
    c.c0 = rgb;
    push(std::move(c));
}

void Graphics::moveTo(double x, double y) { Cmd c{Op::Move}; c.v[0] = x; c.v[1] = y; push(std::move(c)); }
void Graphics::lineTo(double x, double y) { Cmd c{Op::LineTo}; c.v[0] = x; c.v[1] = y; push(std::move(c)); }
void Graphics::curveTo(double cx, double cy, double x, double y) {
    Cmd c{Op::Curve};
    c.v[0] = cx; c.v[1] = cy; c.v[2] = x; c.v[3] = y;
    push(std::move(c));
}
void Graphics::drawRect(double x, double y, double w, double h) {
    Cmd c{Op::Rect};
    c.v[0] = x; c.v[1] = y; c.v[2] = w; c.v[3] = h;
    push(std::move(c));
}
void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    Cmd c{Op::RoundRect};
    // A negative corner height, the default, means the same as the corner width.
    c.v[0] = x; c.v[1] = y; c.v[2] = w; c.v[3] = h; c.v[4] = ew; c.v[5] = eh < 0 ? ew : eh;
    push(std::move(c));
}
void Graphics::drawCircle(double x, double y, double r) {
    Cmd c{Op::Circle};
    c.v[0] = x; c.v[1] = y; c.v[2] = r;
    push(std::move(c));
}
void Graphics::drawEllipse(double x, double y, double w, double h) {
    Cmd c{Op::Ellipse};
    c.v[0] = x; c.v[1] = y; c.v[2] = w; c.v[3] = h;
    push(std::move(c));
}

// Replays the commands. Fills close their path at the next fill change or
// at endFill; lines stroke every segment drawn while a line style is set,
// on top of the fills.

void Graphics::render(cairo_t* cr) const { replay(cr, false); }

void Graphics::replay(cairo_t* cr, bool solid) const {
    if (ops_.empty()) return;
    cairo_save(cr);
    // Overlapping shapes within one fill run cut holes: a 10 by 10 rectangle with a 6 by 6 one
    // inside it paints a frame.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Points into ops_, which does not change during a replay. Null means no fill is active.
    const Cmd* fill = nullptr;
    double lw = 0, la = 1;
    uint32_t lc = 0;

    // Paints the path gathered so far with the current fill and then drops it. It must run before
    // fill changes, or the gathered shapes would get the next fill's paint.
    auto applyFill = [&]() {
        // Shapes drawn without a fill still build a path here; it has to be discarded so that it
        // does not leak into the next run.
        if (!fill) { cairo_new_path(cr); return; }
        // A hit test ignores colour, alpha and pattern. A bitmap fill without a bitmap is excepted
        // and falls through to the case that paints nothing.
        if (solid && !(fill->op == Op::BitmapFill && !fill->bitmap)) {
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cairo_fill_preserve(cr);
            cairo_new_path(cr);
            return;
        }
        switch (fill->op) {
            case Op::Fill: setSourceRgb(cr, fill->c0, fill->v[0]); break;
            case Op::BitmapFill: {
                if (!fill->bitmap) { cairo_new_path(cr); return; }
                cairo_pattern_t* p = cairo_pattern_create_for_surface(fill->bitmap->surface());
                cairo_matrix_t m;
                // cairo wants the matrix that leads from drawing space to the bitmap, while the
                // command stores the one from the bitmap to the drawing, hence the inverse.
                Matrix inv = fill->m.inverted();
                cairo_matrix_init(&m, inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty);
                cairo_pattern_set_matrix(p, &m);
                cairo_pattern_set_extend(p, fill->flag ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
                cairo_pattern_set_filter(p, fill->flag2 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
                cairo_set_source(cr, p);
                // The context holds its own reference after cairo_set_source, so this releases
                // just the one taken at creation.
                cairo_pattern_destroy(p);
                break;
            }
            case Op::Gradient: {
                double bx = fill->v[2], by = fill->v[3], bw = fill->v[4], bh = fill->v[5];
                double ang = fill->v[6] * M_PI / 180.0;
                double cx = bx + bw / 2, cy = by + bh / 2;
                // The gradient line passes through the centre of the box, its half-lengths scaled
                // by the box sides. For a box at the origin of 100 by 50 and 90 degrees it runs
                // from (50, 0) to (50, 50), top to bottom.
                double dx = std::cos(ang) * bw / 2, dy = std::sin(ang) * bh / 2;
                cairo_pattern_t* p = cairo_pattern_create_linear(cx - dx, cy - dy, cx + dx, cy + dy);
                auto stop = [&](double off, uint32_t c, double a) {
                    cairo_pattern_add_color_stop_rgba(p, off, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                                      (c & 0xFF) / 255.0, a);
                };
                stop(0, fill->c0, fill->v[0]);
                stop(1, fill->c1, fill->v[1]);
                cairo_set_source(cr, p);
                cairo_pattern_destroy(p);
                break;
            }
            default: break;
        }
        cairo_fill_preserve(cr);
        cairo_new_path(cr);
    };

    // The path of a drawn shape; its outline is traced again the same way.
    auto shapePath = [](cairo_t* c, Op op, const double* v) {
        switch (op) {
            case Op::Rect: cairo_rectangle(c, v[0], v[1], v[2], v[3]); break;
            case Op::RoundRect: roundRectPath(c, v[0], v[1], v[2], v[3], v[4], v[5]); break;
            case Op::Circle: ellipsePath(c, v[0], v[1], v[2], v[2]); break;
            // Ellipses are recorded by their bounding box, circles by their centre. A box at (10,
            // 20) of 40 by 30 becomes centre (30, 35) with radii 20 and 15.
            case Op::Ellipse: ellipsePath(c, v[0] + v[2] / 2, v[1] + v[3] / 2, v[2] / 2, v[3] / 2); break;
            default: break;
        }
    };

    // Build fills and strokes separately: first pass paths of each fill run.
    cairo_new_path(cr);
    cairo_t* lines = cr;
    // One outline piece with a copy of the line style in force when it was drawn, so later style
    // changes leave it alone. Kind 0 is a line and 1 a cubic curve, both with their start point in
    // v[0] and v[1]; 10 plus the Op value is a whole shape with the command's own slots.
    struct Seg { int kind; double v[8]; double w; uint32_t c; double a; };
    std::vector<Seg> segs;
    double px = 0, py = 0;
    auto seg = [&](int kind, std::initializer_list<double> v) {
        if (lw <= 0) return;
        Seg s{kind, {}, lw, lc, la};
        // The start point is stored because the pen will have moved on by the time the strokes are
        // made. A curve adds six numbers to these two and fills v completely.
        s.v[0] = px; s.v[1] = py;
        int i = 2;
        for (double d : v) s.v[i++] = d;
        segs.push_back(s);
    };
    auto shapeOutline = [&](const Cmd& c) {
        if (lw <= 0) return;
        Seg s{10 + static_cast<int>(c.op), {}, lw, lc, la};
        // Six slots cover the longest shape, the rounded rectangle.
        for (int i = 0; i < 6; ++i) s.v[i] = c.v[i];
        segs.push_back(s);
    };
    for (const Cmd& c : ops_) {
        switch (c.op) {
            case Op::Fill: case Op::BitmapFill: case Op::Gradient:
                applyFill();
                fill = &c;
                break;
            case Op::EndFill:
                applyFill();
                fill = nullptr;
                break;
            case Op::Line: lw = c.v[0]; lc = c.c0; la = c.v[1]; break;
            case Op::Move: cairo_move_to(cr, c.v[0], c.v[1]); px = c.v[0]; py = c.v[1]; break;
            case Op::LineTo:
                // Painting a fill clears cairo's path and with it the current point; the pen kept
                // in px and py lets drawing carry on from where it was.
                if (!cairo_has_current_point(cr)) cairo_move_to(cr, px, py);
                cairo_line_to(cr, c.v[0], c.v[1]);
                seg(0, {c.v[0], c.v[1]});
                px = c.v[0]; py = c.v[1];
                break;
            // Each cubic control point lies two thirds of the way from an end point to the
            // quadratic one. From (0, 0) through (30, 60) to (60, 0) they are (20, 40) and (40,
            // 40). The pen must still be at the start of the curve here, so it moves last.
            case Op::Curve: {
                if (!cairo_has_current_point(cr)) cairo_move_to(cr, px, py);
                // Quadratic to cubic.
                double x1 = px + 2.0 / 3.0 * (c.v[0] - px), y1 = py + 2.0 / 3.0 * (c.v[1] - py);
                double x2 = c.v[2] + 2.0 / 3.0 * (c.v[0] - c.v[2]), y2 = c.v[3] + 2.0 / 3.0 * (c.v[1] - c.v[3]);
                cairo_curve_to(cr, x1, y1, x2, y2, c.v[2], c.v[3]);
                seg(1, {x1, y1, x2, y2, c.v[2], c.v[3]});
                px = c.v[2]; py = c.v[3];
                break;
            }
            case Op::Rect: case Op::RoundRect: case Op::Circle: case Op::Ellipse:
                shapePath(cr, c.op, c.v);
                shapeOutline(c);
                break;
        }
    }
    // Paints a last run that was never closed by endFill.
    applyFill();
    // Outlines on top of the fills. Segments that share a line style are
    // stroked as one path, so joins are clean and a long outline costs one
    // stroke rather than one per segment.
    bool open = false;
    const Seg* style = nullptr;
    double endX = 0, endY = 0;
    auto strokeRun = [&] {
        if (!open) return;
        // In a hit test even a fully transparent line counts, so its alpha is forced to 1.
        setSourceRgb(lines, style->c, solid ? 1.0 : style->a);
        cairo_set_line_width(lines, style->w);
        cairo_set_line_join(lines, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(lines, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(lines);
        open = false;
    };
    for (const Seg& sg : segs) {
        // A run ends when width, colour or alpha differs. Runs are stroked in drawing order, so
        // later outlines cover earlier ones.
        if (open && (sg.w != style->w || sg.c != style->c || sg.a != style->a)) strokeRun();
        // NaN compares unequal to everything, itself included, so the first segment of a run is
        // certain to begin with a move.
        if (!open) { cairo_new_path(lines); style = &sg; open = true; endX = endY = NAN; }
        switch (sg.kind) {
            case 0: case 1:
                // A segment that starts exactly where the last one ended continues its path and
                // gets a round join; otherwise a new piece begins.
                if (sg.v[0] != endX || sg.v[1] != endY) cairo_move_to(lines, sg.v[0], sg.v[1]);
                if (sg.kind == 0) {
                    cairo_line_to(lines, sg.v[2], sg.v[3]);
                    endX = sg.v[2]; endY = sg.v[3];
                } else {
                    cairo_curve_to(lines, sg.v[2], sg.v[3], sg.v[4], sg.v[5], sg.v[6], sg.v[7]);
                    endX = sg.v[6]; endY = sg.v[7];
                }
                break;
            default:
                shapePath(lines, static_cast<Op>(sg.kind - 10), sg.v);
                // A whole shape leaves no end point to continue from, so the next segment has to
                // move first.
                endX = endY = NAN;
        }
    }
    strokeRun();
    cairo_restore(cr);
}

// Walks the commands with its own pen and line width, as replay does. Fill commands add no area,
// and a move just sets the pen.
Rect Graphics::bounds() const {
    Rect r;
    double pad = 0, px = 0, py = 0;
    // Widens the box by half the line width on each side: with a line of 4, a 10 by 10 rectangle
    // at the origin gives (-2, -2) and 14 by 14.
    auto add = [&](double x, double y, double w, double h) { r = r.united({x - pad, y - pad, w + 2 * pad, h + 2 * pad}); };
    auto addPt = [&](double x, double y) {
        // Points are joined with the previous one so lines have extent.
        double l = std::min(px, x), t = std::min(py, y);
        // A horizontal or vertical line has no height or width, and united() would skip it as
        // empty; the tiny minimum keeps it in.
        add(l, t, std::max(std::fabs(x - px), 1e-9), std::max(std::fabs(y - py), 1e-9));
    };
    for (const Cmd& c : ops_) {
        switch (c.op) {
            case Op::Line: pad = c.v[0] > 0 ? c.v[0] / 2 : 0; break;
            case Op::Move: px = c.v[0]; py = c.v[1]; break;
            case Op::LineTo: addPt(c.v[0], c.v[1]); px = c.v[0]; py = c.v[1]; break;
            // The curve stays within the triangle of its start, control and end points. Both calls
            // measure from the start, since px and py change afterwards, and together they cover
            // that triangle, sometimes with room to spare.
            case Op::Curve: addPt(c.v[0], c.v[1]); addPt(c.v[2], c.v[3]); px = c.v[2]; py = c.v[3]; break;
            case Op::Rect: case Op::RoundRect: case Op::Ellipse: {
                // A negative size extends left or up from the given point: x 10 with width -4
                // covers 6 to 10.
                double x = c.v[2] < 0 ? c.v[0] + c.v[2] : c.v[0], y = c.v[3] < 0 ? c.v[1] + c.v[3] : c.v[1];
                add(x, y, std::fabs(c.v[2]), std::fabs(c.v[3]));
                break;
            }
            case Op::Circle: add(c.v[0] - c.v[2], c.v[1] - c.v[2], 2 * c.v[2], 2 * c.v[2]); break;
            default: break;
        }
    }
    return r;
}

bool Graphics::hit(double x, double y) const {
    // The cheap bounds check spares most misses the surface and the replay.
    if (ops_.empty() || !bounds().contains(x, y)) return false;
    // Render into a 1x1 surface positioned at the point and read its alpha.
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    {
        CairoPtr cr(cairo_create(s.get()));
        // Brings the tested point to (0.5, 0.5), the centre of the single pixel.
        cairo_translate(cr.get(), -x + 0.5, -y + 0.5);
        // Without smoothing the pixel is either covered or not, so a shape that merely grazes it
        // leaves no faint alpha to be taken for a hit.
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        replay(cr.get(), true);
    }
    // cairo requires a flush before the pixel memory is read directly. ARGB32 pixels are native
    // 32-bit words with alpha in the top byte.
    cairo_surface_flush(s.get());
    const uint32_t px = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s.get()));
    return (px >> 24) != 0;
}

}  // namespace rt
