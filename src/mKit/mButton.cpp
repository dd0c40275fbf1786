/*
 * Makes a button out of an art clip whose named children are its looks. The button takes the
 * clip's place in the display tree and shows the clip itself or, in off-screen mode, a bitmap that
 * is redrawn from it. Mouse handlers update the flags disabled, isPushed and overMe, from which
 * the state setters choose a look for setState to show; doUpAction decides when the callback runs.
 * That callback may dispose the button, so the handlers hold a reference to it and check before
 * going on. Captions are changed by running a step over the matching text fields in the looks.
 */
#include "mKit/mButton.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "mKit/mApp.h"
#include "mKit/mRepeatingButton.h"
#include "mKit/mTimer.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Stage.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

// Must stay in ascending order: fixInstanceTextResizing takes the last entry below the current
// size as the next one down.
const std::vector<int> mButton::fontSizes = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};

namespace {
// Indexed by state number, so the order has to match the kState constants that stateToObject
// switches on.
const char* const kStateNames[8] = {"nor", "ovr", "sel", "dis", "norOn", "ovrOn", "selOn", "disOn"};
}  // namespace

mButton::mButton(int id, rt::MovieClipPtr clip, mApp* a, Callback callback, bool pushable, bool onOffButton,
                 bool offscreen, bool restoreOnDispose)
    : mSprite(id, nullptr, std::nullopt, a) {
    if (!clip) throw std::invalid_argument("mButton " + std::to_string(id) + ": a clip is required");
    mc = std::move(clip);

    // The clip as a whole takes the pointer; its children do not.
    mc->setMouseChildren(false);

    mustRestore = restoreOnDispose;
    if (rt::Container* p = mc->parent()) {
        // The parent is held weakly: the button does not keep it alive, and dispose has to check
        // that it still exists.
        origParent = p->weak_from_this();
        origChildIndex = p->getChildIndex(mc.get());
    }
    if (mustRestore) {
        // Read before the clip is moved to (0, 0) below; dispose puts these values back.
        origX = mc->x();
        origY = mc->y();
    }

    // The button takes over the clip's position and the clip goes to the button's origin, so the
    // art stays where it was on the screen.
    rt::DisplayObject::setPosition(mc->x(), mc->y());
    mc->setPosition(0, 0);

    drawOffscreen = offscreen;
    if (drawOffscreen) createOffscreenBmp();
    // The face goes in once the button has a shared_ptr: afterConstruct first
    // puts the button where the clip is, and adding it there runs this.
    whenOwned([this] {
        if (!mc) return;
        if (drawOffscreen) {
            // In off-screen mode the clip leaves the tree altogether and serves just as the source
            // for offscreenDraw.
            if (rt::Container* p = mc->parent()) p->removeChild(mc.get());
            addChild(offBmp);
        } else {
            addChild(mc);
        }
        hookFace();
        if (drawOffscreen) offscreenDraw();
    });

    // The order matters, since each fallback must be resolved before it is used. With just "nor"
    // and "norOn" in the clip, ovr, sel and dis become nor, and ovrOn, selOn and disOn become
    // norOn. With neither, the clip itself stands in for a missing look.
    nor = getState("nor", mc);
    ovr = getState("ovr", nor);
    sel = getState("sel", nor);
    dis = getState("dis", nor);
    norOn = getState("norOn", nor);
    ovrOn = getState("ovrOn", norOn);
    selOn = getState("selOn", norOn);
    disOn = getState("disOn", norOn);

    // Without a cursor there is no hovering: the over looks never show.
    if (!rt::Capabilities::current().hasMouseCursor) {
        if (ovr && ovr != nor) {
            ovr->setVisible(false);
            // Sending the over look back to its normal one leaves setOverState usable as it is.
            // The real over look is hidden first, because setState no longer reaches it
            // afterwards.
            ovr = nor;
        }
        if (ovrOn && ovrOn != norOn) {
            ovrOn->setVisible(false);
            ovrOn = norOn;
        }
    }

    disabled = false;
    isPushed = false;
    overMe = false;
    canBePushed = pushable;
    onOff = onOffButton;
    callB = std::move(callback);
    // Reads disabled and isPushed, so it has to follow their assignment.
    setNormalState();
    draggable = false;
}

mButton::~mButton() {
    // The timer's callback captures this, so it must not fire once the button is gone.
    if (timer) timer->cancel();
}

void mButton::afterConstruct() {
    // Taking the clip's index while the clip is still there: the clip moves
    // up by one and then leaves for the button.
    if (auto p = std::dynamic_pointer_cast<rt::Container>(origParent.lock()); p && mc && mc->parent() == p.get())
        p->addChildAt(weak_from_this().lock(), origChildIndex);
    mSprite::afterConstruct();
}

std::shared_ptr<mButton> mButton::safeCreate(int id, rt::MovieClipPtr clip, mApp* app, Callback callback,
                                             bool canBePushed, bool onOff, bool drawOffscreen) {
    if (clip) {
        clip->setVisible(true);
        clip->gotoAndPlay(1);
    }
    // A null clip is passed on as it is, and the constructor answers it with invalid_argument.
    return create(id, std::move(clip), app, std::move(callback), canBePushed, onOff, drawOffscreen, true);
}

std::string mButton::getStateName(int state) {
    if (state < 0 || state > 7) return "**invalid**";
    return kStateNames[state];
}

// The object that is the button's child and carries the listeners. The answer depends on
// drawOffscreen, so unhook and remove the old face before changing that flag.
rt::DisplayObjectPtr mButton::face() const {
    if (drawOffscreen) return offBmp;
    return mc;
}

// ---------------------------------------------------------------- looks

rt::DisplayObjectPtr mButton::getState(const std::string& name, const rt::DisplayObjectPtr& fallback) {
    if (auto c = mc->getChildByName(name)) return c;
    if (auto c = mc->getChildByName(name + "_mc")) return c;
    return fallback;
}

rt::DisplayObjectPtr mButton::stateToObject(int state) const {
    switch (state) {
        case kStateNor: return nor;
        case kStateOvr: return ovr;
        case kStateSel: return sel;
        case kStateDis: return dis;
        case kStateNorOn: return norOn;
        case kStateOvrOn: return ovrOn;
        case kStateSelOn: return selOn;
        case kStateDisOn: return disOn;
        default: return nullptr;
    }
}

bool mButton::hasState(int state) const {
    // The normal look counts when it is an object of its own and not the clip standing in.
    if (state == kStateNor) return nor && nor != mc;
    if (state < 0 || state > 7) return false;
    // The comparison is with nor alone: an ovrOn that fell back on a separate norOn counts as
    // present here.
    return stateToObject(state) != nor;
}

void mButton::checkButtonStates(const std::vector<int>* states) const {
    if (!states) return;
    std::string missing;
    for (int s : *states) {
        // Stricter than hasState for on/off buttons. With just "nor" and "norOn" in the clip,
        // asking for nor, ovr and selOn reports "ovr, selOn": ovr is the same object as nor, and
        // selOn the same as norOn. The names are collected first, so one exception lists them
        // together.
        rt::DisplayObjectPtr look = stateToObject(s);
        bool lacks = !look || look == mc || (s != kStateNor && look == nor) ||
                     (onOff && s != kStateNorOn && look == norOn);
        if (!lacks) continue;
        if (!missing.empty()) missing += ", ";
        missing += getStateName(s);
    }
    if (!missing.empty())
        throw std::runtime_error("Button " + (mc ? mc->name() : name()) +
                                 " does not have the following states: " + missing);
}

rt::Point mButton::translateStatePoint(int state, rt::Point p, bool toLocal) const {
    rt::DisplayObjectPtr look = stateToObject(state);
    // Without such a look the point comes back unchanged, in the coordinates it came in.
    if (!look) return p;
    return toLocal ? look->globalToLocal(p) : look->localToGlobal(p);
}

void mButton::setScaleX(double s) {
    for (int i = 0; i < 8; ++i)
        if (auto l = stateToObject(i)) l->setScaleX(s);
}

void mButton::setScaleY(double s) {
    for (int i = 0; i < 8; ++i)
        if (auto l = stateToObject(i)) l->setScaleY(s);
}

std::string mButton::fullName() const { return mc ? mc->name() : name(); }

void mButton::setState(const rt::DisplayObjectPtr& look) {
    btnTrace("setState");
    for (int i = 0; i < 8; ++i) {
        rt::DisplayObjectPtr o = stateToObject(i);
        // A look that holds the chosen one (the clip itself, standing in for
        // a missing normal look) must stay visible, or nothing would show.
        if (o && o != look && !(look && o->contains(look.get()))) o->setVisible(false);
    }
    if (look) look->setVisible(true);
    // The bitmap is a snapshot of the clip, so a change of visibility shows only after a redraw.
    if (drawOffscreen) offscreenDraw();
    if (!onStateChangeCallB) return;
    // When states share a look, the first match in this order is reported: if ovr fell back on
    // nor, showing nor reports kStateOvr.
    static const int order[8] = {kStateOvr, kStateSel, kStateNor, kStateDis,
                                 kStateNorOn, kStateOvrOn, kStateSelOn, kStateDisOn};
    int state = kStateNor;
    for (int s : order)
        if (stateToObject(s) == look) {
            state = s;
            break;
        }
    onStateChangeCallB(this, state);
}

void mButton::setNormalState() {
    btnTrace("setNormalState");
    // disabled outranks the pointer in these three setters, while isPushed picks between the plain
    // and the "On" set.
    if (disabled) setState(isPushed ? disOn : dis);
    else setState(isPushed ? norOn : nor);
}

void mButton::setOverState() {
    btnTrace("setOverState");
    if (disabled) setState(isPushed ? disOn : dis);
    else setState(isPushed ? ovrOn : ovr);
}

void mButton::setDownState() {
    btnTrace("setDownState");
    if (disabled) setState(isPushed ? disOn : dis);
    else setState(isPushed ? selOn : sel);
}

// ---------------------------------------------------------------- behaviour

void mButton::enable(bool on) {
    disabled = !on;
    setNormalState();
}

void mButton::setPushed(bool on) {
    // Ignored on a button that cannot be pushed. The callback does not run in either case; just
    // the look is refreshed.
    if (canBePushed) isPushed = on;
    setNormalState();
}

void mButton::doCallBack() {
    btnTrace("doCallBack");
    if (callB) callB(this);
}

// A plain button calls back each time. A pushable one calls back when it goes in and then stays
// in, ignoring further clicks, unless onOff lets the next click release it with another call.
// isPushed changes before the callback, which therefore sees the new state.
void mButton::doUpAction() {
    btnTrace("doUpAction");
    if (!canBePushed) {
        doCallBack();
    } else if (!isPushed) {
        isPushed = true;
        doCallBack();
    } else if (onOff) {
        isPushed = false;
        doCallBack();
    }
}

bool mButton::hasTouchPointInput() const { return false; }

void mButton::btnTrace(const std::string& op) {
    if (traceLevel <= 0 || !app) return;
    app->mTrace(traceLevel, std::to_string(layerid) + " mButton." + op);
}

bool mButton::onLButtonDown(int stageX, int stageY) {
    btnTrace("onLButtonDown");
    if (disabled) return false;
    // A repeating button around this one handles the presses itself.
    if (dynamic_cast<mRepeatingButton*>(parent())) return false;
    // Keeps the button alive to the end of the method, even if the callback drops the last other
    // reference.
    auto keep = weak_from_this().lock();
    // With the capture held, onLButtonUp can tell a release that belongs to this press from one
    // that began elsewhere.
    if (!draggable && app) app->captureMouse(this);
    // A press can come without a hover before it, as from a finger. The over handling is run
    // first, because onLButtonUp acts only while overMe is set.
    if (!overMe) {
        rt::MouseEvent enter(rt::ev::MOUSE_OVER);
        enter.stageX = stageX;
        enter.stageY = stageY;
        myMouseOverAux(enter);
    }
    setDownState();
    // A repeating button acts on the press, and onLButtonUp then leaves the action out, so a short
    // click counts once.
    if (rateMs != 0) {
        doUpAction();
        // The callback may have disposed the button; going on would start a timer on it.
        if (disposing_ || isDisposed()) return true;
        // onTimer comes back through this method, so a timer that is already running is kept.
        if (!timer) timer = std::make_unique<mTimer>(rateMs, true, [this](double now) { onTimer(now); }, app);
    }
    return !draggable;
}

bool mButton::onLButtonUp(int, int) {
    btnTrace("onLButtonUp");
    auto keep = weak_from_this().lock();
    // Stopped ahead of the returns below, so that the repeat ends even when the button is disabled
    // or no longer holds the capture.
    if (timer) {
        timer->cancel();
        timer.reset();
    }
    const bool holds = app && app->getCapture() == static_cast<mSpriteIFace*>(this);
    // The press did not start here: the pointer is noted as being over the button, but nothing is
    // triggered and the event is not claimed.
    if (!holds && !draggable) {
        overMe = true;
        return false;
    }
    // Released before the action, so a callback that captures the mouse for something else does
    // not lose it again.
    if (!draggable && app) app->releaseMouse();
    if (disabled) return false;
    if (overMe) {
        // With touch input the tap listener from hookFace runs the action, and doing it here too
        // would count it twice.
        if (!hasTouchPointInput()) {
            if (rateMs == 0) {
                doUpAction();
                if (disposing_ || isDisposed()) return true;
            }
            setOverState();
        }
    } else {
        // Released away from the button: the press is dropped without an action.
        setNormalState();
    }
    return true;
}

void mButton::onMouseOverChange(bool over) {
    btnTrace(std::string("onMouseOverChange(") + (over ? "true" : "false") + ")");
    // Recorded even while disabled, so the flag is right when the button is enabled again.
    overMe = over;
    if (disabled) return;
    if (draggable) {
        mSprite* ps = getParent();
        // While the parent holds the capture, as in a drag, the look of a draggable button is left
        // alone.
        if (ps && app && app->getCapture() == static_cast<mSpriteIFace*>(ps)) return;
    }
    if (!over) setNormalState();
    else if (app && app->getCapture() == static_cast<mSpriteIFace*>(this)) setDownState();
    else setOverState();
}

void mButton::onMouseOverChangeNoFocus(bool over) { overMe = over; }

void mButton::onCaptureLost() {
    btnTrace("onCaptureLost");
    // Losing the capture during dispose must not touch the looks, which are already cleared by
    // then.
    if (disposing_ || isDisposed()) return;
    if (disabled) return;
    if (overMe) setOverState();
    else setNormalState();
}

void mButton::setAutoRepeat(uint32_t ms) {
    if (ms == rateMs) return;
    rateMs = ms;
    if (ms == 0) {
        if (timer) {
            timer->cancel();
            timer.reset();
        }
    } else if (timer) {
        timer->cancel();
        timer = std::make_unique<mTimer>(rateMs, true, [this](double now) { onTimer(now); }, app);
    }
}

void mButton::onTimer(double now) {
    btnTrace("onTimer");
    // Moving off the button pauses the repeat without ending it, since the timer runs on and acts
    // again once the pointer is back.
    if (!app || app->getCapture() != static_cast<mSpriteIFace*>(this) || !overMe) return;
    // A tick may be early by the share kRepeatTolerance of the interval; one that comes sooner is
    // skipped and leaves lastFire as it was.
    if (now - lastFire < rateMs * (1 - kRepeatTolerance)) return;
    lastFire = now;
    rt::Stage* st = stage();
    // Each repeat is a press of its own, so it runs the action through the rateMs branch there.
    onLButtonDown(st ? static_cast<int>(st->mouseX()) : 0, st ? static_cast<int>(st->mouseY()) : 0);
}

// ---------------------------------------------------------------- face and lifetime

void mButton::hookFace() {
    auto f = face();
    if (!f) return;
    hookObject(f);
    if (hasTouchPointInput()) {
        tapListener_ = f->listen(rt::ev::TOUCH_TAP, [this](rt::Event&) {
            // With a repeat rate set, the press has already run the action.
            if (!disabled && rateMs == 0) doUpAction();
        });
    }
}

void mButton::unhookFace() {
    // Must run while face() still returns the object that was hooked.
    if (auto f = face()) unhookObject(f.get());
    tapListener_.release();
}

void mButton::removeEventListeners() {
    unhookFace();
    mSprite::removeEventListeners();
}

void mButton::dispose() {
    if (disposing_) return;
    // Set first, so that a call coming back in during the teardown returns at once and the
    // handlers see that the button is going.
    disposing_ = true;
    auto keep = weak_from_this().lock();

    ovr = sel = nor = dis = norOn = ovrOn = selOn = disOn = nullptr;
    // The face is unhooked and removed before offBmp and mc are reset, because face() reads them.
    removeEventListeners();

    if (auto f = face()) removeChild(f.get());
    offBmp.reset();
    offBmd.reset();

    if (mustRestore && mc) {
        if (auto p = std::dynamic_pointer_cast<rt::Container>(origParent.lock())) {
            mc->setPosition(origX, origY);
            p->addChild(mc);
            // The button is still in the parent here. From [A, button, B] with index 1, adding the
            // clip and moving it gives [A, clip, button, B], and removing the button below leaves
            // [A, clip, B]. If the parent has shrunk below that index, the clip stays last.
            if (origChildIndex >= 0 && origChildIndex < p->numChildren()) p->setChildIndex(mc.get(), origChildIndex);
        }
    }

    mc.reset();
    if (rt::Container* p = parent()) p->removeChild(this);
    if (timer) {
        timer->cancel();
        timer.reset();
    }
    rateMs = 0;

    mSprite::dispose();
}

// ---------------------------------------------------------------- off-screen picture

void mButton::createOffscreenBmp() {
    int w = static_cast<int>(mc->width()), h = static_cast<int>(mc->height());
    // Fractions are cut off and the sides clamped, so an empty clip still gets a 1 x 1 buffer. The
    // size is read just here: a clip that grows later is cut at the edge.
    offBmd = rt::PixelBuffer::create(std::clamp(w, 1, rt::PixelBuffer::kMaxSide),
                                     std::clamp(h, 1, rt::PixelBuffer::kMaxSide), true, 0);
    offBmp = std::make_shared<rt::Bitmap>(offBmd, rt::PixelSnapping::Auto, true);
}

void mButton::offscreenDraw() {
    if (!offBmd || !mc) return;
    // Cleared first, or the previous look would show through transparent parts of the new one.
    offBmd->fillRect(offBmd->rect(), 0);
    const rt::ColorTransform ct = mc->colorTransform();
    // The clip's scale, rotation and colour are passed in, but its position is left out so that
    // the picture starts at the buffer's origin.
    rt::drawDisplayObject(*offBmd, *mc, rt::Matrix::compose(0, 0, mc->scaleX(), mc->scaleY(), mc->rotation()), &ct,
                          true);
}

void mButton::setDrawOffscreen(bool on) {
    if (on == drawOffscreen || !mc) return;
    // The old face is unhooked and removed while the flag still points to it; the new one is
    // hooked after the flag and the objects have changed.
    unhookFace();
    if (auto f = face()) removeChild(f.get());
    drawOffscreen = on;
    if (on) {
        createOffscreenBmp();
        addChild(offBmp);
        offscreenDraw();
    } else {
        offBmp.reset();
        offBmd.reset();
        addChild(mc);
    }
    hookFace();
}

// ---------------------------------------------------------------- captions

void mButton::getChildTextFields(rt::DisplayObject* container, const std::string& name, const TextFieldFn& fn) {
    auto* c = dynamic_cast<rt::Container*>(container);
    if (!c) return;
    auto kids = c->children();  // fn may change the tree
    for (auto& k : kids) {
        if (auto* tf = dynamic_cast<rt::TextField*>(k.get()); tf && tf->name() == name) fn(*tf);
        // Fields at any depth are found, not just direct children of the look.
        if (k->isContainer()) getChildTextFields(k.get(), name, fn);
    }
}

void mButton::performFunctionOnTextFields(const TextFieldFn& fn, int n) {
    // 0 or less means "button_txt", and 2 means "button_txt2".
    const std::string name = n <= 0 ? std::string("button_txt") : "button_txt" + std::to_string(n);
    // Looks shared by several states (the fallbacks), or a look inside
    // another (the clip standing in for "nor"), hold the same fields: each
    // field gets the step once. A second run of the fitting step would start
    // from the width the first one left and shrink the caption again.
    std::vector<const rt::TextField*> done;
    const TextFieldFn once = [&](rt::TextField& f) {
        if (std::find(done.begin(), done.end(), &f) != done.end()) return;
        done.push_back(&f);
        fn(f);
    };
    const rt::DisplayObjectPtr looks[8] = {ovr, sel, nor, dis, ovrOn, norOn, selOn, disOn};
    for (auto& look : looks)
        if (look && look->isContainer()) getChildTextFields(look.get(), name, once);
    // One redraw after the whole pass brings the changed fields into the bitmap.
    if (drawOffscreen) offscreenDraw();
}

void mButton::fixInstanceText(rt::TextField& field) { mApp::setTextField2(&field, newText); }

void mButton::fixInstanceTextResizing(rt::TextField& field) {
    rt::TextFormat kept = field.getTextFormat();
    const rt::TextFieldAutoSize sizing = field.autoSize();
    const bool wrap = field.wordWrap();
    // The width to fit is read before auto-size is switched on, since that can change the field's
    // width. Wrapping goes off so that textWidth measures unbroken lines.
    const double W = field.fieldWidth();
    fixInstanceText(field);
    field.setWordWrap(false);
    field.setAutoSize(rt::TextFieldAutoSize::Left);
    // With W = 100 the loop ends once the text is narrower than 96. Each round goes one entry down
    // the table, so 20 becomes 18 and then 16; at 6 there is nothing smaller, and the text stays
    // as wide as it is.
    while (field.textWidth() + 4 >= W) {
        if (!kept.size) break;
        const double current = *kept.size;
        int next = -1;
        for (int s : fontSizes)
            if (s < current) next = s;
        if (current > 72) next = 72;
        if (next < 0) break;
        kept.size = next;
        field.setTextFormat(kept);
    }
    field.setAutoSize(sizing);
    field.setWordWrap(wrap);
}

double mButton::getHeightSpecial() {
    double h = 0;
    std::function<void(rt::DisplayObject&)> walk = [&](rt::DisplayObject& o) {
        if (auto* c = dynamic_cast<rt::Container*>(&o)) {
            for (auto& k : c->children()) walk(*k);
            return;
        }
        // Text fields are left out, so the caption does not affect the height it is centred in.
        if (dynamic_cast<rt::TextField*>(&o)) return;
        h = std::max(h, o.height());
    };
    for (auto& k : children()) walk(*k);
    return h;
}

void mButton::setTextCenV(rt::TextField& field) {
    fixInstanceText(field);
    const double H = getHeightSpecial();
    double T = 0;
    bool first = true;
    for (int i = 0; i < field.numLines(); ++i) {
        const rt::LineMetrics m = field.getLineMetrics(i);
        // Empty lines add no height, and leading is counted between lines, not before the first
        // one.
        if (m.width == 0) continue;
        T += m.ascent + m.descent;
        if (!first) T += m.leading;
        first = false;
    }
    // Rounds halves up. With H = 40 and two lines of ascent 10, descent 3 and leading 2, T is 13 +
    // 13 + 2 = 28, R is 6 and the field goes to y = 4.
    const double R = std::floor((H - T) / 2 + 0.5);
    // The result is in the button's coordinates, while setY needs those of the field's parent,
    // which may be nested and scaled.
    rt::Point at = localToGlobal({0, R - 2});
    if (rt::Container* p = field.parent()) at = p->globalToLocal(at);
    field.setY(at.y);
}

void mButton::setButtonText(const std::string& html, int n) {
    // The steps receive just the field and read the text from newText, so it has to be set before
    // the pass, here and in the two methods below.
    newText = html;
    performFunctionOnTextFields([this](rt::TextField& f) { fixInstanceText(f); }, n);
}

void mButton::setButtonTextResizing(const std::string& html, int n) {
    newText = html;
    performFunctionOnTextFields([this](rt::TextField& f) { fixInstanceTextResizing(f); }, n);
}

void mButton::setButtonTextCenV(const std::string& html, int n) {
    newText = html;
    performFunctionOnTextFields([this](rt::TextField& f) { setTextCenV(f); }, n);
}
