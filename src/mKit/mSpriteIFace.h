#pragma once
// The mouse hooks of a mouse-capture holder: while it holds the capture,
// the application hands it every stage mouse event. mSprite implements it.

class mSpriteIFace {
public:
    virtual ~mSpriteIFace() = default;
    // Pointer moved with the button up.
    virtual bool onMoveMouse(int stageX, int stageY) = 0;
    // Button released.
    virtual bool onLButtonUp(int stageX, int stageY) = 0;
    // Button pressed.
    virtual bool onLButtonDown(int stageX, int stageY) = 0;
    // Pointer moved with the button down.
    virtual bool onLDrag(int stageX, int stageY) = 0;
    // The holder lost the capture.
    virtual void onCaptureLost() = 0;
};
