/*
 * Builds the device report for a chosen profile, and reads the process's memory use from the
 * system. forProfile starts from the member defaults, which describe the desktop, and overwrites
 * what a handheld reports differently. It returns a fresh value and leaves the report in force
 * alone; that one lives in the current Context and is reached through current(). parseProfile
 * turns a profile name into the enum value that forProfile takes.
 */
#include "platform/core/Capabilities.h"

#include <unistd.h>

#include <cstdio>

#include "platform/core/Context.h"

namespace rt {

Capabilities Capabilities::forProfile(DeviceProfile p) {
    Capabilities c;
    c.profile = p;
    if (p != DeviceProfile::Desktop) {
        // Every handheld is worked by a finger, has no pointer and turns.
        c.touchscreenType = "finger";
        c.hasMouseCursor = false;
        c.supportsOrientationChange = true;
    }
    // There is no default case: a profile added without one would keep the desktop strings and
    // screen size, yet have the finger settings from above.
    switch (p) {
        case DeviceProfile::Desktop:
            break;
        case DeviceProfile::AndroidPhone:
            c.manufacturer = "Android Linux";
            c.os = "Linux 3.4.0";
            c.version = "AND 32,0,0,0";
            c.screenResolutionX = 1280; c.screenResolutionY = 720; c.screenDPI = 320;
            break;
        case DeviceProfile::AndroidTablet:
            c.manufacturer = "Android Linux";
            c.os = "Linux 3.4.0";
            c.version = "AND 32,0,0,0";
            c.screenResolutionX = 1920; c.screenResolutionY = 1200; c.screenDPI = 224;
            break;
        case DeviceProfile::IPhone:
            c.manufacturer = "Adobe iOS";
            c.os = "iPhone OS 9.3 iPhone8,1";
            c.version = "IOS 32,0,0,0";
            c.screenResolutionX = 1334; c.screenResolutionY = 750; c.screenDPI = 326;
            break;
        case DeviceProfile::IPad:
            // An iPad whose screen reports 1024 x 768, the one iOS screen
            // the game lays out as a tablet; a screen that reports its
            // retina 2048 x 1536 pixels would get the phone layout.
            c.manufacturer = "Adobe iOS";
            c.os = "iPhone OS 9.3 iPad2,1";
            c.version = "IOS 32,0,0,0";
            c.screenResolutionX = 1024; c.screenResolutionY = 768; c.screenDPI = 132;
            break;
        case DeviceProfile::DualScreen:
            c.manufacturer = "Android Linux";
            c.os = "Linux 4.14";
            c.version = "AND 32,0,0,0";
            c.screenResolutionX = 2784; c.screenResolutionY = 1800; c.screenDPI = 401;
            c.dualScreen = true;
            break;
    }
    return c;
}

// The match is exact and case-sensitive. On an unknown name out keeps its old value, so the caller
// can set a fallback first.
bool Capabilities::parseProfile(const std::string& name, DeviceProfile& out) {
    static const struct { const char* n; DeviceProfile p; } table[] = {
        {"desktop", DeviceProfile::Desktop},       {"android-phone", DeviceProfile::AndroidPhone},
        {"android-tablet", DeviceProfile::AndroidTablet}, {"iphone", DeviceProfile::IPhone},
        {"ipad", DeviceProfile::IPad},             {"dual-screen", DeviceProfile::DualScreen},
    };
    for (auto& e : table)
        if (name == e.n) { out = e.p; return true; }
    return false;
}

// The reference is to the context's own object, so a change made through it is seen by later
// callers while that context is current.
Capabilities& Capabilities::current() { return Context::current().capabilities(); }

uint64_t Capabilities::memoryInUse() {
    // Resident set size from /proc: what the process really holds.
    unsigned long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second field of statm is the resident size in pages. If the file cannot be opened or
        // parsed, the result is 0.
        if (std::fscanf(f, "%lu %lu", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // Pages become bytes: 5000 pages of 4096 bytes are 20480000. Both factors are widened first,
    // so the product is computed in 64 bits.
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace rt
