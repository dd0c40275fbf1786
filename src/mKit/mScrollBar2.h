#pragma once
// mScrollBar2: the fitted scroll bar. Its pieces keep the places that the
// art gives them; an art-clip thumb becomes a button whose length follows
// the range (one pixel less per unit of range, down to its drawn length),
// art-clip arrows auto-repeat as buttons, and the bar hides itself while
// nothing needs scrolling (unless asked not to).
#include "mKit/mScrollBar.h"

class mScrollBar2 : public mScrollBar {
public:
    mScrollBar2(int id, std::optional<rt::Rect> bounds, mApp* app, rt::DisplayObjectPtr track,
                rt::DisplayObjectPtr thumb, rt::DisplayObjectPtr buttonOne = nullptr,
                rt::DisplayObjectPtr buttonTwo = nullptr, ChangeCallback changeCallback = nullptr)
        : mScrollBar(true, id, bounds, app, std::move(track), std::move(thumb), std::move(buttonOne),
                     std::move(buttonTwo), std::move(changeCallback)) {}

    static std::shared_ptr<mScrollBar2> create(int id, std::optional<rt::Rect> bounds, mApp* app,
                                               rt::DisplayObjectPtr track, rt::DisplayObjectPtr thumb,
                                               rt::DisplayObjectPtr buttonOne = nullptr,
                                               rt::DisplayObjectPtr buttonTwo = nullptr,
                                               ChangeCallback changeCallback = nullptr) {
        return mSprite::make<mScrollBar2>(id, bounds, app, std::move(track), std::move(thumb), std::move(buttonOne),
                                          std::move(buttonTwo), std::move(changeCallback));
    }
};

using mScrollBar2Ptr = std::shared_ptr<mScrollBar2>;
