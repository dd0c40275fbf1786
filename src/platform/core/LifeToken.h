#pragma once
// "Is my owner still alive?" for work that may run after the object that
// queued it is gone: a posted callback, a timer tick, a loader's answer.
//
// An owner holds a LifeToken; each callback captures a LifeWatch from
// watch() (cheap to copy) and checks expired() before it touches the
// owner. The token ends with its owner, or earlier with end() when a
// destructor must cut callbacks off before it takes its members down.
#include <memory>

namespace rt {

class LifeWatch {
public:
    LifeWatch() = default;  // watches nothing: always expired
    bool expired() const { return life_.expired(); }

private:
    friend class LifeToken;
    explicit LifeWatch(std::weak_ptr<const char> life) : life_(std::move(life)) {}
    std::weak_ptr<const char> life_;
};

class LifeToken {
public:
    LifeToken() : life_(std::make_shared<const char>(0)) {}
    // A copy of an owner is another object: it starts a life of its own,
    // and assigning one owner to another leaves the watchers as they were.
    LifeToken(const LifeToken&) : LifeToken() {}
    LifeToken& operator=(const LifeToken&) { return *this; }
    ~LifeToken() = default;

    LifeWatch watch() const { return LifeWatch(life_); }
    // Ends the life now: every watcher handed out expires; later watchers
    // are born expired.
    void end() { life_.reset(); }
    bool ended() const { return !life_; }

private:
    std::shared_ptr<const char> life_;
};

}  // namespace rt
