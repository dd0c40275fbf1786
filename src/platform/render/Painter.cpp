#include "platform/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Bitmap.h"
#include "platform/core/Container.h"
#include "platform/core/Log.h"
#include "platform/render/PixelOps.h"

namespace rt::render {

namespace {

// Pictures larger than this are drawn each time rather than kept.
constexpr int64_t kMaxPicturePixels = 2048LL * 2048LL;
constexpr int kMaxPictureSide = 4096;
// A subtree must stay unchanged this many frames before it earns a picture.
constexpr uint64_t kStaticFrames = 3;
// Static pictures are for card-sized things. A big layer is better drawn
// in pieces under the dirty rectangles than pictured again whenever one of
// its many children settles, unless it stays calm for long: a background
// of many full-screen layers, which each flying card and each full redraw
// would otherwise paint layer by layer.
constexpr int64_t kMaxStaticPixels = 512LL * 512LL;
constexpr uint64_t kStaticFramesLarge = 24;
// A layer calm that long may be larger than other pictures: a map dragged
// round the screen (the farm's village, 2140 x 1960 at 760 wide, half as
// much again in the large edition) is then one picture moved a whole pixel
// a step, not its dozens of drawings painted again under every step.
constexpr int64_t kMaxCalmPixels = 3072LL * 3072LL;

struct Slot {
    NodeRecord rec;
};

void setCairoMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
}

cairo_operator_t operatorFor(BlendMode b) {
    switch (b) {
        case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case BlendMode::Add: return CAIRO_OPERATOR_ADD;
        case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
        case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
        case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case BlendMode::Erase: return CAIRO_OPERATOR_DEST_OUT;
        case BlendMode::Alpha: return CAIRO_OPERATOR_DEST_IN;
        default: return CAIRO_OPERATOR_OVER;
    }
}

bool isIdentityColour(const ColorTransform& c) { return c.isIdentity(); }

struct Surface {
    SurfacePtr surface;
    CairoPtr cr;
    IRect rect;
};

// A transparent image surface covering rect, with a context whose device
// space is the caller's (offset by the rectangle's origin).
std::optional<Surface> makeSurface(const IRect& rect) {
    if (rect.empty() || rect.width > kMaxPictureSide * 2 || rect.height > kMaxPictureSide * 2) return std::nullopt;
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rect.width, rect.height));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    CairoPtr cr(makeContext(s.get()));
    return Surface{std::move(s), std::move(cr), rect};
}

// A surface of rect's size whose pixels are left as they come: for a
// picture that is written whole before anything reads it.
SurfacePtr makeUnclearedSurface(const IRect& rect) {
    if (rect.empty() || rect.width > kMaxPictureSide * 2 || rect.height > kMaxPictureSide * 2) return nullptr;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, rect.width);
    if (stride <= 0) return nullptr;
    auto* data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(stride) * rect.height));
    if (!data) return nullptr;
    SurfacePtr s(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, rect.width, rect.height, stride));
    static const cairo_user_data_key_t kOwnsData{};
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s.get(), &kOwnsData, data, std::free) != CAIRO_STATUS_SUCCESS) {
        std::free(data);
        return nullptr;
    }
    return s;
}

Matrix offsetBy(const IRect& r, const Matrix& m) { return Matrix::translation(-r.x, -r.y) * m; }

// The clip of a device-space context, as a device rectangle.
IRect clipRect(cairo_t* cr) {
    double x1, y1, x2, y2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    int l = static_cast<int>(std::floor(x1)), t = static_cast<int>(std::floor(y1));
    int r = static_cast<int>(std::ceil(x2)), b = static_cast<int>(std::ceil(y2));
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

void paintSurface(cairo_t* cr, cairo_surface_t* s, double x, double y, cairo_operator_t op, double alpha) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (op == CAIRO_OPERATOR_DEST_IN) {
        // cairo would apply it to everything under the clip; a blend only
        // reaches the pixels of the object's own picture.
        cairo_rectangle(cr, x, y, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
        cairo_clip(cr);
    }
    cairo_set_operator(cr, op);
    cairo_set_source_surface(cr, s, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    if (alpha < 1) cairo_paint_with_alpha(cr, std::max(0.0, alpha));
    else cairo_paint(cr);
    cairo_restore(cr);
}

// Own content at local coordinates mapped by m, with no colour change.
void drawContentRaw(PaintEnv& env, cairo_t* cr, const DisplayObject& obj, const Matrix& m) {
    if (env.stats) env.stats->objectsDrawn++;
    cairo_save(cr);
    setCairoMatrix(cr, m);
    RenderContext ctx{cr, env.scale, env.view.width, env.view.height, true};
    const Bitmap* bm = env.smoothing ? dynamic_cast<const Bitmap*>(&obj) : nullptr;
    if (bm && bm->bitmapData()) {
        // Forced smoothing (drawing into a bitmap with smoothing on).
        auto& d = *bm->bitmapData();
        cairo_set_source_surface(cr, d.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr, 0, 0, d.width(), d.height());
        cairo_fill(cr);
    } else {
        obj.renderContent(ctx);
    }
    cairo_restore(cr);
}

// Own content under a colour transform: directly, through paint_with_alpha
// for alpha alone, or per pixel on an offscreen picture.
void drawContent(PaintEnv& env, const DisplayObject& obj, const Matrix& m, const ColorTransform& eff) {
    Rect cb = obj.contentBounds();
    if (cb.isEmpty()) return;
    cairo_t* cr = env.cr;
    const NodeRecord* rec = env.onTarget ? recordOf(obj, env.owner) : nullptr;
    if (rec && rec->coveredFrame == env.frame) {
        if (rec->contentHidden) {
            if (env.stats && intersects(rec->content, env.view)) env.stats->objectsCovered++;
            return;
        }
        if (!rec->contentShows.empty() && isIdentityColour(eff)) {
            // An exact copy of pixels: clipped, the parts that show are the same.
            cairo_save(cr);
            cairo_new_path(cr);
            for (const IRect& r : rec->contentShows) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            cairo_clip(cr);
            drawContentRaw(env, cr, obj, m);
            cairo_restore(cr);
            return;
        }
    }
    if (isIdentityColour(eff)) {
        drawContentRaw(env, cr, obj, m);
        return;
    }
    const IRect r = outerRect(m.mapRect(cb)).intersect(clipRect(cr));
    if (r.empty()) return;
    if (!eff.affectsColour()) {
        // The group is as big as the clip: keep it to the drawing.
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        cairo_push_group(cr);
        drawContentRaw(env, cr, obj, m);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, std::clamp(eff.alphaMultiplier, 0.0, 1.0));
        cairo_restore(cr);
        return;
    }
    auto s = makeSurface(r);
    if (!s) return;
    drawContentRaw(env, s->cr.get(), obj, offsetBy(r, m));
    cairo_surface_flush(s->surface.get());
    applyColorTransform(s->surface.get(), eff);
    if (env.stats) env.stats->colourPasses++;
    paintSurface(cr, s->surface.get(), r.x, r.y, CAIRO_OPERATOR_OVER, 1);
}

void collectKids(const DisplayObject& obj, std::vector<DisplayObject*>& out) {
    out.clear();
    obj.collectRenderChildren(out);
}

// Content, scroll clip and children, with `eff` inherited by the children.
void paintInside(PaintEnv& env, const DisplayObject& obj, const Matrix& device, const ColorTransform& eff) {
    cairo_t* cr = env.cr;
    const auto& sr = obj.scrollRect();
    const IRect visible = env.visible;
    if (sr) {
        cairo_save(cr);
        setCairoMatrix(cr, device);
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, sr->width, sr->height);
        cairo_identity_matrix(cr);
        cairo_clip(cr);
        env.visible = visible.intersect(outerRect(device.mapRect({0, 0, sr->width, sr->height})));
    }
    Matrix cm = contentMatrix(obj, device);
    drawContent(env, obj, cm, eff);
    std::vector<DisplayObject*> kids;
    collectKids(obj, kids);
    for (auto* k : kids) paintNode(env, *k, cm, eff);
    if (sr) {
        cairo_restore(cr);
        env.visible = visible;
    }
}

// The environment for drawing into a picture of `rect` (in env's device
// pixels) whose own pixels start at the rectangle's corner.
PaintEnv insidePicture(const PaintEnv& env, cairo_t* cr, const IRect& rect) {
    PaintEnv in = env;
    in.cr = cr;
    in.visible = {0, 0, rect.width, rect.height};
    in.originX = env.originX + rect.x;
    in.originY = env.originY + rect.y;
    in.cull = nullptr;
    in.opaqueTarget = false;
    in.onTarget = false;
    return in;
}

// Draws the mask's shape (as alpha) over the picture's rectangle and keeps
// only the picture's pixels under it.
void applyMask(PaintEnv& env, Surface& pic, const DisplayObject& obj, const DisplayObject& mask,
               const Matrix& device) {
    auto ms = makeSurface(pic.rect);
    if (!ms) return;
    PaintEnv menv = insidePicture(env, ms->cr.get(), pic.rect);
    menv.owner = 0;  // masks are not walked: no records, no pictures
    menv.caching = false;
    menv.drawingMask = true;
    Matrix maskDevice = offsetBy(pic.rect, device * maskRelative(obj, mask));
    paintNode(menv, mask, maskDevice, ColorTransform{}, true);
    cairo_surface_flush(ms->surface.get());
    cairo_t* cr = pic.cr.get();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_surface(cr, ms->surface.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The picture of a group (its content and children drawn alone, then
// filters unless `filtered` is off, then mask), before its colour transform.
std::optional<Surface> drawGroup(PaintEnv& env, const DisplayObject& obj, const Matrix& device,
                                 const IRect& rect, bool filtered) {
    auto pic = makeSurface(rect);
    if (!pic) return std::nullopt;
    PaintEnv genv = insidePicture(env, pic->cr.get(), rect);
    Matrix local = offsetBy(rect, device);
    paintInside(genv, obj, local, ColorTransform{});
    cairo_surface_flush(pic->surface.get());
    for (const Filter& f : filtered ? obj.filters() : FilterList{}) {
        const uint64_t work = applyFilter(pic->surface.get(), f, env.scale);
        if (env.budget) env.budget->spent += work;
        if (env.stats) {
            env.stats->filterPasses++;
            env.stats->filterWork += work;
        }
    }
    if (!env.drawingMask)
        if (auto m = usableMask(obj)) applyMask(env, *pic, obj, *m, device);
    cairo_surface_flush(pic->surface.get());
    return pic;
}

bool sameLinear(const Matrix& a, const Matrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

bool pictureFits(const IRect& r, int64_t maxPixels = kMaxPicturePixels) {
    return !r.empty() && r.width <= kMaxPictureSide && r.height <= kMaxPictureSide &&
           static_cast<int64_t>(r.width) * r.height <= maxPixels;
}

// A kept picture usable for this placement: same inner version and linear
// transform; a whole-pixel shift only moves it. Returns the shift.
bool pictureUsable(const CachedPicture& p, const NodeRecord& rec, const Matrix& device, int& dx, int& dy) {
    if (!p.surface || p.innerVersion != rec.innerVersion || !sameLinear(p.device, device)) return false;
    const double fx = device.tx - p.device.tx, fy = device.ty - p.device.ty;
    dx = static_cast<int>(std::lround(fx));
    dy = static_cast<int>(std::lround(fy));
    // Subpixel phase must match closely, or the picture would sit visibly off.
    return std::fabs(fx - dx) < 0.02 && std::fabs(fy - dy) < 0.02;
}

uint64_t surfaceBytes(const IRect& r) { return static_cast<uint64_t>(r.width) * r.height * 4; }

// Charges a kept picture with `more` bytes, if its renderer's budget has room.
bool charge(CachedPicture& p, uint64_t more) {
    if (!p.meter || !p.meter->fits(more)) return false;
    p.meter->used += more;
    p.bytes += more;
    return true;
}

// A picture to keep in a record (taking the surface), or null when the
// renderer's picture budget has no room for it (the surface stays).
std::unique_ptr<CachedPicture> keepPicture(const PaintEnv& env, SurfacePtr& surface, const IRect& rect,
                                           const Matrix& device, uint64_t innerVersion) {
    auto p = std::make_unique<CachedPicture>();
    p->meter = env.meter;
    if (!charge(*p, surfaceBytes(rect))) return nullptr;
    p->surface = std::move(surface);
    p->rect = rect;
    p->device = device;
    p->innerVersion = innerVersion;
    return p;
}

bool contains(const IRect& outer, const IRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

// Paints a group's kept picture moved by (dx, dy), through its colour
// transform (the coloured copy is kept beside it while the budget allows).
void paintKept(PaintEnv& env, CachedPicture& p, int dx, int dy, const ColorTransform& eff, cairo_operator_t op,
               double alpha) {
    cairo_surface_t* s = p.surface.get();
    SurfacePtr once;
    if (eff.affectsColour()) {
        if (!p.hasColoured || !(p.colouredWith == eff)) {
            SurfacePtr c = makeUnclearedSurface(p.rect);
            if (!c) return;
            copyColorTransformed(p.surface.get(), c.get(), eff);
            if (env.stats) env.stats->colourPasses++;
            if (p.hasColoured || charge(p, surfaceBytes(p.rect))) {
                p.coloured = std::move(c);
                p.colouredWith = eff;
                p.hasColoured = true;
            } else {
                once = std::move(c);
            }
        }
        s = once ? once.get() : p.coloured.get();
    }
    paintSurface(env.cr, s, p.rect.x + dx, p.rect.y + dy, op, alpha);
}

void paintGroup(PaintEnv& env, const DisplayObject& obj, const Matrix& device, const ColorTransform& eff,
                BlendMode blend, NodeRecord* rec) {
    const cairo_operator_t op = operatorFor(blend);
    const double alpha = eff.affectsColour() ? 1.0 : std::clamp(eff.alphaMultiplier, 0.0, 1.0);
    // Only what can show, with the margin over which filters bring in what
    // lies outside it: an object off the stage or clipped away costs nothing.
    const FilterList& filters = obj.filters();
    const IRect rect = subtreeBounds(obj, device, env.scale, true)
                           .intersect(grow(env.visible, filterReach(filters, env.scale)));
    if (rect.empty()) return;
    CachedPicture* old = rec && env.caching ? rec->picture.get() : nullptr;
    const bool keep = rec && env.caching && env.meter && pictureFits(rect);

    int dx = 0, dy = 0;
    if (old && pictureUsable(*old, *rec, device, dx, dy) &&
        contains({old->rect.x + dx, old->rect.y + dy, old->rect.width, old->rect.height}, rect)) {
        if (env.stats) env.stats->cacheHits++;
        paintKept(env, *old, dx, dy, eff, op, alpha);
        return;
    }

    // The filters' work, within the frame's budget.
    uint64_t work = 0;
    for (const Filter& f : filters) work += filterWork(f, rect.width, rect.height, env.scale);
    bool filtered = true;
    if (env.budget && work > env.budget->limit - std::min(env.budget->spent, env.budget->limit)) {
        env.budget->degraded++;
        if (env.stats) env.stats->filtersDegraded++;
        // Said once for what no frame can catch up on: past the budget on
        // its own, or drawn where no later frame follows (no record).
        if ((work > env.budget->limit || !rec) && !(rec && rec->toldOverBudget)) {
            const uint64_t left = env.budget->limit - std::min(env.budget->spent, env.budget->limit);
            Log::line("Renderer: " + obj.className() + " '" + obj.name() + "': its filters would take " +
                      std::to_string(work) + " pixel-passes with " + std::to_string(left) +
                      " left of the budget of " + std::to_string(env.budget->limit) + "; drawn without them");
            if (rec) rec->toldOverBudget = true;
        }
        // A later frame catches up, when the picture can be kept and is not
        // beyond any frame's budget on its own.
        if (keep && work <= env.budget->limit && env.meter->fits(surfaceBytes(rect)))
            env.budget->putOff.push_back({rect.x + env.originX, rect.y + env.originY, rect.width, rect.height});
        if (old && sameLinear(old->device, device)) {
            // The last picture, where the object is now.
            paintKept(env, *old, static_cast<int>(std::lround(device.tx - old->device.tx)),
                      static_cast<int>(std::lround(device.ty - old->device.ty)), eff, op, alpha);
            return;
        }
        filtered = false;
    }

    if (old) rec->picture.reset();  // out of date: its bytes go back to the budget
    const uint64_t degradedBefore = env.budget ? env.budget->degraded : 0;
    // Unfiltered, nothing outside what shows can reach in.
    const IRect drawn = filtered ? rect : rect.intersect(env.visible);
    auto pic = drawGroup(env, obj, device, drawn, filtered);
    if (!pic) return;
    // A picture that shows a degraded filter anywhere is not kept.
    const bool whole = filtered && (!env.budget || env.budget->degraded == degradedBefore);
    if (keep && whole) {
        if (auto p = keepPicture(env, pic->surface, rect, device, rec->innerVersion)) {
            if (env.stats) env.stats->cachesBuilt++;
            rec->picture = std::move(p);
            paintKept(env, *rec->picture, 0, 0, eff, op, alpha);
            return;
        }
    }
    if (eff.affectsColour()) {
        applyColorTransform(pic->surface.get(), eff);
        if (env.stats) env.stats->colourPasses++;
    }
    paintSurface(env.cr, pic->surface.get(), drawn.x, drawn.y, op, alpha);
}

// Static subtrees earn a picture of themselves (drawn with the inherited
// colour transform), which later frames paint in one go.
bool paintStatic(PaintEnv& env, const DisplayObject& obj, const Matrix& device, const ColorTransform& eff,
                 NodeRecord& rec) {
    if (!rec.isolated) return false;
    CachedPicture* p = rec.picture.get();
    int dx = 0, dy = 0;
    if (p && p->colour == eff && pictureUsable(*p, rec, device, dx, dy)) {
        if (env.stats) env.stats->cacheHits++;
        paintSurface(env.cr, p->surface.get(), p->rect.x + dx, p->rect.y + dy, CAIRO_OPERATOR_OVER, 1);
        return true;
    }
    if (p && !env.buildingPicture) {
        // Out of date. If only its placement or inherited colour changed,
        // that may go on (a fade, a scaling tween): wait for calm again.
        if (p->innerVersion == rec.innerVersion) rec.placeChangedFrame = env.frame;
        rec.picture.reset();
    }
    const uint64_t lastChange = std::max(rec.innerChangedFrame, rec.placeChangedFrame);
    if (!obj.parent() || env.buildingPicture || env.frame < lastChange + kStaticFrames) return false;
    std::vector<DisplayObject*> kids;
    collectKids(obj, kids);
    // Worth it for containers with several children and for colour work.
    if (kids.size() < 2 && !eff.affectsColour()) return false;
    IRect full = subtreeBounds(obj, device, env.scale);
    if (!pictureFits(full, kMaxCalmPixels)) return false;
    if (static_cast<int64_t>(full.width) * full.height > kMaxStaticPixels && env.frame < lastChange + kStaticFramesLarge)
        return false;
    if (!env.meter || !env.meter->fits(surfaceBytes(full))) return false;
    auto s = makeSurface(full);
    if (!s) return false;
    PaintEnv senv = insidePicture(env, s->cr.get(), full);
    senv.buildingPicture = true;
    const uint64_t degradedBefore = env.budget ? env.budget->degraded : 0;
    paintInside(senv, obj, offsetBy(full, device), eff);
    cairo_surface_flush(s->surface.get());
    // A filter inside put off to a later frame: shown now, not kept.
    if (env.budget && env.budget->degraded != degradedBefore) {
        paintSurface(env.cr, s->surface.get(), full.x, full.y, CAIRO_OPERATOR_OVER, 1);
        return true;
    }
    auto np = keepPicture(env, s->surface, full, device, rec.innerVersion);
    if (!np) return false;
    if (env.stats) env.stats->cachesBuilt++;
    np->colour = eff;
    rec.picture = std::move(np);
    paintSurface(env.cr, rec.picture->surface.get(), full.x, full.y, CAIRO_OPERATOR_OVER, 1);
    return true;
}

}  // namespace

bool invisibleColour(const ColorTransform& c) { return c.alphaMultiplier <= 0 && c.alphaOffset <= 0; }

bool meetsCull(const PaintEnv& env, const IRect& bounds) {
    if (!env.cull) return true;
    for (const IRect& c : *env.cull)
        if (intersects(c, bounds)) return true;
    return false;
}

bool needsGroup(const PaintEnv& env, const DisplayObject& obj, BlendMode blend) {
    if (!obj.filters().empty() || obj.cacheAsBitmap() || blend != BlendMode::Normal) return true;
    return !env.drawingMask && usableMask(obj);
}

cairo_t* makeContext(cairo_surface_t* surf) {
    cairo_t* cr = cairo_create(surf);
    // Curves are flattened to within a fifth of a device pixel: no visible
    // difference from cairo's default tenth, and arcs and round corners
    // cost a good deal less.
    cairo_set_tolerance(cr, 0.2);
    return cr;
}

NodeRecord* recordOf(const DisplayObject& obj, uint64_t owner) {
    if (owner == 0) return nullptr;
    auto& slot = obj.renderCache();
    if (!slot) return nullptr;
    auto* s = static_cast<Slot*>(slot.get());
    return s->rec.owner == owner ? &s->rec : nullptr;
}

NodeRecord& ensureRecord(const DisplayObject& obj, uint64_t owner, bool& fresh) {
    auto& slot = obj.renderCache();
    fresh = false;
    if (!slot) {
        slot = std::make_shared<Slot>();
        fresh = true;
    }
    auto* s = static_cast<Slot*>(slot.get());
    if (s->rec.owner != owner) {
        s->rec = NodeRecord{};
        s->rec.owner = owner;
        fresh = true;
    }
    return s->rec;
}

ColorTransform ownColour(const DisplayObject& obj) {
    ColorTransform c = obj.colorTransform();
    c.alphaMultiplier *= std::clamp(obj.alpha(), 0.0, 1.0);
    return c;
}

IRect outerRect(const Rect& r) {
    if (r.isEmpty() || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
        !std::isfinite(r.height))
        return {};
    // Clamp far-away geometry so integer maths cannot overflow.
    auto cl = [](double v) { return std::clamp(v, -1.0e8, 1.0e8); };
    int l = static_cast<int>(std::floor(cl(r.x))) - 1, t = static_cast<int>(std::floor(cl(r.y))) - 1;
    int rr = static_cast<int>(std::ceil(cl(r.right()))) + 1, b = static_cast<int>(std::ceil(cl(r.bottom()))) + 1;
    return {l, t, rr - l, b - t};
}

IRect unite(const IRect& a, const IRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    int r = std::max(a.right(), b.right()), bo = std::max(a.bottom(), b.bottom());
    return {l, t, r - l, bo - t};
}

IRect grow(const IRect& r, int by) {
    if (r.empty()) return r;
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

bool intersects(const IRect& a, const IRect& b) { return !a.intersect(b).empty(); }

Matrix contentMatrix(const DisplayObject& obj, const Matrix& device) {
    const auto& sr = obj.scrollRect();
    if (!sr) return device;
    return device * Matrix::translation(-sr->x, -sr->y);
}

std::shared_ptr<DisplayObject> usableMask(const DisplayObject& obj) {
    auto m = obj.mask();
    if (!m || m->contains(&obj)) return nullptr;
    return m;
}

namespace {
// Local -> root, with the scroll offsets of the containers on the way (the
// display tree's concatenatedMatrix leaves those out).
Matrix placedMatrix(const DisplayObject& o) {
    Matrix m = o.matrix();
    for (const DisplayObject* p = o.parent(); p; p = p->parent()) m = p->matrix() * contentMatrix(*p, {}) * m;
    return m;
}
}  // namespace

Matrix maskRelative(const DisplayObject& obj, const DisplayObject& mask) {
    return placedMatrix(obj).inverted() * placedMatrix(mask);
}

IRect subtreeBounds(const DisplayObject& obj, const Matrix& device, double scale, bool ignoreOwn) {
    if (!ignoreOwn && (!obj.visible() || obj.isMask())) return {};
    Matrix cm = contentMatrix(obj, device);
    IRect r = outerRect(cm.mapRect(obj.contentBounds()));
    std::vector<DisplayObject*> kids;
    obj.collectRenderChildren(kids);
    for (auto* k : kids) r = unite(r, subtreeBounds(*k, cm * k->matrix(), scale));
    if (const auto& sr = obj.scrollRect()) r = r.intersect(outerRect(device.mapRect({0, 0, sr->width, sr->height})));
    if (!obj.filters().empty()) r = grow(r, filterReach(obj.filters(), scale));
    return r;
}

void paintNode(PaintEnv& env, const DisplayObject& obj, const Matrix& parentDevice, const ColorTransform& inherited,
               bool ignoreOwn) {
    if (!ignoreOwn && (!obj.visible() || obj.isMask())) return;
    const Matrix device = ignoreOwn ? parentDevice : parentDevice * obj.matrix();
    if (!device.invertible()) return;
    const ColorTransform eff = ignoreOwn ? inherited : inherited.concat(ownColour(obj));
    if (invisibleColour(eff)) return;
    const BlendMode blend = ignoreOwn ? BlendMode::Normal : obj.blendMode();
    if (env.opaqueTarget && (blend == BlendMode::Erase || blend == BlendMode::Alpha)) return;

    NodeRecord* rec = recordOf(obj, env.owner);
    if (rec && !meetsCull(env, rec->bounds)) return;
    if (env.onTarget && rec && rec->coveredFrame == env.frame && rec->hidden) {
        // (Off the target, it is not drawn either: nothing of it would show.)
        if (env.stats && intersects(rec->bounds, env.view)) env.stats->objectsCovered++;
        return;
    }
    if (needsGroup(env, obj, blend)) {
        paintGroup(env, obj, device, eff, blend, rec);
        return;
    }
    if (rec && env.caching && paintStatic(env, obj, device, eff, *rec)) return;
    paintInside(env, obj, device, eff);
}

}  // namespace rt::render
