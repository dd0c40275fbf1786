#pragma once
// Runs a function on a later frame event: the second one after creation,
// or the next one when made ready first.
#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "assetLoader/FrameSource.h"

class DoLater {
public:
    using Fn = std::function<void(const std::vector<std::any>&)>;

    DoLater(Fn fn, std::vector<std::any> args = {});
    DoLater(const DoLater&) = delete;
    DoLater& operator=(const DoLater&) = delete;

    // Set before the first frame event: the function runs on the next one.
    void setReady(bool ready) { _ready = ready; }
    bool ready() const { return _ready; }
    bool pending() const { return sub_.active(); }

    // A DoLater that runs on the second frame event; it keeps itself alive
    // until it has run.
    static std::shared_ptr<DoLater> doIt(Fn fn, std::vector<std::any> args = {});
    // The same on the next frame event.
    static std::shared_ptr<DoLater> onEnterFrame(Fn fn, std::vector<std::any> args = {});

    static FrameSource& frameSource();

private:
    void onFrame();

    Fn _funct;
    std::vector<std::any> _args;
    bool _ready = false;
    FrameSource::Subscription sub_;
    std::shared_ptr<DoLater> self_;  // set by doIt and onEnterFrame
};
