#include "platform/render/Occlusion.h"

#include <algorithm>

namespace rt::render {

namespace {

// An exact drawing is clipped to what shows when that saves at least this
// share of its rectangle, in at most this many pieces.
constexpr double kWorthClipping = 0.1;
constexpr size_t kMostPieces = 16;
// Covers smaller than these are not worth their pieces.
constexpr int kLeastCoverSide = 8;
constexpr int64_t kLeastCoverArea = 1024;
// Tests for a wholly hidden rectangle give up past this many pieces.
constexpr size_t kMostPiecesTried = 32;

int64_t area(const IRect& r) { return r.empty() ? 0 : int64_t(r.width) * r.height; }

// The parts of p outside c (p and c meet): up to four rectangles.
void subtract(const IRect& p, const IRect& c, std::vector<IRect>& out) {
    const int top = std::max(p.y, c.y), bottom = static_cast<int>(std::min(p.bottom(), c.bottom()));
    if (c.y > p.y) out.push_back({p.x, p.y, p.width, c.y - p.y});
    if (c.bottom() < p.bottom()) out.push_back({p.x, static_cast<int>(c.bottom()), p.width,
                                                static_cast<int>(p.bottom() - c.bottom())});
    if (c.x > p.x) out.push_back({p.x, top, c.x - p.x, bottom - top});
    if (c.right() < p.right()) out.push_back({static_cast<int>(c.right()), top,
                                              static_cast<int>(p.right() - c.right()), bottom - top});
}

struct Finder {
    const PaintEnv& env;
    Covers& covers;
    RenderContext ctx;
    std::vector<IRect> pieces;

    // As paintNode decides what it draws, last drawn first. `clipped`: under
    // a scroll rectangle, whose clip a cover's pixels would not pass.
    void visit(const DisplayObject& obj, bool ignoreOwn, const ColorTransform& inherited, bool clipped) {
        if (!ignoreOwn && (!obj.visible() || obj.isMask())) return;
        NodeRecord* rec = recordOf(obj, env.owner);
        if (!rec) return;  // not walked: drawn as it is, covering nothing
        const Matrix& device = rec->device;
        if (!device.invertible()) return;
        const ColorTransform eff = ignoreOwn ? inherited : inherited.concat(ownColour(obj));
        if (invisibleColour(eff)) return;
        const BlendMode blend = ignoreOwn ? BlendMode::Normal : obj.blendMode();
        if (env.opaqueTarget && (blend == BlendMode::Erase || blend == BlendMode::Alpha)) return;
        if (!meetsCull(env, rec->bounds)) return;
        rec->coveredFrame = env.frame;
        rec->hidden = rec->contentHidden = false;
        rec->contentShows.clear();
        if (rec->bounds.empty()) return;
        if (covers.hides(rec->bounds.intersect(env.view))) {
            rec->hidden = true;
            return;
        }
        // Drawn into a picture of its own: nothing in it covers what lies
        // below until the picture is composited, which may blend it.
        if (needsGroup(env, obj, blend)) return;
        const bool inClip = clipped || obj.scrollRect().has_value();
        for (auto k = rec->kids.rbegin(); k != rec->kids.rend(); ++k)
            if (!k->weak.expired()) visit(*k->ptr, false, eff, inClip);
        visitContent(obj, *rec, eff, inClip);
    }

    void visitContent(const DisplayObject& obj, NodeRecord& rec, const ColorTransform& eff, bool clipped) {
        if (rec.content.empty()) return;
        const IRect content = rec.content.intersect(env.view);
        if (covers.hides(content)) {
            rec.contentHidden = true;
            return;
        }
        // Covers are drawn as they are: no colour change, no alpha.
        if (!eff.isIdentity()) return;
        const ContentPaint paint = obj.contentPaint(ctx, contentMatrix(obj, rec.device));
        if (!paint.exact) return;
        if (!covers.empty()) {
            covers.shown(content, pieces, kMostPieces);
            int64_t shows = 0;
            for (const IRect& p : pieces) shows += area(p);
            if (static_cast<double>(shows) <= (1 - kWorthClipping) * static_cast<double>(area(content)))
                rec.contentShows = pieces;
        }
        if (!clipped && !paint.opaque.empty()) covers.add(paint.opaque.intersect(env.view));
    }
};

}  // namespace

void Covers::add(const IRect& r) {
    // Small covers hide little and cut what they overlap into pieces.
    if (r.width < kLeastCoverSide || r.height < kLeastCoverSide || area(r) < kLeastCoverArea) return;
    // Largest first: taken away first, they leave fewer pieces.
    auto at = std::find_if(rects_.begin(), rects_.end(), [&](const IRect& c) { return area(c) < area(r); });
    rects_.insert(at, r);
    bounds_ = unite(bounds_, r);
}

bool Covers::hides(const IRect& r) const {
    if (r.empty()) return true;
    if (rects_.empty() || !intersects(bounds_, r)) return false;
    std::vector<IRect> out;
    shown(r, out, kMostPiecesTried);
    return out.empty();
}

void Covers::shown(const IRect& r, std::vector<IRect>& out, size_t most) const {
    out.clear();
    if (r.empty()) return;
    out.push_back(r);
    if (!intersects(bounds_, r)) return;
    std::vector<IRect> next;
    for (const IRect& c : rects_) {
        if (!intersects(c, r)) continue;
        next.clear();
        for (const IRect& p : out) {
            if (intersects(p, c)) subtract(p, c, next);
            else next.push_back(p);
        }
        // A cover that would cut the rest into too many pieces is left out.
        if (next.size() > most) continue;
        out.swap(next);
        if (out.empty()) return;
    }
}

void findCovered(const PaintEnv& env, const DisplayObject& root, Covers& covers) {
    Finder f{env, covers, RenderContext{nullptr, env.scale, env.view.width, env.view.height, true}, {}};
    f.visit(root, true, ColorTransform{}, false);
}

}  // namespace rt::render
