// The settings document: reading it once, saving it whole, and the settings
// operations of the shell. The document's form and the local store live in
// settings/; here are the routes and the keys.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/core/Log.h"
#include "farm/FarmString.h"
#include "shell/Hogpile.h"
#include "shell/settings/SettingsDocument.h"
#include "shell/settings/SettingsNames.h"
#include "shell/sound/hpAudio.h"

namespace {

constexpr const char* kWrapperSource = "the page wrapper's preferences";

// A stored integer: its leading decimal digits (a number's whole part).
std::optional<int> storedInteger(const rt::Value& v) {
    // Gathered in a long long and narrowed at the end, so large values stop at the int limits
    // instead of wrapping. 12.9 gives 12, "42abc" gives 42, "99999999999" gives INT_MAX, and "abc"
    // gives nothing.
    long long out = 0;
    if (v.isNumber()) {
        // NaN and the infinities count as unreadable; a NaN would pass through clamp, and
        // converting it to an integer is undefined.
        if (!std::isfinite(v.asNumber())) return std::nullopt;
        // Clamped while still a double, since converting a double outside the integer's range is
        // undefined. The cast cuts towards zero, so -3.7 gives -3.
        out = static_cast<long long>(std::clamp(v.asNumber(), double(INT_MIN), double(INT_MAX)));
    } else if (v.isString()) {
        const std::string_view text = hpsettings::withoutSurroundingSpace(v.asString());
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // Digits too many even for a long long leave out unchanged, so the sign alone decides
        // which limit is taken.
        if (ec == std::errc::result_out_of_range) out = text.starts_with('-') ? INT_MIN : INT_MAX;
        else if (ec != std::errc()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return static_cast<int>(std::clamp<long long>(out, INT_MIN, INT_MAX));
}

// Only reports: the value stays in the document, and the caller goes on with its default. The
// value is cut to 40 characters to keep the log line short.
void logUnreadable(const std::string& key, const rt::Value& v, std::string_view wanted) {
    rt::Log::line("settings: \"" + key + "\" holds " + v.debugString().substr(0, 40) + ", not " +
                  std::string(wanted) + "; it is ignored");
}

}  // namespace

// ------------------------------------------------------------- the document

rt::Value& Hogpile::getSettingsData() {
    // Read on first use and then kept; anything but an object means not loaded yet. The reference
    // is to the member itself, so writing through it changes the shared document, but nothing
    // reaches storage until saveSettingsData.
    if (currentSettingsObject.isObject()) return currentSettingsObject;
    if (settingsInPageWrapper()) {
        const std::optional<std::string> text = wrapperLoadPrefs();
        if (text) {
            // An empty text still counts as a successful read and is decoded; only a missing value
            // is taken as a failed read.
            currentSettingsObject = settingsStore_.decode(rt::Value(*text), kWrapperSource);
        } else {
            // A failed read is no empty store: the run starts from the
            // defaults, and the wrapper's copy is never written over with them.
            wrapperPrefsUnread_ = true;
            rt::Log::line("settings: " + std::string(kWrapperSource) +
                          " could not be read; this run starts from the defaults and writes nothing over them");
            // An empty object, not null, so later calls find a loaded document and do not ask the
            // wrapper again.
            currentSettingsObject = rt::Value::object();
        }
    } else {
        currentSettingsObject = settingsStore_.read();
    }
    return currentSettingsObject;
}

// Returns true when the text was stored or when a hold put the write off; false means nothing was
// stored now.
bool Hogpile::saveSettingsData(const rt::Value& settings) {
    // The settings passed in are not remembered during a hold. endSaveHold writes the shared
    // document, so changes have to be made in that document to be saved.
    if (saveHolds_ > 0) {
        // Held: the last hold to end writes the document once.
        savePending_ = true;
        return true;
    }
    const std::string text = hpsettings::settingsAsXML(settings);
    bool saved = false;
    if (settingsInPageWrapper()) {
        // The wrapper's text may be the one kept aside: it is replaced only
        // once its copy is safe in the local store.
        if (wrapperPrefsUnread_) {
            rt::Log::line("settings: " + std::string(kWrapperSource) +
                          " were not read in this run; the settings are not written over them");
            // Marked as unsaved although no write was tried, so the flag still shows that the
            // changes exist in memory only.
            settingsUnsaved_ = true;
            return false;
        }
        // The order matters: if the copy kept aside is not stored, the && stops before the wrapper
        // is written.
        saved = settingsStore_.keptAsideIsStored() && wrapperSavePrefs(text);
        if (!saved)
            rt::Log::line("settings: " + std::string(kWrapperSource) +
                          " did not take the settings; they are not saved and are written again with the next save");
    } else {
        saved = settingsStore_.write(text);
    }
    // Reflects the last attempt alone, so a later save that succeeds clears it.
    settingsUnsaved_ = !saved;
    if (saved) mTrace(kTraceInfo, "settings saved,", static_cast<int>(text.size()), "bytes");
    return saved;
}

void Hogpile::endSaveHold() {
    // Holds nest: with two open, the first end brings the count to 1 and returns, the second
    // brings it to 0 and writes. Without a save asked for in between nothing is written. Each call
    // must match one hold begun before.
    if (--saveHolds_ > 0 || !savePending_) return;
    savePending_ = false;
    saveSettingsData(getSettingsData());
}

std::string Hogpile::settingsAsXML(const rt::Value& settings) { return hpsettings::settingsAsXML(settings); }

std::string Hogpile::encodeXMLObject(const rt::Value& record) { return hpsettings::encodeXMLObject(record); }

// A text that cannot be decoded gives an empty object after a log line, so the caller always gets
// something it can read keys from.
rt::Value Hogpile::settingsFromXML(const std::string& text) {
    hpsettings::DecodedSettings decoded = hpsettings::settingsFromXML(text);
    if (decoded) return std::move(*decoded.settings);
    rt::Log::line("settings: the text is no settings document (" + decoded.error + ")");
    return rt::Value::object();
}

rt::Value Hogpile::decodeArray(const pugi::xml_node& array) { return hpsettings::decodeArray(array); }

std::string Hogpile::fixNameForXML(const std::string& name) { return hpsettings::escapeName(name); }

std::string Hogpile::unfixNameForXML(const std::string& prefix) { return hpsettings::unescapeName(prefix); }

// A missing key and a stored null are treated alike. The pointer leads into the shared document,
// so use it before anything changes or replaces that document.
const rt::Value* Hogpile::presentSetting(const std::string& key) {
    const rt::Value* v = getSettingsData().get(key);
    return v && !v->isNull() ? v : nullptr;
}

// Turns a value of any type into text and returns a copy, which stays usable after the document
// changes. playerRecord, in contrast, accepts only strings.
std::optional<std::string> Hogpile::savedSetting(const std::string& key) {
    const rt::Value* v = presentSetting(key);
    if (!v) return std::nullopt;
    return v->toText();
}

// ------------------------------------------------------- small savers, loaders

void Hogpile::fixVolume() {
    const rt::Value* v = presentSetting("volume");
    if (!v) return;
    const auto level = hpsettings::storedNumber(*v);
    // An unreadable volume leaves both lastVolume and the mixer as they were.
    if (!level) return logUnreadable("volume", *v, "a volume");
    // Keeps the level between 0 and 1, so a stored 1.4 becomes 1. The false passed next applies it
    // without saving it again or telling the web page.
    lastVolume = std::clamp(*level, 0.0, 1.0);
    setVolume(lastVolume, false);
}

void Hogpile::saveVolume() {
    // getSettingsData comes first because it loads the document if needed; only then is
    // currentSettingsObject fit to be passed on. The other small savers rely on the same order.
    getSettingsData()["volume"] = lastVolume;
    saveSettingsData(currentSettingsObject);
}

void Hogpile::saveLanguage() {
    getSettingsData()["language"] = lang;
    saveSettingsData(currentSettingsObject);
}

void Hogpile::saveFullScreenMode(bool on) {
    rt::Value& s = getSettingsData();
    // Leaving full screen keeps the kind chosen last.
    if (on) s["scaledfs"] = useFullScreenScaled ? "1" : "0";
    s["fullscreen"] = on ? "1" : "0";
    saveSettingsData(s);
}

// The count is kept per player. A missing or unreadable one counts as 0, and only the unreadable
// one is logged.
int Hogpile::getGamesAtLocation() {
    const std::string key = playerSettingsKey("gamesAtLocation");
    const rt::Value* v = presentSetting(key);
    if (!v) return 0;
    if (auto n = storedInteger(*v)) return *n;
    logUnreadable(key, *v, "a count");
    return 0;
}

void Hogpile::setGamesAtLocation(int count) {
    getSettingsData()[playerSettingsKey("gamesAtLocation")] = count;
    saveSettingsData(currentSettingsObject);
}

void Hogpile::resetAllSettings() {
    currentSettingsObject = rt::Value::object();
    saveSettingsData(currentSettingsObject);
}

void Hogpile::removeAllSettings() {
    // An empty object still counts as loaded, so the next getSettingsData does not read the store
    // again.
    currentSettingsObject = rt::Value::object();
    settingsStore_.clear();
}

// ----------------------------------------------------------- the offline player

void Hogpile::getOfflineSettings(bool keepName) {
    // Sound: on unless saved as off.
    const rt::Value* enabled = presentSetting("soundEnabled");
    // Either key shows that an earlier run saved something. Without both, the name and farm
    // lookups are skipped and the new-farm defaults below apply.
    const bool savedBefore = enabled || presentSetting("lastPlayer");
    bool on = true;
    // The setting may be stored as a boolean or as text; of the texts, only "false" turns sound
    // off.
    if (enabled && enabled->isBool()) on = enabled->asBool();
    else if (enabled) on = enabled->toText() != "false";
    // Set before fixVolume, because setVolume passes the gain on only while sound is enabled.
    soundEnabled = on;
    if (sound) sound->enable(on);
    // The saved volume, as at start-up.
    fixVolume();

    bool foundFarm = false;
    if (savedBefore) {
        // With keepName the player already chosen stays, and that player's records are read
        // instead of the last player's. The stored name is escaped, hence the unescaping.
        if (!keepName) {
            const rt::Value* lastPlayer = presentSetting("lastPlayer");
            m_userName = lastPlayer ? unfixNameForXML(lastPlayer->toText()) : std::string();
            m_userNameLc = m_userName;
        }
        // The name must be settled before the lookups below, as playerSettingsKey builds each key
        // from it.
        if (m_userName.empty()) m_userName = m_userNameLc = defaultPlayerName;
        if (const rt::Value* farm = presentSetting(playerSettingsKey("pigsString"))) {
            pigsString = farm->toText();
            fixupPigsString();
            findCurrentLocation();
            foundFarm = true;
        }
        for (auto [suffix, field] : {std::pair<const char*, int*>{"bestScore", &bestScore}, {"losses", &losses}}) {
            const std::string key = playerSettingsKey(suffix);
            const rt::Value* v = presentSetting(key);
            if (!v) continue;
            if (auto n = storedInteger(*v)) *field = *n;
            else logUnreadable(key, *v, "a number");
        }
    }
    // Without a saved farm the player starts afresh: the scores go back to 0 too, even if the loop
    // above has just read some.
    if (!foundFarm) {
        pigsString = farm::kNewFarm;
        findCurrentLocation();
        bestScore = 0;
        losses = 0;
    }
    if (m_userName.empty()) m_userName = m_userNameLc = defaultPlayerName;
    PigCountWeight record;
    // The count and weight are not saved separately; they are worked out from whichever farm
    // string was chosen above.
    getPigCountWeight(pigsString, record);
    pigCount = record.pigCount;
    totWeight = record.totWeight;
}

void Hogpile::saveOfflineSettings(const std::optional<std::string>& farm) {
    rt::Value& s = getSettingsData();
    // With a farm given, only that string is stored and the session's own pigsString is left
    // alone. Without one, the whole offline state is written, the name in escaped form to match
    // getOfflineSettings.
    if (farm) {
        s[playerSettingsKey("pigsString")] = *farm;
    } else {
        s["soundEnabled"] = soundEnabled;
        s["lastPlayer"] = fixNameForXML(m_userName);
        s["volume"] = lastVolume;
        s[playerSettingsKey("pigsString")] = pigsString;
        s[playerSettingsKey("bestScore")] = bestScore;
        s[playerSettingsKey("losses")] = losses;
    }
    saveSettingsData(s);
}

// ------------------------------------------------------------ per-player keys

std::string Hogpile::playerSettingsKey(const std::string& suffix, const std::optional<std::string>& player) {
    // The escaped name comes directly before the suffix: a player Ann, if escaping leaves the name
    // as it is, has her losses under "Annlosses". Every reader and writer of per-player values
    // must build the key here, or they would miss each other's entries.
    return fixNameForXML(player.value_or(m_userName)) + suffix;
}

std::optional<std::string> Hogpile::playerRecord(const std::string& suffix,
                                                 const std::optional<std::string>& player) {
    const rt::Value* v = presentSetting(playerSettingsKey(suffix, player));
    // Only a non-empty string is a record; an empty one, or a value of another type, counts as
    // none.
    if (!v || !v->isString() || v->asString().empty()) return std::nullopt;
    return v->asString();
}

void Hogpile::setPlayerRecord(const std::string& suffix, const std::string& record) {
    getSettingsData()[playerSettingsKey(suffix)] = record;
    saveSettingsData(currentSettingsObject);
}

// ------------------------------------------------------------ the farm string

std::optional<std::string> Hogpile::getPigCountWeight(const std::string& farmText, PigCountWeight& record) {
    // The caller still gets the empty result after the log line, so it can tell an unreadable head
    // from a farm that was read.
    std::optional<std::string> rest = farm::getPigCountWeight(farmText, record);
    if (!rest) rt::Log::line("farm: the head of \"" + farmText.substr(0, 17) + "\" is unreadable; read as an empty farm");
    return rest;
}
void Hogpile::fixupPigsString() {
    std::string repair;
    // The string is repaired in place, and whatever the repair reports goes to the log; an empty
    // report logs nothing.
    pigsString = farm::fixupPigsString(pigsString, false, 0, &repair);
    if (!repair.empty()) rt::Log::line("farm string: " + repair);
}
