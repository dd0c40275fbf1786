#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DisplayObject.h"

namespace rt {

// A display object with ordered children (index 0 at the back).
class Container : public InteractiveObject {
public:
    ~Container() override;

    int numChildren() const { return static_cast<int>(children_.size()); }
    // Adds (or moves) a child to the top. Returns the child.
    DisplayObjectPtr addChild(DisplayObjectPtr child);
    // index is clamped to 0..numChildren. Adding an object to itself or to
    // one of its descendants is refused (returns null).
    DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
    DisplayObjectPtr removeChild(const DisplayObject* child);
    DisplayObjectPtr removeChildAt(int index);
    void removeChildren();
    DisplayObjectPtr getChildAt(int index) const;
    int getChildIndex(const DisplayObject* child) const;  // -1 when not a child
    bool setChildIndex(const DisplayObject* child, int index);
    void swapChildren(const DisplayObject* a, const DisplayObject* b);
    void bringToFront(const DisplayObject* child);
    // First child with that instance name.
    DisplayObjectPtr getChildByName(const std::string& name) const;
    // "uc_mc.constr_mc": a dotted path of instance names below this container.
    DisplayObjectPtr getChildByPath(const std::string& path) const;
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool m) { mouseChildren_ = m; }

    // Every object under a stage point within this subtree, back to front.
    std::vector<DisplayObjectPtr> getObjectsUnderPoint(Point stagePoint) const;

    bool isContainer() const override { return true; }
    void collectRenderChildren(std::vector<DisplayObject*>& out) const override;

protected:
    // Hook: a child was added or removed (timeline clips track theirs).
    virtual void onChildrenChanged() {}

private:
    std::vector<DisplayObjectPtr> children_;
    bool mouseChildren_ = true;
};

using ContainerPtr = std::shared_ptr<Container>;

// Walks a subtree depth first, parents before children.
template <class F>
void forEachInTree(DisplayObject& root, F&& fn) {
    fn(root);
    std::vector<DisplayObject*> kids;
    root.collectRenderChildren(kids);
    for (auto* k : kids) forEachInTree(*k, fn);
}

}  // namespace rt
