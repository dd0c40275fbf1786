#pragma once
// What the runtime reports about itself and the device, and the device
// profiles that let the phone, tablet and dual-screen layouts run here.
#include <cstdint>
#include <string>

namespace rt {

enum class DeviceProfile { Desktop, AndroidPhone, AndroidTablet, IPhone, IPad, DualScreen };

struct Capabilities {
    std::string playerType = "Desktop";      // "Desktop", "StandAlone", "PlugIn", "ActiveX"
    std::string manufacturer = "Hogpile Linux";
    std::string os = "Linux";
    std::string version = "LNX 32,0,0,0";    // "WORD a,b,c,d"
    int screenResolutionX = 1920;
    int screenResolutionY = 1080;
    double screenDPI = 96;
    std::string touchscreenType = "none";    // "none", "finger", "stylus"
    bool hasMouseCursor = true;
    bool supportsOrientationChange = false;
    bool dualScreen = false;
    DeviceProfile profile = DeviceProfile::Desktop;

    // The report for a device profile (desktop is this machine).
    static Capabilities forProfile(DeviceProfile p);
    // "desktop", "android-phone", "android-tablet", "iphone", "ipad", "dual-screen".
    static bool parseProfile(const std::string& name, DeviceProfile& out);

    // The capabilities in force: the current context's (the host picks
    // the profile at start).
    static Capabilities& current();
    // Bytes of memory the process uses now.
    static uint64_t memoryInUse();
};

}  // namespace rt
