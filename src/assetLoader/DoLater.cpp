/*
 * Counts frame events with one flag: the first sets it, the next ends the subscription and makes
 * the call.
 */
#include "assetLoader/DoLater.h"

FrameSource& DoLater::frameSource() {
    static FrameSource source;
    return source;
}

DoLater::DoLater(Fn fn, std::vector<std::any> args)
    : _funct(std::move(fn)), _args(std::move(args)), sub_(frameSource(), [this] { onFrame(); }) {}

void DoLater::onFrame() {
    if (!_ready) {
        _ready = true;
        return;
    }
    sub_.cancel();
    auto keep = std::move(self_);  // lives to the end of this call
    if (_funct) _funct(_args);
}

std::shared_ptr<DoLater> DoLater::doIt(Fn fn, std::vector<std::any> args) {
    auto d = std::make_shared<DoLater>(std::move(fn), std::move(args));
    // The object owns itself until onFrame moves this pointer out, so the caller may drop the
    // returned one.
    d->self_ = d;
    return d;
}

std::shared_ptr<DoLater> DoLater::onEnterFrame(Fn fn, std::vector<std::any> args) {
    auto d = doIt(std::move(fn), std::move(args));
    d->setReady(true);
    return d;
}
