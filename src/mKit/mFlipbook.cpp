/*
 * Wraps an art clip in a sprite and offers access by name to the clip's children. setClip is the
 * one way in and out: it lets go of the old clip, giving it back to its former parent if asked to,
 * and leaves the new one to wrap, which runs once the wrapper is owned by a shared_ptr. The
 * constructor and dispose both go through it. The named-child methods look only inside the clip,
 * while the whole-tree methods start at the wrapper itself.
 */
#include "mKit/mFlipbook.h"

#include "mKit/mApp.h"
#include "platform/text/TextField.h"

mFlipbook::mFlipbook(int id, rt::MovieClipPtr clip, mApp* a, bool reparentClip, bool restoreOnDispose)
    : mSprite(id, nullptr, std::nullopt, a), reparent(reparentClip) {
    mustRestore = reparentClip && restoreOnDispose;
    // Only creation copies the clip's position to the wrapper.
    if (reparent && clip) rt::DisplayObject::setPosition(clip->x(), clip->y());
    setClip(std::move(clip));
}

mFlipbook::~mFlipbook() = default;

void mFlipbook::setClip(rt::MovieClipPtr clip) {
    if (child) {
        unhookObject(child.get());
        if (child->parent() == this) removeChild(child.get());
        if (mustRestore) {
            child->setPosition(origX, origY);
            if (auto p = std::dynamic_pointer_cast<rt::Container>(origParent.lock())) {
                // The clip is added at the end and then moved, because the parent may hold fewer
                // children now than when the index was saved. If the index no longer fits, the
                // clip stays last.
                p->addChild(child);
                if (origChildIndex >= 0 && origChildIndex < p->numChildren())
                    p->setChildIndex(child.get(), origChildIndex);
            }
        }
    }
    child = std::move(clip);
    if (!child) return;
    // Taking the clip's place needs a shared_ptr to the wrapper.
    whenOwned([this, c = child] {
        // setClip may be called again before this runs. The comparison makes sure that only the
        // clip still current is wrapped.
        if (child == c) wrap(c);
    });
}

void mFlipbook::wrap(const rt::MovieClipPtr& clip) {
    if (reparent) {
        if (rt::Container* p = clip->parent(); p && p != this) {
            int idx = p->getChildIndex(clip.get());
            if (mustRestore) {
                origX = clip->x();
                origY = clip->y();
                origParent = p->weak_from_this();
                origChildIndex = idx;
            }
            // The wrapper goes in at the clip's index, and the addChild below then takes the clip
            // out of the old parent. A clip at index 2 and (40, 30) ends at (0, 0) in a newly made
            // wrapper that stands at index 2 and (40, 30).
            if (auto self = weak_from_this().lock()) p->addChildAt(self, idx);
            clip->setPosition(0, 0);
        }
    }
    hookObject(clip);
    addChild(clip);
}

int mFlipbook::getWidth() { return child ? static_cast<int>(width()) : mSprite::getWidth(); }
int mFlipbook::getHeight() { return child ? static_cast<int>(height()) : mSprite::getHeight(); }

std::string mFlipbook::fullName() const { return child ? child->name() : name(); }

void mFlipbook::dispose() {
    if (isDisposed()) return;
    auto keep = weak_from_this().lock();
    // The clip is released first, so that a clip to be restored is back with its parent before the
    // base class disposes of the wrapper.
    setClip(nullptr);
    mSprite::dispose();
}

// ---------------------------------------------------------------- the clip's children

void mFlipbook::warnMissing(const char* op, const std::string& name, const char* what) const {
    if (app) app->mTrace(mApp::kTraceWarning, std::string("mFlipbook.") + op + ": " + what + " \"" + name + "\" in",
                         fullName());
}

// Reports a missing child itself, so callers warn only when the child exists but has the wrong
// type, and each failure gives one warning.
rt::DisplayObjectPtr mFlipbook::namedChild(const char* op, const std::string& name) const {
    rt::DisplayObjectPtr c = child ? child->getChildByName(name) : nullptr;
    if (!c) warnMissing(op, name);
    return c;
}

// Null means either no such child or a child that is not a clip, and nothing is traced, so this
// also serves to test whether a clip is there.
rt::MovieClipPtr mFlipbook::getMCChild(const std::string& name) const {
    return child ? std::dynamic_pointer_cast<rt::MovieClip>(child->getChildByName(name)) : nullptr;
}

rt::MovieClipPtr mFlipbook::getMCChild2(const std::string& name) const {
    return child ? std::dynamic_pointer_cast<rt::MovieClip>(child->getChildByPath(name)) : nullptr;
}

void mFlipbook::showMCChild(const std::string& name, bool visible) {
    if (auto c = namedChild("showMCChild", name)) c->setVisible(visible);
}

void mFlipbook::stopMCChild(const std::string& name) {
    auto c = namedChild("stopMCChild", name);
    if (auto m = std::dynamic_pointer_cast<rt::MovieClip>(c)) m->stop();
    else if (c) warnMissing("stopMCChild", name, "not a clip:");
}

void mFlipbook::playMCChild(const std::string& name) {
    auto c = namedChild("playMCChild", name);
    if (auto m = std::dynamic_pointer_cast<rt::MovieClip>(c)) m->play();
    else if (c) warnMissing("playMCChild", name, "not a clip:");
}

std::shared_ptr<rt::TextField> mFlipbook::getTFChild(const std::string& name) const {
    return child ? std::dynamic_pointer_cast<rt::TextField>(child->getChildByName(name)) : nullptr;
}

void mFlipbook::setTFChildText(const std::string& name, const std::string& text) {
    auto c = namedChild("setTFChildText", name);
    if (auto tf = std::dynamic_pointer_cast<rt::TextField>(c)) mApp::setTextField(tf.get(), text);
    else if (c) warnMissing("setTFChildText", name, "not a text field:");
}

void mFlipbook::showTFChild(const std::string& name, bool visible) {
    if (auto c = namedChild("showTFChild", name)) c->setVisible(visible);
}

void mFlipbook::showAllChildren(bool visible) {
    if (!child) return;
    // Only the clip's direct children change; deeper ones keep their own visible flag.
    for (auto& c : child->children()) c->setVisible(visible);
}

// ---------------------------------------------------------------- the whole tree

void mFlipbook::doToAllChildren(rt::Container& container, const std::function<void(rt::Container&)>& fn) {
    // The container is handled before its children, and the list is read only afterwards, so
    // children that fn adds to it are visited as well. Objects that are not containers, such as
    // text fields, are not passed to fn.
    fn(container);
    auto kids = container.children();  // fn may change the list
    for (auto& k : kids)
        if (auto* c = dynamic_cast<rt::Container*>(k.get())) doToAllChildren(*c, fn);
}

void mFlipbook::stopAllChildren() {
    doToAllChildren(*this, [](rt::Container& c) {
        if (auto* m = dynamic_cast<rt::MovieClip*>(&c)) m->stop();
    });
}

void mFlipbook::playAllChildren() {
    doToAllChildren(*this, [](rt::Container& c) {
        if (auto* m = dynamic_cast<rt::MovieClip*>(&c)) m->play();
    });
}

// The walk includes the wrapper, so the flipbook itself stops taking the mouse too. Objects that
// are not containers are covered by the mouseChildren setting of the container above them.
void mFlipbook::mouseOffAllChildren() {
    doToAllChildren(*this, [](rt::Container& c) {
        c.setMouseEnabled(false);
        c.setMouseChildren(false);
    });
}
