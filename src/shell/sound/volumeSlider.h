#pragma once
// volumeSlider: the vertical volume slider over the volume control clip
// ("volCntrl"). Its thumb, the clip's child "slider_mBtn", moves along a
// track of the given length below the thumb's place in the art, and the fill
// bar "fill_mc" (which the art may leave out) is as high as the value.
//
// The value is the bottom of the track minus the thumb's y: 0 with the thumb
// at the bottom, the track length at the top. Dragging the thumb reports
// (value, false) on every move; the release reports the loss of the mouse
// capture first, as (-1, true), then (value, true); a release that does
// not end a press on the thumb reports nothing. The sprite stands in no
// layer: it hears the thumb through hooks and lives while the pointer rests
// on a sound control.
#include <functional>
#include <memory>

#include "mKit/mSprite.h"
#include "platform/core/DisplayObject.h"

class volumeSlider : public mSprite {
public:
    using MoveCallback = std::function<void(int value, bool released)>;

    volumeSlider(mApp* app, rt::DisplayObjectPtr volumeControl, int startValue, int trackLength, MoveCallback callback);
    ~volumeSlider() override;
    static std::shared_ptr<volumeSlider> create(mApp* app, rt::DisplayObjectPtr volumeControl, int startValue,
                                                int trackLength, MoveCallback callback) {
        return mSprite::make<volumeSlider>(app, std::move(volumeControl), startValue, trackLength,
                                           std::move(callback));
    }

    // Thumb to the bottom of the track minus the value; fill height = value.
    void setThumb(int value);
    int value() const;
    // Puts the thumb back where the art has it, removes every listener and
    // disposes the sprite.
    void dispose() override;

    bool pointerOverThumb() const { return overThumb; }
    bool pointerOverControl() const { return overClip; }

    // The thumb's hooks (stage coordinates).
    bool onLButtonDown(int stageX, int stageY) override;
    bool onLDrag(int stageX, int stageY) override;
    bool onLButtonUp(int stageX, int stageY) override;
    bool onMoveMouse(int stageX, int stageY) override;
    void onCaptureLost() override;
    void onMouseOverChange(bool over) override;

private:
    bool holdsCapture() const;
    void placeThumb(double y);

    rt::DisplayObjectPtr theArt;
    rt::DisplayObjectPtr child;  // the thumb
    rt::DisplayObjectPtr bar;    // the fill bar, or null
    double theX = 0;
    double minY = 0;  // the top of the track
    double maxY = 0;  // the bottom
    MoveCallback moveCallBack;
    int pressY = 0;
    double thumbYAtPress = 0;
    bool overThumb = false;
    bool overClip = false;
    rt::Subscription clipOver, clipOut;
};
