#include "rounds/standins/plainVendor.h"

#include "mKit/mTimer.h"

plainVendor::plainVendor(mApp& app, rt::Point handOnStage) : app_(app), hand_(handOnStage) {}

plainVendor::~plainVendor() { cancel(); }

void plainVendor::cancel() {
    if (pending_) pending_->cancel();
    pending_.reset();
}

void plainVendor::dealCard(const std::shared_ptr<rt::DisplayObject>&, Arrival arrival) {
    if (pending_) {
        ++ignoredDeals;
        return;
    }
    ++deals;
    // A one-shot frame timer: the card lands on the next display frame.
    pending_ = std::make_unique<mTimer>(-1, false, [this, arrival](double) {
        // The timer goes only after its callback; the arrival may deal again.
        auto done = std::move(pending_);
        if (done) done->cancel();
        if (arrival) arrival(hand_.x, hand_.y);
        (void)done;
    }, &app_);
}
