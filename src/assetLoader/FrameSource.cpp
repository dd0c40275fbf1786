/*
 * Keeps a numbered table of callbacks and calls them, in order of subscription, from the frame
 * event of one hidden shape that is made on demand.
 */
#include "assetLoader/FrameSource.h"

#include <vector>

#include "platform/core/Sprite.h"
#include "platform/core/Runtime.h"

FrameSource::FrameSource() = default;
FrameSource::~FrameSource() = default;

void FrameSource::listen() {
    rt::Runtime* now = rt::Runtime::currentOrNull();
    if (shape_ && runtime_ == now && !subs_.empty()) return;
    // A new runtime (tests make one each): listen afresh on it.
    shape_ = std::make_shared<rt::Shape>();
    runtime_ = now;
    shape_->addEventListener(rt::ev::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
}

FrameSource::Id FrameSource::add(std::function<void()> fn) {
    listen();
    const Id id = next_++;
    subs_.emplace(id, std::move(fn));
    return id;
}

void FrameSource::remove(Id id) { subs_.erase(id); }

void FrameSource::onFrame() {
    // The ids are copied because callbacks may change the table: one added during the pass waits
    // for the next frame, and one removed before its turn is skipped.
    std::vector<Id> ids;
    ids.reserve(subs_.size());
    for (auto& [id, fn] : subs_) ids.push_back(id);
    for (Id id : ids) {
        auto it = subs_.find(id);
        if (it == subs_.end()) continue;
        auto fn = it->second;  // the subscriber may remove itself
        fn();
    }
}
