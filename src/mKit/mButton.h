#pragma once
// mButton: turns an art clip into a button. The button takes the clip's
// place on the screen, keeps the clip inside itself, and shows one of eight
// looks by making one of the clip's state children visible:
//
//   state        child     fallback          state          child     fallback
//   kStateNor    "nor"     the clip itself   kStateNorOn    "norOn"   normal look
//   kStateOvr    "ovr"     normal look       kStateOvrOn    "ovrOn"   normal-on look
//   kStateSel    "sel"     normal look       kStateSelOn    "selOn"   normal-on look
//   kStateDis    "dis"     normal look       kStateDisOn    "disOn"   normal-on look
//
// A child name may also carry "_mc" ("nor_mc"). "sel" is the pressed look;
// the "On" looks are those of a push button that is on. Captions go into the
// text fields named "button_txt" (or "button_txt" followed by a number).
//
// Create buttons with mButton::create (or mSprite::make<mButton>): the
// button puts itself at the clip's index in the clip's parent.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mKit/mSprite.h"
#include "platform/core/MovieClip.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {
class TextField;
}

class mButton : public mSprite {
public:
    static constexpr int kStateNor = 0;
    static constexpr int kStateOvr = 1;
    static constexpr int kStateSel = 2;
    static constexpr int kStateDis = 3;
    static constexpr int kStateNorOn = 4;
    static constexpr int kStateOvrOn = 5;
    static constexpr int kStateSelOn = 6;
    static constexpr int kStateDisOn = 7;

    using Callback = std::function<void(mButton* button)>;
    using StateCallback = std::function<void(mButton* button, int state)>;
    using TextFieldFn = std::function<void(rt::TextField& field)>;

    // The clip is required: a null clip throws std::invalid_argument.
    mButton(int id, rt::MovieClipPtr clip, mApp* app, Callback callback = nullptr, bool canBePushed = false,
            bool onOff = false, bool drawOffscreen = false, bool restoreOnDispose = false);
    ~mButton() override;

    static std::shared_ptr<mButton> create(int id, rt::MovieClipPtr clip, mApp* app, Callback callback = nullptr,
                                           bool canBePushed = false, bool onOff = false,
                                           bool drawOffscreen = false, bool restoreOnDispose = false) {
        return mSprite::make<mButton>(id, std::move(clip), app, std::move(callback), canBePushed, onOff,
                                      drawOffscreen, restoreOnDispose);
    }
    // Shows the clip, restarts its timeline at frame 1 (playing), and makes
    // a button that puts the clip back when disposed.
    static std::shared_ptr<mButton> safeCreate(int id, rt::MovieClipPtr clip, mApp* app, Callback callback = nullptr,
                                               bool canBePushed = false, bool onOff = false,
                                               bool drawOffscreen = false);
    // "nor" .. "disOn"; "**invalid**" for any other number.
    static std::string getStateName(int state);

    // ------------------------------------------------------------ behaviour
    void setCallback(Callback callback) { callB = std::move(callback); }
    void setDraggable(bool d) { draggable = d; }
    bool isDraggable() const { return draggable; }
    // Auto-repeat interval in ms; 0 switches it off.
    void setAutoRepeat(uint32_t ms = 150);
    uint32_t getAutoRepeat() const { return rateMs; }
    void stateChangeCallBack(StateCallback callback) { onStateChangeCallB = std::move(callback); }
    void btnTraceLevel(int level) { traceLevel = level; }
    void enable(bool on);
    void setEnabled(bool on) { enable(on); }
    bool isEnabled() const { return !disabled; }
    bool getEnabled() const { return !disabled; }
    // Only a push button turns on; the normal refresh runs in every case.
    void setPushed(bool on);
    bool getPushed() const { return isPushed; }

    // ------------------------------------------------------------ captions
    // n <= 0 selects the fields named "button_txt", n >= 1 "button_txt<n>".
    void setButtonText(const std::string& html, int n = 0);
    // The caption shrinks down the font size ladder until it fits the field.
    void setButtonTextResizing(const std::string& html, int n = 0);
    // The caption is centred vertically on the button's shapes.
    void setButtonTextCenV(const std::string& html, int n = 0);
    void performFunctionOnTextFields(const TextFieldFn& fn, int n = 0);
    // Calls fn for every text field of that name in the container's tree,
    // depth first in child order.
    static void getChildTextFields(rt::DisplayObject* container, const std::string& name, const TextFieldFn& fn);

    // ------------------------------------------------------------ looks
    // The look's display object; null outside 0 to 7.
    rt::DisplayObjectPtr stateToObject(int state) const;
    bool hasState(int state) const;
    // Throws std::runtime_error naming the listed states the clip lacks.
    void checkButtonStates(const std::vector<int>* states) const;
    void checkButtonStates(const std::vector<int>& states) const { checkButtonStates(&states); }
    rt::Point translateStatePoint(int state, rt::Point p, bool toLocal) const;
    void setScaleX(double s);
    void setScaleY(double s);
    void setDrawOffscreen(bool on);
    rt::MovieClipPtr getClip() const { return mc; }
    std::string fullName() const override;

    // ------------------------------------------------------------ sprite hooks
    void removeEventListeners() override;
    void dispose() override;
    bool onLButtonDown(int stageX, int stageY) override;
    void onCaptureLost() override;
    bool onLButtonUp(int stageX, int stageY) override;
    void onMouseOverChange(bool over) override;
    void onMouseOverChangeNoFocus(bool over) override;

    // The caption size ladder.
    static const std::vector<int> fontSizes;

    // A repeat tick counts once this share of the interval has passed since
    // the last repeat, so that ticks of a timer of the same interval never
    // fall just short and skip every other repeat.
    static constexpr double kRepeatTolerance = 0.5;

protected:
    void afterConstruct() override;

    virtual rt::DisplayObjectPtr getState(const std::string& name, const rt::DisplayObjectPtr& fallback);
    virtual void setNormalState();
    virtual void setOverState();
    virtual void setDownState();
    virtual void doCallBack();
    void doUpAction();
    void setState(const rt::DisplayObjectPtr& look);
    void onTimer(double now);
    void btnTrace(const std::string& op);
    // Whether the device delivers touches as touch points. The platform has
    // no touch-point input mode, so releases act.
    virtual bool hasTouchPointInput() const;

    // Caption steps.
    void fixInstanceText(rt::TextField& field);
    void fixInstanceTextResizing(rt::TextField& field);
    void setTextCenV(rt::TextField& field);
    // The largest height of any object in the button's tree that is neither
    // a container nor a text field, hidden ones included.
    double getHeightSpecial();

    // Off-screen picture of the clip.
    void createOffscreenBmp();
    void offscreenDraw();
    void hookFace();
    void unhookFace();

    // ------------------------------------------------------------ fields
    rt::MovieClipPtr mc;
    bool isPushed = false;
    bool overMe = false;
    bool canBePushed = false;
    bool onOff = false;
    Callback callB;
    bool disabled = false;
    bool draggable = false;
    rt::DisplayObjectPtr ovr, sel, nor, dis, norOn, ovrOn, selOn, disOn;
    bool drawOffscreen = false;
    std::shared_ptr<rt::PixelBuffer> offBmd;
    std::shared_ptr<rt::Bitmap> offBmp;
    StateCallback onStateChangeCallB;
    int traceLevel = 0;
    bool mustRestore = false;
    double origX = 0, origY = 0;
    std::weak_ptr<rt::DisplayObject> origParent;
    int origChildIndex = -1;
    std::string newText;
    std::unique_ptr<mTimer> timer;
    uint32_t rateMs = 0;
    double lastFire = 0;

private:
    rt::DisplayObjectPtr face() const;
    bool disposing_ = false;
    rt::Subscription tapListener_;  // on the face
};

using mButtonPtr = std::shared_ptr<mButton>;
