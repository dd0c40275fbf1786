/*
 * Answers video ad requests with fixed negative results: no video is available, showing one only
 * logs and returns false, and the zone argument never changes the outcome.
 */
#include "platform/services/VideoAdExtension.h"

#include "platform/core/Log.h"

namespace rt {

void VideoAdExtension::configure(const std::string& options, const std::string& appId, const std::string& zoneId) {
    options_ = options;
    appId_ = appId;
    zoneId_ = zoneId;
    // The settings are already stored here; lack of support only adds a log line.
    if (!isSupported()) Log::line("video ads: not supported on this platform; configure has no effect");
}

bool VideoAdExtension::isVideoAvailable(const std::string&) const { return false; }

bool VideoAdExtension::showVideoAd(const std::string& zoneId) {
    Log::line("video ads: no video to show for zone " + zoneId);
    return false;
}

std::string VideoAdExtension::statusForZone(const std::string&) const { return "unsupported"; }

}  // namespace rt
