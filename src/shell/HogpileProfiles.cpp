// Player profiles and the local high scores: the shell's answers to the
// player-list dialog, the first-name prompt at the end of the first game,
// the switch to another player, and the offline forms of the game
// server's farm update and game end.
#include <algorithm>

#include "mKit/mTimer.h"
#include "net/netMsg.h"
#include "platform/core/Log.h"
#include "rounds/fpClientBase.h"
#include "shell/Hogpile.h"
#include "shell/players/LeaderBoard.h"
#include "shell/players/PlayerNames.h"
#include "shell/players/playerGetter.h"
#include "shell/players/playerGetterCallbackHandler.h"
#include "shell/sound/hpAudio.h"

namespace {

// The dialog's way to the shell: the shell's own operations, one to one.
class HogpilePlayerHandler final : public playerGetterCallbackHandler {
public:
    explicit HogpilePlayerHandler(Hogpile& h) : h(h) {}
    std::string getPreviousPlayer() override { return h.getPreviousPlayer(); }
    std::vector<std::string> getPlayerList() override { return h.getPlayerList(); }
    void playerNameSelected(const std::optional<std::string>& name) override { h.playerNameSelected(name); }
    void removePlayerStats(const std::string& name) override { h.removePlayerStats(name); }
    void setPlayerList(const std::vector<std::string>& names) override { h.setPlayerList(names); }
    void renamePlayer(const std::string& oldName, const std::string& newName) override {
        h.renamePlayer(oldName, newName);
    }
    void renameCancelled() override { h.renameCancelled(); }
    std::shared_ptr<rt::DisplayObject> getArtAsset(const std::string& name) override { return h.getArtAsset(name); }
    std::optional<std::string> localizeString(const std::string& key, const std::vector<std::string>& args) override {
        return h.localizeString(key, args);
    }
    bool localizeButton(mButton* button, const std::string& key, const std::vector<std::string>& args) override {
        return h.localizeButton(button, key, args);
    }
    bool localizeText(rt::TextField* field, const std::string& key, const std::vector<std::string>& args) override {
        return h.localizeText(field, key, args);
    }
    double getKeyboardScale() override { return h.getKeyboardScale(); }

private:
    Hogpile& h;
};

constexpr const char* kPlayerList = "playerList";
constexpr const char* kLastPlayer = "lastPlayer";
constexpr const char* kDidName = "didName";
constexpr const char* kLeaderBoard = "leaderBoard";

}  // namespace

const std::vector<std::string>& Hogpile::playerKeySuffixes() {
    // The statistics first, then the fair counter and the round records.
    static const std::vector<std::string> suffixes{"pigsString", "bestScore", "losses", "gamesAtLocation",
                                                   "roundInProgressX", "lastRoundCompletedX"};
    return suffixes;
}

playerGetterCallbackHandler& Hogpile::playerHandler() {
    if (!playerHandler_) playerHandler_ = std::make_shared<HogpilePlayerHandler>(*this);
    return *playerHandler_;
}

// ------------------------------------------------------------ the list

std::string Hogpile::getPreviousPlayer() {
    const std::optional<std::string> last = savedSetting(kLastPlayer);
    return last ? unfixNameForXML(*last) : defaultPlayerName;
}

std::vector<std::string> Hogpile::getPlayerListReal(bool withDefault) {
    std::vector<std::string> names;
    const rt::Value* stored = getSettingsData().get(kPlayerList);
    if (stored && stored->isArray()) {
        for (const rt::Value& entry : stored->items()) {
            if (entry.isArray() || entry.isObject()) {
                rt::Log::line("players: an entry " + entry.debugString().substr(0, 40) +
                              " of the player list is no name; skipped (its keys stay)");
                continue;
            }
            names.push_back(entry.isNull() ? std::string() : entry.toText());
        }
        fixPlayerList(names, false);
        names = players::cleanPlayerList(std::move(names), defaultPlayerName);
    } else if (stored && !stored->isNull()) {
        // A single name read back from an older or damaged document.
        rt::Log::line("players: the stored player list is no list; read as one name");
        names = players::cleanPlayerList({unfixNameForXML(stored->toText())}, defaultPlayerName);
    }
    if (names.empty() && withDefault && !(stored && stored->isArray() && stored->size() > 0))
        names.push_back(defaultPlayerName);
    return names;
}

void Hogpile::fixPlayerList(std::vector<std::string>& names, bool toStore) {
    for (std::string& name : names) name = toStore ? fixNameForXML(name) : unfixNameForXML(name);
}

void Hogpile::setPlayerList(const std::vector<std::string>& names) {
    rt::Value& s = getSettingsData();
    if (names.empty()) {
        s.erase(kPlayerList);
        s.erase("soundEnabled");
        s.erase(kLastPlayer);
    } else {
        // A name new to the list starts with no fair counter and no round
        // records, whatever a deleted player of that name left behind.
        const std::vector<std::string> before = getPlayerList();
        for (const std::string& name : names) {
            if (std::find(before.begin(), before.end(), name) != before.end()) continue;
            for (const std::string& suffix : {std::string("gamesAtLocation"), ripName, lrcName})
                s.erase(playerSettingsKey(suffix, name));
        }
        std::vector<std::string> stored = names;
        fixPlayerList(stored, true);
        rt::Value list = rt::Value::array();
        for (auto& name : stored) list.push_back(std::move(name));
        s[kPlayerList] = std::move(list);
    }
    saveSettingsData(s);
}

void Hogpile::removePlayerStats(const std::string& name) {
    rt::Value& s = getSettingsData();
    for (const char* suffix : {"pigsString", "bestScore", "losses"}) s.erase(playerSettingsKey(suffix, name));
    // The values in memory are the deleted player's: choosing that name
    // again must read them afresh, not keep them.
    if (name == m_userName) currentPlayerRemoved_ = true;
    saveSettingsData(s);
}

// ------------------------------------------------------------ renaming

void Hogpile::renamePlayer(const std::string& oldName, const std::string& newName) {
    {
        SaveHold hold = holdSaves();
        if (oldName != newName) {
            getSettingsData()[kDidName] = true;
            saveSettingsData(currentSettingsObject);
            std::vector<std::string> names = getPlayerList();
            if (auto it = std::find(names.begin(), names.end(), oldName); it != names.end()) *it = newName;
            setPlayerList(names);
            const rt::Value* last = getSettingsData().get(kLastPlayer);
            if (!last || last->isNull() || last->toText() == fixNameForXML(oldName))
                getSettingsData()[kLastPlayer] = fixNameForXML(newName);
            movePlayerKeys(oldName, newName);
            removePlayerStats(oldName);
            // The values moved with the name; they were not deleted.
            if (oldName == m_userName) currentPlayerRemoved_ = false;
        } else if (playerRenameCallback && isUsingDefaultName()) {
            // Confirming the name shown counts as a choice, as a cancel does:
            // otherwise the prompt would come back at every game's end.
            keepNameAsChosen(newName);
        }
    }
    if (playerRenameCallback) {
        m_userName = m_userNameLc = newName;
        endPendingPrompt();
    }
}

void Hogpile::movePlayerKeys(const std::string& oldName, const std::string& newName) {
    // Everything the old name kept moves to the new one: the farm and its
    // scores, and also the fair counter and the round records, so the
    // player keeps Resume and a later player of the old name starts with
    // nothing.
    rt::Value& doc = getSettingsData();
    const bool hadFarm = presentSetting(playerSettingsKey("pigsString", oldName)) != nullptr;
    for (const std::string& suffix : playerKeySuffixes()) {
        const std::string from = playerSettingsKey(suffix, oldName), to = playerSettingsKey(suffix, newName);
        const rt::Value* v = doc.get(from);
        const bool statistic = suffix == "pigsString" || suffix == "bestScore" || suffix == "losses";
        if (v && !v->isNull()) {
            rt::Value moved = *v;
            doc[to] = std::move(moved);
            if (!statistic) doc.erase(from);  // the statistics go with removePlayerStats
        } else if (statistic && hadFarm) {
            // A farm's scores are written as numbers, 0 when absent.
            if (suffix != "pigsString") doc[to] = 0;
        } else if (!statistic) {
            doc.erase(to);
        }
    }
    saveSettingsData(doc);
}

void Hogpile::keepNameAsChosen(const std::string& name) {
    m_userName = m_userNameLc = name;
    setPlayerList(getPlayerList());
    rt::Value& s = getSettingsData();
    s[kLastPlayer] = fixNameForXML(name);
    s[kDidName] = true;
    saveSettingsData(s);
}

void Hogpile::renameCancelled() {
    if (!playerRenameCallback) return;
    {
        SaveHold hold = holdSaves();
        if (getPlayerList().empty() || isUsingDefaultName()) keepNameAsChosen(defaultPlayerName);
    }
    endPendingPrompt();
}

void Hogpile::forgetPlayerLister() {
    if (!playerLister) return;
    // The dialog may be running the click or key that closed it: it goes at
    // the end of the frame.
    retiredLister_ = std::move(playerLister);
    playerLister = nullptr;
    listerRelease_ = std::make_unique<mTimer>(0, false, [this](double) {
        retiredLister_ = nullptr;
        listerRelease_ = nullptr;
    }, this);
}

void Hogpile::endPendingPrompt() {
    std::function<void()> done = std::move(playerRenameCallback);
    playerRenameCallback = nullptr;
    forgetPlayerLister();
    if (done) done();
}

// ------------------------------------------------------------ the prompt

bool Hogpile::isUsingDefaultName() {
    const rt::Value* v = getSettingsData().get(kDidName);
    return offlineMode && !(v && !v->isNull());
}

bool Hogpile::openPlayerGetter(int mode, std::function<void()> done, int renameOffset) {
    if (playerLister) {
        rt::Log::line("players: the player list is open already; not opened twice");
        return false;
    }
    playerRenameCallback = std::move(done);
    const bool fakeKeyboard = isMobile && !useDualArtwork;
    playerLister = mSprite::make<playerGetter>(this, &playerHandler(), this, mode, fakeKeyboard, renameOffset);
    if (!playerLister->isOpen()) {
        // No art for the dialog: the prompt ends at once, as a cancel.
        rt::Log::line("players: the player-list art is missing; the dialog cannot open");
        forgetPlayerLister();
        if (playerRenameCallback) renameCancelled();
        return false;
    }
    return true;
}

void Hogpile::showChangeFarmerName(std::function<void()> done) {
    openPlayerGetter(2, std::move(done), isIOS && isPhone ? 100 : 0);
}

void Hogpile::askPlayerRename(std::function<void()> done) { openPlayerGetter(1, std::move(done)); }

bool Hogpile::playerListerOpen() { return static_cast<bool>(playerLister); }

void Hogpile::playerListerOnKey(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) {
    if (playerLister) playerLister->onKey(ch, charCode, keyCode, event);
}

// ------------------------------------------------------------ choosing

bool Hogpile::repairFarmCode() {
    if (!pigsString.empty() && pigsString[0] >= 'A' && pigsString[0] <= 'Z') return false;
    if (pigsString.size() < farm::kFarmHeadLength) {
        rt::Log::line("players: the farm \"" + pigsString.substr(0, 20) + "\" has no head; a new farm takes its place");
        pigsString = farm::kNewFarm;
    } else {
        const char fair = farm::locationLetter(0, 0);
        rt::Log::line(std::string("players: the farm's fair code '") + pigsString[0] + "' is no fair letter; it becomes '" +
                      fair + "', the pigs stay");
        pigsString[0] = fair;
    }
    findCurrentLocation();
    return true;
}

void Hogpile::playerNameSelected(const std::optional<std::string>& chosen) {
    std::string name;
    if (!chosen) {
        if (!getPlayerListReal(false).empty()) {
            forgetPlayerLister();
            return;
        }
        name = defaultPlayerName;
    } else {
        name = *chosen;
    }
    if (name == m_userName && !currentPlayerRemoved_) {
        forgetPlayerLister();
        return;
    }
    {
        SaveHold hold = holdSaves();
        // A game still on the board (the menu over it) is the last player's:
        // it is kept for that player to resume, and its progress point goes
        // no further, so the next player's saves never carry it.
        if (fp && !tutorInProgress) saveRoundInProgress(true);
        forgetProgressPoint();
        m_userName = m_userNameLc = name;
        currentPlayerRemoved_ = false;
        snacksInBag = 0;
        rt::Value& s = getSettingsData();
        s[kLastPlayer] = fixNameForXML(name);
        s[kDidName] = true;
        saveSettingsData(s);
        // The values held are the last player's: a name with no farm starts
        // from the new farm, not from them.
        getOfflineSettings(true);
        gamesAtCurrentLocation = getGamesAtLocation();
        newPlayerCanResume = hasRecoveryString() || hasRoundRecovery();
        if (bestScore == 0) saveOfflineSettings();
        if (repairFarmCode()) {
            PigCountWeight record;
            getPigCountWeight(pigsString, record);
            pigCount = record.pigCount;
            totWeight = record.totWeight;
            saveOfflineSettings();
        }
    }
    forgetPlayerLister();
    showScreensForNewPlayer();
}

// The player screen, or the in-game menu, is rebuilt for the player just
// chosen, with that player's own resume offer.
void Hogpile::showScreensForNewPlayer() {
    if (welc) {
        endWelcomeScreen();
        showChoosePlayer(newPlayerCanResume);
        return;
    }
    if (!menuScreen) return;
    ignoringErrors("in-game menu", [&] { removeScreenForRelaunch(menuScreen, "in-game menu"); });
    if (sound) sound->deloop();
    killBarkerTimer();
    if (fp) fp->showingMenu(false);
    cleanupForRelaunch();
    showChoosePlayer(newPlayerCanResume);
}

// ------------------------------------------------------------ high scores

rt::Value Hogpile::getHighScores() {
    rt::Value* stored = getSettingsData().get(kLeaderBoard);
    if (!stored || stored->isNull()) return rt::Value::array();
    players::normaliseLeaderBoard(*stored, maxStoredLeaders);
    return *stored;
}

bool Hogpile::checkHighScore(long long score, bool, int weight) {
    rt::Value list = getHighScores();
    if (!players::offerToLeaderBoard(list, {m_userName, score, weight}, maxStoredLeaders)) return false;
    getSettingsData()[kLeaderBoard] = std::move(list);
    saveSettingsData(currentSettingsObject);
    return true;
}

// ------------------------------------------------------------ the offline server calls

void Hogpile::sendSetFarm(const std::string& farmText) {
    if (!offlineMode) {
        auto m = std::make_shared<netMsg>();
        m->addStringProperty("messageType", "MSG_HOGPILE_SETFARM");
        m->addStringProperty("farm", farmText);
        mySendMessage(m);
        return;
    }
    saveOfflineSettings(farmText);
}

void Hogpile::sendGameOverMessage(long long score, bool keptPig, int weight) {
    if (score > bestScore) bestScore = static_cast<int>(std::min<long long>(score, INT32_MAX));
    if (offlineMode) {
        checkHighScore(score, keptPig, weight);
        saveOfflineSettings();
    } else {
        auto m = std::make_shared<netMsg>();
        m->addStringProperty("messageType", "MSG_HOGPILE_GAMEOVER");
        m->addStringProperty("score", std::to_string(score));
        m->addStringProperty("keptPig", keptPig ? "1" : "0");
        m->addStringProperty("farm", pigsString);
        m->addStringProperty("data", std::to_string(weight) + ":");
        mySendMessage(m);
    }
    releaseGameEndSaves();
}

void Hogpile::holdGameEndSaves() {
    if (!gameEndHold_) gameEndHold_.emplace(*this);
    // Should the game end not report, its saves still go out at the end
    // of the frame.
    gameEndFlush_ = std::make_unique<mTimer>(0, false, [this](double) { releaseGameEndSaves(); }, this);
}

void Hogpile::releaseGameEndSaves() {
    if (gameEndFlush_) gameEndFlush_->cancel();
    gameEndFlush_ = nullptr;
    gameEndHold_.reset();
}
