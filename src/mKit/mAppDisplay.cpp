// mApp's side of the display toolkit: the sprite that takes an event that
// fell on a dead (fully transparent) point of another sprite, the wait
// overlays and the text-field helpers.
#include <algorithm>

#include "mKit/mApp.h"
#include "mKit/mCompLayer.h"
#include "mKit/mSprite.h"

// ---------------------------------------------------------------- sprites at a point

std::optional<std::vector<int>> mApp::getPriorityHierarchy(rt::DisplayObject* object, int stageX, int stageY) {
    if (!object || !display) return std::nullopt;
    std::vector<int> list;
    bool haveCandidate = false;
    rt::DisplayObject* o = object;
    for (; o && o != display.get(); o = o->parent()) {
        auto* s = dynamic_cast<mSprite*>(o);
        if (!s) continue;
        if (!haveCandidate) {
            haveCandidate = true;
            if (!s->isPointLive(stageX, stageY)) return std::nullopt;
        }
        list.push_back(s->getPriority());
    }
    // Not under the root layer, or no framework sprite on the way.
    if (o != display.get() || !haveCandidate) return std::nullopt;
    std::reverse(list.begin(), list.end());
    return list;
}

mSprite* mApp::getSpriteAtPoint(int stageX, int stageY) {
    if (!display) return nullptr;
    auto objects = display->getObjectsUnderPoint({double(stageX), double(stageY)});
    std::optional<std::vector<int>> best;
    mSprite* bestSprite = nullptr;
    for (auto& obj : objects) {
        auto list = getPriorityHierarchy(obj.get(), stageX, stageY);
        if (!list) continue;
        if (best) {
            // Equal lists, or a leading part of the best one, keep the best:
            // of two equal siblings the one further back keeps the point.
            const bool leadingPart = list->size() <= best->size() &&
                                     std::equal(list->begin(), list->end(), best->begin());
            if (leadingPart) continue;
        }
        best = std::move(list);
        bestSprite = nullptr;
        for (rt::DisplayObject* o = obj.get(); o; o = o->parent())
            if (auto* s = dynamic_cast<mSprite*>(o)) {
                bestSprite = s;
                break;
            }
    }
    return bestSprite;
}
