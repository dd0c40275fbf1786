#pragma once
// ButtonPanel: named debug buttons in rows across the stage, each calling
// back into the application. The debug overlay fills one with the buttons
// that the application registered; an application may also place one by
// itself. Shown, it lays itself out; hidden, it removes its buttons and
// keeps the registrations.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Geometry.h"
#include "platform/core/SimpleButton.h"
#include "platform/core/Sprite.h"

class mApp;

class ButtonPanel : public rt::Sprite {
public:
    static constexpr int kDefaultFontSize = 11;
    // Called with the button's id, or with nothing when it was registered with -1.
    using Callback = std::function<void(std::optional<int> id)>;

    explicit ButtonPanel(mApp* app, int stageWidth = 0, bool canResizeWithStage = false, double scaleX = 1,
                         double scaleY = 1);
    ~ButtonPanel() override;

    int addButton(const std::string& name, Callback callback, int id = -1);
    void createButtonsAtPosition(std::optional<rt::Rect> rect = std::nullopt);
    void makeButtons();
    std::optional<rt::Rect> getButtonRect() const { return mRect; }
    void setFontSize(int px) { mFontSize = px; }
    void setNoFocus(bool on) { mNoFocus = on; }

    int fontSize() const { return mFontSize; }
    int offsetX() const { return mOffsetX; }
    const std::vector<std::string>& buttonNames() const { return mButtonNames; }
    // The buttons shown now, in order.
    const std::vector<std::shared_ptr<rt::SimpleButton>>& buttons() const { return buttons_; }

    struct Colors {
        uint32_t bg = 0x000033;
        uint32_t txt = 0xFFFFFF;
        uint32_t btnDown = 0x336699;
        uint32_t btnOver = 0xCC3366;
        uint32_t btnUp = 0x996633;
    };

protected:
    void onShow();
    void onHide();
    void onStageResize();
    // The button's frame size goes to width and height.
    std::shared_ptr<rt::SimpleButton> makeButton(size_t index, const std::string& name, int& width, int& height);
    void onButtonClick(const std::string& buttonName);
    int stageWidth() const;

    mApp* mTheApp = nullptr;
    std::vector<std::string> mButtonNames;
    std::vector<Callback> mButtonCallbacks;
    std::vector<int> mButtonIds;
    bool mCanResizeWithStage = false;
    bool mResizingWithStage = false;
    int mFontSize = kDefaultFontSize;
    double mScaleX = 1, mScaleY = 1;
    std::optional<rt::Rect> mRect;
    int mPaddingH = 0, mPaddingV = 0, mTextHeight = 0;
    int mOffsetX = 0;
    int mOrigStageWidth = 0;
    bool mNoFocus = false;
    Colors colors;

private:
    std::vector<std::shared_ptr<rt::SimpleButton>> buttons_;
    rt::Subscription resizeListener_;  // on the stage while shown
};
