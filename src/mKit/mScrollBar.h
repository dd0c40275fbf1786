#pragma once
// mScrollBar: the toolkit's scroll bar, put together from pieces that the
// caller gives: a track, a thumb and up to two arrows (art clips or any
// display objects). It keeps an integer position inside a range and reports
// changes to a callback. The position moves by line steps (the arrows),
// page steps (presses on the track of a vertical bar), the mouse wheel and
// thumb drags.
//
// This class lays its pieces out end to end (arrow one, track, arrow two),
// centred across the axis, and makes its arrows repeating buttons. Its
// subclass mScrollBar2 keeps the places that the art gives the pieces,
// sizes its thumb to the range and can hide itself while nothing needs
// scrolling.
//
// The bar never divides by zero: an empty range leaves the thumb where it
// is (hidden), and a thumb drag on a bar without travel leaves the position
// where it is.
//
// Create bars with mScrollBar::create (or mSprite::make<T>): the bar takes
// the thumb's place in the thumb's parent.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mKit/mCompLayer.h"
#include "platform/core/Geometry.h"

class mButton;
class mFlipbook;
class mRepeatingButton;
class DraggableFlipbook;
class DraggableSprite;

class mScrollBar : public mCompLayer {
public:
    static constexpr const char* kVertical = "vertical";
    static constexpr const char* kHorizontal = "horizontal";

    using ChangeCallback = std::function<void(int position, mScrollBar* bar)>;
    using OverCallback = std::function<void(bool over)>;

    mScrollBar(int id, std::optional<rt::Rect> bounds, mApp* app, rt::DisplayObjectPtr track,
               rt::DisplayObjectPtr thumb, rt::DisplayObjectPtr buttonOne = nullptr,
               rt::DisplayObjectPtr buttonTwo = nullptr, ChangeCallback changeCallback = nullptr);
    ~mScrollBar() override;

    static std::shared_ptr<mScrollBar> create(int id, std::optional<rt::Rect> bounds, mApp* app,
                                              rt::DisplayObjectPtr track, rt::DisplayObjectPtr thumb,
                                              rt::DisplayObjectPtr buttonOne = nullptr,
                                              rt::DisplayObjectPtr buttonTwo = nullptr,
                                              ChangeCallback changeCallback = nullptr) {
        return mSprite::make<mScrollBar>(id, bounds, app, std::move(track), std::move(thumb), std::move(buttonOne),
                                         std::move(buttonTwo), std::move(changeCallback));
    }

    void dispose() override;
    void removeEventListeners() override;

    // ------------------------------------------------------------ range and position
    // Returns the position after clamping; reports nothing.
    int setScrollRange(int min, int max, bool hideWhenEmpty = true);
    int getScrollMin() const { return vMin; }
    int getScrollMax() const { return vMax; }
    int getScrollPosition() const { return vCurr; }
    void setScrollPosition(int pos, bool notify = false);
    void changePos(int delta);
    // A page of 0 means the same as the line step.
    void setButtonIncrement(int line, int page = 0);
    bool needShowScroll() const { return showScroll; }

    // ------------------------------------------------------------ callbacks
    void setChangeCallBack(ChangeCallback fn) { callBack = std::move(fn); }
    void setOverCallBack(OverCallback fn) { overCallBack = std::move(fn); }
    void onMouseOverChange(bool over) override;

    // ------------------------------------------------------------ look and size
    bool isHorizontal() const { return direction == kHorizontal; }
    bool isVertical() const { return direction == kVertical; }
    bool resizable() const { return thumbResizable; }
    void setResizable(bool on) { thumbResizable = on; }
    void setEnabled(bool on);
    int setHeight(int h) override;
    int setWidth(int w) override;
    int getWidth() override;
    int getHeight() override;

    // ------------------------------------------------------------ input
    // The wheel listener; callers may pass wheel events of other objects.
    void trackMouseWheel(rt::Event& event);

    // ------------------------------------------------------------ pieces (read)
    const rt::DisplayObjectPtr& getTrack() const { return track; }
    const rt::DisplayObjectPtr& getThumb() const { return thumb; }
    const rt::DisplayObjectPtr& getButtonOne() const { return buttonOne; }
    const rt::DisplayObjectPtr& getButtonTwo() const { return buttonTwo; }
    int getTrackMax() const { return trackMax; }
    int getThumbMin() const { return thumbMin; }
    int getThumbMax() const { return thumbMax; }
    bool isTooSmallForThumb() const { return tooSmallForThumb; }
    const rt::DisplayObjectPtr& getBiggestPiece() const { return biggestPiece; }
    int getButtonIncrement() const { return buttonIncrement; }
    int getPageIncrement() const { return pageIncrement; }

protected:
    // The fitted variant passes fitted = true.
    mScrollBar(bool fitted, int id, std::optional<rt::Rect> bounds, mApp* app, rt::DisplayObjectPtr track,
               rt::DisplayObjectPtr thumb, rt::DisplayObjectPtr buttonOne, rt::DisplayObjectPtr buttonTwo,
               ChangeCallback changeCallback);

    void setTrackMax(int travel);
    void setThumbSize(int size);

    // Steps and their reports.
    void buttonOneFired(bool page = false);
    void buttonTwoFired(bool page = false);
    void onButton(mButton* button);
    void onThumbDrag(int dx, int dy);
    void trackMouseDown(rt::Event& event);
    void placeThumb();
    void notify();

    // ------------------------------------------------------------ fields
    rt::DisplayObjectPtr track;
    rt::DisplayObjectPtr thumb;
    rt::DisplayObjectPtr buttonOne, buttonTwo;
    std::shared_ptr<mRepeatingButton> repButtonOne, repButtonTwo;
    std::string direction;
    int vMin = 0, vMax = 100, vCurr = 0;
    std::shared_ptr<DraggableFlipbook> thumbMc;
    std::shared_ptr<DraggableSprite> thumbSp;
    int thumbMin = 0;
    int thumbMax = 0;
    int trackMax = 0;
    bool thumbResizable = true;
    bool showScroll = false;
    int buttonIncrement = 5;
    int pageIncrement = 5;
    rt::DisplayObjectPtr biggestPiece;
    ChangeCallback callBack;
    OverCallback overCallBack;
    bool tooSmallForThumb = false;
    bool heightWasSet = false;
    int theSpecifiedHeight = 0;
    int lastNotify = 0;
    bool neverNotified = true;

private:
    void build();
    void layOutPlain();
    void makeArrow(int which);
    // The object of an arrow that stands in the bar (its repeating wrapper
    // when there is one).
    rt::DisplayObjectPtr arrowInBar(int which) const;
    double trackStart() const;
    void setThumbBox();
    void listen(const rt::DisplayObjectPtr& obj, const char* type, void (mScrollBar::*fn)(rt::Event&));
    void unlisten(const rt::DisplayObject* obj);

    bool fitted_ = false;
    rt::Rect bounds_;
    rt::DisplayObjectPtr thumbIn_, arrowIn_[2];
    std::shared_ptr<mFlipbook> trackWrapper_;
    std::shared_ptr<mButton> thumbButton_;
    struct PieceListener {
        const rt::DisplayObject* raw;
        rt::Subscription listener;
    };
    std::vector<PieceListener> pieceListeners_;
    bool built_ = false;
};

using mScrollBarPtr = std::shared_ptr<mScrollBar>;
