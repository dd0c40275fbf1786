#pragma once
// plainVendor: the vendor as the round engine needs it, with no art, until
// the real vendor takes its place behind the same calls. A deal calls back
// one display frame later with the vendor's hand point on the stage; like
// the real vendor it ignores a deal while one is under way (that deal's
// callback never comes).
#include <functional>
#include <memory>

#include "platform/core/Geometry.h"

class mApp;
class mTimer;
namespace rt {
class DisplayObject;
}

class plainVendor {
public:
    using Arrival = std::function<void(double x, double y)>;

    plainVendor(mApp& app, rt::Point handOnStage);
    ~plainVendor();
    plainVendor(const plainVendor&) = delete;
    plainVendor& operator=(const plainVendor&) = delete;

    void dealCard(const std::shared_ptr<rt::DisplayObject>& card, Arrival arrival);
    bool dealing() const { return static_cast<bool>(pending_); }
    void canBlink(bool on) { blinking = on; }
    // Stops a deal under way; its callback never comes.
    void cancel();

    bool blinking = false;
    int deals = 0, ignoredDeals = 0;

private:
    mApp& app_;
    rt::Point hand_;
    std::unique_ptr<mTimer> pending_;
};
