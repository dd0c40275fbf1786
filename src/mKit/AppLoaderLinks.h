#pragma once
// AppLoaderLinks: the progress-ping links of an application. While a file
// loads, the application pings its parent (the loader or application that
// loaded it) and its children (the applications it loaded) so that their
// load time-outs are pushed back; a ping that comes in runs the owner's
// ping function and passes the ping on. A link that has gone away, or whose
// ping throws, is dropped; a ping never comes back round to its sender.
#include <functional>
#include <memory>
#include <vector>

#include "mKit/OuterLoader.h"

class AppLoaderLinks {
public:
    // Runs for every ping that comes in (before it is passed on).
    void setPingFunction(std::function<void()> fn) { pingFn_ = std::move(fn); }
    void setParent(const std::shared_ptr<LoaderLink>& parent) { parent_ = parent; }
    // Each child once.
    void addChild(const std::shared_ptr<LoaderLink>& child);
    // Drops that child and every child that has gone away.
    void removeChild(const LoaderLink* child);

    // Pings the parent and every child.
    void pingAll();
    // A ping that came in: ignored while this side is pinging, else the
    // ping function, then pingAll.
    void pinged();

private:
    std::weak_ptr<LoaderLink> parent_;
    std::vector<std::weak_ptr<LoaderLink>> children_;
    bool pinging_ = false;
    std::function<void()> pingFn_;
};
