#pragma once
// mFlipbook: a sprite that wraps one art clip, giving it an id, a priority
// and the sprite's mouse hooks. With reparent it takes the clip's place in
// the clip's parent (by index), and with restoreOnDispose as well it puts
// the clip back where it came from when the clip is unwrapped.
//
// The operations on the clip's children look only at its direct children;
// those that act on a named child expect it to exist, and a missing one is
// a warning trace and nothing more.
//
// Create wrappers with mFlipbook::create (or mSprite::make<T>).
#include <functional>
#include <memory>
#include <string>

#include "mKit/mSprite.h"
#include "platform/core/MovieClip.h"

namespace rt {
class TextField;
}

class mFlipbook : public mSprite {
public:
    mFlipbook(int id, rt::MovieClipPtr clip, mApp* app, bool reparent = false, bool restoreOnDispose = false);
    ~mFlipbook() override;

    static std::shared_ptr<mFlipbook> create(int id, rt::MovieClipPtr clip, mApp* app, bool reparent = false,
                                             bool restoreOnDispose = false) {
        return mSprite::make<mFlipbook>(id, std::move(clip), app, reparent, restoreOnDispose);
    }

    // Unwraps the current clip (putting it back when asked to) and wraps the new one.
    virtual void setClip(rt::MovieClipPtr clip);
    rt::MovieClipPtr getChild() const { return child; }

    // With a clip, the wrapper's drawn size (scale included); without, the logical size.
    int getWidth() override;
    int getHeight() override;
    std::string fullName() const override;
    void dispose() override;

    // ------------------------------------------------------------ the clip's children
    // The direct child of that name as a clip, or null.
    rt::MovieClipPtr getMCChild(const std::string& name) const;
    // The clip's named member (a dotted path of instance names), as a clip, or null.
    rt::MovieClipPtr getMCChild2(const std::string& name) const;
    void showMCChild(const std::string& name, bool visible);
    void stopMCChild(const std::string& name);
    void playMCChild(const std::string& name);
    std::shared_ptr<rt::TextField> getTFChild(const std::string& name) const;
    // Plain text in the format of the field's first character.
    void setTFChildText(const std::string& name, const std::string& text);
    void showTFChild(const std::string& name, bool visible);
    void showAllChildren(bool visible = true);
    void hideAllChildren() { showAllChildren(false); }

    // ------------------------------------------------------------ the whole tree
    // fn(container), then the same for every child that is a container,
    // depth first in child order.
    static void doToAllChildren(rt::Container& container, const std::function<void(rt::Container&)>& fn);
    void stopAllChildren();
    void playAllChildren();
    // The wrapper and every container in its tree stop taking pointer input.
    void mouseOffAllChildren();

protected:
    void warnMissing(const char* op, const std::string& name, const char* what = "no child") const;
    rt::DisplayObjectPtr namedChild(const char* op, const std::string& name) const;

    rt::MovieClipPtr child;
    bool reparent = false;
    bool mustRestore = false;
    double origX = 0, origY = 0;
    std::weak_ptr<rt::DisplayObject> origParent;
    int origChildIndex = -1;

private:
    void wrap(const rt::MovieClipPtr& clip);
};

using mFlipbookPtr = std::shared_ptr<mFlipbook>;
