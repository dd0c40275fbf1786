/*
 * Runs a particle system on one offscreen bitmap, advanced by the enter-frame listener. Each step
 * erases what the last one drew, updates and stamps the particles in list order, drops the dead
 * and then calls back. The record of drawn boxes links the frames: it tells the next step what to
 * erase and showDrawn which part to display. In small-bitmap mode a cut around the drawn pixels is
 * shown instead of the full bitmap.
 */
#include "farm/particles/Particles.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "farm/particles/StampBlend.h"
#include "mKit/mApp.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Container.h"
#include "platform/core/Event.h"
#include "platform/render/Renderer.h"

namespace {
// A bitmap side the pixel buffers accept.
int side(double v) {
    // A size that is no number, or is 0 or less, becomes 1, so a buffer is not asked for without
    // an area.
    if (!std::isfinite(v)) return 1;
    return std::clamp(static_cast<int>(std::ceil(v)), 1, rt::PixelBuffer::kMaxSide);
}

rt::IRect toIRect(const rt::Rect& r) {
    return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)), side(r.width), side(r.height)};
}
}  // namespace

Particles::Particles(mApp* app, bool smallBitmap) : mSprite(0, app), smallBitmapMode_(smallBitmap) {
    const int w = side(app ? app->DWIDTH : 1), h = side(app ? app->DHEIGHT : 1);
    offscreen_ = rt::PixelBuffer::create(w, h, true, 0);
    offscreenRect_ = {0, 0, double(w), double(h)};
    setMouseEnabled(false);
    setMouseChildren(false);
    // Small-bitmap mode starts with nothing to show; cutSmallBitmap supplies the bitmap once
    // something has been drawn.
    shown_ = std::make_shared<rt::Bitmap>(smallBitmapMode_ ? nullptr : offscreen_, rt::PixelSnapping::Auto, true);
    whenOwned([this] { addChild(shown_); });
    frameListener_ = listen(rt::ev::ENTER_FRAME, [this](rt::Event&) { step(); });
}

// The listener's callback holds a bare this, so it must be gone before the members are.
Particles::~Particles() { frameListener_.release(); }

void Particles::addParticle(std::shared_ptr<rt::DisplayObject> templ, std::shared_ptr<ParticleParams> params,
                            bool centreRegistered) {
    list_.emplace_back(std::move(templ), std::move(params), centreRegistered);
}

// Restarts the count, so with everyN at 3 the first call comes on the third step from now. Steps
// with an empty list are not counted, and 0 switches the calls off.
void Particles::setupCallback(FrameCallback callback, int everyN) {
    frameCallback_ = std::move(callback);
    everyN_ = everyN;
    counter_ = 0;
}

void Particles::showDrawn() {
    if (smallBitmapMode_) return;
    if (drawn_.empty()) {
        shown_->setVisible(false);
        return;
    }
    shown_->setVisible(true);
    // The scroll rectangle crops the display to the drawn box and also moves its corner to the
    // origin, so the position puts it back: a box at (120, 80) is shown at (120, 80).
    shown_->setScrollRect(rt::Rect{double(drawn_.x), double(drawn_.y), double(drawn_.width), double(drawn_.height)});
    shown_->setPosition(drawn_.x, drawn_.y);
}

void Particles::clearShown() {
    offscreen_->fillRect(offscreen_->rect(), 0);
    // The bitmap is blank now, so the record must say so too, or the next step would erase boxes
    // that hold nothing.
    drawn_ = {};
    drawnKnown_ = true;
    stampRects_.clear();
    stampArea_ = 0;
    showDrawn();
    if (smallBitmap_) smallBitmap_->fillRect(smallBitmap_->rect(), 0);
    shown_->invalidate();
}

void Particles::killAllParticles() {
    if (!smallBitmapMode_ || smallBitmap_) clearShown();
    list_.clear();
}

void Particles::changeOffscreenBitmapRect(const rt::Rect& rect) {
    const rt::IRect r = toIRect(rect);
    // The new bitmap starts transparent, so the old drawing record is dropped with the old bitmap.
    // The sprite moves to the rectangle's corner and step subtracts the same corner: with x at
    // 100, a particle at 130 lands on pixel 30 and still shows at 130.
    offscreen_ = rt::PixelBuffer::create(r.width, r.height, true, 0);
    offscreenRect_ = {double(r.x), double(r.y), double(r.width), double(r.height)};
    setPosition(r.x, r.y);
    drawn_ = {};
    drawnKnown_ = true;
    stampRects_.clear();
    stampArea_ = 0;
    if (!smallBitmapMode_) shown_->setBitmapData(offscreen_);
}

void Particles::dispose() {
    mSprite::dispose();
    frameListener_.release();
}

bool Particles::running() const { return frameListener_.active(); }

void Particles::step() {
    // 1. An empty list: the all-dead callback once, auto-dispose, nothing more.
    if (list_.empty()) {
        if (allDead_) {
            // The callback is taken out of the member before it runs, so it fires once and may set
            // a new one for later without being wiped.
            auto callback = std::move(allDead_);
            allDead_ = nullptr;
            callback(*this);
        }
        if (autoDispose_ && shown_->bitmapData() && running()) dispose();
        return;
    }
    // 2. Erase: what to clear is settled now; the clearing itself goes with
    // the first drawing (band by band with the pictures).
    bool erase = true;
    if (mLimitedErase) erase = !offscreen_->getColorBoundsRect(0xFFFFFFFF, 0, false).empty();
    erase_.clear();
    // Must run before the clearing below, because it reads the boxes recorded by the last frame.
    if (erase) boxesToErase(erase_);
    stampRects_.clear();
    stampArea_ = 0;
    rt::IRect drawn;
    // 3. Update, draw and test, until the first dead one. Cache pictures
    // are laid down together at the end; the first stamp that must be drawn
    // otherwise lays down those before it, and the rest of the frame draws
    // each stamp in its turn.
    bool anyDead = false, inTurn = false;
    cairo_t* cr = nullptr;
    // The frame's bitmap stays alive to its end, whatever a callback does.
    const std::shared_ptr<rt::PixelBuffer> target = offscreen_;
    const stamp::Target memory = stamp::Target::of(*target);
    placed_.clear();
    auto layDown = [&] {
        // Erasing goes with the first laying down. Both lists are emptied afterwards, so a second
        // call would neither erase fresh stamps nor repeat pictures.
        bands_.run(memory, erase_, placed_);
        erase_.clear();
        placed_.clear();
    };
    for (Particle& p : list_) {
        p.updatePosition();
        rt::IRect r;
        StampPlacement at;
        // Once one stamp has been drawn directly, the later ones must be too; queued pictures
        // would land after stamps that belong above them.
        const Particle::Stamp kind =
            inTurn ? Particle::Stamp::Drawn : p.place(memory, offscreenRect_.x, offscreenRect_.y, stamps_, at);
        if (kind == Particle::Stamp::Picture) {
            r = at.box;
            if (!r.empty()) placed_.push_back(at);
        } else if (kind == Particle::Stamp::Drawn) {
            if (!inTurn) {
                layDown();
                inTurn = true;
                cr = cairo_create(target->surface());
            }
            r = p.drawInto(cr, *target, memory, offscreenRect_.x, offscreenRect_.y, &stamps_);
        }
        if (!r.empty()) {
            stampRects_.push_back(r);
            // A drawn object (not a bitmap) may reach past its box with a
            // filter: its frame is erased by the bounding box.
            stampArea_ += p.stampsBitmap() ? int64_t(r.width) * r.height : int64_t(1) << 40;
            if (drawn.empty()) {
                drawn = r;
            } else {
                const int l = std::min(drawn.x, r.x), t = std::min(drawn.y, r.y);
                const int64_t rr = std::max(drawn.right(), r.right()), b = std::max(drawn.bottom(), r.bottom());
                drawn = {l, t, static_cast<int>(rr - l), static_cast<int>(b - t)};
            }
        }
        // One dead particle is enough to start the rebuild, so the test is skipped after the
        // first. A particle that dies now has already been stamped and is seen for this last
        // frame.
        if (!anyDead && p.isDead(deadRect_)) anyDead = true;
    }
    // Needed even when no picture was placed, because the last frame's boxes still have to be
    // erased.
    if (!inTurn) layDown();
    if (cr) cairo_destroy(cr);
    target->markDirty();
    drawn_ = drawn;
    // With mLimitedErase the record is not relied on, and the next erase covers the whole bitmap.
    drawnKnown_ = !mLimitedErase;
    shown_->invalidate();
    showDrawn();
    // 4. Rebuild without the dead.
    int removed = 0;
    if (anyDead) {
        const size_t before = list_.size();
        std::erase_if(list_, [this](const Particle& p) { return p.isDead(deadRect_); });
        removed = static_cast<int>(before - list_.size());
        // The next step returns early on an empty list, before any erasing, so the last stamps
        // have to be wiped here.
        if (list_.empty()) clearShown();
    }
    // 5. Small-bitmap mode.
    if (smallBitmapMode_) cutSmallBitmap();
    // 6. Count and call back.
    frames_ += 1;
    if (frameCallback_ && everyN_ != 0 && ++counter_ >= everyN_) {
        counter_ = 0;
        // Runs a copy, so the callback may call setupCallback without destroying the function that
        // is executing.
        auto callback = frameCallback_;
        callback(*this, removed);
    }
}

// Only what last frame drew is not transparent: its stamps' boxes when they
// cover less than a quarter of their bounding box (a spread-out shower),
// else the box, whose rows are cleared in sweeps that stream faster than
// many small boxes.
void Particles::boxesToErase(std::vector<rt::IRect>& boxes) const {
    if (!drawnKnown_) {
        boxes.push_back(offscreen_->rect());
        return;
    }
    if (drawn_.empty()) return;
    // Overlapping stamps count more than once. In a 400 by 300 box (120000 pixels), 100 stamps of
    // 16 by 16 make 25600, times 4 is 102400, so they are erased one by one; 120 stamps reach
    // 122880 and the whole box is cleared.
    if (stampArea_ * 4 >= int64_t(drawn_.width) * drawn_.height) {
        boxes.push_back(drawn_);
        return;
    }
    boxes.insert(boxes.end(), stampRects_.begin(), stampRects_.end());
}

// Keeps the same small bitmap while the drawn pixels stay inside its rectangle, and makes a new
// one only when they leave it.
void Particles::cutSmallBitmap() {
    const rt::IRect drawn = offscreen_->getColorBoundsRect(0xFFFFFFFF, 0, false);
    if (drawn.empty() || list_.empty()) {
        shown_->setBitmapData(nullptr);
        return;
    }
    const bool inside = smallBitmap_ && drawn.x >= smallRect_.x && drawn.y >= smallRect_.y &&
                        drawn.right() <= smallRect_.right() && drawn.bottom() <= smallRect_.bottom();
    if (!inside) {
        // The margin of 50 on the left and top and 100 on the right and bottom gives room to move
        // before the next cut. Pixels from 200 to 260 give a cut from 150 to 360.
        rt::Rect cut{drawn.x - 50.0, drawn.y - 50.0, drawn.width + 150.0, drawn.height + 150.0};
        if (deadRect_) {
            // The dead rectangle is in particle coordinates, so the bitmap's corner is subtracted
            // first. A limit that misses the cut altogether is ignored rather than leaving an
            // empty bitmap.
            const rt::Rect limit{deadRect_->x - offscreenRect_.x, deadRect_->y - offscreenRect_.y, deadRect_->width,
                                 deadRect_->height};
            const rt::Rect limited = cut.intersected(limit);
            if (!limited.isEmpty()) cut = limited;
        }
        smallRect_ = cut;
        smallBitmap_ = rt::PixelBuffer::create(side(cut.width), side(cut.height), true, 0);
        shown_->setPosition(cut.x, cut.y);
    }
    smallBitmap_->copyPixels(*offscreen_, toIRect(smallRect_), 0, 0);
    shown_->setBitmapData(smallBitmap_);
}

std::shared_ptr<rt::DisplayObject> Particles::flattenParticle(const rt::DisplayObject& object, bool centred) {
    const int w = side(object.width()), h = side(object.height());
    auto pixels = rt::PixelBuffer::create(w, h, true, 0);
    // A centred object draws around its own origin, so it is moved by half the bitmap to bring its
    // left and upper parts inside.
    const rt::Matrix m = centred ? rt::Matrix::translation(w / 2.0, h / 2.0) : rt::Matrix{};
    rt::drawDisplayObject(*pixels, object, m, nullptr, true);
    return std::make_shared<rt::Bitmap>(pixels, rt::PixelSnapping::Auto, true);
}

// Calls fn on the given object first, then descends into children that are containers themselves;
// other children are not visited. The child count is read again on each pass, since fn may change
// it.
void Particles::doToAllChildren(rt::DisplayObject& container, const std::function<void(rt::DisplayObject&)>& fn) {
    fn(container);
    auto* c = dynamic_cast<rt::Container*>(&container);
    if (!c) return;
    for (int i = 0; i < c->numChildren(); ++i)
        if (auto child = c->getChildAt(i); child && child->isContainer()) doToAllChildren(*child, fn);
}

void Particles::mouseOffAllChildren(rt::DisplayObject& container) {
    doToAllChildren(container, [](rt::DisplayObject& o) {
        if (auto* c = dynamic_cast<rt::Container*>(&o)) {
            c->setMouseEnabled(false);
            c->setMouseChildren(false);
        } else if (auto* i = dynamic_cast<rt::InteractiveObject*>(&o)) {
            i->setMouseEnabled(false);
        }
    });
}
