/*
 * Assembles a scroll bar from a track, a thumb and optional arrows, and converts between a
 * whole-number position and the thumb's pixel place. Arrows, track presses, the wheel and drags
 * all change vCurr, then call placeThumb() to move the thumb and notify() to tell the callback.
 * Both directions scale by trackMax, the thumb's travel in pixels, so it and the drag box must
 * follow any change in track or thumb length. A plain bar is laid out from its pieces' sizes; a
 * fitted one keeps the artwork's layout and resizes its thumb to suit the range.
 */
#include "mKit/mScrollBar.h"

#include <algorithm>
#include <cmath>

#include "mKit/DraggableFlipbook.h"
#include "mKit/DraggableSprite.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mFlipbook.h"
#include "mKit/mRepeatingButton.h"
#include "platform/core/InputEvents.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"

namespace {

// The smallest box around the pieces present, each piece's box cut to whole
// pixels in its parent's coordinates.
rt::Rect boxAround(const std::vector<rt::DisplayObject*>& pieces) {
    bool any = false;
    double l = 0, t = 0, r = 0, b = 0;
    for (auto* p : pieces) {
        if (!p) continue;
        // Both edges are cut, not the size: a piece at 10.6 with width 20.7 spans 10 to 31, so it
        // counts as 21 wide. Null pieces are skipped, and with none left the box is empty at the
        // origin.
        const double pl = std::trunc(p->x()), pt = std::trunc(p->y());
        const double pr = std::trunc(p->x() + p->width()), pb = std::trunc(p->y() + p->height());
        if (!any) {
            l = pl, t = pt, r = pr, b = pb;
            any = true;
        } else {
            l = std::min(l, pl), t = std::min(t, pt), r = std::max(r, pr), b = std::max(b, pb);
        }
    }
    return rt::Rect{l, t, r - l, b - t};
}

}  // namespace

// Makes a plain bar by passing false for fitted_.
mScrollBar::mScrollBar(int id, std::optional<rt::Rect> bounds, mApp* a, rt::DisplayObjectPtr trk,
                       rt::DisplayObjectPtr thm, rt::DisplayObjectPtr b1, rt::DisplayObjectPtr b2,
                       ChangeCallback changeCallback)
    : mScrollBar(false, id, bounds, a, std::move(trk), std::move(thm), std::move(b1), std::move(b2),
                 std::move(changeCallback)) {}

mScrollBar::mScrollBar(bool fitted, int id, std::optional<rt::Rect> bounds, mApp* a, rt::DisplayObjectPtr trk,
                       rt::DisplayObjectPtr thm, rt::DisplayObjectPtr b1, rt::DisplayObjectPtr b2,
                       ChangeCallback changeCallback)
    : mCompLayer(id, std::nullopt, a), track(std::move(trk)), callBack(std::move(changeCallback)), fitted_(fitted) {
    thumbIn_ = std::move(thm);
    arrowIn_[0] = std::move(b1);
    arrowIn_[1] = std::move(b2);
    thumbResizable = true;
    // Measured before build() runs, because that moves the pieces of a plain bar to the origin.
    bounds_ = bounds ? *bounds : boxAround({track.get(), thumbIn_.get(), arrowIn_[0].get(), arrowIn_[1].get()});
    rt::DisplayObject::setPosition(bounds_.x, bounds_.y);
    // A square box counts as vertical.
    direction = bounds_.width > bounds_.height ? kHorizontal : kVertical;
    // The largest piece across the axis; ties go to the earlier piece.
    double best = 0;
    for (const auto& p : {arrowIn_[0], arrowIn_[1], thumbIn_, track}) {
        if (!p) continue;
        const double cross = isVertical() ? p->width() : p->height();
        if (cross > best) {
            best = cross;
            biggestPiece = p;
        }
    }
    // The pieces are adopted only once the bar is owned; until then the constructor has merely
    // stored and measured them.
    whenOwned([this] { build(); });
}

mScrollBar::~mScrollBar() = default;

void mScrollBar::listen(const rt::DisplayObjectPtr& obj, const char* type, void (mScrollBar::*fn)(rt::Event&)) {
    if (!obj) return;
    // The raw address serves as a key for unlisten() and is not dereferenced there.
    pieceListeners_.push_back({obj.get(), obj->listen(type, [this, fn](rt::Event& e) { (this->*fn)(e); })});
}

void mScrollBar::unlisten(const rt::DisplayObject* obj) {
    for (auto it = pieceListeners_.begin(); it != pieceListeners_.end();) {
        if (it->raw == obj) {
            it = pieceListeners_.erase(it);
        } else {
            ++it;
        }
    }
}

void mScrollBar::build() {
    if (built_) return;
    built_ = true;
    // The bar takes the thumb's place; the thumb moves into it below.
    if (thumbIn_ && thumbIn_->parent()) useOutsideMApp(thumbIn_, false);

    // Track.
    if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(track)) {
        // A fitted track stays where the artwork has it, and the bar's length along its axis
        // becomes the longest thumb allowed.
        if (!fitted_) clip->setPosition(0, 0);
        else thumbMax = static_cast<int>(isHorizontal() ? bounds_.width : bounds_.height);
        // The wrapper takes the clip's place in its parent and is asked to restore it, so
        // disposing of the wrapper in dispose() puts the clip back.
        trackWrapper_ = mFlipbook::create(layerid + 1, clip, app, true, true);
        track = trackWrapper_;
    }
    if (track) {
        addChild(track);
        listen(track, rt::ev::MOUSE_DOWN, &mScrollBar::trackMouseDown);
        listen(track, rt::ev::MOUSE_WHEEL, &mScrollBar::trackMouseWheel);
    }

    // Thumb.
    auto onDrag = [this](int dx, int dy, const std::any&) { onThumbDrag(dx, dy); };
    if (thumbIn_) {
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(thumbIn_);
        // The artwork's own length is the shortest thumb allowed. It is read before any resizing
        // because setThumbSize() later uses it as the base for the vertical scale.
        if (fitted_) thumbMin = static_cast<int>(isHorizontal() ? thumbIn_->width() : thumbIn_->height());
        // The thumb takes one of three forms: a plain clip becomes a draggable clip, a fitted clip
        // becomes a button inside a draggable sprite, and anything else goes into a draggable
        // sprite as it is. Either thumbMc or thumbSp is set, never both, which is why later code
        // tests each.
        if (clip && !fitted_) {
            clip->setPosition(0, 0);
            thumbMc = DraggableFlipbook::create(0, clip, app, onDrag);
            thumb = thumbMc;
        } else if (clip) {
            thumbButton_ = mButton::create(layerid + 2, clip, app, nullptr, false, false, false, true);
            thumbSp = DraggableSprite::create(layerid + 3, thumbButton_, app, onDrag);
            thumb = thumbSp;
        } else {
            // Null when the object is not an mButton; setThumbSize() then has nothing to stretch
            // and traces a warning.
            thumbButton_ = std::dynamic_pointer_cast<mButton>(thumbIn_);
            thumbSp = DraggableSprite::create(layerid + 4, thumbIn_, app, onDrag);
            thumb = thumbSp;
        }
        addChild(thumb);
        listen(thumb, rt::ev::MOUSE_WHEEL, &mScrollBar::trackMouseWheel);
    }

    makeArrow(0);
    makeArrow(1);

    // Layout reads both pieces without checking them, so a bar lacking either stops here with its
    // arrows made but not laid out.
    if (!track || !thumb) {
        if (app) app->mTrace(mApp::kTraceError, "mScrollBar: a bar needs a track and a thumb");
        return;
    }
    if (!fitted_) {
        layOutPlain();
    } else {
        setTrackMax(static_cast<int>(isHorizontal() ? track->width() - thumb->width()
                                                    : bounds_.height - thumb->height()));
    }
}

void mScrollBar::makeArrow(int which) {
    rt::DisplayObjectPtr arrow = arrowIn_[which];
    if (!arrow) return;
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(arrow);
    const int buttonId = layerid + (which == 0 ? 5 : 7);
    auto step = [this, which] {
        if (which == 0) buttonOneFired();
        else buttonTwoFired();
    };
    rt::DisplayObjectPtr shown;
    std::shared_ptr<mRepeatingButton> rep;
    // A plain bar puts each arrow, made a button first if it is a clip, inside an
    // mRepeatingButton. A fitted bar uses the repeat built into mButton, and needs the wrapper
    // only for an arrow that is not a clip.
    if (!fitted_) {
        arrow->setPosition(0, 0);
        shown = arrow;
        if (clip) shown = mButton::create(buttonId, clip, app);
        rep = mRepeatingButton::create(layerid, app, shown, 150, step);
        addChild(rep);
    } else if (clip) {
        // This button reports itself to onButton(), which tells the arrows apart by pointer; the
        // wrapped forms use step, which already knows its side.
        auto b = mButton::create(buttonId, clip, app, [this](mButton* btn) { onButton(btn); });
        b->setAutoRepeat(150);
        shown = b;
        addChild(b);
    } else {
        shown = arrow;
        rep = mRepeatingButton::create(layerid + (which == 0 ? 6 : 8), app, arrow, 150, step);
        addChild(rep);
    }
    (which == 0 ? buttonOne : buttonTwo) = shown;
    (which == 0 ? repButtonOne : repButtonTwo) = rep;
    listen(shown, rt::ev::MOUSE_WHEEL, &mScrollBar::trackMouseWheel);
}

// Gives the object that is the bar's direct child: the repeating wrapper if there is one,
// otherwise the button. Layout has to move this one, as moving the inner button would shift it
// within its wrapper.
rt::DisplayObjectPtr mScrollBar::arrowInBar(int which) const {
    const auto& rep = which == 0 ? repButtonOne : repButtonTwo;
    if (rep) return rep;
    return which == 0 ? buttonOne : buttonTwo;
}

void mScrollBar::layOutPlain() {
    const bool hz = isHorizontal();
    auto cross = [hz](const rt::DisplayObject& o) { return hz ? o.height() : o.width(); };
    auto along = [hz](const rt::DisplayObject& o) { return hz ? o.width() : o.height(); };
    // (position along the axis, position across it)
    auto place = [hz](rt::DisplayObject& o, double a, double c) {
        if (hz) o.setPosition(a, c);
        else o.setPosition(c, a);
    };
    // Pieces are centred across the axis on the widest one. In a vertical bar with arrows 16 high,
    // a track of 100 and a thumb of 20, the track and thumb start at 16, the second arrow sits at
    // 116 and the travel is 80.
    const double c = biggestPiece ? cross(*biggestPiece) : 0;
    auto a1 = arrowInBar(0), a2 = arrowInBar(1);
    const double start = a1 ? along(*a1) : 0;
    place(*track, start, (c - cross(*track)) / 2);
    if (a1) place(*a1, 0, (c - cross(*a1)) / 2);
    place(*thumb, start, (c - cross(*thumb)) / 2);
    if (a2) place(*a2, start + along(*track), (c - cross(*a2)) / 2);
    trackMax = static_cast<int>(along(*track) - along(*thumb));
    // Comes last because the drag box is built from the positions and travel just set.
    setThumbBox();
}

double mScrollBar::trackStart() const {
    if (!track) return 0;
    return isHorizontal() ? track->x() : track->y();
}

void mScrollBar::setThumbBox() {
    if (!thumb || !track) return;
    // The box has no extent across the axis, so a drag can move the thumb only along the track. It
    // limits the thumb's origin, hence the travel as its length and not the track's.
    const rt::Rect box = isHorizontal() ? rt::Rect{track->x(), thumb->y(), double(trackMax), 0}
                                        : rt::Rect{thumb->x(), track->y(), 0, double(trackMax)};
    if (thumbMc) thumbMc->setConstrainBox(box);
    if (thumbSp) thumbSp->setConstrainBox(box);
}

void mScrollBar::setTrackMax(int travel) {
    trackMax = travel;
    setThumbBox();
}

void mScrollBar::setThumbSize(int size) {
    if (!thumbResizable) return;
    // With thumbMin 20 and thumbMax 200, a size of 50 on a vertical bar gives a scale of 2.5 and a
    // travel of 150. The test for thumbMin above zero below avoids dividing by zero.
    if (size < thumbMin) size = thumbMin;
    else if (size > thumbMax) size = thumbMax;
    if (thumbButton_) {
        if (isHorizontal()) {
            if (auto clip = thumbButton_->getClip()) clip->setWidth(size);
        } else if (thumbMin > 0) {
            thumbButton_->setScaleY(double(size) / thumbMin);
        }
    } else if (app) {
        app->mTrace(mApp::kTraceWarning, "mScrollBar.setThumbSize: the thumb is not a button");
    }
    setTrackMax(thumbMax - size);
}

// ---------------------------------------------------------------- position

void mScrollBar::placeThumb() {
    if (!thumb) return;
    // An empty range hides the thumb. Otherwise it is shown, unless setHeight() found the track
    // too short for it.
    if (vMax == vMin) thumb->setVisible(false);
    else if (!tooSmallForThumb) thumb->setVisible(true);
    if (fitted_ && vCurr > vMax) vCurr = vMax;
    // An empty range has no place for the thumb; it stays (hidden) where it is.
    if (vMax == vMin) return;
    // Returning above for an empty range also keeps this division from having a zero divisor. For
    // a range of 0 to 50, position 20, travel 80 and a track starting at 16, the thumb goes to 20
    // / 50 * 80 + 16 = 48.
    const double at = std::trunc(double(vCurr - vMin) / double(vMax - vMin) * trackMax + trackStart());
    if (isHorizontal()) thumb->setX(at);
    else thumb->setY(at);
}

void mScrollBar::notify() {
    if (!callBack) return;
    // A position already reported is not reported again, but the first call always goes through,
    // whatever lastNotify holds.
    if (!neverNotified && vCurr == lastNotify) return;
    neverNotified = false;
    // Recorded before the call, so a callback that sets the same position again does not re-enter
    // itself.
    lastNotify = vCurr;
    auto keep = weak_from_this().lock();
    // Running a copy lets the callback dispose of the bar, which clears callBack, without
    // destroying the function while it executes.
    auto fn = callBack;
    fn(vCurr, this);
}

int mScrollBar::setScrollRange(int min, int max, bool hideWhenEmpty) {
    if (!fitted_) {
        showScroll = true;
    } else {
        showScroll = max > min;
        if (hideWhenEmpty) setVisible(showScroll);
        // A hidden empty bar falls back to the range 0 to 100 at position 0 and leaves the thumb
        // untouched.
        if (!showScroll && hideWhenEmpty) {
            vMin = 0;
            vMax = 100;
            vCurr = 0;
            return 0;
        }
        // The thumb gives up one pixel for each step of range: with thumbMax 200 and a range of 0
        // to 50 it is 150 long and travels 50. Past the point where it reaches thumbMin, one pixel
        // covers more than one step.
        setThumbSize(thumbMax - (max - min));
    }
    vMin = min;
    vMax = max;
    if (vCurr < vMin) vCurr = vMin;
    if (vCurr > vMax) vCurr = vMax;
    // The position may have been clamped to the new range, yet the callback is not told; the
    // caller learns of it from the return value.
    placeThumb();
    return vCurr;
}

void mScrollBar::setScrollPosition(int pos, bool doNotify) {
    vCurr = pos;
    if (vCurr < vMin) vCurr = vMin;
    if (vCurr > vMax) vCurr = vMax;
    placeThumb();
    if (doNotify) notify();
}

void mScrollBar::changePos(int delta) {
    vCurr = std::min(std::max(vCurr + delta, vMin), vMax);
    placeThumb();
    notify();
}

void mScrollBar::setButtonIncrement(int line, int page) {
    buttonIncrement = line;
    // A page of 0 means that a page moves as far as a line.
    pageIncrement = page == 0 ? line : page;
}

void mScrollBar::buttonOneFired(bool page) {
    vCurr -= page ? pageIncrement : buttonIncrement;
    if (vCurr < vMin) vCurr = vMin;
    placeThumb();
    notify();
}

void mScrollBar::buttonTwoFired(bool page) {
    vCurr += page ? pageIncrement : buttonIncrement;
    if (vCurr > vMax) vCurr = vMax;
    placeThumb();
    notify();
}

void mScrollBar::onButton(mButton* button) {
    if (!button) return;
    if (button == buttonOne.get()) buttonOneFired();
    else if (button == buttonTwo.get()) buttonTwoFired();
}

void mScrollBar::onThumbDrag(int dx, int dy) {
    // A thumb as long as its track has no travel: there is nothing to map
    // the offset onto, so the position stays.
    if (trackMax == 0) return;
    const int offset = isHorizontal() ? dx : dy;
    // Adding 0.5 before the cut rounds to the nearest step for positions of zero and above. With
    // travel 80 and a range of 0 to 50, an offset of 33 gives 20.625, so the position is 21.
    vCurr = static_cast<int>(double(offset) / trackMax * (vMax - vMin) + 0.5 + vMin);
    // Puts the thumb at the place belonging to the rounded position, so it settles on whole steps
    // while being dragged.
    placeThumb();
    notify();
}

// ---------------------------------------------------------------- input

void mScrollBar::trackMouseDown(rt::Event& event) {
    guardedListener(event, [this](rt::Event& e) {
        // Only a vertical bar pages on a track press.
        if (!isVertical() || !track || !thumb) return;
        auto* m = dynamic_cast<rt::MouseEvent*>(&e);
        if (!m) return;
        const int top = static_cast<int>(thumb->y() - track->y());
        const int bottom = static_cast<int>(top + thumb->height());
        const rt::Point local = track->globalToLocal(rt::Point{m->stageX, m->stageY});
        if (local.y > bottom) buttonTwoFired(true);
        else if (local.y < top) buttonOneFired(true);
    });
}

void mScrollBar::trackMouseWheel(rt::Event& event) {
    auto* m = dynamic_cast<rt::MouseEvent*>(&event);
    if (!m) return;
    if (app) app->mTrace(mApp::kTraceVerbose, "trackMouseWheel: " + std::to_string(m->delta));
    // A positive delta moves towards vMin, two steps for each unit, so a delta of 3 takes 6 off
    // the position. Delta can have either sign, so both ends are clamped.
    vCurr -= 2 * m->delta;
    if (vCurr > vMax) vCurr = vMax;
    if (vCurr < vMin) vCurr = vMin;
    placeThumb();
    notify();
    event.stopPropagation();
}

void mScrollBar::onMouseOverChange(bool over) {
    if (overCallBack) overCallBack(over);
}

// ---------------------------------------------------------------- look and size

void mScrollBar::setEnabled(bool on) {
    if (thumbMc) thumbMc->setEnabled(on);
    if (thumbSp) thumbSp->setEnabled(on);
    // The cast passes over a missing arrow and one that is not an mButton.
    for (const auto& a : {buttonOne, buttonTwo})
        if (auto* b = dynamic_cast<mButton*>(a.get())) b->enable(on);
}

int mScrollBar::setHeight(int hIn) {
    const int before = static_cast<int>(height());
    const int h = std::max(0, hIn);
    if (!track || !thumb) return before;
    auto a1 = arrowInBar(0), a2 = arrowInBar(1);
    // An earlier call may have squeezed the arrows, so they return to natural scale before their
    // heights are added up.
    for (const auto& a : {a1, a2})
        if (a) a->setScaleY(1);
    const int arrows = static_cast<int>((a1 ? a1->height() : 0) + (a2 ? a2->height() : 0));
    // No room is left for a track. The arrows share the height, the second taking the odd pixel:
    // 25 splits into 12 and 13. At a height of 2 or less the arrows are hidden and the track takes
    // it all.
    if (arrows >= h) {
        thumb->setVisible(false);
        tooSmallForThumb = true;
        double trackShare = h;
        if (h > 2) {
            int s1 = 0, s2 = 0;
            if (a1 && a2) s1 = h / 2, s2 = h - s1;
            else if (a1) s1 = h;
            else s2 = h;
            if (a1) {
                a1->setVisible(true);
                a1->setHeight(s1);
            }
            if (a2) {
                a2->setVisible(true);
                a2->setHeight(s2);
                a2->setY(s1);
            }
            trackShare = 0;
        } else {
            for (const auto& a : {a1, a2})
                if (a) a->setVisible(false);
        }
        track->setHeight(trackShare);
        track->setY(0);
    } else {
        // The track gets what the arrows leave: with two arrows of 16 and a height of 100 it is 68
        // long, and the thumb shows if its unscaled height is no more than that.
        const int len = h - arrows;
        thumb->setScaleY(1);
        const bool showThumb = len >= thumb->height();
        thumb->setVisible(showThumb);
        // A track squeezed to nothing before has no height to scale from.
        if (track->scaleY() == 0) track->setScaleY(1);
        track->setHeight(len);
        const double a1h = a1 ? a1->height() : 0;
        if (a1) a1->setVisible(true);
        track->setY(a1h);
        if (a2) {
            a2->setVisible(true);
            a2->setY(a1h + len);
        }
        if (showThumb) {
            if (!fitted_) {
                trackMax = static_cast<int>(track->height() - thumb->height());
                const rt::Rect box{thumb->x(), track->y(), 0, double(trackMax)};
                if (thumbMc) thumbMc->setConstrainBox(box);
                if (thumbSp) thumbSp->setConstrainBox(box);
            } else {
                setTrackMax(static_cast<int>(isHorizontal() ? track->width() - thumb->width()
                                                            : track->height() - thumb->height()));
            }
            // Cleared before placeThumb(), which would otherwise not show the thumb. That call
            // comes after the new travel and track position are set, and hides the thumb again if
            // the range is empty.
            tooSmallForThumb = false;
            placeThumb();
        } else {
            tooSmallForThumb = true;
        }
    }
    // From here on getHeight() answers with this requested height, negative input counting as 0,
    // instead of measuring the pieces.
    theSpecifiedHeight = h;
    heightWasSet = true;
    return before;
}

int mScrollBar::setWidth(int) {
    rt::Log::line("UNIMPLEMENTED METHOD - AARRRRRRRRRRRRGGGGGGGGGGGGGGGGGHHHHHHHHHHHHHHH!");
    return getWidth();
}

int mScrollBar::getWidth() { return static_cast<int>(width()); }

int mScrollBar::getHeight() { return heightWasSet ? theSpecifiedHeight : static_cast<int>(height()); }

// ---------------------------------------------------------------- teardown

void mScrollBar::removeEventListeners() {
    mSprite::removeEventListeners();
    pieceListeners_.clear();
}

void mScrollBar::dispose() {
    if (isDisposed()) return;
    // Keeps the bar alive to the end of the teardown, even if releasing a piece drops the last
    // other reference.
    auto keep = weak_from_this().lock();
    if (track) {
        unlisten(track.get());
        if (trackWrapper_) trackWrapper_->dispose();
    }
    if (thumb) {
        if (thumbMc) thumbMc->dispose();
        if (thumbSp) thumbSp->dispose();
        unlisten(thumb.get());
    }
    for (int i = 0; i < 2; ++i) {
        const auto& arrow = i == 0 ? buttonOne : buttonTwo;
        const auto& rep = i == 0 ? repButtonOne : repButtonTwo;
        if (arrow) unlisten(arrow.get());
        // The wrapper goes before the button inside it; disposing of it cancels its timer and
        // drops the step function, which holds a bare pointer to this bar.
        if (rep) rep->dispose();
        if (auto* b = dynamic_cast<mButton*>(arrow.get())) b->dispose();
    }
    // Cleared before the base teardown, so nothing that runs during it can call back to the owner.
    callBack = nullptr;
    overCallBack = nullptr;
    mCompLayer::dispose();
}
