// mApp's side of the sprites: the mouse-enable tests (the sprite at a point
// is in mAppDisplay.cpp).
#include "mKit/mApp.h"

bool mApp::isMouseDisabled(rt::DisplayObject* object) const {
    auto* io = dynamic_cast<rt::InteractiveObject*>(object);
    if (!object || (io && !io->mouseEnabled())) return true;
    return object->parent() ? isMouseDisabled2(object->parent()) : false;
}

bool mApp::isMouseDisabled2(rt::Container* container) const {
    for (rt::Container* c = container; c; c = c->parent())
        if (!c->mouseChildren()) return true;
    return false;
}

std::shared_ptr<mBitmap> mApp::getBitmap(const std::string&) { return nullptr; }
std::shared_ptr<mFlipbook> mApp::getClip(const std::string&) { return nullptr; }
void mApp::attachClip(mFlipbook&, const std::string&) {}
