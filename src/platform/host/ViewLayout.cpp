/*
 * Works out how a stage area is scaled and placed in an output surface, and which strips of the
 * output stay uncovered. computeViewLayout picks the scale from the mode, spreads the spare room
 * by the align factors, and rounds the covered area to whole pixels. bars() then derives the
 * strips from that viewport and the output size alone, so it fits whatever layout was computed
 * last.
 */
#include "platform/host/ViewLayout.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// 0 for left/top, 1 for right/bottom, 0.5 centred.
double alignFactor(const std::string& align, char low, char high) {
    // A letter counts only without its opposite, so "LR" centres just as "" does. With 200 spare
    // pixels the factors 0, 0.5 and 1 give offsets of 0, 100 and 200.
    bool lo = align.find(low) != std::string::npos;
    bool hi = align.find(high) != std::string::npos;
    if (lo && !hi) return 0;
    if (hi && !lo) return 1;
    return 0.5;
}

}  // namespace

std::vector<IRect> ViewLayout::bars() const {
    std::vector<IRect> out;
    const IRect& v = viewport;
    if (v.empty()) {
        if (outputWidth > 0 && outputHeight > 0) out.push_back({0, 0, outputWidth, outputHeight});
        return out;
    }
    const int right = v.x + v.width, bottom = v.y + v.height;
    // Top and bottom bars take the full width and the side bars only the viewport's height, so no
    // two bars overlap.
    if (v.y > 0) out.push_back({0, 0, outputWidth, v.y});
    if (bottom < outputHeight) out.push_back({0, bottom, outputWidth, outputHeight - bottom});
    if (v.x > 0) out.push_back({0, v.y, v.x, v.height});
    if (right < outputWidth) out.push_back({right, v.y, outputWidth - right, v.height});
    return out;
}

ViewLayout computeViewLayout(ScaleMode mode, const std::string& align, const Rect& source,
                             double authoredW, double authoredH, int outputW, int outputH) {
    ViewLayout l;
    l.outputWidth = std::max(0, outputW);
    l.outputHeight = std::max(0, outputH);
    const double ow = l.outputWidth, oh = l.outputHeight;
    const double fx = alignFactor(align, 'L', 'R');
    const double fy = alignFactor(align, 'T', 'B');
    Rect shown;  // the source area in output pixels
    // An empty source also lands here, which keeps the divisions below from dividing by zero.
    if (mode == ScaleMode::NoScale || source.isEmpty()) {
        // 1:1; the authored area is placed by align inside the output, and
        // the stage extends over the whole output.
        double tx = std::round((ow - authoredW) * fx);
        double ty = std::round((oh - authoredH) * fy);
        l.view = Matrix::translation(tx, ty);
        shown = {0, 0, ow, oh};
    } else {
        double sx = ow / source.width, sy = oh / source.height;
        switch (mode) {
            // A 400x400 source in an 800x600 output gets min(2, 1.5) = 1.5, so 600x600 pixels;
            // centred, that leaves 100 on each side.
            case ScaleMode::ShowAll: sx = sy = std::min(sx, sy); break;
            // The larger scale overfills one axis, so the spare room there is negative and align
            // decides which edge is cropped.
            case ScaleMode::NoBorder: sx = sy = std::max(sx, sy); break;
            case ScaleMode::ExactFit: break;
            case ScaleMode::NoScale: break;
        }
        const double w = source.width * sx, h = source.height * sy;
        const double tx = (ow - w) * fx, ty = (oh - h) * fy;
        l.view = Matrix::translation(tx, ty) * Matrix::scaling(sx, sy) *
                 Matrix::translation(-source.x, -source.y);
        shown = {tx, ty, w, h};
    }
    // Whole pixels: a bar never covers a pixel the stage partly paints.
    int x0 = static_cast<int>(std::floor(std::max(0.0, shown.x) + 1e-6));
    int y0 = static_cast<int>(std::floor(std::max(0.0, shown.y) + 1e-6));
    // The start is floored and the end ceiled so that partly painted pixels count as stage. The
    // 1e-6 absorbs floating-point noise: an end of 700.0000001 stays 700 and does not become 701.
    int x1 = static_cast<int>(std::ceil(std::min(ow, shown.right()) - 1e-6));
    int y1 = static_cast<int>(std::ceil(std::min(oh, shown.bottom()) - 1e-6));
    l.viewport = (x1 > x0 && y1 > y0) ? IRect{x0, y0, x1 - x0, y1 - y0} : IRect{};
    return l;
}

}  // namespace rt
