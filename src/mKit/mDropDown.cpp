/*
 * Runs a drop-down list whose state lives in a few flags shared by the mouse handlers. A press or
 * release goes through setPushed or popIt, which shows the items, moves the control between its
 * own parent and the application, and takes or gives up the mouse capture. show and lookObject
 * then pick the box's look from disabled, isPushed and the requested look. Pointer moves keep
 * currChild up to date, and the release handler reads it to learn which item was chosen. Closing
 * can re-enter through onCaptureLost, so the order in which popped, lifted_ and the capture change
 * matters.
 */
#include "mKit/mDropDown.h"

#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mRepeatingButton.h"
#include "platform/text/TextField.h"

namespace {

// Empty fields are kept: "a,,b" gives three parts and an empty string gives one empty part. The
// result therefore has at least one element, which lets the constructor read f[0] without a check.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

}  // namespace

mDropDown::mDropDown(int id, mApp* a, rt::MovieClipPtr box, Callback callback,
                     std::optional<std::string> exportName, std::vector<std::string> items)
    : mSprite(id, a), mc(std::move(box)), callB(std::move(callback)), itemExportName(exportName.value_or("")) {
    // Without a box the looks stay null, so show returns early, and the other methods test mc
    // before using it.
    if (!mc) {
        if (app) app->mTrace(mApp::kTraceError, "mDropDown: no box clip");
        return;
    }
    mc->setMouseChildren(false);
    minY = 0;
    maxY = static_cast<int>(mc->height());
    // The order matters, because each fallback must already be set. A box with only "nor" and
    // "norOn" uses nor for ovr, sel and dis, and norOn for ovrOn, selOn and disOn. A box with no
    // such children uses the whole clip for all eight.
    nor = findLook("nor", mc);
    ovr = findLook("ovr", nor);
    sel = findLook("sel", nor);
    dis = findLook("dis", nor);
    norOn = findLook("norOn", nor);
    ovrOn = findLook("ovrOn", norOn);
    selOn = findLook("selOn", norOn);
    disOn = findLook("disOn", norOn);
    whenOwned([this, items = std::move(items)] {
        useOutsideMApp(mc, true);
        addChild(mc);
        show(Look::Normal);
        for (const auto& item : items) {
            // Four fields read as list text, second list text, box caption, second box caption.
            // Any other count uses the first field as list text and the second, if there is one,
            // as box caption: "Red,Colour: red" lists "Red" and shows "Colour: red" once chosen.
            auto f = split(item, ',');
            if (f.size() == 4) addItem(f[2], f[0], f[3], f[1]);
            else addItem(f.size() > 1 ? std::optional<std::string>(f[1]) : std::nullopt, f[0]);
        }
    });
}

mDropDown::~mDropDown() = default;

// ---------------------------------------------------------------- looks

rt::DisplayObjectPtr mDropDown::findLook(const std::string& name, const rt::DisplayObjectPtr& fallback) const {
    if (auto c = mc->getChildByName(name)) return c;
    return fallback;
}

// Being disabled overrides the requested look, and isPushed picks the "On" variant in every case,
// so callers must set both flags before they call show.
rt::DisplayObjectPtr mDropDown::lookObject(Look look) const {
    if (disabled) return isPushed ? disOn : dis;
    switch (look) {
        case Look::Over: return isPushed ? ovrOn : ovr;
        case Look::Down: return isPushed ? selOn : sel;
        case Look::Normal: break;
    }
    return isPushed ? norOn : nor;
}

void mDropDown::show(Look look) {
    rt::DisplayObjectPtr shown = lookObject(look);
    if (!shown) return;
    for (const auto& o : {nor, ovr, sel, dis, norOn, ovrOn, selOn, disOn}) {
        // A look that holds the chosen one (the clip itself standing in for
        // a missing look) must stay visible, or nothing would show.
        if (o) o->setVisible(o == shown || o->contains(shown.get()));
    }
}

// ---------------------------------------------------------------- items

void mDropDown::addItem(std::optional<std::string> itemDisplay, const std::string& itemText,
                        std::optional<std::string> itemDisplay2, std::optional<std::string> itemText2,
                        std::optional<std::string> itemClass) {
    const std::string cls = itemClass.value_or(itemExportName);
    rt::MovieClipPtr art;
    try {
        if (app) {
            SymbolClass c = app->getClass(cls);
            if (c.newObject) art = std::dynamic_pointer_cast<rt::MovieClip>(c.newObject());
        }
    } catch (...) {
        art = nullptr;
    }
    if (!art) {
        if (app) app->mTrace(mApp::kTraceError, "mDropDown.addItem: no item art \"" + cls + "\" for", itemText);
        return;
    }
    // Every item gets id 0, so the name set below is what identifies it to selectItem,
    // writeSelection and the callback. The lambda holds a plain pointer to this control, which
    // keeps the items in children.
    auto item = mButton::create(0, art, app, [this](mButton* b) { onButton(b); });
    addChild(item);
    stackItem(*item);
    item->setButtonText(itemText);
    if (itemText2) item->setButtonText(*itemText2, 2);
    item->setName(itemText);
    // An item added while the list is open appears at once; otherwise it waits hidden until popIt
    // shows it.
    if (!popped) item->setVisible(false);
    children.push_back(item);
    if (itemDisplay) selectionTexts[itemText] = *itemDisplay;
    if (itemDisplay2) selectionTexts[itemText + "2"] = *itemDisplay2;
}

// minY is the top edge of the upward stack and maxY the bottom edge of the downward one. Two items
// 20 high go to y = -20 and -40 upward; below a box 30 high they go to 30 and 50. The height is
// cut to a whole number, so positions stay whole too.
void mDropDown::stackItem(mButton& item) {
    const int h = static_cast<int>(item.height());
    if (popsUp) {
        minY -= h;
        item.setPositionXY(0, minY);
    } else {
        item.setPositionXY(0, maxY);
        maxY += h;
    }
}

void mDropDown::clearItems() {
    // currChild is a plain pointer into children, so it is dropped before the items are released.
    if (currChild) currChild = nullptr;
    for (auto& item : children) removeChild(item.get());
    children.clear();
    selectionTexts.clear();
    minY = 0;
    maxY = popsUp || !mc ? 0 : static_cast<int>(mc->height());
}

// Only minY is reset, as upward stacking does not use maxY. Existing items are placed again in the
// order they were added, the first one nearest the box.
void mDropDown::setPopsUpward() {
    popsUp = true;
    minY = 0;
    for (auto& item : children) stackItem(*item);
}

void mDropDown::setPopsDownward() {
    popsUp = false;
    maxY = mc ? static_cast<int>(mc->height()) : 0;
    for (auto& item : children) stackItem(*item);
}

void mDropDown::writeSelection(const std::string& name) {
    auto it = selectionTexts.find(name);
    // An item without a selection caption leaves the box caption as it is.
    if (it != selectionTexts.end()) setButtonText(it->second);
    auto it2 = selectionTexts.find(name + "2");
    if (it2 != selectionTexts.end()) setButtonText(it2->second, 2);
}

void mDropDown::selectItem(const std::string& name) {
    for (auto& item : children)
        if (item->name() == name) writeSelection(name);
}

// ---------------------------------------------------------------- open and close

bool mDropDown::holdsCapture() const { return app && app->getCapture() == static_cast<const mSpriteIFace*>(this); }

// lifted_ is cleared before the control moves, so a nested or repeated call does nothing. If the
// old parent no longer exists, the control stays where it is.
void mDropDown::putBack() {
    if (!lifted_) return;
    lifted_ = false;
    auto self = weak_from_this().lock();
    auto p = std::dynamic_pointer_cast<rt::Container>(oldParent.lock());
    if (!self || !p) return;
    p->addChildAt(self, oldZ);
    rt::DisplayObject::setPosition(oldX, oldY);
}

void mDropDown::popIt(bool open) {
    auto keep = weak_from_this().lock();
    // The callback runs before anything changes, so isPopped() still gives the previous state
    // inside it.
    if (popupPopdownCB) popupPopdownCB(this, open);
    for (auto& item : children) item->setVisible(open);
    if (open) {
        if (!popped && !lifted_ && app) {
            if (rt::Container* p = parent()) {
                oldParent = p->weak_from_this();
                oldZ = p->getChildIndex(this);
                oldX = x();
                oldY = y();
                // The position is carried over through stage coordinates so that the box does not
                // jump. With an unscaled parent at (100, 50) on the stage, the application at the
                // origin and the control at (10, 5), it becomes (110, 55).
                const rt::Point onStage = p->localToGlobal(rt::Point{x(), y()});
                const rt::Point inApp = app->globalToLocal(onStage);
                if (keep) app->addChild(keep);
                rt::DisplayObject::setPosition(inApp.x, inApp.y);
                lifted_ = true;
            }
        }
        if (app) app->captureMouse(this);
    } else {
        // Releasing runs the capture-lost handling from inside this call;
        // the list is marked closed first so that it does not close a
        // second time, and the control goes back only once. While the
        // capture is being taken away there is nothing to release.
        popped = false;
        if (holdsCapture() && !losingCapture_) app->releaseMouse();
        putBack();
    }
    popped = open;
}

void mDropDown::setPushed(bool on) {
    isPushed = on;
    popIt(on);
    show(Look::Normal);
}

// ---------------------------------------------------------------- mouse

bool mDropDown::pointerOver(int stageX, int stageY) const {
    // Hidden items do not count, so a closed list can be hit only through its box.
    if (!visible()) return false;
    if (mc && mc->hitTestPoint(stageX, stageY, true)) return true;
    for (auto& item : children)
        if (item->visible() && item->hitTestPoint(stageX, stageY, true)) return true;
    return false;
}

bool mDropDown::onLButtonDown(int stageX, int stageY) {
    auto keep = weak_from_this().lock();
    // This comes before the disabled test, so a press outside still closes an open list after the
    // control has been disabled. The press is used up by the closing.
    if (holdsCapture() && !pointerOver(stageX, stageY)) {
        setPushed(false);
        return true;
    }
    if (disabled) return false;
    // A repeating button around the list handles the presses itself.
    if (dynamic_cast<mRepeatingButton*>(parent())) return false;
    if (app) app->captureMouse(this);
    show(Look::Down);
    if (!popped) {
        // isPushed is set first so that the second show picks the pressed "On" look. initialPop
        // marks this press as the one that opened the list, for onLButtonUp to test.
        isPushed = true;
        initialPop = true;
        show(Look::Down);
        popIt(true);
    }
    return true;
}

bool mDropDown::onLButtonUp(int stageX, int stageY) {
    if (!holdsCapture() || disabled) return false;
    auto keep = weak_from_this().lock();
    if (pointerOver(stageX, stageY)) {
        if (isPushed) {
            mButton* item = currChild;
            // The name is copied before popIt runs, because closing calls out to other code and
            // the item should not be needed afterwards. It stays empty when the release was on the
            // box itself.
            const std::string name = item ? item->name() : std::string();
            // The release of the press that opened the list keeps it open.
            if (!(initialPop && !item)) {
                popIt(false);
                isPushed = false;
                if (callB) {
                    if (item) writeSelection(name);
                    callB(this, name);
                }
            }
        } else {
            popIt(true);
            isPushed = true;
            if (callB) callB(this, "");
        }
        show(Look::Over);
    } else {
        show(Look::Normal);
        setPushed(false);
    }
    initialPop = false;
    return true;
}

// Each object under the pointer is followed up through its parents to the nearest button, which
// counts only if it is one of this list's items. currChild changes before the two over
// notifications go out, so code they run already sees the new item.
bool mDropDown::onMoveMouse(int stageX, int stageY) {
    mButton* found = nullptr;
    for (const auto& o : getObjectsUnderPoint(rt::Point{double(stageX), double(stageY)})) {
        for (rt::DisplayObject* a = o.get(); a && a != this; a = a->parent()) {
            auto* b = dynamic_cast<mButton*>(a);
            if (!b) continue;
            for (auto& item : children)
                if (item.get() == b) found = b;
            break;  // the nearest enclosing button decides
        }
        if (found) break;
    }
    if (found != currChild) {
        mButton* previous = currChild;
        currChild = found;
        if (previous) previous->onMouseOverChange(false);
        if (found) found->onMouseOverChange(true);
    }
    return true;
}

// Tracking goes on while the button is held, so one gesture can press the box, drag to an item and
// choose it on release.
bool mDropDown::onLDrag(int stageX, int stageY) { return onMoveMouse(stageX, stageY); }

void mDropDown::onMouseOverChange(bool over) {
    overMe = over;
    if (disabled) return;
    if (!over) show(Look::Normal);
    else if (!popped && holdsCapture()) show(Look::Down);
    else show(Look::Over);
}

void mDropDown::onCaptureLost() {
    auto keep = weak_from_this().lock();
    // The flag tells popIt not to release a capture that is already being taken away. The
    // destructor puts back the saved value rather than false, so a nested call does not clear the
    // flag for the outer one.
    struct Losing {
        bool& flag;
        bool saved;
        explicit Losing(bool& f) : flag(f), saved(f) { flag = true; }
        ~Losing() { flag = saved; }
    } losing(losingCapture_);
    // When the loss comes from popIt closing the list, popped is already false and only the look
    // is refreshed.
    if (popped) setPushed(false);
    if (!disabled) show(overMe ? Look::Over : Look::Normal);
}

void mDropDown::onButton(mButton* item) {
    auto keep = weak_from_this().lock();
    if (callB && item) callB(this, item->name());
    setPushed(false);
}

void mDropDown::enable(bool on) {
    disabled = !on;
    // While disabled, lookObject ignores the Normal passed here and gives dis or disOn.
    show(Look::Normal);
}

// ---------------------------------------------------------------- captions

// A button's caption walk is this very walk.
void mDropDown::getChildTextFields(rt::DisplayObject* doc, const std::string& nm,
                                   const std::function<void(rt::TextField&)>& cb) {
    mButton::getChildTextFields(doc, nm, cb);
}

void mDropDown::setButtonText(const std::string& text, int n) {
    newText = text;
    // Both 0 and 1 mean the plain "button_txt"; numbering starts at "button_txt2". The text goes
    // into all eight looks, so the caption stays the same whichever one is shown next.
    const std::string field = n > 1 ? "button_txt" + std::to_string(n) : "button_txt";
    for (const auto& look : {ovr, sel, nor, dis, ovrOn, norOn, selOn, disOn}) {
        if (!look) continue;
        getChildTextFields(look.get(), field, [&](rt::TextField& tf) { mApp::setTextField(&tf, text); });
    }
}
