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

private:
    void listen();
    void onFrame();

    std::shared_ptr<rt::Shape> shape_;
    rt::Runtime* runtime_ = nullptr;
    std::map<Id, std::function<void()>> subs_;
    Id next_ = 1;
};
