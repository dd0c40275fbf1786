// Round recovery: the progress point at the end of each passed round, the
// saved round of a round left in the middle, and Resume. Both records are
// checked by the rules' readers before anything is built from them: a
// refused record is a warning trace and the next way back (the progress
// point, then a new game), never a crash or a wrong board.
#include "mKit/mButton.h"
#include "platform/core/Log.h"
#include "platform/services/NativeApplication.h"
#include "rounds/fpClient.h"
#include "rounds/rules/ProgressRecord.h"
#include "rounds/rules/RoundRecord.h"
#include "farm/piggy.h"
#include "shell/Hogpile.h"

namespace {

bool validLooks(int colour, int spots) {
    return colour >= 0 && colour < rules::kPigColours && spots >= 0 && spots < rules::kPigSpotSets;
}

}  // namespace

std::string Hogpile::getRoundRecoveryString(long long score, int weight, int round, int bag) {
    rules::RoundProgressRecord record{score, weight, round, bag, std::nullopt, std::nullopt};
    if (validLooks(pigColor, spotSet)) {
        record.pigColor = pigColor;
        record.spotSet = spotSet;
    }
    std::vector<std::string> notes;
    std::string text = rules::writeProgressRecord(record, &notes);
    for (const std::string& note : notes) rt::Log::line("getRoundRecoveryString: " + note);
    lastRoundRecoveryString = text;
    return text;
}

void Hogpile::setProgressPoint(long long score, int weight, int nextRound, int bag) {
    const std::string record = getRoundRecoveryString(score, weight, nextRound, bag);
    if (offlineMode) {
        // The new point and the cleared saved round reach the store in one
        // save: a kill between two saves would leave the old round to resume.
        rt::Value& s = getSettingsData();
        s[playerSettingsKey(lrcName)] = record;
        s[playerSettingsKey(ripName)] = std::string();
        saveSettingsData(s);
        return;
    }
    // Online the point travels behind the farm; the farm held here stays
    // as it is, so the next game's farm string carries no record.
    sendSetFarm(pigsString + record);
    clearRoundInProgress();
}

void Hogpile::takeRecordLooks(int colour, int spots) {
    if (validLooks(colour, spots)) {
        pigColor = colour;
        spotSet = spots;
        return;
    }
    rt::Log::line("Hogpile: WARNING: the progress point's looks (colour " + std::to_string(colour) + ", spots " +
                  std::to_string(spots) + ") are out of range; the pig's looks are drawn afresh");
    pigColor = -1;
    spotSet = -1;
}

void Hogpile::saveRoundInProgress(bool withLast) {
    if (!fp) return;
    rt::Value& s = getSettingsData();
    bool stored = false;
    if (const std::optional<std::string> snapshot = fpRoundInProgress(false); snapshot && !snapshot->empty()) {
        s[playerSettingsKey(ripName)] = *snapshot;
        stored = true;
    }
    if (withLast && lastRoundRecoveryString) {
        s[playerSettingsKey(lrcName)] = *lastRoundRecoveryString;
        stored = true;
    }
    if (stored) saveSettingsData(s);
}

void Hogpile::forgetProgressPoint() { lastRoundRecoveryString.reset(); }

void Hogpile::clearRoundInProgress() { setPlayerRecord(ripName, ""); }

bool Hogpile::hasRecoveryString(const std::optional<std::string>& player) {
    return playerRecord(ripName, player).has_value();
}

bool Hogpile::hasRoundRecovery(bool settingsOnly, const std::optional<std::string>& player) {
    if (playerRecord(lrcName, player)) return true;
    return !settingsOnly && farm::endsWithRoundRecord(pigsString);
}

bool Hogpile::recoverGame() {
    const std::optional<std::string> saved = playerRecord(ripName);
    if (!saved) return false;
    const rules::RoundRead read = rules::readRoundRecord(*saved);
    if (!read.record) {
        rt::Log::line("recoverGame: the saved round is refused: " + read.error + "; resuming from the progress point");
        return false;
    }
    if (liveEngine()) {
        // realInit would only start a new game on the board that stands.
        rt::Log::line("recoverGame: a round engine is on the board already; the saved round waits");
        return false;
    }
    for (const std::string& note : read.notes) rt::Log::line("recoverGame: " + note);
    const rules::RoundProgressRecord& head = read.record->head;
    if (head.pigColor && head.spotSet) {
        pigColor = *head.pigColor;
        spotSet = *head.spotSet;
    }
    realInit(head.score, head.weight, head.round, head.bag, pigColor, spotSet, true);
    fpClient* live = liveEngine();
    if (!live || !live->restoreRoundInProgress(*saved)) {
        // Checked already, so this is only a guard: the board still gets a
        // round, the saved one's from its start.
        rt::Log::line("recoverGame: the engine did not restore the round; it starts afresh");
        if (live) live->startInterstitial(head.round);
        return true;
    }
    showBag(snacksInBag);
    return true;
}

// A restored round's doggy bag: the pig, which stands without an entrance,
// holds it at once with its count.
void Hogpile::showBag(int count) {
    if (count <= 0) return;
    snacksInBag = count;
    if (piggie) piggie->showBag(count);
}

void Hogpile::doRecovery() {
    std::optional<rules::RoundProgressRecord> point;
    auto take = [&](const std::string& text, const char* where) {
        rules::ProgressRead read = rules::readProgressRecord(text);
        for (const std::string& note : read.notes) rt::Log::line("doRecovery: " + note);
        if (read.record)
            point = read.record;
        else
            rt::Log::line(std::string("doRecovery: the progress point ") + where + " is refused: " + read.error);
    };
    // The same test that offered Resume finds the progress point.
    if (hasRoundRecovery(true)) {
        take(*playerRecord(lrcName), "in the settings");
    } else if (hasRoundRecovery()) {
        if (const std::optional<std::string> cut = farm::cutTrailingRoundRecord(pigsString))
            take(*cut, "at the end of the farm");
        else
            rt::Log::line("doRecovery: the farm's trailing record could not be cut");
    }
    if (recoverGame()) return;
    if (point) {
        if (point->pigColor && point->spotSet) {
            pigColor = *point->pigColor;
            spotSet = *point->spotSet;
            realInit(point->score, point->weight, point->round, point->bag, pigColor, spotSet);
        } else {
            realInit(point->score, point->weight, point->round, point->bag);
        }
        return;
    }
    realInit();
}

void Hogpile::listenForWindowClose() {
    windowCloseSave_ = rt::NativeApplication::instance().listen(rt::ev::EXITING, [this](rt::Event&) {
        saveRoundInProgress(false);
    });
}
