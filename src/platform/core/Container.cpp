#include "platform/core/Container.h"

#include <algorithm>

#include "platform/core/Stage.h"

namespace rt {

Container::~Container() {
    for (auto& c : children_) c->setParentInternal(nullptr);
}

DisplayObjectPtr Container::addChild(DisplayObjectPtr child) {
    return addChildAt(std::move(child), numChildren());
}

DisplayObjectPtr Container::addChildAt(DisplayObjectPtr child, int index) {
    if (!child || child.get() == this || child->contains(this)) return nullptr;
    if (child->parent() == this) {
        // A move within this container: no added or removed events.
        setChildIndex(child.get(), std::min(index, numChildren() - 1));
        return child;
    }
    auto keep = weak_from_this().lock();
    if (Container* old = child->parent()) old->removeChild(child.get());
    if (child->parent() == this) return child;  // a listener put it here meanwhile
    if (child->parent()) return nullptr;        // or somewhere else
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    child->setParentInternal(this);
    child->touch();
    onChildrenChanged();
    Event added(ev::ADDED, true);
    child->dispatchEvent(added);
    if (isOnStage() && child->parent() == this) child->notifyAddedToStage();
    return child;
}

DisplayObjectPtr Container::removeChild(const DisplayObject* child) {
    int i = getChildIndex(child);
    return i < 0 ? nullptr : removeChildAt(i);
}

DisplayObjectPtr Container::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    DisplayObjectPtr child = children_[index];
    // A listener may drop the last owner of this container; it stays alive
    // until the removal is done.
    auto keep = weak_from_this().lock();
    Event removed(ev::REMOVED, true);
    child->dispatchEvent(removed);
    if (isOnStage()) child->notifyRemovedFromStage();
    // A listener may already have moved it; remove it only if still ours.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        Stage* st = stage();
        children_.erase(it);
        child->setParentInternal(nullptr);
        // Keyboard focus does not stay with an object off the stage.
        if (st) st->forgetFocusWithin(*child);
        touch();
        onChildrenChanged();
    }
    return child;
}

void Container::removeChildren() {
    // The children of now, top first: anything a listener adds meanwhile
    // stays, so a listener that puts a child back cannot keep this going.
    auto keep = weak_from_this().lock();
    std::vector<DisplayObjectPtr> now = children_;
    for (auto it = now.rbegin(); it != now.rend(); ++it) removeChild(it->get());
}

DisplayObjectPtr Container::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[index];
}

int Container::getChildIndex(const DisplayObject* child) const {
    for (int i = 0; i < numChildren(); ++i)
        if (children_[i].get() == child) return i;
    return -1;
}

bool Container::setChildIndex(const DisplayObject* child, int index) {
    int cur = getChildIndex(child);
    if (cur < 0) return false;
    index = std::clamp(index, 0, numChildren() - 1);
    if (index == cur) return true;
    DisplayObjectPtr c = children_[cur];
    children_.erase(children_.begin() + cur);
    children_.insert(children_.begin() + index, c);
    touch();
    onChildrenChanged();
    return true;
}

void Container::swapChildren(const DisplayObject* a, const DisplayObject* b) {
    int ia = getChildIndex(a), ib = getChildIndex(b);
    if (ia < 0 || ib < 0) return;
    std::swap(children_[ia], children_[ib]);
    touch();
    onChildrenChanged();
}

void Container::bringToFront(const DisplayObject* child) { setChildIndex(child, numChildren() - 1); }

DisplayObjectPtr Container::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

DisplayObjectPtr Container::getChildByPath(const std::string& path) const {
    const Container* at = this;
    DisplayObjectPtr found;
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!at || part.empty()) return nullptr;  // "a..b" or a trailing dot names nothing
        found = at->getChildByName(part);
        if (!found) return nullptr;
        if (dot == std::string::npos) return found;
        at = dynamic_cast<const Container*>(found.get());
        start = dot + 1;
    }
    return found;
}

void Container::collectRenderChildren(std::vector<DisplayObject*>& out) const {
    for (auto& c : children_) out.push_back(c.get());
}

std::vector<DisplayObjectPtr> Container::getObjectsUnderPoint(Point stagePoint) const {
    std::vector<DisplayObjectPtr> out;
    std::vector<DisplayObject*> kids;
    collectRenderChildren(kids);
    for (auto* k : kids) {
        if (!k->visible()) continue;
        if (k->isContainer()) {
            // The container's own drawing counts as itself, below its children.
            Point lp = k->globalToLocal(stagePoint);
            if (k->contentBounds().contains(lp.x, lp.y) && k->hitContent(lp.x, lp.y))
                if (auto owned = k->weak_from_this().lock()) out.push_back(std::move(owned));
            auto sub = static_cast<Container*>(k)->getObjectsUnderPoint(stagePoint);
            out.insert(out.end(), sub.begin(), sub.end());
        } else if (k->hitTestPoint(stagePoint.x, stagePoint.y, true)) {
            if (auto owned = k->weak_from_this().lock()) out.push_back(std::move(owned));
        }
    }
    return out;
}

}  // namespace rt
