// The settings document: reading, saving and the settings operations.
#include "shell/Hogpile.h"

void Hogpile::fixVolume() { mTrace(kTraceInfo, "fixVolume: the settings document is not read yet"); }

std::optional<std::string> Hogpile::savedSetting(const std::string& key) {
    mTrace(kTraceInfo, "savedSetting", key, ": the settings document is not read yet");
    return std::nullopt;
}

void Hogpile::getOfflineSettings(bool keepName) {
    mTrace(kTraceInfo, "getOfflineSettings", keepName, ": the settings document is not read yet");
}

void Hogpile::saveVolume() { mTrace(kTraceInfo, "saveVolume: the settings document is not written yet"); }
void Hogpile::saveOfflineSettings() {
    mTrace(kTraceInfo, "saveOfflineSettings: the settings document is not written yet");
}
