/*
 * Shows an optional bitmap cell, turns mouse events into overridable hooks, and keeps a clip, a
 * background, child order and a delayed hover tip. Work that needs the sprite's own shared_ptr,
 * such as adding children, goes through whenOwned(), which queues it until the sprite is owned. A
 * mouse event passes from a listener through guardedListener() to a test for live pixels and for
 * the application's capture, and only then to a hook, whose true result stops the event. Sizes
 * come from the cell when there is one, otherwise from the numbers last set. dispose() cuts the
 * ties to application, parent and tip, and later calls to it do nothing.
 */
#include "mKit/mSprite.h"

#include <cmath>

#include "mKit/mApp.h"
#include "mKit/mBitmap.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "mKit/mTextSprite.h"
#include "mKit/mTimer.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"

// weak_from_this() is still empty while a constructor runs, so init() can only queue the building
// of the cell here. The listeners need no ownership and are attached at once.
mSprite::mSprite(int id, std::shared_ptr<mBitmap> cell, std::optional<rt::Rect> sourceRect, mApp* a,
                 bool acceptTransparent)
    : app(a), acceptTransparentPixels(acceptTransparent) {
    init(id, std::move(cell), sourceRect);
    addSelfListeners();
    // Made without make(): finish on the next loop turn, once the caller's
    // shared_ptr exists.
    if (auto* runtime = rt::Runtime::currentOrNull()) {
        // The posted task can outlive the sprite, so `alive` is tested before anything touches
        // `this`. A sprite that still has no shared_ptr by then keeps its work queued for the
        // ADDED listener.
        runtime->post([this, alive = life_.watch()] {
            if (!alive.expired() && !weak_from_this().expired()) runAfterConstruct();
        });
    }
    if (app) {
        // `app` is a raw pointer and cannot tell whether the application still exists; the
        // destructor asks this weak reference before it uses `app`.
        appAlive_ = static_cast<rt::DisplayObject*>(app)->weak_from_this();
        app->addObjectToTrack(this);
    }
}

mSprite::~mSprite() {
    // A sprite dropped without dispose must not leave the application
    // pointing at it. The application may itself be going away, in which
    // case there is nothing left to tell.
    if (!disposed_ && app && !appAlive_.expired()) {
        app->forgetTrackedObject(this);
        if (app->getCapture() == this) app->releaseMouse();
        if (app->getFocus() == this) app->releaseFocus();
    }
}

// ---------------------------------------------------------------- lifetime

void mSprite::addSelfListeners() {
    selfListeners_.push_back(listen(rt::ev::MOUSE_DOWN, [this](rt::Event& e) { myMouseDown(e); }));
    selfListeners_.push_back(listen(rt::ev::MOUSE_UP, [this](rt::Event& e) { myMouseUp(e); }));
    selfListeners_.push_back(listen(rt::ev::MOUSE_MOVE, [this](rt::Event& e) { myMouseMove(e); }));
    selfListeners_.push_back(listen(rt::ev::MOUSE_OVER, [this](rt::Event& e) { myMouseOver(e); }));
    selfListeners_.push_back(listen(rt::ev::MOUSE_OUT, [this](rt::Event& e) { myMouseOut(e); }));
}

// Runs fn now if the sprite is owned and nothing is waiting; otherwise queues it. The test for an
// empty queue keeps the order: a clip set while the cell is still waiting must go in after the
// cell, even if a shared_ptr exists by now.
void mSprite::whenOwned(std::function<void()> fn) {
    if (!weak_from_this().expired() && pending_.empty()) {
        fn();
        return;
    }
    pending_.push_back(std::move(fn));
    if (!addedListener_) {
        // One listener serves the whole queue. The target test lets only the adding of this sprite
        // itself start the work, not an ADDED event that comes from a child.
        addedListener_ = listen(rt::ev::ADDED, [this](rt::Event& e) {
            if (e.target() == static_cast<rt::EventDispatcher*>(this)) runPending();
        });
    }
}

void mSprite::runPending() {
    addedListener_.release();
    // The queue is emptied before the loop, so a step that calls whenOwned() on an owned sprite
    // runs its work at once instead of growing the vector being walked.
    auto work = std::move(pending_);
    pending_.clear();
    for (auto& fn : work) fn();
}

void mSprite::afterConstruct() { runPending(); }

void mSprite::runAfterConstruct() {
    // The flag is set before the call, so afterConstruct() runs at most once, even if it leads
    // back here.
    if (afterConstructDone_) return;
    afterConstructDone_ = true;
    afterConstruct();
}

// Puts this sprite into obj's parent directly beneath obj. Without an obj, a parent for it or a
// shared_ptr to this sprite, nothing changes, the positions included.
void mSprite::useOutsideMApp(const rt::DisplayObjectPtr& obj, bool takePosition) {
    if (!obj) return;
    rt::Container* p = obj->parent();
    if (!p) return;
    auto self = weak_from_this().lock();
    if (!self) return;
    int idx = p->getChildIndex(obj.get());
    if (parent() == p) {
        // Already a sibling: moving out of a lower index shifts obj down by one.
        int mine = p->getChildIndex(this);
        // With this sprite at 1 and obj at 4, taking it out moves obj to 3; inserting at 3 pushes
        // obj back to 4, right above. From 6 no shift occurs, so obj's own index is used.
        p->setChildIndex(this, mine < idx ? idx - 1 : idx);
    } else {
        p->addChildAt(self, idx);
    }
    if (takePosition) {
        // The offset moves from obj to this sprite. obj is not reparented here; a caller that then
        // adds it to this sprite finds it at the origin.
        rt::DisplayObject::setPosition(obj->x(), obj->y());
        obj->setPosition(0, 0);
    }
}

void mSprite::removeEventListeners() {
    selfListeners_.clear();
    hooks_.clear();
}

void mSprite::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // The parent may hold the last reference, and removeChild() below would then destroy the
    // sprite in the middle of this method; `keep` delays that until the return.
    auto keep = weak_from_this().lock();
    if (app) {
        app->removeObjectFromTrack(this);
        if (app->getCapture() == this) app->releaseMouse();
    }
    if (hoverTimer) {
        hoverTimer->cancel();
        hoverTimer.reset();
    }
    if (hoverSpr) {
        // The tip is moved out of the member first, so hoverSpr is already empty while the tip is
        // being disposed.
        auto tip = std::move(hoverSpr);
        tip->dispose();
    }
    removeEventListeners();
    if (rt::Container* p = parent()) p->removeChild(this);
    // Cleared last because the steps above still need it. Code that tests `app` then takes its
    // path without an application.
    app = nullptr;
}

// Lets mouse events of another object drive this sprite's handlers. Earlier hooks on the same
// object are dropped first, so hooking it twice does not run the handlers twice. The hook stores
// only a raw address, which unhookObject() compares.
void mSprite::hookObject(const rt::DisplayObjectPtr& obj) {
    if (!obj) return;
    unhookObject(obj.get());
    Hook h;
    h.raw = obj.get();
    const rt::DisplayObject* raw = obj.get();
    auto forward = [this, raw](void (mSprite::*fn)(rt::Event&)) {
        return [this, raw, fn](rt::Event& e) {
            // Inside this sprite the event reaches our own listeners as it
            // travels up; handling it here as well would run every hook twice.
            if (contains(raw)) return;
            (this->*fn)(e);
        };
    };
    h.listeners.push_back(obj->listen(rt::ev::MOUSE_DOWN, forward(&mSprite::myMouseDown)));
    h.listeners.push_back(obj->listen(rt::ev::MOUSE_UP, forward(&mSprite::myMouseUp)));
    h.listeners.push_back(obj->listen(rt::ev::MOUSE_MOVE, forward(&mSprite::myMouseMove)));
    h.listeners.push_back(obj->listen(rt::ev::MOUSE_OVER, forward(&mSprite::myMouseOver)));
    h.listeners.push_back(obj->listen(rt::ev::MOUSE_OUT, forward(&mSprite::myMouseOut)));
    hooks_.push_back(std::move(h));
}

void mSprite::unhookObject(const rt::DisplayObject* obj) {
    for (auto it = hooks_.begin(); it != hooks_.end();) {
        if (it->raw == obj) {
            it = hooks_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- mouse

void mSprite::guardedListener(rt::Event& e, const std::function<void(rt::Event&)>& fn) {
    // The five mouse handlers all come through here, so app->handleEvent() gets to wrap each of
    // them; without an application the handler is called directly.
    if (app) app->handleEvent(e, fn);
    else fn(e);
}

void mSprite::myMouseOver(rt::Event& e) {
    guardedListener(e, [this](rt::Event& ev) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&ev)) myMouseOverAux(*me);
    });
}

void mSprite::myMouseOverAux(rt::MouseEvent&) {
    // While another sprite holds the capture, only the NoFocus hook is told: isMouseOver stays as
    // it was and no hover delay starts.
    mSpriteIFace* cap = app ? app->getCapture() : nullptr;
    if (!cap || cap == static_cast<mSpriteIFace*>(this)) {
        // Must come before isMouseOver is set, because startHover() returns at once when the
        // pointer already counts as inside.
        startHover();
        isMouseOver = true;
        onMouseOverChange(true);
    } else {
        onMouseOverChangeNoFocus(true);
    }
}

void mSprite::myMouseOut(rt::Event& e) {
    guardedListener(e, [this](rt::Event&) {
        // Unlike the over case, this does not look at the capture, so an override of
        // onMouseOverChange() can get false without an earlier true.
        isMouseOver = false;
        onMouseOverChange(false);
        stopHover();
    });
}

void mSprite::myMouseDown(rt::Event& e) {
    guardedListener(e, [this](rt::Event& ev) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&ev)) myMouseDownInternal(*me);
    });
}

void mSprite::myMouseUp(rt::Event& e) {
    guardedListener(e, [this](rt::Event& ev) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&ev)) myMouseUpInternal(*me);
    });
}

void mSprite::myMouseMove(rt::Event& e) {
    guardedListener(e, [this](rt::Event& ev) {
        if (auto* me = dynamic_cast<rt::MouseEvent*>(&ev)) myMouseMoveInternal(*me);
    });
}

// Returns false only if the point is live for this sprite, and the caller then goes on. Otherwise
// the caller must stop: the event has been offered to the sprite that the application finds at
// that point, or there was none to offer it to.
bool mSprite::passDeadPoint(rt::MouseEvent& e, Kind kind) {
    const int x = trunc(e.stageX), y = trunc(e.stageY);
    if (isPointLive(x, y)) return false;
    if (!app) return true;
    mSprite* other = app->getSpriteAtPoint(x, y);
    if (!other || other == this) return true;
    // A sprite on the event's own path (the target or one of its
    // ancestors) hears the event anyway; handing it over as well would
    // run its hooks twice for one press.
    auto* target = dynamic_cast<rt::DisplayObject*>(e.target());
    if (target && other->contains(target)) return true;
    // A handler may drop the last other reference to the receiver, so it is held here until
    // dispatchKind() returns.
    auto keep = other->weak_from_this().lock();
    other->dispatchKind(e, kind);
    return true;
}

void mSprite::dispatchKind(rt::Event& e, Kind kind) {
    switch (kind) {
        case Kind::Down: myMouseDown(e); break;
        case Kind::Up: myMouseUp(e); break;
        case Kind::Move: myMouseMove(e); break;
        case Kind::Over: myMouseOver(e); break;
        case Kind::Out: myMouseOut(e); break;
    }
}

// The hook runs only on a live point and while no sprite, this one included, holds the capture. A
// hook that returns false lets the event travel on to the ancestors; the release and move handlers
// below follow the same pattern.
void mSprite::myMouseDownInternal(rt::MouseEvent& e) {
    if (passDeadPoint(e, Kind::Down)) return;
    if (app && app->getCapture()) return;
    if (onLButtonDown(trunc(e.stageX), trunc(e.stageY))) e.stopPropagation();
}

void mSprite::myMouseUpInternal(rt::MouseEvent& e) {
    if (passDeadPoint(e, Kind::Up)) return;
    if (app && app->getCapture()) return;
    if (onLButtonUp(trunc(e.stageX), trunc(e.stageY))) e.stopPropagation();
}

void mSprite::myMouseMoveInternal(rt::MouseEvent& e) {
    if (passDeadPoint(e, Kind::Move)) return;
    if (app && app->getCapture()) return;
    const int x = trunc(e.stageX), y = trunc(e.stageY);
    // The choice rests on the button state alone, not on where the press began: a pointer pressed
    // elsewhere and dragged onto this sprite calls onLDrag().
    bool handled = e.buttonDown ? onLDrag(x, y) : onMoveMouse(x, y);
    if (handled) e.stopPropagation();
}

void mSprite::onMouseOverChange(bool) {}
void mSprite::onMouseOverChangeNoFocus(bool) {}
void mSprite::onCaptureLost() {}

void mSprite::setClickCallBack(ClickCallback fn) { clickCB = std::move(fn); }
bool mSprite::hasClickCallBack() const { return static_cast<bool>(clickCB); }

// The click callback runs on the press, not the release, and its result decides whether the event
// stops. An override that does not call this one bypasses the callback.
bool mSprite::onLButtonDown(int, int) { return clickCB ? clickCB(layerid, this) : false; }
bool mSprite::onLButtonUp(int, int) { return false; }
bool mSprite::onMoveMouse(int, int) { return false; }
bool mSprite::onLDrag(int, int) { return false; }

// Without bitmap data, a point is live if the caller says so, if it hits the sprite's own drawing,
// or if any object lies under it. With bitmap data, the cell's pixel decides, unless transparent
// pixels are accepted, and then every point is live.
bool mSprite::isPointLive(int stageX, int stageY, bool emptyIsLive) {
    const rt::Point stagePt{static_cast<double>(stageX), static_cast<double>(stageY)};
    rt::Point local = globalToLocal(stagePt);
    if (!bitmap || !bitmap->bmd) {
        if (emptyIsLive) return true;
        if (contentBounds().contains(local.x, local.y) && hitContent(local.x, local.y)) return true;
        return !getObjectsUnderPoint(stagePt).empty();
    }
    if (acceptTransparentPixels) return true;
    // The cell is drawn shifted by minus the source origin, so this adds it back: local x 3.7 with
    // a source x of 20 gives 23.7, which reads column 23.
    if (bmbounds) {
        local.x += bmbounds->x;
        local.y += bmbounds->y;
    }
    // floor, not a cut toward zero: a point just left of or above the cell
    // lies outside it and reads as transparent.
    const uint32_t px = bitmap->bmd->getPixel32(static_cast<int>(std::floor(local.x)),
                                                static_cast<int>(std::floor(local.y)));
    // The top byte is the alpha; any value above 0 counts as live, however faint.
    return (px >> 24) != 0;
}

bool mSprite::checkHit(int stageX, int stageY) { return hitTestPoint(stageX, stageY, true); }

// ---------------------------------------------------------------- content

void mSprite::init(int id, std::shared_ptr<mBitmap> cell, std::optional<rt::Rect> sourceRect) {
    // The fields are set at once, so getWidth() and getHeight() answer from the new cell even
    // while its picture is still queued.
    layerid = id;
    bitmap = std::move(cell);
    bmbounds = sourceRect;
    if (!bitmap || !bitmap->bmd) return;
    whenOwned([this, shown = bitmap] {
        // A newer cell may have come meanwhile; only the current one is built.
        if (bitmap == shown) buildCell();
    });
}

// Expects a bitmap with data and an owned sprite; init() sees to both. The content is the bare
// bitmap, or a wrapper holding it when there are text overlays, and setBitmap() repeats that
// choice to find what to remove.
void mSprite::buildCell() {

    bitmapWrapper = std::make_shared<rt::Bitmap>(bitmap->bmd, rt::PixelSnapping::Auto, true);
    rt::DisplayObjectPtr content = bitmapWrapper;
    if (bitmap->hasTextOverlays()) {
        childWrapper = std::make_shared<rt::Sprite>();
        childWrapper->addChild(bitmapWrapper);
        for (auto& ov : *bitmap->_txtFields) {
            rt::DisplayObjectPtr f = mBitmap::overlayObject(ov);
            if (!f) continue;
            f->setPosition(ov.x, ov.y);
            childWrapper->addChild(f);
        }
        content = childWrapper;
    }

    // A negative display scale mirrors the picture; shifting it by its drawn
    // size keeps it in place.
    bitmapWrapper->setScaleX(bitmap->m_ScaleX);
    bitmapWrapper->setScaleY(bitmap->m_ScaleY);
    // The scale is set first because it affects the drawn size read here. A cell 40 wide at scale
    // -1 is placed at x 40 and drawn back to 0.
    bitmapWrapper->setPosition(bitmap->m_ScaleX < 0 ? bitmapWrapper->width() : 0,
                               bitmap->m_ScaleY < 0 ? bitmapWrapper->height() : 0);

    addChild(content);

    if (bmbounds) {
        // The mask is a child too, so it moves with the sprite, and it stays at the origin while
        // the content slides beneath it. An unscaled cell with source rectangle (20, 10, 16, 16)
        // shows its pixel (20, 10) at the sprite's origin, cut to 16 by 16.
        theMask = std::make_shared<rt::Sprite>();
        auto& g = theMask->graphics();
        g.beginFill(0x000000, 1);
        g.drawRect(0, 0, bmbounds->width, bmbounds->height);
        g.endFill();
        addChild(theMask);
        content->setMask(theMask);
        content->setPosition(-bmbounds->x, -bmbounds->y);
    }
}

void mSprite::setBitmap(std::shared_ptr<mBitmap> cell, std::optional<rt::Rect> sourceRect) {
    // If the old cell is still waiting to be built, there is no content yet and nothing to take
    // down.
    rt::DisplayObjectPtr content = childWrapper ? rt::DisplayObjectPtr(childWrapper) : rt::DisplayObjectPtr(bitmapWrapper);
    if (content) content->setMask(nullptr);
    if (theMask) {
        removeChild(theMask.get());
        theMask.reset();
    }
    if (content) {
        if (!removeChild(content.get()))
            rt::Log::line("Couldn't remove child " + std::string("the old bitmap is not a child of ") + fullName());
    }
    bitmapWrapper.reset();
    childWrapper.reset();
    init(layerid, std::move(cell), sourceRect);
}

void mSprite::setClipRect(const rt::Rect& rect) {
    removeClip();
    clipMask = std::make_shared<rt::Sprite>();
    auto& g = clipMask->graphics();
    g.beginFill(0x000000, 1);
    g.drawRect(rect.x, rect.y, rect.width, rect.height);
    g.endFill();
    whenOwned([this, m = clipMask] {
        // The clip may have been replaced or removed while this step waited; only the current mask
        // is put in.
        if (clipMask != m) return;
        addChild(m);
        setMask(m);
    });
}

void mSprite::setClipSize(unsigned w, unsigned h) { setClipRect(rt::Rect{0, 0, double(w), double(h)}); }

void mSprite::removeClip() {
    // setClipRect() calls this first, so at most one clip mask exists at a time.
    if (!clipMask) return;
    setMask(nullptr);
    removeChild(clipMask.get());
    clipMask.reset();
}

mDimension mSprite::getClipSize() {
    if (!clipMask) {
        if (app) app->mTrace(mApp::kTraceWarning, "getClipSize: no clip set on", fullName());
        return {};
    }
    return mDimension(trunc(clipMask->width()), trunc(clipMask->height()));
}

void mSprite::drawBackground(double alpha) {
    if (!bg) {
        bg = std::make_shared<rt::Shape>();
        // The shape goes in at index 0, beneath the other children. It can be drawn before that,
        // so the code below does not wait for it.
        whenOwned([this, b = bg] {
            if (bg == b) addChildAt(b, 0);
        });
    } else if (getChildIndex(bg.get()) > 0) {
        // Brings the background back to the bottom if children were put beneath it. A negative
        // index means that the queued step has not added it yet, and it is left to that step.
        addChildAt(bg, 0);
    }
    auto& g = bg->graphics();
    g.clear();
    g.beginFill(bgClr & 0xFFFFFF, alpha);
    g.drawRect(0, 0, getWidth(), getHeight());
    g.endFill();
}

void mSprite::setBgColor(uint32_t colour, double alpha) {
    bgClr = colour;
    drawBackground(alpha);
}

// Records a number and returns the previous one; nothing is scaled. It sizes the background only
// if there is no bitmap data, since getWidth() otherwise answers from the cell. setHeight() works
// the same way.
int mSprite::setWidth(int w) {
    int old = theSetWidth;
    theSetWidth = w;
    if (bg) drawBackground(1);
    return old;
}

int mSprite::setHeight(int h) {
    int old = theSetHeight;
    theSetHeight = h;
    if (bg) drawBackground(1);
    return old;
}

int mSprite::getWidth() {
    if (bitmap && bitmap->bmd) return bmbounds ? trunc(bmbounds->width) : bitmap->getWidth();
    return theSetWidth;
}

int mSprite::getHeight() {
    if (bitmap && bitmap->bmd) return bmbounds ? trunc(bmbounds->height) : bitmap->getHeight();
    return theSetHeight;
}

mDimension mSprite::getSize() { return mDimension(getWidth(), getHeight()); }

// Position and logical size in the parent's coordinates; the sprite's scale is not applied.
rt::Rect mSprite::getBounds2() { return rt::Rect{x(), y(), double(getWidth()), double(getHeight())}; }

// ---------------------------------------------------------------- tree and priority

mSprite* mSprite::getParent() const { return dynamic_cast<mSprite*>(parent()); }

void mSprite::setParent(mSprite* newParent) {
    // Besides being needed for addChild(), this reference keeps the sprite alive between leaving
    // the old parent and joining the new one. A null newParent just detaches it.
    auto self = weak_from_this().lock();
    if (!self) {
        rt::Log::line("mSprite::setParent: " + fullName() + " is not held by a shared_ptr");
        return;
    }
    if (rt::Container* p = parent()) p->removeChild(this);
    if (newParent) {
        newParent->addChild(self);
        newParent->adjustZ(this, zVal);
    }
}

void mSprite::setPriority(int z) {
    if (z == zVal) return;
    zVal = z;
    if (mSprite* p = getParent()) p->adjustZ(this, z);
}

void mSprite::setChildPriority(const rt::DisplayObjectPtr& clip, int z) {
    if (!clip) return;
    // A clip that is not an mSprite has no priority of its own, so it is stored on the clip under
    // a key that adjustZ() reads. For an mSprite child, adjustZ() compares getPriority() instead.
    clip->setInt(kZValKey, z);
    adjustZ(clip.get(), z);
}

// Places the child just beneath the first sibling, counted from the bottom, whose priority is z or
// more. With siblings at 0, 0, 5, 9 and z 5 it lands at index 2, under the equal one. Siblings
// without a priority are passed over, and if none stops the scan the child stays on top.
void mSprite::adjustZ(rt::DisplayObject* child, int z) {
    if (!child || getChildIndex(child) < 0) return;
    // Going to the end first keeps the siblings' indices free of gaps, so i can be used directly
    // as the target.
    setChildIndex(child, numChildren() - 1);
    for (int i = 0; i < numChildren(); ++i) {
        rt::DisplayObjectPtr c = getChildAt(i);
        if (c.get() == child) continue;
        bool stops = false;
        if (auto* s = dynamic_cast<mSprite*>(c.get())) stops = s->getPriority() >= z;
        else if (c->hasInt(kZValKey)) stops = c->getInt(kZValKey) >= z;
        if (stops) {
            setChildIndex(child, i);
            return;
        }
    }
}

// ---------------------------------------------------------------- position

void mSprite::setPositionXY(int px, int py) { rt::DisplayObject::setPosition(px, py); }

// The low two bits of anchor choose left, centre or right (0, 1, 2), the next two top, middle or
// bottom; 3 counts as 0. Anchor 6 is right and middle: a 100 by 50 sprite aligned to (200, 100)
// gets x 100 and y 75.
void mSprite::setPositionAlign(int px, int py, int anchor) {
    double w = getWidth(), h = getHeight();
    if (scaleX() != 1) w = trunc(w * scaleX());
    if (scaleY() != 1) h = trunc(h * scaleY());
    double fx = px, fy = py;
    switch (anchor & 3) {
        case 1: fx -= w / 2; break;
        case 2: fx -= w; break;
        default: break;
    }
    switch ((anchor >> 2) & 3) {
        case 1: fy -= h / 2; break;
        case 2: fy -= h; break;
        default: break;
    }
    setPositionXY(trunc(fx), trunc(fy));
}

rt::Point mSprite::getPosition(int anchor) {
    // The reverse of setPositionAlign() for an unscaled sprite: 100 by 50 at (100, 75) with anchor
    // 6 gives (200, 100).
    rt::Point p{x(), y()};
    const double w = getWidth(), h = getHeight();
    switch (anchor & 3) {
        case 1: p.x += w / 2; break;
        case 2: p.x += w; break;
        default: break;
    }
    switch ((anchor >> 2) & 3) {
        case 1: p.y += h / 2; break;
        case 2: p.y += h; break;
        default: break;
    }
    return p;
}

void mSprite::setVisible(bool v) { rt::DisplayObject::setVisible(v); }

// ---------------------------------------------------------------- keys

bool mSprite::onKeyChar(const std::string&) { return false; }
bool mSprite::onCtrlKey(const std::string&) { return false; }
bool mSprite::onAltKey(const std::string&) { return false; }
bool mSprite::onKeyPress(const std::string&, unsigned, unsigned, rt::KeyboardEvent&) { return false; }
bool mSprite::onKeyRelease(const std::string&, unsigned, unsigned, rt::KeyboardEvent&) { return false; }

// ---------------------------------------------------------------- hover tip

void mSprite::setHoverText(const std::string& text, uint32_t textColour, uint32_t outline, uint32_t fill) {
    auto tip = mSprite::make<mTextSprite>(0, app, text, textColour);
    tip->setOutline(outline);
    tip->setFill(fill);
    setHoverImage(tip);
}

// Cancels a running delay and hides the old tip, then takes it out of its parent without disposing
// it. A null tip turns hovering off.
void mSprite::setHoverImage(std::shared_ptr<mSprite> tip) {
    stopHover();
    if (hoverSpr && hoverSpr != tip)
        if (rt::Container* p = hoverSpr->parent()) p->removeChild(hoverSpr.get());
    hoverSpr = std::move(tip);
    if (hoverSpr) hoverSpr->setVisible(false);
    // -1 stands for an alignment not yet chosen; one that is already set is kept.
    if (hoverAlign == -1) hoverAlign = MIDDLERIGHT;
}

void mSprite::startHover() {
    // Further over events while the pointer is inside must not restart the delay.
    if (!hoverSpr || isMouseOver) return;
    if (!hoverSpr->getVisible()) {
        if (hoverTimer) hoverTimer->cancel();
        hoverTimer = std::make_unique<mTimer>(kHoverDelayMs, false, [this](double) { hoverDelayEnded(); }, app);
    }
}

void mSprite::stopHover() {
    if (hoverTimer) {
        hoverTimer->cancel();
        hoverTimer.reset();
    }
    if (hoverSpr) hoverSpr->setVisible(false);
}

void mSprite::hoverDelayEnded() {
    // The sprite may have lost its tip or its parent during the delay.
    if (!hoverSpr || !parent()) return;
    auto tip = hoverSpr;
    // Only a framework sprite parent holds the tip; elsewhere it stays detached.
    tip->setParent(getParent());
    // The order matters: the tip needs its parent before a priority can sort it among the
    // siblings, and it is placed before it is shown, so it never appears at its old spot. On later
    // hovers the priority is unchanged and setParent() has already done the sorting.
    tip->setPriority(zVal + 1);
    placeHoverTip();
    tip->setVisible(true);
}

void mSprite::placeHoverTip() {
    rt::Rect ref = dynamic_cast<mButton*>(this) ? getBounds(parent()) : getBounds2();
    const int left = trunc(ref.x), top = trunc(ref.y);
    const int width = trunc(ref.width), height = trunc(ref.height);
    const int right = left + width, bottom = top + height;
    const int tw = hoverSpr->getWidth(), th = hoverSpr->getHeight();
    // The same bit layout as the anchors, but it names the side of the sprite on which the tip
    // stands, with a gap of 2.
    const int h = hoverAlign & 3, v = (hoverAlign >> 2) & 3;

    // For a sprite at (100, 50) sized 40 by 20 and a 60 by 12 tip, h 2 and v 1 give px 142 and py
    // 54; the final step up by one makes that 53.
    int px = h == 0 ? left - tw - 2 : h == 1 ? left + (width - tw) / 2 : right + 2;
    int py = v == 0 ? top - th - 2 : v == 1 ? top + (height - th) / 2 : bottom + 2;

    if (app && app->display) {
        const int W = trunc(app->display->width());
        const int H = trunc(app->display->height());
        // A tip in the bottom row changes sides, others are pushed in to 2 pixels from the edge.
        // With the numbers above, v 2 and a display 180 wide, 142 + 60 is too far and px becomes
        // 38. The tests for the left and top edges come second and so have the last word.
        if (px + tw > W) px = v == 2 ? left - tw - 2 : W - tw - 2;
        if (px < 0) px = v == 2 ? right + 2 : 2;
        if (py + th > H) py = h == 1 ? top - th - 2 : H - th - 2;
        if (py < 0) py = h == 1 ? bottom + 2 : 2;
    }
    hoverSpr->setPositionXY(px, py - 1);
}
