// mApp's side of the sprites: the sprite that takes an event on a dead point
// of another, and the mouse-enable tests.
#include "mKit/mApp.h"

mSprite* mApp::getSpriteAtPoint(int, int) { return nullptr; }

std::optional<std::vector<int>> mApp::getPriorityHierarchy(rt::DisplayObject*, int, int) { return std::nullopt; }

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
