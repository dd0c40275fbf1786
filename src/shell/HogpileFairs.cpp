// The county fairs: which fairs the farm qualifies for, the fair letter of
// the farm string, the move-on count, and the play screen's background of
// the fair in play. The map that announces a new fair is in HogpileMap.cpp.
#include <algorithm>
#include <string>

#include "farm/FarmString.h"
#include "platform/core/Container.h"
#include "platform/core/Log.h"
#include "shell/Hogpile.h"

const std::vector<std::string> Hogpile::cfNames{"Hampshire County", "Chester County", "Pietrain County",
                                                "Duroc County"};

int Hogpile::qualifyingFair(int totalWeight) {
    int fair = 0;
    for (int next = 1; next < kFairCount; ++next)
        if (totalWeight > kFairWeights[next - 1]) fair = next;
    return fair;
}

int Hogpile::maxMapLocation() {
    farm::PigCountWeight head;
    farm::getPigCountWeight(pigsString, head);
    return qualifyingFair(head.totWeight);
}

bool Hogpile::checkNewLocation() { return maxMapLocation() > savedMaxLocation; }

bool Hogpile::checkSwitchLocation() {
    const int top = maxMapLocation();
    if (top == 0) return false;
    // The count resets with every move, so it never passes the larger
    // limit in play; a stored value outside 0..5 is held to that range.
    int count = gamesAtCurrentLocation;
    if (count < 0 || count > kGamesAtTopFair) {
        const int held = std::clamp(count, 0, kGamesAtTopFair);
        rt::Log::line("fairs: the fair counter " + std::to_string(count) + " is out of range; it counts from " +
                      std::to_string(held));
        count = held;
    }
    gamesAtCurrentLocation = count + 1;
    setGamesAtLocation(gamesAtCurrentLocation);
    const int needed = currentLocation >= top ? kGamesAtTopFair : kGamesAtLowerFair;
    return gamesAtCurrentLocation >= needed;
}

bool Hogpile::setLocation(int fair) {
    const int top = maxMapLocation();
    if (fair < 0 || fair > top) {
        mTrace(kTraceInfo, "setLocation", fair, ": the farm qualifies for fairs 0 to", top, "; it stays at",
               currentLocation);
        return false;
    }
    {
        // The counter and the farm reach the store together.
        SaveHold hold = holdSaves();
        currentLocation = fair;
        gamesAtCurrentLocation = 0;
        setGamesAtLocation(0);
        savedMaxLocation = std::max(savedMaxLocation, fair);
        if (pigsString.empty()) pigsString = farm::kNewFarm;
        pigsString[0] = farm::locationLetter(currentLocation, savedMaxLocation);
        sendSetFarm(pigsString);
    }
    showFairBackground(fair);
    return true;
}

void Hogpile::findCurrentLocation() {
    const char letter = pigsString.empty() ? farm::kNewFarm[0] : pigsString[0];
    const farm::FarmLocation where = farm::locationOf(letter);
    // Only the pairs' letters and the new farm's "T" are meant; every other
    // reads as the first fair.
    if (letter != farm::kNewFarm[0] && farm::locationLetter(where.current, where.highest) != letter)
        rt::Log::line(std::string("fairs: the farm's fair letter '") + letter + "' names no fair; fair 0 is in play");
    currentLocation = where.current;
    savedMaxLocation = where.highest;
}

std::string Hogpile::fairName(int fair) {
    fair = std::clamp(fair, 0, kFairCount - 1);
    if (auto name = localizeString("fairName" + std::to_string(fair))) return *name;
    return cfNames[static_cast<size_t>(fair)];
}

void Hogpile::showFairBackground(int fair) {
    if (!bg) return;
    const std::string name = getBgName(fair + 1);
    if (bg->className() == name) return;
    auto* parent = bg->parent();
    Clip fresh = myGetClip(name);
    if (!fresh) {
        mTrace(kTraceWarning, "setLocation: no background", name, "; the old one stays");
        return;
    }
    // The new background takes the old one's place, behind the rest of the board.
    if (parent) {
        const int at = parent->getChildIndex(bg.get());
        parent->removeChild(bg.get());
        parent->addChildAt(fresh, at);
    }
    bg = fresh;
}
