// AppLoaderLinks: pings to the parent and the children, dropping dead links.
#include "mKit/AppLoaderLinks.h"

void AppLoaderLinks::addChild(const std::shared_ptr<LoaderLink>& child) {
    if (!child) return;
    // A link that has gone away locks to null and so never matches the non-null child.
    for (auto& w : children_)
        if (w.lock() == child) return;
    children_.push_back(child);
}

void AppLoaderLinks::removeChild(const LoaderLink* child) {
    std::erase_if(children_, [&](const std::weak_ptr<LoaderLink>& w) {
        auto c = w.lock();
        return !c || c.get() == child;
    });
}

void AppLoaderLinks::pingAll() {
    // Linked applications may ping each other in a circle. While this flag is set, a ping that
    // comes back stops in pinged; without it the two sides would call each other endlessly.
    pinging_ = true;
    if (auto parent = parent_.lock()) {
        try {
            parent->m_loaderTimerReset();
        } catch (...) {
            parent_.reset();
        }
    } else {
        parent_.reset();
    }
    auto children = children_;  // a ping may change the list
    for (auto& w : children) {
        auto child = w.lock();
        bool drop = !child;
        if (child) {
            try {
                child->m_loaderTimerReset();
            } catch (...) {
                drop = true;
            }
        }
        if (drop)
            std::erase_if(children_, [&](const std::weak_ptr<LoaderLink>& x) {
                // Removes the child that threw, and takes the opportunity to drop every expired
                // link.
                return x.expired() || (child && x.lock() == child);
            });
    }
    pinging_ = false;
}

void AppLoaderLinks::pinged() {
    // The check precedes the ping function, so a returning ping does not run it either.
    if (pinging_) return;
    if (pingFn_) pingFn_();
    pingAll();
}
