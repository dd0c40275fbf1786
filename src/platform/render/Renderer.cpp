#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Bitmap.h"
#include "platform/core/Log.h"
#include "platform/core/Stage.h"
#include "platform/render/Occlusion.h"
#include "platform/render/Painter.h"
#include "platform/render/PixelOps.h"

namespace rt {

using render::ChildRef;
using render::NodeRecord;

namespace {

uint64_t g_rendererIds = 0;

// More rectangles than this are merged into their bounding box.
constexpr size_t kMaxDirtyRects = 12;

render::Props propsOf(const DisplayObject& o) {
    render::Props p;
    p.visible = o.visible();
    p.isMask = o.isMask();
    p.cacheAsBitmap = o.cacheAsBitmap();
    p.alpha = o.alpha();
    p.colour = o.colorTransform();
    p.blend = o.blendMode();
    p.filters = o.filters();
    p.mask = render::usableMask(o).get();
    p.scrollRect = o.scrollRect();
    return p;
}

uint64_t bitmapVersionOf(const DisplayObject& o) {
    auto* b = dynamic_cast<const Bitmap*>(&o);
    return b && b->bitmapData() ? b->bitmapData()->version() : 0;
}

bool sameLinear(const Matrix& a, const Matrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

bool wholePixelShift(const Matrix& a, const Matrix& b) {
    if (!sameLinear(a, b)) return false;
    const double fx = a.tx - b.tx, fy = a.ty - b.ty;
    return std::fabs(fx - std::round(fx)) < 0.02 && std::fabs(fy - std::round(fy)) < 0.02;
}

// Indices (into `seq`) of a longest strictly increasing subsequence.
std::vector<size_t> longestIncreasing(const std::vector<int>& seq) {
    std::vector<size_t> tails, prev(seq.size(), SIZE_MAX);
    for (size_t i = 0; i < seq.size(); ++i) {
        auto it = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                   [&](size_t idx, int v) { return seq[idx] < v; });
        if (it != tails.begin()) prev[i] = *(it - 1);
        if (it == tails.end()) tails.push_back(i);
        else *it = i;
    }
    std::vector<size_t> out;
    for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = prev[i]) out.push_back(i);
    std::reverse(out.begin(), out.end());
    return out;
}

// The same object: same address and same ownership block. (A child that
// died may leave its address to a newcomer; its control block stays alive
// as long as the record holds a weak pointer to it.)
bool sameChild(const ChildRef& a, const ChildRef& b) {
    return a.ptr == b.ptr && !a.weak.owner_before(b.weak) && !b.weak.owner_before(a.weak);
}

double scaleOf(const Matrix& m) {
    double s = std::sqrt(std::fabs(m.determinant()));
    return std::isfinite(s) && s > 0 ? s : 1.0;
}

void mergeRects(std::vector<IRect>& rs) {
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rs.size() && !merged; ++i)
            for (size_t j = i + 1; j < rs.size(); ++j) {
                const IRect u = render::unite(rs[i], rs[j]);
                const int64_t areaU = int64_t(u.width) * u.height;
                const int64_t areaSum = int64_t(rs[i].width) * rs[i].height + int64_t(rs[j].width) * rs[j].height;
                // Overlapping or nearly so: one rectangle is cheaper to draw.
                if (render::intersects(rs[i], rs[j]) || areaU <= areaSum + areaSum / 4) {
                    rs[i] = u;
                    rs.erase(rs.begin() + j);
                    merged = true;
                    break;
                }
            }
    }
    if (rs.size() > kMaxDirtyRects) {
        IRect all;
        for (auto& r : rs) all = render::unite(all, r);
        rs = {all};
    }
}

// Tells the buffer its pixels changed. An opaque target needs none of
// markDirty's alpha repair (every frame paints the opaque stage colour
// first and composites over it), and that pass over the whole buffer would
// cost more than a small frame: rewriting one pixel bumps the version and
// marks the surface dirty just the same.
void touchTarget(PixelBuffer& target) {
    if (target.transparent()) {
        target.markDirty();
        return;
    }
    target.setPixel32(0, 0, target.getPixel32(0, 0));
}

}  // namespace

struct Renderer::Impl {
    uint64_t id = ++g_rendererIds;
    uint64_t frame = 0;
    // The last frame drawn, to know whether it can be reused.
    const PixelBuffer* lastTarget = nullptr;
    uint64_t lastTargetVersion = 0;
    int lastW = 0, lastH = 0;
    Matrix lastView;
    uint32_t lastColour = 0;
    bool haveLast = false;
    bool warnedView = false;

    IRect targetRect;
    std::vector<IRect> dirty;
    // Filtered objects the last frame's budget put off: drawn again now.
    std::vector<IRect> putOff;
    std::shared_ptr<render::PictureMeter> meter = std::make_shared<render::PictureMeter>();
    // Objects whose look depends on something their versions do not show:
    // a mask elsewhere in the tree, the pixels of a bitmap's buffer.
    std::vector<std::weak_ptr<DisplayObject>> watched;
    const DisplayObject* root = nullptr;

    void addDirty(const IRect& r) {
        IRect c = r.intersect(targetRect);
        if (!c.empty()) dirty.push_back(c);
    }

    void bumpInner(NodeRecord& rec) {
        rec.innerVersion = nextDisplayVersion();
        rec.innerChangedFrame = frame;
    }

    // The object and every ancestor changed inside; a filtered ancestor
    // spreads the change over all of itself.
    void bumpChain(const DisplayObject& o) {
        for (const DisplayObject* p = &o; p; p = p->parent())
            if (auto* r = render::recordOf(*p, id)) {
                bumpInner(*r);
                if (!p->filters().empty()) addDirty(r->bounds);
            }
    }

    void checkWatched() {
        size_t keep = 0;
        for (size_t i = 0; i < watched.size(); ++i) {
            auto o = watched[i].lock();
            NodeRecord* rec = o ? render::recordOf(*o, id) : nullptr;
            if (!rec) continue;  // gone, or taken over: dropped
            if (o->root() != root) {
                // Off the tree for now; kept, since its record says it is
                // watched and it may come back.
                watched[keep++] = watched[i];
                continue;
            }
            bool changed = false;
            auto m = render::usableMask(*o);
            if (m) {
                const Matrix rel = render::maskRelative(*o, *m);
                if (m->subtreeVersion() != rec->maskVersion || !(rel == rec->maskRel)) {
                    rec->maskVersion = m->subtreeVersion();
                    rec->maskRel = rel;
                    changed = true;
                }
            }
            const uint64_t bv = bitmapVersionOf(*o);
            if (bv != rec->bitmapVersion) {
                rec->bitmapVersion = bv;
                changed = true;
            }
            if (changed) {
                addDirty(rec->bounds);
                bumpChain(*o);
            }
            if (m || bv) watched[keep++] = watched[i];
        }
        watched.resize(keep);
    }

    // Brings the records of a subtree up to date and collects the device
    // rectangles that changed. `covered`: an ancestor already dirtied the
    // old and new bounds of its whole subtree.
    IRect walk(DisplayObject& obj, const Matrix& parentDevice, bool covered, double scale) {
        bool fresh = false;
        NodeRecord& rec = render::ensureRecord(obj, id, fresh);
        const Matrix device = parentDevice * obj.matrix();
        if (!fresh && rec.subtreeVersion == obj.subtreeVersion() && rec.device == device) return rec.bounds;

        render::Props p = propsOf(obj);
        const bool drawn = p.visible && !p.isMask && device.invertible();
        auto m = render::usableMask(obj);
        if (!m && obj.mask() && (fresh || !(p == rec.props)))
            Log::line("Renderer: " + obj.className() + " '" + obj.name() +
                      "' is masked by itself or by an object that holds it; the mask is ignored");
        uint64_t maskVersion = 0;
        Matrix maskRel;
        if (m) {
            maskVersion = m->subtreeVersion();
            maskRel = render::maskRelative(obj, *m);
        }
        const uint64_t bitmapVersion = bitmapVersionOf(obj);
        const bool propsChanged = fresh || !(p == rec.props) || maskVersion != rec.maskVersion ||
                                  !(maskRel == rec.maskRel);
        const bool moved = !(rec.device == device);
        const bool contentChanged = obj.contentVersion() != rec.contentVersion || bitmapVersion != rec.bitmapVersion;
        const bool wasWatched = rec.maskVersion != 0 || rec.bitmapVersion != 0;

        rec.subtreeVersion = obj.subtreeVersion();
        rec.contentVersion = obj.contentVersion();
        rec.bitmapVersion = bitmapVersion;
        rec.maskVersion = maskVersion;
        rec.maskRel = maskRel;
        rec.props = p;
        if (moved && !wholePixelShift(rec.device, device)) rec.placeChangedFrame = frame;
        rec.device = device;
        if ((maskVersion || bitmapVersion) && !wasWatched) watched.push_back(obj.weak_from_this());

        if (!drawn) {
            if (!covered) addDirty(rec.bounds);
            if (!rec.bounds.empty() || fresh) bumpInner(rec);
            rec.bounds = rec.content = {};
            rec.kids.clear();
            rec.picture.reset();
            return {};
        }

        // A filter spreads any change over the whole picture.
        const bool whole = propsChanged || moved || !obj.filters().empty();
        const bool kidsCovered = covered || whole;
        const Matrix cm = render::contentMatrix(obj, device);
        const IRect content = render::outerRect(cm.mapRect(obj.contentBounds()));

        std::vector<DisplayObject*> kids;
        obj.collectRenderChildren(kids);
        std::vector<ChildRef> nk;
        nk.reserve(kids.size());
        IRect bounds = content;
        bool isolated = true;
        for (auto* k : kids) {
            IRect kb = walk(*k, cm, kidsCovered, scale);
            nk.push_back({k, k->weak_from_this(), k->subtreeVersion(), kb});
            bounds = render::unite(bounds, kb);
            if (!kb.empty()) {
                const BlendMode b = k->blendMode();
                const NodeRecord* kr = render::recordOf(*k, id);
                const bool groupKid = !k->filters().empty() || k->cacheAsBitmap() || b == BlendMode::Layer;
                if ((b != BlendMode::Normal && b != BlendMode::Layer) || (!groupKid && kr && !kr->isolated))
                    isolated = false;
            }
        }

        bool kidsChanged = nk.size() != rec.kids.size();
        for (size_t i = 0; !kidsChanged && i < nk.size(); ++i)
            kidsChanged = !sameChild(nk[i], rec.kids[i]) || nk[i].version != rec.kids[i].version;

        if (!kidsCovered) {
            if (contentChanged) { addDirty(rec.content); addDirty(content); }
            if (kidsChanged) diffChildren(rec.kids, nk);
        }

        if (const auto& sr = obj.scrollRect())
            bounds = bounds.intersect(render::outerRect(device.mapRect({0, 0, sr->width, sr->height})));
        if (!obj.filters().empty()) bounds = render::grow(bounds, render::filterReach(obj.filters(), scale));

        if (whole && !covered) { addDirty(rec.bounds); addDirty(bounds); }
        if (fresh || propsChanged || contentChanged || kidsChanged) bumpInner(rec);
        rec.bounds = bounds;
        rec.content = content;
        rec.kids = std::move(nk);
        rec.isolated = isolated;
        return bounds;
    }

    // Children that left dirty their old place, new ones their new place;
    // children whose order changed against the others dirty theirs.
    void diffChildren(const std::vector<ChildRef>& before, const std::vector<ChildRef>& after) {
        std::vector<int> oldIndex;  // for each common child in new order: its old index
        std::vector<size_t> common;
        for (size_t i = 0; i < after.size(); ++i) {
            for (size_t j = 0; j < before.size(); ++j)
                if (sameChild(before[j], after[i])) {
                    oldIndex.push_back(static_cast<int>(j));
                    common.push_back(i);
                    break;
                }
        }
        for (const ChildRef& b : before) {
            bool stays = false;
            for (const ChildRef& a : after)
                if (sameChild(a, b)) { stays = true; break; }
            if (stays) continue;
            addDirty(b.bounds);
            // A child that left keeps no picture alive in its record.
            if (auto gone = b.weak.lock())
                if (auto* r = render::recordOf(*gone, id)) r->picture.reset();
        }
        // Children that arrived with records from an earlier stay on the tree
        // (removed and added back) do not dirty themselves: do it here.
        for (const ChildRef& a : after) {
            bool was = false;
            for (const ChildRef& b : before)
                if (sameChild(a, b)) { was = true; break; }
            if (!was) addDirty(a.bounds);
        }
        if (oldIndex.size() < 2) return;
        auto keep = longestIncreasing(oldIndex);
        std::vector<bool> inOrder(oldIndex.size(), false);
        for (size_t k : keep) inOrder[k] = true;
        for (size_t k = 0; k < oldIndex.size(); ++k) {
            if (inOrder[k]) continue;
            addDirty(before[oldIndex[k]].bounds);
            addDirty(after[common[k]].bounds);
        }
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

void Renderer::reset() {
    impl_ = std::make_unique<Impl>();  // a new id: every old record is ignored
}

uint64_t Renderer::pictureBytes() const { return impl_->meter->used; }

std::vector<IRect> Renderer::render(Stage& stage, PixelBuffer& target, const Matrix& view) {
    Impl& im = *impl_;
    stats_.frames++;
    im.frame++;
    im.root = &stage;
    im.targetRect = target.rect();
    im.dirty.clear();
    if (!view.invertible()) {
        if (!im.warnedView) Log::line("Renderer: the view matrix cannot be inverted; nothing drawn");
        im.warnedView = true;
        return {};
    }
    im.warnedView = false;
    const double scale = scaleOf(view);
    const bool full = forceFull_ || !im.haveLast || im.lastTarget != &target ||
                      im.lastTargetVersion != target.version() || im.lastW != target.width() ||
                      im.lastH != target.height() || !(im.lastView == view) || im.lastColour != stage.color();
    forceFull_ = false;

    if (!full) {
        im.checkWatched();
        for (const IRect& r : im.putOff) im.addDirty(r);
    }
    im.putOff.clear();
    im.walk(stage, view, full, scale);
    im.meter->limit = pictureBudget_;

    std::vector<IRect> rects;
    if (full) {
        rects.push_back(im.targetRect);
        stats_.fullRedraws++;
    } else {
        rects = im.dirty;
        mergeRects(rects);
    }
    if (rects.empty()) return rects;

    const uint32_t c = stage.color();
    render::PaintEnv::FilterBudget budget;
    budget.limit = filterBudget_;
    auto paintArea = [&](cairo_t* cr, const std::vector<IRect>* cull) {
        render::PaintEnv env;
        env.cr = cr;
        env.visible = im.targetRect;
        env.view = im.targetRect;
        env.scale = scale;
        env.stats = &stats_;
        env.owner = im.id;
        env.caching = caching_;
        env.meter = im.meter;
        env.budget = &budget;
        env.frame = im.frame;
        env.cull = cull;
        env.opaqueTarget = !target.transparent();
        env.onTarget = covering_;
        // The stage is the root: its own matrix is part of the view.
        const Matrix root = view * stage.matrix();
        render::Covers covers;
        if (covering_) render::findCovered(env, stage, covers);
        // The stage colour where no opaque drawing will be.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        setSourceRgb(cr, c);
        if (covers.empty()) {
            cairo_paint(cr);
        } else {
            std::vector<IRect> shown;
            cairo_save(cr);
            cairo_new_path(cr);
            for (const IRect& r : cull ? *cull : std::vector<IRect>{im.targetRect}) {
                covers.shown(r, shown, 64);
                for (const IRect& s : shown) cairo_rectangle(cr, s.x, s.y, s.width, s.height);
            }
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        render::paintNode(env, stage, root, ColorTransform{}, true);
    };

    cairo_surface_t* surf = target.surface();
    cairo_surface_flush(surf);
    CairoPtr cr(render::makeContext(surf));
    if (full) {
        paintArea(cr.get(), nullptr);
    } else {
        // One clip for all rectangles; subtrees that miss them are skipped.
        for (const IRect& r : rects) cairo_rectangle(cr.get(), r.x, r.y, r.width, r.height);
        cairo_clip(cr.get());
        paintArea(cr.get(), &rects);
    }
    cr.reset();
    touchTarget(target);
    im.putOff = std::move(budget.putOff);

    im.haveLast = true;
    im.lastTarget = &target;
    im.lastTargetVersion = target.version();
    im.lastW = target.width();
    im.lastH = target.height();
    im.lastView = view;
    im.lastColour = stage.color();
    return rects;
}

void drawDisplayObject(PixelBuffer& dst, const DisplayObject& obj, const Matrix& m, const ColorTransform* ct,
                       bool smoothing, const IRect* clip) {
    if (!m.invertible()) {
        Log::line("drawDisplayObject: the matrix cannot be inverted; nothing drawn");
        return;
    }
    IRect area = dst.rect();
    if (clip) area = area.intersect(*clip);
    if (area.empty()) return;
    cairo_surface_t* surf = dst.surface();
    cairo_surface_flush(surf);
    {
        CairoPtr cr(render::makeContext(surf));
        cairo_rectangle(cr.get(), area.x, area.y, area.width, area.height);
        cairo_clip(cr.get());
        render::PaintEnv env;
        env.cr = cr.get();
        env.visible = area;
        env.view = dst.rect();
        env.scale = scaleOf(m);
        env.smoothing = smoothing;
        render::PaintEnv::FilterBudget budget;
        budget.limit = Renderer::kDefaultFilterBudget;
        env.budget = &budget;
        // The colour transform is inherited as an own one would be.
        render::paintNode(env, obj, m, ct ? *ct : ColorTransform{}, true);
    }
    dst.markDirty();  // on an opaque buffer this also restores full alpha
}

std::shared_ptr<PixelBuffer> takeScreenshot(Stage& stage, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) {
        Log::line("takeScreenshot: scale " + std::to_string(scale) + " is not usable; using 1");
        scale = 1;
    }
    int w = static_cast<int>(std::lround(stage.stageWidth() * scale));
    int h = static_cast<int>(std::lround(stage.stageHeight() * scale));
    if (w <= 0 || h <= 0 || w > PixelBuffer::kMaxSide || h > PixelBuffer::kMaxSide) {
        Log::line("takeScreenshot: " + std::to_string(w) + "x" + std::to_string(h) +
                  " pixels is not a usable size; using scale 1");
        scale = 1;
        w = std::clamp(static_cast<int>(std::lround(stage.stageWidth())), 1, PixelBuffer::kMaxSide);
        h = std::clamp(static_cast<int>(std::lround(stage.stageHeight())), 1, PixelBuffer::kMaxSide);
    }
    auto buf = PixelBuffer::create(w, h, false, 0xFF000000u | (stage.color() & 0xFFFFFF));
    render::PaintEnv env;
    cairo_surface_t* surf = buf->surface();
    cairo_surface_flush(surf);
    {
        CairoPtr cr(render::makeContext(surf));
        env.cr = cr.get();
        env.visible = buf->rect();
        env.view = buf->rect();
        env.scale = scale;
        render::PaintEnv::FilterBudget budget;
        budget.limit = Renderer::kDefaultFilterBudget;
        env.budget = &budget;
        render::paintNode(env, stage, Matrix::scaling(scale, scale) * stage.matrix(), ColorTransform{}, true);
    }
    buf->markDirty();
    return buf;
}

}  // namespace rt
