#pragma once
// The video-ad network's native extension, as the game sees it. This
// platform has no ad network: the extension reports itself unsupported,
// has no videos, and sends no status events. Its status events, were there
// any, would be StatusEvents whose level names the network. The class is
// open to a subclass that simulates a network in tests of the ad logic.
#include <string>

#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"

namespace rt {

class VideoAdExtension : public EventDispatcher {
public:
    virtual bool isSupported() const { return false; }
    virtual void configure(const std::string& options, const std::string& appId, const std::string& zoneId);
    virtual bool isVideoAvailable(const std::string& zoneId) const;
    // Starts a video; false when none can be shown (always, here).
    virtual bool showVideoAd(const std::string& zoneId);
    virtual std::string statusForZone(const std::string& zoneId) const;

    const std::string& configuredAppId() const { return appId_; }

protected:
    std::string options_, appId_, zoneId_;
};

}  // namespace rt
