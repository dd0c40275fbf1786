#pragma once
// mDropDown: the toolkit's drop-down list. Its box is an art clip that shows
// a caption and looks and reacts like a button with eight looks. Pressing
// the box opens a list of items, each a button made from an item art class,
// stacked upward from the box (the default) or downward. Choosing an item
// closes the list, writes the item's selection caption into the box and
// reports the item's name.
//
// While the list is open the control sits on top of the application's own
// children, so that it draws above everything, and holds the mouse capture,
// so that a press anywhere else closes it. Closing puts it back where it
// was, exactly once, however the close comes about (a close that runs
// inside another close, through the capture-lost handling, finds the
// control already back).
//
// Create lists with mDropDown::create (or mSprite::make<mDropDown>): the
// control takes the box clip's place in its parent.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mKit/mSprite.h"
#include "platform/core/MovieClip.h"

class mButton;
namespace rt {
class TextField;
}

class mDropDown : public mSprite {
public:
    using Callback = std::function<void(mDropDown* control, const std::string& name)>;
    using PopCallback = std::function<void(mDropDown* control, bool open)>;

    mDropDown(int id, mApp* app, rt::MovieClipPtr box, Callback callback = nullptr,
              std::optional<std::string> itemExportName = std::nullopt, std::vector<std::string> items = {});
    ~mDropDown() override;

    static std::shared_ptr<mDropDown> create(int id, mApp* app, rt::MovieClipPtr box, Callback callback = nullptr,
                                             std::optional<std::string> itemExportName = std::nullopt,
                                             std::vector<std::string> items = {}) {
        return mSprite::make<mDropDown>(id, app, std::move(box), std::move(callback), std::move(itemExportName),
                                        std::move(items));
    }

    // itemText is the item's list caption and name, itemDisplay what the box
    // shows once it is chosen; the "2" captions go into the second fields.
    // An item art class that cannot be found or made adds no item (and says
    // so in the trace).
    void addItem(std::optional<std::string> itemDisplay, const std::string& itemText,
                 std::optional<std::string> itemDisplay2 = std::nullopt,
                 std::optional<std::string> itemText2 = std::nullopt,
                 std::optional<std::string> itemClass = std::nullopt);
    void clearItems();
    void setPopsUpward();
    void setPopsDownward();
    // Shows an item's selection captions in the box without reporting.
    void selectItem(const std::string& name);
    void popIt(bool open);
    void setPushed(bool on);
    bool getPushed() const { return isPushed; }
    bool isPopped() const { return popped; }
    void setPopupPopDownCallback(PopCallback fn) { popupPopdownCB = std::move(fn); }
    void onButton(mButton* item);
    void enable(bool on);
    void setEnabled(bool on) { enable(on); }
    bool isEnabled() const { return !disabled; }
    void setButtonText(const std::string& text, int n = 0);
    // cb(field) for every text field named nm below doc, depth first in
    // child order; a matching field is not searched further.
    static void getChildTextFields(rt::DisplayObject* doc, const std::string& nm,
                                   const std::function<void(rt::TextField&)>& cb);

    const std::vector<std::shared_ptr<mButton>>& items() const { return children; }
    mButton* itemUnderPointer() const { return currChild; }
    rt::MovieClipPtr getClip() const { return mc; }

    bool onLButtonDown(int stageX, int stageY) override;
    bool onLButtonUp(int stageX, int stageY) override;
    bool onMoveMouse(int stageX, int stageY) override;
    bool onLDrag(int stageX, int stageY) override;
    void onCaptureLost() override;
    void onMouseOverChange(bool over) override;

protected:
    enum class Look { Normal, Over, Down };
    void show(Look look);
    rt::DisplayObjectPtr lookObject(Look look) const;
    rt::DisplayObjectPtr findLook(const std::string& name, const rt::DisplayObjectPtr& fallback) const;
    bool holdsCapture() const;
    bool pointerOver(int stageX, int stageY) const;
    void stackItem(mButton& item);
    void writeSelection(const std::string& name);
    void putBack();

    rt::MovieClipPtr mc;
    bool isPushed = false;
    bool overMe = false;
    Callback callB;
    PopCallback popupPopdownCB;
    bool disabled = false;
    rt::DisplayObjectPtr ovr, sel, nor, dis, norOn, ovrOn, selOn, disOn;
    int maxY = 0, minY = 0;
    bool popped = false;
    std::vector<std::shared_ptr<mButton>> children;
    std::map<std::string, std::string> selectionTexts;
    mButton* currChild = nullptr;
    bool initialPop = false;
    std::string itemExportName;
    bool popsUp = true;
    std::weak_ptr<rt::DisplayObject> oldParent;
    int oldZ = 0;
    double oldX = 0, oldY = 0;
    std::string newText;

private:
    bool lifted_ = false;         // moved to the top of the application, not yet put back
    bool losingCapture_ = false;  // inside onCaptureLost
};

using mDropDownPtr = std::shared_ptr<mDropDown>;
