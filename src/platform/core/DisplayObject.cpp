#include "platform/core/DisplayObject.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Container.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"

namespace rt {

namespace {
uint64_t g_version = 0;

bool isBroadcastType(const std::string& t) {
    return t == ev::ENTER_FRAME || t == ev::EXIT_FRAME || t == ev::FRAME_CONSTRUCTED ||
           t == ev::ACTIVATE || t == ev::DEACTIVATE || t == ev::RENDER;
}


double normalisedDegrees(double deg) {
    deg = std::fmod(deg, 360.0);
    if (deg > 180) deg -= 360;
    if (deg <= -180) deg += 360;
    return deg;
}
}  // namespace

uint64_t nextDisplayVersion() { return ++g_version; }

std::string demangledName(const std::type_info& t) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> p(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && p ? std::string(p.get()) : std::string(t.name());
}

DisplayObject::DisplayObject() { ownVersion_ = subtreeVersion_ = nextDisplayVersion(); }

DisplayObject::~DisplayObject() {
    // The mask goes back to being an ordinary object.
    if (auto m = mask_.lock(); m && m.get() != this) { m->maskOwners_--; m->touch(); }
    if (auto rt = broadcastRuntime_.lock())
        for (auto& t : broadcastTypes_) (*rt)->unregisterBroadcast(t, this);
}

std::string DisplayObject::className() const {
    if (!className_.empty()) return className_;
    return demangledName(typeid(*this));
}

Stage* DisplayObject::stage() const {
    const DisplayObject* r = root();
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(r));
}

DisplayObject* DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return const_cast<DisplayObject*>(o);
}

bool DisplayObject::contains(const DisplayObject* o) const {
    for (; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

void DisplayObject::touch() {
    ownVersion_ = nextDisplayVersion();
    for (DisplayObject* o = this; o; o = o->parent_) o->subtreeVersion_ = ownVersion_;
}

void DisplayObject::invalidate() {
    touch();
    contentVersion_ = ownVersion_;
}

void DisplayObject::setX(double v) { if (v != x_ && std::isfinite(v)) { x_ = v; touch(); } }
void DisplayObject::setY(double v) { if (v != y_ && std::isfinite(v)) { y_ = v; touch(); } }
void DisplayObject::setPosition(double x, double y) { setX(x); setY(y); }
void DisplayObject::setScaleX(double v) { if (v != scaleX_ && std::isfinite(v)) { scaleX_ = v; touch(); } }
void DisplayObject::setScaleY(double v) { if (v != scaleY_ && std::isfinite(v)) { scaleY_ = v; touch(); } }

void DisplayObject::setRotation(double deg) {
    if (!std::isfinite(deg)) return;
    deg = normalisedDegrees(deg);
    if (deg != rotation_) { rotation_ = deg; touch(); }
}

void DisplayObject::setAlpha(double a) {
    if (!std::isfinite(a)) return;
    if (a != alpha_) { alpha_ = a; touch(); }
}

void DisplayObject::setVisible(bool v) { if (v != visible_) { visible_ = v; touch(); } }

double DisplayObject::width() const { return getBounds(nullptr).width; }
double DisplayObject::height() const { return getBounds(nullptr).height; }

namespace {
// Bounds in the parent of a (rotated) box W x H are linear in the sizes of
// the scales: width = |sx|·c·W + |sy|·s·H, height = |sx|·s·W + |sy|·c·H with
// c = |cos r|, s = |sin r|. Setting one side solves for the scales that give
// it while the other side keeps its size; where the rotation leaves no
// such pair (near 45 degrees) only the scale that contributes moves.
// Returns false when nothing can be scaled.
bool solveScales(double W, double H, double rotDeg, bool settingWidth, double target, double other,
                 double& absX, double& absY) {
    const double r = rotDeg * M_PI / 180.0;
    const double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    // Rows: [width; height] = [[cW, sH]; [sW, cH]] * [X; Y]
    const double w = settingWidth ? target : other, h = settingWidth ? other : target;
    const double det = W * H * (c * c - s * s);
    if (W > 0 && H > 0 && std::fabs(c * c - s * s) > 1e-6) {
        const double X = (w * c * H - s * H * h) / det;
        const double Y = (c * W * h - s * W * w) / det;
        if (X >= 0 && Y >= 0) { absX = X; absY = Y; return true; }
    }
    // Fallback: move the scale that counts the most for the side being set.
    const double kx = settingWidth ? c * W : s * W;  // contribution of |sx|
    const double ky = settingWidth ? s * H : c * H;  // contribution of |sy|
    if (kx >= ky && kx > 1e-12) {
        const double X = (target - ky * absY) / kx;
        if (X >= 0) { absX = X; return true; }
        absX = target / kx; absY = 0; return true;
    }
    if (ky > 1e-12) {
        const double Y = (target - kx * absX) / ky;
        if (Y >= 0) { absY = Y; return true; }
        absY = target / ky; absX = 0; return true;
    }
    return false;
}
// Gives one side of the object's box in its parent the size, the other side
// keeping its own. Signs are kept so mirrored objects stay mirrored.
void setSide(DisplayObject& o, bool settingWidth, double size) {
    const Rect lb = o.localBounds();
    if ((settingWidth ? lb.width : lb.height) <= 0 || !std::isfinite(size) || size < 0) return;
    const double sx = o.scaleX(), sy = o.scaleY();
    double ax = std::fabs(sx), ay = std::fabs(sy);
    const double other = settingWidth ? o.height() : o.width();
    if (!solveScales(lb.width, lb.height, o.rotation(), settingWidth, size, other, ax, ay)) return;
    o.setScaleX(sx < 0 ? -ax : ax);
    o.setScaleY(sy < 0 ? -ay : ay);
}
}  // namespace

void DisplayObject::setWidth(double w) { setSide(*this, true, w); }
void DisplayObject::setHeight(double h) { setSide(*this, false, h); }

Matrix DisplayObject::matrix() const {
    Matrix m = Matrix::compose(x_, y_, scaleX_, scaleY_, rotation_);
    if (skew_ != 0) {
        const double k = (rotation_ + skew_) * M_PI / 180.0;
        m.c = -scaleY_ * std::sin(k);
        m.d = scaleY_ * std::cos(k);
    }
    return m;
}

void DisplayObject::setMatrix(const Matrix& m) {
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
        !std::isfinite(m.tx) || !std::isfinite(m.ty))
        return;
    x_ = m.tx;
    y_ = m.ty;
    double sx = std::hypot(m.a, m.b);
    double sy = std::hypot(m.c, m.d);
    if (m.determinant() < 0) sy = -sy;
    scaleX_ = sx;
    scaleY_ = sy;
    // The x axis gives the rotation; the y axis, read with the sign of its
    // scale, gives its own angle, and the difference is the skew.
    const double rx = sx != 0 ? std::atan2(m.b, m.a) * 180.0 / M_PI : 0;
    const double ry = sy != 0 ? std::atan2(-m.c / sy, m.d / sy) * 180.0 / M_PI : rx;
    rotation_ = normalisedDegrees(rx);
    skew_ = normalisedDegrees(ry - rx);
    if (std::fabs(skew_) < 1e-9) skew_ = 0;
    touch();
}

Matrix DisplayObject::concatenatedMatrix() const {
    // A container's scroll rectangle shifts everything below it by the
    // rectangle's origin, as it is drawn.
    Matrix m = matrix();
    for (const DisplayObject* p = parent_; p; p = p->parent_) {
        if (p->scrollRect_) m = Matrix::translation(-p->scrollRect_->x, -p->scrollRect_->y) * m;
        m = p->matrix() * m;
    }
    return m;
}

void DisplayObject::setColorTransform(const ColorTransform& c) {
    if (!(c == colour_)) { colour_ = c; touch(); }
}

ColorTransform DisplayObject::concatenatedColorTransform() const {
    ColorTransform c = colour_;
    for (const DisplayObject* p = parent_; p; p = p->parent_) c = p->colour_.concat(c);
    return c;
}

void DisplayObject::setBlendMode(BlendMode m) { if (m != blend_) { blend_ = m; touch(); } }
void DisplayObject::setFilters(FilterList f) { filters_ = std::move(f); touch(); }

void DisplayObject::setMask(const std::shared_ptr<DisplayObject>& m) {
    if (auto old = mask_.lock()) {
        if (old.get() != this) old->maskOwners_--;  // a self mask was never counted
        old->touch();
    }
    mask_ = m;
    if (m && m.get() != this) { m->maskOwners_++; m->touch(); }
    touch();
}

void DisplayObject::setScrollRect(std::optional<Rect> r) { scrollRect_ = std::move(r); touch(); }

int DisplayObject::getInt(const std::string& key, int fallback) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? fallback : it->second;
}

Rect DisplayObject::localBounds() const {
    Rect r = contentBounds();
    std::vector<DisplayObject*> kids;
    collectRenderChildren(kids);
    for (auto* k : kids) r = r.united(k->matrix().mapRect(k->localBounds()));
    if (scrollRect_) r = Rect{0, 0, scrollRect_->width, scrollRect_->height};
    return r;
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
    Rect lb = localBounds();
    if (space == this) return lb;
    Matrix toStage = concatenatedMatrix();
    if (!space) {
        if (!parent_) return matrix().mapRect(lb);
        space = parent_;
    }
    // Another object's space is where its children stand: below a scroll
    // rectangle that is the scrolled content, not the window onto it.
    Matrix spaceToStage = space->concatenatedMatrix();
    if (space->scrollRect_)
        spaceToStage = spaceToStage * Matrix::translation(-space->scrollRect_->x, -space->scrollRect_->y);
    Matrix m = spaceToStage.inverted() * toStage;
    return m.mapRect(lb);
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }

bool DisplayObject::hitTestLocal(Point local, bool shapeFlag) const {
    if (scrollRect_ && !Rect{0, 0, scrollRect_->width, scrollRect_->height}.contains(local.x, local.y))
        return false;
    Point content = local;
    if (scrollRect_) { content.x += scrollRect_->x; content.y += scrollRect_->y; }
    if (!shapeFlag) return localBounds().contains(local.x, local.y);
    if (contentBounds().contains(content.x, content.y) && hitContent(content.x, content.y)) return true;
    std::vector<DisplayObject*> kids;
    collectRenderChildren(kids);
    for (auto* k : kids) {
        if (!k->visible() || k->isMask()) continue;
        Point kp = k->matrix().inverted().apply(content);
        if (k->hitTestLocal(kp, true)) return true;
    }
    return false;
}

bool DisplayObject::hitTestPoint(double sx, double sy, bool shapeFlag) const {
    if (!shapeFlag) return getBounds(root()).contains(sx, sy);
    return hitTestLocal(globalToLocal({sx, sy}), true);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    return getBounds(root()).intersects(other.getBounds(other.root()));
}

bool DisplayObject::dispatchEvent(Event& e) {
    e.resetPropagation();
    e.setTarget(this);
    // The chain is taken before dispatch: listeners moving objects around
    // do not change who hears this event.
    // Objects still under construction have no owner yet; they are alive
    // for the whole dispatch anyway, so they are walked without one.
    std::vector<DisplayObject*> chain;
    std::vector<std::shared_ptr<DisplayObject>> keep;
    for (Container* p = parent_; p; p = p->parent_) {
        chain.push_back(p);
        if (auto owned = p->weak_from_this().lock()) keep.push_back(std::move(owned));
    }
    if (auto self = weak_from_this().lock()) keep.push_back(std::move(self));
    e.setPhase(EventPhase::Capturing);
    for (auto it = chain.rbegin(); it != chain.rend() && !e.propagationStopped(); ++it)
        (*it)->invokeListeners(e, true);
    if (!e.propagationStopped()) {
        e.setPhase(EventPhase::AtTarget);
        invokeListeners(e, false);
    }
    if (e.bubbles()) {
        e.setPhase(EventPhase::Bubbling);
        for (auto& p : chain) {
            if (e.propagationStopped()) break;
            p->invokeListeners(e, false);
        }
    }
    e.setPhase(EventPhase::None);
    e.setCurrentTarget(nullptr);
    return !e.isDefaultPrevented();
}

void DisplayObject::onListenerAdded(const std::string& type) {
    if (!isBroadcastType(type)) return;
    if (std::find(broadcastTypes_.begin(), broadcastTypes_.end(), type) == broadcastTypes_.end())
        broadcastTypes_.push_back(type);
    // The object joins the current runtime's lists and later leaves that
    // runtime's, even when another one has become current meanwhile.
    auto* rt = Runtime::currentOrNull();
    if (!rt) return;
    if (auto old = broadcastRuntime_.lock(); old && *old != rt)
        for (auto& t : broadcastTypes_) (*old)->unregisterBroadcast(t, this);
    broadcastRuntime_ = rt->handle();
    for (auto& t : broadcastTypes_) rt->registerBroadcast(t, this);
}

void DisplayObject::onListenerRemoved(const std::string& type) {
    if (!isBroadcastType(type) || hasEventListener(type)) return;
    broadcastTypes_.erase(std::remove(broadcastTypes_.begin(), broadcastTypes_.end(), type),
                          broadcastTypes_.end());
    if (auto rt = broadcastRuntime_.lock()) (*rt)->unregisterBroadcast(type, this);
}

void DisplayObject::notifyAddedToStage() {
    auto keep = weak_from_this().lock();
    onStageChanged(true);
    Event e(ev::ADDED_TO_STAGE);
    dispatchEvent(e);
    std::vector<DisplayObject*> kids;
    collectRenderChildren(kids);
    std::vector<DisplayObjectPtr> hold;
    for (auto* k : kids) hold.push_back(k->weak_from_this().lock());
    for (size_t i = 0; i < kids.size(); ++i) kids[i]->notifyAddedToStage();
}

void DisplayObject::notifyRemovedFromStage() {
    auto keep = weak_from_this().lock();
    Event e(ev::REMOVED_FROM_STAGE);
    dispatchEvent(e);
    std::vector<DisplayObject*> kids;
    collectRenderChildren(kids);
    std::vector<DisplayObjectPtr> hold;
    for (auto* k : kids) hold.push_back(k->weak_from_this().lock());
    for (size_t i = 0; i < kids.size(); ++i) kids[i]->notifyRemovedFromStage();
    onStageChanged(false);
}

double filterPadding(const FilterList& filters) {
    double pad = 0;
    for (auto& f : filters) {
        std::visit([&](auto& x) {
            using T = std::decay_t<decltype(x)>;
            double blur = std::max(x.blurX, x.blurY);
            double extra = 0;
            if constexpr (std::is_same_v<T, DropShadowFilter>) extra = std::fabs(x.distance);
            pad = std::max(pad, blur + extra + 2);
        }, f);
    }
    return pad;
}

}  // namespace rt
