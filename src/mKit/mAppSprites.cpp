// mApp's mouse-enable tests, and the lookups that wrap art symbols in the
// framework's bitmap and clip classes.
#include "mKit/mApp.h"
#include "mKit/mBitmap.h"
#include "mKit/mFlipbook.h"

bool mApp::isMouseDisabled(rt::DisplayObject* object) const {
    // A null object counts as disabled. An object that is not interactive has no flag of its own
    // to test, so its containers alone decide.
    auto* io = dynamic_cast<rt::InteractiveObject*>(object);
    if (!object || (io && !io->mouseEnabled())) return true;
    return object->parent() ? isMouseDisabled2(object->parent()) : false;
}

bool mApp::isMouseDisabled2(rt::Container* container) const {
    // One container with mouseChildren off disables everything below it, at any depth, so the walk
    // goes on up to the root.
    for (rt::Container* c = container; c; c = c->parent())
        if (!c->mouseChildren()) return true;
    return false;
}

std::shared_ptr<mBitmap> mApp::getBitmap(const std::string& name) {
    try {
        SymbolClass c = getClass(name);
        if (!c.newBitmapData) return nullptr;
        auto data = c.newBitmapData(0, 0);
        return data ? std::make_shared<mBitmap>(std::move(data)) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

std::shared_ptr<mFlipbook> mApp::getClip(const std::string& name) {
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(getMC(name));
    return clip ? mFlipbook::create(0, std::move(clip), this) : nullptr;
}

void mApp::attachClip(mFlipbook& wrapper, const std::string& name) {
    rt::MovieClipPtr clip;
    try {
        SymbolClass c = ownClass(name);
        if (c.newObject) clip = std::dynamic_pointer_cast<rt::MovieClip>(c.newObject());
    } catch (...) {
        clip = nullptr;
    }
    // This runs after a failure too: the wrapper is then given a null clip.
    wrapper.setClip(clip);
}
