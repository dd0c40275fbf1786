// The settings operations of the shell on a launched application: what a
// first start finds, what one run saves and the next reads, the older
// layout, an unreadable document and a refused write.
#include "ShellFixture.h"
#include "StoreLock.h"
#include "ValuePrinting.h"
#include "platform/services/SharedObject.h"
#include "shell/settings/SettingsStore.h"

namespace shelltest {
namespace {

using hpsettings::SettingsStore;
using rt::SharedObject;
using rt::Value;

// Plays several runs of the application inside one process. A test launches, changes fields,
// saves, and ends the run; it then either looks at the stored properties or launches again and
// checks what was read back. The order matters: the store is prepared before a launch and
// inspected after endRun, because a live run works on its own copy in memory.
class HogpileSettings : public ShellTest {
protected:
    // The lock wait is a static setting that two of the tests set to 0. It is put back here so
    // that it does not carry over into the next test.
    ~HogpileSettings() override { SharedObject::setLockWaitForTesting(-1); }

    // Ends this run (the application and everything it held) and starts the next.
    std::shared_ptr<Hogpile> restart() {
        // The old run has to end before the launch, so that the new one starts from what was saved
        // and not beside a live application.
        endRun();
        return launchAndStart();
    }
    void endRun() {
        // The explicit dispose is needed because a test usually still holds its own shared pointer
        // to the application. Resetting the fixture's pointer alone would then not destroy it.
        if (app) app->dispose();
        app.reset();
    }
    // The store's properties as the next run finds them on disk; no run may be alive.
    Value storedProperties() {
        // The check looks at the fixture's own pointer, so endRun has to come first even where the
        // test has let go of its copy.
        EXPECT_FALSE(app) << "a live run holds the store in memory";
        return SharedObject::getLocal(SettingsStore::kStoreName)->data();
    }
    // Replaces the whole property set, not single entries, and flushes so that the following
    // launch finds it. Call it before the launch. A failed flush ends this helper only, not the
    // calling test.
    void putInStore(const Value& properties) {
        auto so = SharedObject::getLocal(SettingsStore::kStoreName);
        so->data() = properties;
        ASSERT_TRUE(so->flush());
    }
    // Describes a desktop player on Windows with a mouse. It takes effect only when passed to
    // useCapabilities before a launch.
    rt::Capabilities windowsComputer() {
        rt::Capabilities caps;
        caps.playerType = "Desktop";
        caps.manufacturer = "Hogpile Windows";
        caps.os = "Windows 10";
        caps.hasMouseCursor = true;
        return caps;
    }
};

// A page wrapper's preferences, kept by the test across runs. The wrapper
// bridge itself comes later; its two settings calls are all this needs.
struct WrapperPrefs {
    // The text the wrapper holds between runs; the empty text stands for a wrapper that has saved
    // nothing yet.
    std::string text;
    // While false, a save is refused and both the text and the count stay as they were.
    bool takes = true;
    // Counts accepted saves only, so 0 also fits a run whose saves were all refused.
    int saves = 0;
};

class WrappedHogpile : public Hogpile {
public:
    // Static because the launch creates the application and may load the preferences before the
    // test gets hold of the object. It must point at a live WrapperPrefs before a launch, since
    // the overrides use it unchecked.
    static inline WrapperPrefs* prefs = nullptr;
    bool settingsInPageWrapper() const override { return true; }
    std::optional<std::string> wrapperLoadPrefs() override { return prefs->text; }
    bool wrapperSavePrefs(const std::string& text) override {
        if (!prefs->takes) return false;
        prefs->text = text;
        ++prefs->saves;
        return true;
    }
};

Value leader(const std::string& name, int score, int weight) {
    return Value::object({{"name", name}, {"score", score}, {"weight", weight}});
}

TEST_F(HogpileSettings, AFirstStartFindsTheDefaults) {
    auto a = launchAndStart();
    EXPECT_EQ(a->getSettingsData(), Value::object());
    EXPECT_TRUE(a->soundEnabled);
    EXPECT_DOUBLE_EQ(a->lastVolume, 0.7);
    EXPECT_EQ(a->m_userName, "Farmer");
    EXPECT_EQ(a->m_userNameLc, "Farmer");
    // The farm text opens with one letter, seven digits for the number of pigs and nine for their
    // total weight. An empty farm is thus T followed by sixteen zeros.
    EXPECT_EQ(a->pigsString, "T0000000000000000");
    EXPECT_EQ(a->bestScore, 0);
    EXPECT_EQ(a->losses, 0);
    EXPECT_EQ(a->getGamesAtLocation(), 0);
    // The application runs in some language, but a first start leaves no saved choice behind.
    EXPECT_FALSE(a->savedSetting("language"));
}

TEST_F(HogpileSettings, WhatOneRunSavesTheNextReads) {
    auto a = launchAndStart();
    a->m_userName = a->m_userNameLc = "Big Al";
    a->pigsString = "T0000002000000110";
    a->bestScore = 1200;
    a->losses = 3;
    a->soundEnabled = false;
    a->lastVolume = 0.35;
    a->saveOfflineSettings();
    a->lang = "de";
    a->saveLanguage();
    a->setGamesAtLocation(4);
    // This changes the settings in memory only; the saveSettingsData call below brings it to the
    // store. The names hold markup characters to prove that they survive the trip through XML.
    a->getSettingsData()["leaderBoard"] =
        Value::array({leader("Al & Bo", 300, 57), leader("<script>", 200, 12), leader("a<b&c>d", 100, 3)});
    ASSERT_TRUE(a->saveSettingsData(a->currentSettingsObject));
    // Taken while the application is alive, because its settings object is out of reach once the
    // run has ended.
    const std::string lastDocument = Hogpile::settingsAsXML(a->currentSettingsObject);
    endRun();
    EXPECT_EQ(storedProperties().get(SettingsStore::kDocumentProperty)->asString(), lastDocument)
        << "every save writes the whole document";

    auto b = launchAndStart();
    EXPECT_EQ(b->m_userName, "Big Al");
    EXPECT_EQ(b->m_userNameLc, "Big Al");
    EXPECT_EQ(b->pigsString, "T0000002000000110");
    EXPECT_EQ(b->bestScore, 1200);
    EXPECT_EQ(b->losses, 3);
    EXPECT_FALSE(b->soundEnabled);
    EXPECT_DOUBLE_EQ(b->lastVolume, 0.35);
    EXPECT_EQ(b->savedSetting("language"), "de");
    EXPECT_EQ(b->getGamesAtLocation(), 4);
    // The last player is stored in escaped form, with %20 for the space, while m_userName holds
    // the plain name.
    EXPECT_EQ(b->savedSetting("lastPlayer"), "Big%20Al");
    const Value* board = b->getSettingsData().get("leaderBoard");
    ASSERT_TRUE(board);
    ASSERT_EQ(board->size(), 3u);
    EXPECT_EQ(board->at(0).get("name")->asString(), "Al & Bo");
    EXPECT_EQ(board->at(1).get("name")->asString(), "<script>");
    EXPECT_EQ(board->at(2).get("name")->asString(), "a<b&c>d");
    EXPECT_EQ(board->at(2).get("score")->asString(), "100") << "numbers read back as text";
}

TEST_F(HogpileSettings, AStoredFarmIsNormalisedAndItsFairAndHeadAreRead) {
    auto a = launchAndStart();
    a->m_userName = a->m_userNameLc = "Big Al";
    // A progress block caught inside the string, before two pigs.
    a->pigsString = "H0000002000000225" "R001234057003002R" "42180" "31045";
    a->saveOfflineSettings();
    endRun();

    auto b = launchAndStart();
    EXPECT_EQ(b->pigsString, "H0000002000000225" "42180" "31045") << "the block taken out";
    EXPECT_EQ(b->pigCount, 2);
    EXPECT_EQ(b->totWeight, 225);
    // The leading letter decides the location: H gives 1 here and K gives 2 in the third run, with
    // the saved maximum one higher each time.
    EXPECT_EQ(b->currentLocation, 1);
    EXPECT_EQ(b->savedMaxLocation, 2);
    // The seven count characters are now 00x0002. Reading stops at the x, so the count is 0
    // although a pig follows, and the head is rewritten with seven zeros. The weight field is
    // intact and stays 225.
    b->pigsString = "K00x0002000000225" "42180";
    b->saveOfflineSettings();
    endRun();

    auto c = launchAndStart();
    EXPECT_EQ(c->pigsString, "K0000000000000225" "42180") << "the count read up to its first other character";
    EXPECT_EQ(c->pigCount, 0);
    EXPECT_EQ(c->totWeight, 225);
    EXPECT_EQ(c->currentLocation, 2);
    EXPECT_EQ(c->savedMaxLocation, 3);
}

TEST_F(HogpileSettings, PlayersWhoseNamesDifferInCaseOrHoldOddCharactersKeepTheirOwnKeys) {
    auto a = launchAndStart();
    // The first two names differ in case alone. The others hold characters that need care in a key
    // or in XML: plus, slash, percent, at sign, star, and letters and an emoji of several UTF-8
    // bytes.
    const std::vector<std::pair<std::string, int>> players = {
        {"Big Al", 10}, {"big al", 20}, {"2 Fast+Furious/50%", 30}, {"\xC3\x89lise@farm*", 40},
        {"\xF0\x9F\x90\x96 Oink", 50}};
    for (auto& [name, score] : players) {
        a->m_userName = a->m_userNameLc = name;
        a->bestScore = score;
        a->losses = score / 10;
        // Pads the score to seven digits, so each player gets a farm text of their own. A score of
        // 10 gives T, 00000, 10 and nine zeros: T0000010000000000, ten pigs of weight 0.
        a->pigsString = "T" + std::string(7 - std::to_string(score).size(), '0') + std::to_string(score) +
                        "000000000";
        a->saveOfflineSettings();
        a->setGamesAtLocation(score + 1);
    }
    auto b = restart();
    for (auto& [name, score] : players) {
        b->m_userName = b->m_userNameLc = name;
        // With true the settings are read for the name just set. Without the argument, as after
        // the loop, the stored last player replaces that name.
        b->getOfflineSettings(true);
        EXPECT_EQ(b->m_userName, name);
        EXPECT_EQ(b->bestScore, score) << name;
        EXPECT_EQ(b->losses, score / 10) << name;
        EXPECT_EQ(b->getGamesAtLocation(), score + 1) << name;
    }
    // The last one saved is the one the next start takes.
    b->getOfflineSettings();
    EXPECT_EQ(b->m_userName, players.back().first);
}

TEST_F(HogpileSettings, APlayerWithoutAFarmStartsAfreshWhateverScoresAreStored) {
    // Scores for Al are stored but no AlpigsString. The missing farm decides: 77 and 2 are ignored
    // and both values start at 0.
    putInStore(Value::object({{"lastPlayer", "Al"}, {"AlbestScore", 77}, {"Allosses", 2}}));
    auto a = launchAndStart();
    EXPECT_EQ(a->m_userName, "Al");
    EXPECT_EQ(a->pigsString, "T0000000000000000");
    EXPECT_EQ(a->bestScore, 0);
    EXPECT_EQ(a->losses, 0);
}

TEST_F(HogpileSettings, APlayerNamedNullIsNotRememberedAsTheLastPlayer) {
    auto a = launchAndStart();
    // The name equals the word for no value. Its farm and score are saved under it, yet the next
    // start must come up with the default player.
    a->m_userName = a->m_userNameLc = "null";
    a->bestScore = 99;
    a->pigsString = "T0000001000000020";
    a->saveOfflineSettings();
    auto b = restart();
    EXPECT_EQ(b->m_userName, "Farmer");
    EXPECT_EQ(b->pigsString, "T0000000000000000");
    EXPECT_EQ(b->bestScore, 0);
}

TEST_F(HogpileSettings, TheOlderLayoutIsReadAndTheFirstSaveAddsTheDocument) {
    // The older layout keeps each setting as its own property, with per-player keys made of the
    // escaped name and the field. The losses are a text here and the best score a number, and both
    // must be read as numbers.
    putInStore(Value::object({{"soundEnabled", false},
                              {"lastPlayer", "Big%20Al"},
                              {"volume", 0.4},
                              {"language", "fr"},
                              {"Big%20AlpigsString", "T0000001000000020"},
                              {"Big%20AlbestScore", 77},
                              {"Big%20Allosses", "2"}}));
    auto a = launchAndStart();
    EXPECT_FALSE(a->soundEnabled);
    EXPECT_EQ(a->m_userName, "Big Al");
    EXPECT_EQ(a->pigsString, "T0000001000000020");
    EXPECT_EQ(a->bestScore, 77);
    EXPECT_EQ(a->losses, 2);
    EXPECT_DOUBLE_EQ(a->lastVolume, 0.4);
    a->lastVolume = 0.5;
    a->saveVolume();
    endRun();
    Value stored = storedProperties();
    EXPECT_TRUE(stored.has(SettingsStore::kDocumentProperty));
    EXPECT_EQ(stored.get("volume")->asNumber(), 0.4) << "the older properties stay untouched";
    auto b = launchAndStart();
    // Both layouts now hold a volume, 0.4 in the old property and 0.5 in the document. The
    // document wins.
    EXPECT_DOUBLE_EQ(b->lastVolume, 0.5);
    EXPECT_EQ(b->m_userName, "Big Al");
    EXPECT_EQ(b->savedSetting("language"), "fr");
}

TEST_F(HogpileSettings, AnUnreadableDocumentIsKeptAsideAndTheRunStartsFromTheDefaults) {
    // Cut off inside the volume element. The last player before the cut is complete, but nothing
    // is taken from a document that cannot be parsed as a whole.
    const std::string broken = "<settings><lastPlayer>Big%20Al</lastPlayer><volume>0.2";
    putInStore(Value::object({{SettingsStore::kDocumentProperty, broken}}));
    auto a = launchAndStart();
    EXPECT_EQ(a->m_userName, "Farmer");
    EXPECT_DOUBLE_EQ(a->lastVolume, 0.7);
    EXPECT_TRUE(log.contains("is kept aside in \"xmlSettingsUnreadable\"")) << ::testing::PrintToString(log.lines);
    a->lastVolume = 0.6;
    a->saveVolume();
    endRun();
    Value stored = storedProperties();
    EXPECT_EQ(*stored.get(SettingsStore::kKeptAsideProperty), Value::array({broken}));
    auto b = launchAndStart();
    EXPECT_DOUBLE_EQ(b->lastVolume, 0.6);
}

TEST_F(HogpileSettings, ARefusedWriteIsReportedAndTheNextSaveWritesEverything) {
    SharedObject::setLockWaitForTesting(0);
    auto a = launchAndStart();
    // Taken after the launch, so the start still reads the store normally and only the saves meet
    // the lock.
    StoreLock other(SharedObject::defaultDatabase());
    a->lastVolume = 0.3;
    a->saveVolume();
    EXPECT_FALSE(a->settingsSaved());
    EXPECT_TRUE(log.contains("refused the settings"));
    EXPECT_FALSE(a->saveSettingsData(a->currentSettingsObject)) << "never reported done";
    other.release();

    // Only the language changes here, but the save also carries the volume of 0.3 that was refused
    // before.
    a->lang = "fr";
    a->saveLanguage();
    EXPECT_TRUE(a->settingsSaved());
    auto b = restart();
    EXPECT_DOUBLE_EQ(b->lastVolume, 0.3);
    EXPECT_EQ(b->savedSetting("language"), "fr");
}

TEST_F(HogpileSettings, FullScreenKeysAndTheirRestoreOnAComputer) {
    auto a = launchAndStart();
    a->useFullScreenScaled = false;
    a->saveFullScreenMode(true);
    EXPECT_EQ(a->savedSetting("scaledfs"), "0");
    EXPECT_EQ(a->savedSetting("fullscreen"), "1");
    // The scaled flag is changed before leaving full screen to show that this save writes
    // fullscreen alone: scaledfs stays at 0 from the first save.
    a->useFullScreenScaled = true;
    a->saveFullScreenMode(false);
    EXPECT_EQ(a->savedSetting("fullscreen"), "0");
    EXPECT_EQ(a->savedSetting("scaledfs"), "0") << "leaving full screen keeps the kind";
    endRun();

    // Set between the two runs, since the launch itself restores the window mode; no first screen
    // is needed for the checks below.
    useCapabilities(windowsComputer());
    auto b = launch();
    EXPECT_TRUE(b->isApp);
    EXPECT_FALSE(b->useFullScreenScaled);
    EXPECT_FALSE(b->isFullScreen()) << "the saved window mode";
}

TEST_F(HogpileSettings, ASavedVolumeThatIsNoNumberLeavesTheDefault) {
    // The document is well formed and only the value is bad, so it is not put aside; the volume
    // alone falls back to 0.7.
    putInStore(Value::object({{SettingsStore::kDocumentProperty, "<settings><volume>loud</volume></settings>"}}));
    auto a = launchAndStart();
    EXPECT_DOUBLE_EQ(a->lastVolume, 0.7);
    EXPECT_TRUE(log.contains("\"volume\" holds \"loud\", not a volume"));
}

TEST_F(HogpileSettings, PerPlayerRecordsArePresentOnlyAsNonEmptyTexts) {
    auto a = launchAndStart();
    a->m_userName = a->m_userNameLc = "Big Al";
    EXPECT_FALSE(a->playerRecord(a->ripName));
    a->setPlayerRecord(a->ripName, "R001234057003002005001R");
    a->setPlayerRecord(a->lrcName, "R001234057003002R");
    EXPECT_EQ(a->playerSettingsKey(a->ripName), "Big%20AlroundInProgressX");
    EXPECT_EQ(a->playerRecord(a->ripName), "R001234057003002005001R");
    EXPECT_FALSE(a->playerRecord(a->ripName, std::string("big al")));
    // The empty text is how a record is cleared. The key stays in memory for this run, but
    // playerRecord treats it as absent, and the next run no longer finds it.
    a->setPlayerRecord(a->lrcName, "");
    EXPECT_FALSE(a->playerRecord(a->lrcName));
    EXPECT_TRUE(a->getSettingsData().has("Big%20AllastRoundCompletedX")) << "cleared, as the empty text";
    auto b = restart();
    EXPECT_FALSE(b->getSettingsData().has("Big%20AllastRoundCompletedX")) << "and absent after a restart";
    EXPECT_EQ(b->playerRecord(b->ripName, std::string("Big Al")), "R001234057003002005001R");
}

// Supplies the preferences that WrappedHogpile reads. The pointer is set in the constructor, ahead
// of any launch, and cleared in the destructor so that it does not outlive the member it points
// to.
class HogpileSettingsInAWrapper : public HogpileSettings {
protected:
    HogpileSettingsInAWrapper() { WrappedHogpile::prefs = &wrapper; }
    ~HogpileSettingsInAWrapper() override { WrappedHogpile::prefs = nullptr; }
    std::shared_ptr<Hogpile> startWrapped() {
        auto a = launch<WrappedHogpile>();
        EXPECT_TRUE(reachFirstScreen(*a));
        return a;
    }
    WrapperPrefs wrapper;
};

TEST_F(HogpileSettingsInAWrapper, TheWrappersPreferencesHoldTheDocumentAndTheStoreIsLeftAlone) {
    // An XML element name cannot hold a percent sign, so it is written as _x25_.
    // Big_x25_20AlpigsString therefore stands for the key Big%20AlpigsString.
    wrapper.text = "<settings><lastPlayer>Big%20Al</lastPlayer><volume>0.45</volume>"
                   "<Big_x25_20AlpigsString>T0000001000000020</Big_x25_20AlpigsString></settings>";
    auto a = startWrapped();
    EXPECT_EQ(a->m_userName, "Big Al");
    EXPECT_DOUBLE_EQ(a->lastVolume, 0.45);
    EXPECT_EQ(a->pigsString, "T0000001000000020");
    a->lastVolume = 0.55;
    a->saveVolume();
    EXPECT_TRUE(a->settingsSaved());
    EXPECT_EQ(wrapper.text, Hogpile::settingsAsXML(a->currentSettingsObject));
    endRun();
    EXPECT_FALSE(storedProperties().has(SettingsStore::kDocumentProperty));
    auto b = startWrapped();
    EXPECT_DOUBLE_EQ(b->lastVolume, 0.55);
}

TEST_F(HogpileSettingsInAWrapper, AnEmptyWrapperTextIsAFirstStart) {
    auto a = startWrapped();
    EXPECT_EQ(a->getSettingsData(), Value::object());
    EXPECT_EQ(a->m_userName, "Farmer");
    // An empty text must not be mistaken for an unreadable document, which would leave a trace.
    EXPECT_FALSE(log.contains("no settings document"));
}

TEST_F(HogpileSettingsInAWrapper, ARefusingWrapperIsNeverReportedDoneAndGetsTheWholeDocumentNextTime) {
    auto a = startWrapped();
    wrapper.takes = false;
    a->lang = "ne";
    a->saveLanguage();
    EXPECT_FALSE(a->settingsSaved());
    EXPECT_TRUE(log.contains("did not take the settings"));
    wrapper.takes = true;
    a->lastVolume = 0.2;
    a->saveVolume();
    EXPECT_TRUE(a->settingsSaved());
    // The comma operator finishes endRun before startWrapped begins, so the new run reads the
    // wrapper's text after the old one is gone.
    auto b = (endRun(), startWrapped());
    EXPECT_EQ(b->savedSetting("language"), "ne");
    EXPECT_DOUBLE_EQ(b->lastVolume, 0.2);
}

TEST_F(HogpileSettingsInAWrapper, AnUnreadableWrapperTextIsReplacedOnlyOnceItsCopyIsStored) {
    const std::string broken = "<settings><lastPlayer>Big%20Al";
    wrapper.text = broken;
    // The local store is locked by another process for this whole run: the
    // copy cannot be kept, so the wrapper's text must stay as it is.
    SharedObject::setLockWaitForTesting(0);
    // Locked before the launch, unlike in the refused write test, because the copy of the
    // unreadable text has to fail from the start.
    StoreLock other(SharedObject::defaultDatabase());
    auto a = startWrapped();
    EXPECT_EQ(a->m_userName, "Farmer");
    a->saveVolume();
    EXPECT_FALSE(a->settingsSaved());
    EXPECT_EQ(wrapper.text, broken);
    EXPECT_EQ(wrapper.saves, 0);
    EXPECT_TRUE(log.contains("could not be stored yet"));
    endRun();
    other.release();

    // A later run with a store it can use (this process keeps the locked
    // database open, so it moves to a fresh folder) keeps the copy first;
    // only then may the wrapper take a new document.
    rt::AppFolders::setStorage(dir / "storage-later");
    auto b = startWrapped();
    b->lastVolume = 0.9;
    b->saveVolume();
    EXPECT_TRUE(b->settingsSaved());
    EXPECT_NE(wrapper.text, broken);
    endRun();
    // Reads the store in the new folder, where the second run put its copy before it replaced the
    // wrapper's text.
    EXPECT_EQ(*storedProperties().get(SettingsStore::kKeptAsideProperty), Value::array({broken}));
}

}  // namespace
}  // namespace shelltest
