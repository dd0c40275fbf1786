#pragma once
// One frame-event source shared by many small timing objects, so that none
// of them needs a display object of its own. Subscribers are called on each
// frame event of the current runtime; one may unsubscribe itself or others
// while being called.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace rt {
class Runtime;
class Shape;
}  // namespace rt

class FrameSource {
public:
    using Id = std::uint64_t;
    FrameSource();
    ~FrameSource();
    Id add(std::function<void()> fn);
    void remove(Id id);
    std::size_t size() const { return subs_.size(); }

    // One subscriber's place, given up on cancel() or at its end.
    class Subscription {
    public:
        Subscription(FrameSource& source, std::function<void()> fn) : source_(&source), id_(source.add(std::move(fn))) {}
        ~Subscription() { cancel(); }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        void cancel() {
            if (!source_) return;
            source_->remove(id_);
            source_ = nullptr;
        }
        bool active() const { return source_ != nullptr; }

    private:
        FrameSource* source_;
        Id id_;
    };

private:
    void listen();
    void onFrame();

    std::shared_ptr<rt::Shape> shape_;
    rt::Runtime* runtime_ = nullptr;
    std::map<Id, std::function<void()>> subs_;
    Id next_ = 1;
};
