// The county fairs on a launched application over the built main art: the
// fair letter written by setLocation and read by findCurrentLocation, the
// qualifying weights, the move-on count stored per player, the play
// screen's background of the fair, and the map (its texts, road and
// markers, the markers deaf to the mouse, the farm music, closing and the
// teardown), with hostile stored letters and counts.
#include "ShellFixture.h"
#include "farm/FarmString.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "rounds/fpClient.h"
#include "shell/sound/hpAudio.h"

namespace shelltest {
namespace {

// A farm of that letter, pig count and total weight, with no pig records
// (the head is all the fairs read).
std::string farmOf(char letter, int pigs, int weight) {
    std::string count = std::to_string(pigs), total = std::to_string(weight);
    return std::string(1, letter) + std::string(7 - count.size(), '0') + count + std::string(9 - total.size(), '0') +
           total;
}

rt::DisplayObjectPtr childOf(const Hogpile::Clip& parent, const std::string& name) {
    auto* box = dynamic_cast<rt::Container*>(parent.get());
    return box ? box->getChildByName(name) : nullptr;
}

std::string textIn(const Hogpile::Clip& parent, const std::string& name) {
    auto* t = dynamic_cast<rt::TextField*>(childOf(parent, name).get());
    return t ? t->text() : "(no " + name + ")";
}

std::string captionOf(mButton& button) {
    std::string caption = "(no caption)";
    mButton::getChildTextFields(&button, "button_txt", [&](rt::TextField& f) { caption = f.text(); });
    return caption;
}

class Fairs : public ShellTest {
protected:
    std::shared_ptr<Hogpile> started() {
        auto a = launchAndStart();
        a->endWelcomeScreen();
        if (a->welc && a->welc->parent()) a->welc->parent()->removeChild(a->welc.get());
        a->welc = nullptr;
        return a;
    }
    std::shared_ptr<Hogpile> restart() {
        if (app) app->dispose();
        app.reset();
        return started();
    }
    // A farm put in place as a load of the player would put it.
    static void useFarm(Hogpile& a, const std::string& farm) {
        a.pigsString = farm;
        a.findCurrentLocation();
        farm::PigCountWeight head;
        farm::getPigCountWeight(farm, head);
        a.pigCount = head.pigCount;
        a.totWeight = head.totWeight;
    }
    // The winner dialog's rule after a kept pig at a known fair: count the
    // game and, when it is time, move on (past the highest back to fair 0).
    static void keptPigGame(Hogpile& a) {
        if (!a.checkSwitchLocation()) return;
        const int next = a.currentLocation + 1;
        ASSERT_TRUE(a.setLocation(next > a.maxMapLocation() ? 0 : next));
    }
    std::shared_ptr<mButton> marker(Hogpile& a, int fair) {
        // The markers follow Continue in mapButtons, fairs 0 to 3 in order.
        EXPECT_EQ(a.mapButtons.size(), 5u);
        return a.mapButtons.size() == 5 ? a.mapButtons[static_cast<size_t>(fair) + 1] : nullptr;
    }
    // The winner dialog of a second kept pig (of 150) on a farm of that
    // total weight, stored, on the play screen; its opening played.
    fpClient* winnerDialogOf(Hogpile& a, int weight) {
        useFarm(a, farmOf('A', 2, weight));
        a.saveOfflineSettings();
        a.realInit();
        auto* engine = a.liveEngine();
        if (!engine) return nullptr;
        engine->pigWeight = 150;
        engine->secondEndOfRoundDialog();
        runtime->advance(1500);
        return engine;
    }
    void click(const rt::DisplayObjectPtr& target) {
        ASSERT_TRUE(target);
        clickMiddleOf(*target);
        runtime->advance(20);
    }
};

TEST_F(Fairs, TheFarmWeightQualifiesStrictlyAboveEachWeight) {
    struct Case {
        int weight, fair;
    } cases[] = {{0, 0},      {-500, 0},    {2000, 0},    {2001, 1},       {10000, 1},
                 {10001, 2},  {50000, 2},   {50001, 3},   {999999999, 3}};
    auto a = started();
    for (const Case& c : cases) {
        EXPECT_EQ(Hogpile::qualifyingFair(c.weight), c.fair) << c.weight;
        useFarm(*a, farmOf('A', 3, std::max(c.weight, 0)));
        EXPECT_EQ(a->maxMapLocation(), c.fair) << "read from the farm's head: " << c.weight;
        EXPECT_EQ(a->checkNewLocation(), c.fair > 0) << "fair 0 reached, weight " << c.weight;
    }
    // A damaged head reads as an empty farm: fair 0.
    useFarm(*a, "Axx");
    EXPECT_EQ(a->maxMapLocation(), 0);
    // A new fair is one above the highest reached, not above the current.
    useFarm(*a, farmOf('H', 9, 20000));  // at fair 1, fair 2 reached
    EXPECT_FALSE(a->checkNewLocation());
    useFarm(*a, farmOf('H', 9, 60000));
    EXPECT_TRUE(a->checkNewLocation());
}

TEST_F(Fairs, SetLocationWritesTheLetterAndFindCurrentLocationReadsIt) {
    // Every pair of current and highest fair: moved there, written, stored,
    // and read back by a later run.
    struct Case {
        int from, to;  // the highest reached first, then the fair moved to
        char letter;
    } cases[] = {{0, 0, 'A'}, {1, 1, 'B'}, {2, 2, 'C'}, {3, 3, 'D'}, {1, 0, 'E'},
                 {2, 0, 'G'}, {2, 1, 'H'}, {3, 0, 'I'}, {3, 1, 'J'}, {3, 2, 'K'}};
    for (const Case& c : cases) {
        auto a = started();
        useFarm(*a, farmOf('T', 40, 60000) + "42180");
        a->saveOfflineSettings();  // the player as a finished game leaves it
        ASSERT_TRUE(a->setLocation(c.from));
        ASSERT_TRUE(a->setLocation(c.to));
        EXPECT_EQ(a->pigsString, std::string(1, c.letter) + farmOf('T', 40, 60000).substr(1) + "42180")
            << "only the letter changes";
        EXPECT_EQ(a->currentLocation, c.to);
        EXPECT_EQ(a->savedMaxLocation, c.from);
        auto b = restart();
        EXPECT_EQ(b->pigsString[0], c.letter) << "stored with the farm";
        EXPECT_EQ(b->currentLocation, c.to) << c.letter;
        EXPECT_EQ(b->savedMaxLocation, c.from) << c.letter;
        if (app) app->dispose();
        app.reset();
    }
}

TEST_F(Fairs, AFairAboveTheQualifyingOneIsRefusedAndNothingChanges) {
    auto a = started();
    useFarm(*a, farmOf('C', 12, 20000));  // fair 2 reached and qualifying
    a->gamesAtCurrentLocation = 2;
    a->setGamesAtLocation(2);
    const std::string before = a->pigsString;
    for (int fair : {3, 4, -1}) {
        EXPECT_FALSE(a->setLocation(fair)) << fair;
        EXPECT_EQ(a->pigsString, before);
        EXPECT_EQ(a->currentLocation, 2);
        EXPECT_EQ(a->savedMaxLocation, 2);
        EXPECT_EQ(a->gamesAtCurrentLocation, 2);
        EXPECT_EQ(a->getGamesAtLocation(), 2);
    }
    // Normalising and the game's own writes of the farm leave the letter.
    a->pigsString = "K" + before.substr(1) + "R001234057003002R";
    a->fixupPigsString();
    farm::cutTrailingRoundRecord(a->pigsString);
    a->pigsString = farm::appendKeptPig(a->pigsString, 4, 1, 150);
    EXPECT_EQ(a->pigsString[0], 'K');
}

TEST_F(Fairs, TheMoveOnCountIsThreeAtALowerFairAndFiveAtTheHighest) {
    auto a = started();
    // Only fair 0 qualifies: nothing is counted.
    useFarm(*a, farmOf('A', 5, 2000));
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(a->checkSwitchLocation());
    EXPECT_EQ(a->gamesAtCurrentLocation, 0);
    EXPECT_EQ(a->getGamesAtLocation(), 0);

    // Fair 2 qualifies, the player at fair 0 (with fair 2 reached).
    useFarm(*a, farmOf('G', 20, 10001));
    std::vector<int> fairs;
    for (int game = 0; game < 11; ++game) {
        keptPigGame(*a);
        fairs.push_back(a->currentLocation);
    }
    EXPECT_EQ(fairs, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 0}))
        << "three games at fairs 0 and 1, five at the highest, then back to fair 0";
    EXPECT_EQ(a->pigsString[0], 'G');
    EXPECT_EQ(a->gamesAtCurrentLocation, 0);

    // The count is the player's, stored at every game and read by a later run.
    keptPigGame(*a);
    keptPigGame(*a);
    EXPECT_EQ(a->gamesAtCurrentLocation, 2);
    a->saveOfflineSettings();
    auto b = restart();
    EXPECT_EQ(b->gamesAtCurrentLocation, 2);
    EXPECT_EQ(b->currentLocation, 0);
    keptPigGame(*b);
    EXPECT_EQ(b->currentLocation, 1) << "the third game moves on, counting the stored two";
    EXPECT_EQ(b->getGamesAtLocation(), 0);
}

TEST_F(Fairs, HostileStoredLettersAndCountsReadAsDefaultsWithATrace) {
    auto a = started();
    for (char letter : {'F', 'f', 'd', '?', 'Z', '\x01'}) {
        log.lines.clear();
        useFarm(*a, farmOf(letter, 3, 60000));
        EXPECT_EQ(a->currentLocation, 0) << letter;
        EXPECT_EQ(a->savedMaxLocation, 0) << letter;
        EXPECT_TRUE(log.contains("names no fair")) << letter;
    }
    log.lines.clear();
    useFarm(*a, farm::kNewFarm);
    EXPECT_FALSE(log.contains("names no fair")) << "the new farm's T is meant";

    // Stored counts that are no number, or out of range.
    useFarm(*a, farmOf('A', 3, 3000));  // fair 1 qualifies, the player at fair 0
    struct Case {
        rt::Value stored;
        int counted;  // the count after one more game
        bool movesOn;
    } cases[] = {{rt::Value("lots"), 1, false}, {rt::Value(-40), 1, false}, {rt::Value(1000000), 6, true},
                 {rt::Value(2147483647), 6, true}, {rt::Value("2"), 3, true}};
    for (const Case& c : cases) {
        log.lines.clear();
        a->getSettingsData()[a->playerSettingsKey("gamesAtLocation")] = c.stored;
        a->gamesAtCurrentLocation = a->getGamesAtLocation();
        const bool moved = a->checkSwitchLocation();
        EXPECT_EQ(moved, c.movesOn) << c.stored.debugString();
        EXPECT_EQ(a->gamesAtCurrentLocation, c.counted) << c.stored.debugString();
        EXPECT_EQ(a->getGamesAtLocation(), c.counted) << "stored again, readable";
        if (c.stored.isNumber() && c.stored.asNumber() > 5) {
            EXPECT_TRUE(log.contains("out of range"));
        }
        if (c.stored.isString() && c.stored.asString() == "lots") {
            EXPECT_TRUE(log.contains("not a count"));
        }
    }
}

TEST_F(Fairs, TheBackgroundFollowsTheFairOnThePlayScreen) {
    for (bool phone : {false, true}) {
        if (phone) useProfile(rt::DeviceProfile::AndroidPhone);
        auto a = started();
        useFarm(*a, farmOf('A', 30, 60000));
        a->realInit();
        ASSERT_TRUE(a->bg);
        const std::string suffix = phone ? "PH" : "";
        EXPECT_EQ(a->bg->className(), "Bkgnd1" + suffix);
        const int at = a->display->getChildIndex(a->bg.get());
        const int pieces = a->display->numChildren();
        for (int fair : {2, 3, 0}) {
            ASSERT_TRUE(a->setLocation(fair));
            ASSERT_TRUE(a->bg);
            EXPECT_EQ(a->bg->className(), "Bkgnd" + std::to_string(fair + 1) + suffix);
            EXPECT_EQ(a->display->getChildIndex(a->bg.get()), at) << "in the old one's place";
            EXPECT_EQ(a->display->numChildren(), pieces) << "the old one gone";
        }
        const auto kept = a->bg;
        ASSERT_TRUE(a->setLocation(0));
        EXPECT_EQ(a->bg, kept) << "the same fair keeps its clip";
        int backgrounds = 0;
        for (auto& c : a->display->children()) backgrounds += c->className().rfind("Bkgnd", 0) == 0;
        EXPECT_EQ(backgrounds, 1);
        if (app) app->dispose();
        app.reset();
    }
}

TEST_F(Fairs, TheMapAnnouncesTheFairWithItsRoadAndMarkers) {
    auto a = started();
    struct Case {
        int weight;
        int fair;
        std::string heading, body;
    } cases[] = {
        {20000, 2, "You've been invited to the next fair!",
         "You have raised enough excellent pigs to qualify for the Pietrain County fair!"},
        {60000, 3, "You've been invited to the next fair!",
         "You have raised enough excellent pigs to qualify for the Duroc County fair!"},
        {2001, 1, "You've been invited to the next fair!",
         "You have raised enough excellent pigs to qualify for the Chester County fair!"},
        {100, 0, "Good luck at the fair!",
         "You're qualified for the Hampshire County fair. When you've raised enough excellent pigs, you will "
         "qualify for the Chester County fair!"},
    };
    for (const Case& c : cases) {
        useFarm(*a, farmOf('A', 4, c.weight));
        a->showMap();
        ASSERT_TRUE(a->theMap) << c.fair;
        EXPECT_EQ(a->theMap->className(), "map");
        EXPECT_TRUE(a->theMap->stage()) << "on the stage";
        EXPECT_EQ(textIn(a->theMap, "hdr_txt"), c.heading);
        EXPECT_EQ(textIn(a->theMap, "body_txt"), c.body);
        int roads = 0;
        for (auto& child : std::dynamic_pointer_cast<rt::Container>(a->theMap)->children())
            if (child->className().rfind("road", 0) == 0) {
                ++roads;
                EXPECT_EQ(child->className(), "road" + std::to_string(c.fair + 1));
            }
        EXPECT_EQ(roads, 1);
        for (int fair = 0; fair < 4; ++fair) {
            auto m = marker(*a, fair);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->getPushed(), fair == c.fair) << "fair " << c.fair << " marker " << fair;
            EXPECT_EQ(m->isEnabled(), fair <= c.fair) << "fair " << c.fair << " marker " << fair;
        }
        for (int fair = 0; fair < 4; ++fair) EXPECT_EQ(captionOf(*marker(*a, fair)), Hogpile::cfNames[fair]);
        a->dismissMap();
        EXPECT_FALSE(a->theMap);
    }
}

TEST_F(Fairs, TheMarkersTakeNoMouseAndContinueClosesTheMapOnce) {
    auto a = started();
    useFarm(*a, farmOf('A', 4, 20000));
    int closed = 0;
    a->showMap([&] { ++closed; });
    ASSERT_TRUE(a->theMap);
    std::weak_ptr<rt::DisplayObject> mapGone = a->theMap;
    std::vector<std::weak_ptr<mButton>> buttonsGone(a->mapButtons.begin(), a->mapButtons.end());
    // A second showMap while it is shown does nothing.
    auto first = a->theMap;
    a->showMap([&] { closed += 100; });
    EXPECT_EQ(a->theMap, first);
    EXPECT_EQ(a->mapButtons.size(), 5u);

    for (int fair = 0; fair < 4; ++fair) {
        auto m = marker(*a, fair);
        const bool pushed = m->getPushed();
        const rt::Rect r = m->getBounds(&stage());
        rt::DisplayObject* hit = stage().hitTarget(r.x + r.width / 2, r.y + r.height / 2);
        for (rt::DisplayObject* o = hit; o; o = o->parent())
            EXPECT_NE(o, m.get()) << "the press at marker " << fair << " reaches no marker";
        click(m);
        EXPECT_EQ(m->getPushed(), pushed) << "marker " << fair << " keeps its look";
        EXPECT_TRUE(a->theMap) << "marker " << fair << " closes nothing";
    }
    EXPECT_EQ(closed, 0);
    click(a->mapButtons[0]);  // Continue
    EXPECT_FALSE(a->theMap);
    EXPECT_EQ(closed, 1) << "the function handed over runs once";
    a->dismissMap();
    runtime->advance(2000);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(a->mapButtons.empty());
    EXPECT_FALSE(a->postMapFunc);
    // Nothing (a timer, a controller, a listener) still holds the map or its buttons.
    first.reset();
    EXPECT_TRUE(mapGone.expired());
    for (auto& b : buttonsGone) EXPECT_TRUE(b.expired());
}

TEST_F(Fairs, TheFarmMusicLoopsOnlyWhileNothingElseLoops) {
    auto a = started();
    ASSERT_TRUE(a->sound);
    useFarm(*a, farmOf('A', 4, 20000));
    // Nothing loops: the map starts the farm music and stops it.
    ASSERT_FALSE(a->sound->looping());
    a->showMap();
    ASSERT_EQ(a->sound->loops().size(), 1u);
    EXPECT_EQ(a->sound->loops().back().second, "farmMusic");
    a->dismissMap();
    EXPECT_FALSE(a->sound->looping());

    // Music of a screen loops: the map leaves it and stops nothing of it.
    a->sound->loop("IntroGAME_LOOP");
    a->showMap();
    ASSERT_EQ(a->sound->loops().size(), 1u);
    EXPECT_EQ(a->sound->loops().back().second, "IntroGAME_LOOP");
    a->dismissMap();
    ASSERT_EQ(a->sound->loops().size(), 1u);
    EXPECT_EQ(a->sound->loops().back().second, "IntroGAME_LOOP");
    a->sound->deloop();

    // The game's teardown takes the map and its music down without calling
    // the function of the game that is gone.
    int closed = 0;
    a->showMap([&] { ++closed; });
    a->cleanupForRelaunch();
    EXPECT_FALSE(a->theMap);
    EXPECT_FALSE(a->sound->looping());
    EXPECT_EQ(closed, 0);
}

TEST_F(Fairs, ThePhoneTakesItsFormAndMissingKeysTheBuiltInTexts) {
    useProfile(rt::DeviceProfile::AndroidPhone);
    auto a = started();
    useFarm(*a, farmOf('A', 4, 20000));
    a->showMap();
    ASSERT_TRUE(a->theMap);
    EXPECT_EQ(a->theMap->className(), "mapPH");
    ASSERT_TRUE(a->localizeString("fairName2"));
    EXPECT_EQ(textIn(a->theMap, "body_txt"), *a->localizeString("mapbody_txt", {*a->localizeString("fairName2")}));
    a->dismissMap();

    // Without the string table every text is the built-in English.
    a->loc = nullptr;
    useFarm(*a, farmOf('A', 4, 900));
    a->showMap();
    ASSERT_TRUE(a->theMap);
    EXPECT_EQ(textIn(a->theMap, "hdr_txt"), "Good luck at the fair!");
    EXPECT_EQ(textIn(a->theMap, "body_txt"),
              "You're qualified for the Hampshire County fair. When you've raised enough excellent pigs, you will "
              "qualify for the Chester County fair!");
    for (int fair = 0; fair < 4; ++fair) EXPECT_EQ(captionOf(*marker(*a, fair)), Hogpile::cfNames[fair]);
    a->dismissMap();
}

TEST_F(Fairs, TheWinnerDialogOfANewFairMovesThereAndItsContinueOpensTheMap) {
    auto a = started();
    auto* engine = winnerDialogOf(*a, 2500);  // the kept pig lifted the farm past 2000
    ASSERT_TRUE(engine);
    ASSERT_TRUE(engine->isWinnerDlg());
    EXPECT_EQ(a->pigsString[0], 'B') << "the fair switches as the dialog opens";
    EXPECT_EQ(a->currentLocation, 1);
    EXPECT_EQ(a->savedMaxLocation, 1);
    ASSERT_TRUE(a->bg);
    EXPECT_EQ(a->bg->className(), "Bkgnd2");
    EXPECT_FALSE(a->theMap) << "the map waits for Continue";
    auto farm = engine->dialogButtons.find("farm_mBtn");
    ASSERT_NE(farm, engine->dialogButtons.end());
    click(farm->second);
    ASSERT_TRUE(a->theMap) << "Continue opens the map";
    EXPECT_EQ(textIn(a->theMap, "body_txt"),
              "You have raised enough excellent pigs to qualify for the Chester County fair!");
    EXPECT_TRUE(marker(*a, 1)->getPushed());
    click(a->mapButtons[0]);
    EXPECT_FALSE(a->theMap);
    EXPECT_TRUE(engine->isWinnerDlg()) << "the winner dialog stays, its buttons back";
    EXPECT_EQ(a->getGamesAtLocation(), 0);
}

// Pictures to look at: the winner dialog of a new fair, then its map, for
// each fair reached, in every edition (standard, large, dual screen, phone)
// and in English and German. HOGPILE_MAP_SHOTS names the folder. The
// program movie, which picks the large edition, is read once a context,
// so the large edition has a test of its own.
struct MapEdition {
    const char* name;
    rt::DeviceProfile profile;
    bool large;
};

class MapPictures : public Fairs {
protected:
    void picturesOf(const std::vector<MapEdition>& editions) {
        const char* dir = std::getenv("HOGPILE_MAP_SHOTS");
        if (!dir) GTEST_SKIP() << "HOGPILE_MAP_SHOTS=DIR writes the pictures";
        for (const char* language : {"en", "de"}) {
            std::optional<SystemLanguages> german;
            if (std::string(language) == "de") german.emplace(Env{{"LANGUAGE", "de_DE"}, {"LANG", "de_DE.UTF-8"}});
            for (const MapEdition& e : editions) picturesOf(e, std::string(dir) + "/map-" + language + "-" + e.name);
        }
    }
    void picturesOf(const MapEdition& e, const std::string& prefix) {
        useProfile(e.profile);
        if (e.large) {
            useInstallWithout({"program.reel"});
            installCopy("hogpile_LRG.reel", "program.reel");  // authored 1024 wide
            stage().setStageSize(1024, 728);
        }
        for (int weight : {2500, 12000, 60000}) {
            auto a = started();
            EXPECT_EQ(a->useLargeArtwork, e.large);
            auto* engine = winnerDialogOf(*a, weight);
            ASSERT_TRUE(engine);
            const std::string name = prefix + "-" + std::to_string(a->maxMapLocation());
            auto shot = [&](const std::string& what) {
                runtime->advance(1);
                auto pic = rt::takeScreenshot(stage());
                ASSERT_TRUE(pic && pic->savePng(name + what + ".png")) << name << what;
            };
            if (weight == 2500) shot("-winner");
            auto farm = engine->dialogButtons.find("farm_mBtn");
            ASSERT_NE(farm, engine->dialogButtons.end());
            click(farm->second);
            ASSERT_TRUE(a->theMap) << name;
            runtime->advance(500);
            shot("");
            click(a->mapButtons[0]);
            EXPECT_FALSE(a->theMap);
            if (weight == 2500) shot("-after");
            if (app) app->dispose();
            app.reset();
        }
    }
};

TEST_F(MapPictures, StandardDualScreenAndPhone) {
    picturesOf({{"std", rt::DeviceProfile::Desktop, false},
                {"dual", rt::DeviceProfile::DualScreen, false},
                {"phone", rt::DeviceProfile::AndroidPhone, false}});
}

TEST_F(MapPictures, LargeEdition) { picturesOf({{"large", rt::DeviceProfile::Desktop, true}}); }

}  // namespace
}  // namespace shelltest
