// The play screen on a launched Hogpile over the built main art: the board
// and its order, the engine made on it, a second realInit reusing it, the
// HUD lock and the guest rule, the banner's timer, the background's scroll,
// the vendor's place and deal, and the tutorial's board swap.
#include "ShellFixture.h"
#include "SystemLanguages.h"
#include "farm/vendorGuy.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "platform/core/MovieClip.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"
#include "farm/piggy.h"
#include "shell/players/playerGetter.h"
#include "platform/text/TextField.h"

namespace shelltest {
namespace {

class PlayScreen : public ShellTest {
protected:
    std::shared_ptr<Hogpile> playing() {
        auto a = launchAndStart();
        a->realInit();
        return a;
    }
    void run(std::shared_ptr<Hogpile>&, int ms) {
        for (int t = 0; t < ms; t += 10) runtime->advance(10);
    }
    static int indexOn(const Hogpile& a, const Hogpile::Clip& c) { return c ? a.display->getChildIndex(c.get()) : -1; }
    void expectTheDealersBoxLeavesTheBoardFree(std::shared_ptr<Hogpile>& a, bool phone);
    void picturesOfARound(const std::string& dir, const std::string& prefix) {
        context.random().seed(3);
        // As a player starts: Play Now pressed on the player screen, which
        // goes, so the pictures show the round and not the screen over it.
        auto a = launchAndStart();
        ASSERT_TRUE(a->welc && a->playNow) << "the player screen with its Play Now";
        clickMiddleOf(*a->playNow);
        ASSERT_FALSE(a->welc) << "the player screen still stands over the board";
        auto* engine = a->liveEngine();
        ASSERT_TRUE(engine);
        auto shot = [&](const std::string& name) {
            runtime->advance(1);
            auto pic = rt::takeScreenshot(stage());
            ASSERT_TRUE(pic && pic->savePng(dir + "/" + prefix + name + ".png")) << name;
        };
        // The round's dialog, revealed (its rows in), within the time given.
        auto untilDialogShows = [&](int maxMs) {
            for (int t = 0; t < maxMs && !(engine->roundChild && engine->roundChild->stage()); t += 100) run(a, 100);
            run(a, 800);
            return engine->roundChild && engine->roundChild->stage();
        };
        // The deal, once the pig has trotted in and the vendor has dealt.
        auto untilDealt = [&](int maxMs) {
            for (int t = 0; t < maxMs && engine->cardsLeft >= 48; t += 100) run(a, 100);
            run(a, 800);
            return engine->cardsLeft < 48;
        };
        engine->interMouseDown();
        ASSERT_TRUE(untilDealt(10000)) << "the first deal";
        shot("deal");
        const char* keys[] = {"1", "2", "3", "4"};
        for (int i = 0; i < 14; ++i) {
            a->fpOnKey(keys[i % 4]);
            run(a, 400);
        }
        shot("mid");
        engine->stopRoundEarly();
        run(a, 600);
        shot("dealer-dialog");
        engine->doPlayDealer();
        run(a, 3500);
        shot("dealer-results");
        ASSERT_TRUE(untilDialogShows(20000)) << "the round's end dialog: ended " << engine->roundsEnded << ", dialog "
                                             << (engine->roundDlg ? engine->roundDlg->className() : "none")
                                             << ", dealer state " << engine->playingDealerState
                                             << (engine->dealerTimerRuns() ? " running" : "")
                                             << (engine->roundDlg && engine->roundDlg->stage() ? " nest on stage" : " nest off")
                                             << (engine->roundChildBmp ? " picture" : "")
                                             << " frame " << (engine->roundDlg ? engine->roundDlg->currentFrame() : -1);
        shot("end");
        engine->roundDlgDone();
        ASSERT_TRUE(engine->interStitial);
        engine->interMouseDown();
        ASSERT_TRUE(untilDealt(10000)) << "the second deal";
        // A later round, missed: from round index 4 on the pig is kept.
        engine->roundNumber = 4;
        engine->pigWeight = 152;
        engine->stopRoundEarly();
        run(a, 600);
        engine->doPlayDealer();
        // The game's first end asks a player still called Farmer for a name
        // before the keeper dialog.
        for (int t = 0; t < 20000 && !a->playerLister; t += 100) run(a, 100);
        ASSERT_TRUE(a->playerLister) << "the first-name prompt at the game's end";
        shot("name-entry");
        {
            // Typed into the desktop's text field, confirmed by a released Enter.
            auto* input = a->playerLister->inputField();
            ASSERT_TRUE(input);
            input->setText("Ted");
            rt::Event change(rt::ev::CHANGE);
            input->dispatchEvent(change);
            rt::KeyboardEvent up(rt::ev::KEY_UP);
            a->playerLister->onKeyRelease("", 0, mApp::VK_ENTER, up);
        }
        run(a, 200);
        ASSERT_FALSE(a->playerLister) << "the prompt closes on Enter";
        EXPECT_EQ(a->m_userName, "Ted");
        ASSERT_TRUE(untilDialogShows(20000)) << "the keeper dialog";
        shot("keeper");
        engine->secondEndOfRoundDialog();
        run(a, 800);
        ASSERT_TRUE(engine->isWinnerDlg());
        shot("winner");
    }
};

TEST_F(PlayScreen, TheBoardStandsBackToFrontAndTheEngineIsMadeOnIt) {
    auto a = playing();
    ASSERT_TRUE(a->info) << "the HUD";
    ASSERT_TRUE(a->cardArea) << "the card table";
    auto* engine = a->liveEngine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->cardSprites.size(), 54u);
    EXPECT_GT(engine->cardW, 0) << "the cards are measured by the card back";
    // Background (when drawn), HUD, snack sign, banner, back to front; the
    // card table lies above the root layer.
    int hud = indexOn(*a, a->info), sign = indexOn(*a, a->snacktype), banner = indexOn(*a, a->finishRound);
    EXPECT_GE(hud, 0);
    if (a->bg) {
        EXPECT_LT(indexOn(*a, a->bg), hud);
    }
    if (sign >= 0) {
        EXPECT_LT(hud, sign);
    }
    if (banner >= 0) {
        EXPECT_LT(std::max(hud, sign), banner);
        EXPECT_FALSE(a->finishRound->visible());
    }
    EXPECT_GT(a->getChildIndex(a->cardArea.get()), a->getChildIndex(a->display.get()));
}

// The live game's dealer's box, up after a round stopped early, leaves the
// score board and the HUD's buttons free (the side buttons work while it
// waits); on a phone the pig's weight too (only the clock under it is hidden
// while the box is up), elsewhere the clock's board and the vendor, as much of
// him as shows above the felt.
void PlayScreen::expectTheDealersBoxLeavesTheBoardFree(std::shared_ptr<Hogpile>& a, bool phone) {
    a->realInit();
    auto* engine = a->liveEngine();
    ASSERT_TRUE(engine);
    engine->interMouseDown();
    for (int t = 0; t < 10000 && engine->cardsLeft >= 48; t += 100) run(a, 100);
    run(a, 800);
    ASSERT_LT(engine->cardsLeft, 48) << "the deal";
    engine->stopRoundEarly();
    run(a, 600);
    ASSERT_TRUE(engine->playDealerDialog && engine->playDealerDialog->stage()) << "the dealer's box is up";
    auto panel = engine->playDealerDialog->numChildren() > 0 ? engine->playDealerDialog->getChildAt(0) : nullptr;
    ASSERT_TRUE(panel);
    const rt::Rect box = panel->getBounds(&stage());
    auto hud = std::dynamic_pointer_cast<rt::Container>(a->info);
    ASSERT_TRUE(hud && hud->numChildren() > 0);
    auto covers = [&](const rt::Rect& r) {
        return box.x < r.x + r.width && r.x < box.x + box.width && box.y < r.y + r.height && r.y < box.y + box.height;
    };
    std::vector<const char*> fields = {"score_txt", "levelNum_txt", "needNumber_txt", "haveNumber_txt",
                                       "cardsLeftNum_txt", "weight_txt"};
    if (!phone) fields.push_back("timer_txt");
    int checked = 0;
    for (const char* name : fields) {
        auto field = hud->getChildByName(name);
        ASSERT_TRUE(field) << name;
        ++checked;
        EXPECT_FALSE(covers(field->getBounds(&stage()))) << "the dealer's box covers the HUD's " << name;
    }
    // The HUD's buttons (a button takes its clip's place, not its name).
    for (const auto& b : {a->audioBtn, a->fsBtn, a->mmBtn, a->tutorBtn, a->statsBtn, a->leadersBtn, a->myFarmBtn}) {
        bool onHud = false;
        for (const rt::DisplayObject* o = b.get(); o && !onHud; o = o->parent()) onHud = o == hud.get();
        if (!onHud || !b->visible()) continue;
        ++checked;
        EXPECT_FALSE(covers(b->getBounds(&stage()))) << "the dealer's box covers a HUD button";
    }
    EXPECT_GE(checked, 8) << "the score board's fields and the HUD's buttons were found";
    if (phone) return;
    // The felt, the HUD's first drawing, covers the vendor from its top down.
    ASSERT_TRUE(a->guy && a->guy->root() && a->guy->root()->stage());
    const double feltTop = hud->getChildAt(0)->getBounds(&stage()).y;
    rt::Rect vendor = a->guy->root()->getBounds(&stage());
    vendor.height = feltTop - vendor.y;
    ASSERT_GT(vendor.height, 100) << "the vendor shows above the felt";
    EXPECT_FALSE(covers(vendor)) << "the dealer's box covers the vendor";
}

TEST_F(PlayScreen, TheLiveDealersBoxLeavesTheScoreBoardAndTheButtonsFree) {
    const struct {
        const char* name;
        bool phone, online;
    } cases[] = {{"offline", false, false}, {"online", false, true}, {"phone", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (app) app->dispose();
        if (c.phone) useProfile(rt::DeviceProfile::AndroidPhone);
        auto a = launchAndStart();
        if (c.online) a->offlineMode = false;
        expectTheDealersBoxLeavesTheBoardFree(a, c.phone);
    }
}

// The program movie, which picks the large edition, is read once a context.
TEST_F(PlayScreen, TheLiveDealersBoxLeavesTheBoardFreeOnTheLargeEdition) {
    useInstallWithout({"program.reel"});
    installCopy("hogpile_LRG.reel", "program.reel");  // authored 1024 wide
    for (const auto profile : {rt::DeviceProfile::Desktop, rt::DeviceProfile::AndroidPhone}) {
        const bool phone = profile == rt::DeviceProfile::AndroidPhone;
        SCOPED_TRACE(phone ? "large phone" : "large");
        if (app) app->dispose();
        useProfile(profile);
        stage().setStageSize(1024, 728);
        auto a = launchAndStart();
        ASSERT_TRUE(a->useLargeArtwork);
        expectTheDealersBoxLeavesTheBoardFree(a, phone);
    }
}

TEST_F(PlayScreen, ASecondRealInitReusesTheBoardAndStartsANewGame) {
    auto a = playing();
    auto* engine = a->liveEngine();
    auto table = a->cardArea;
    auto hud = a->info;
    a->snacksInBag = 5;
    ASSERT_TRUE(a->piggie);
    a->piggie->changePigSize();  // the old pig has grown
    a->realInit();
    EXPECT_EQ(a->liveEngine(), engine);
    EXPECT_EQ(a->cardArea, table);
    EXPECT_EQ(a->info, hud);
    EXPECT_EQ(a->snacksInBag, 0) << "the bag is taken away";
    EXPECT_EQ(a->piggie->currPigStage, 0) << "a new small pig";
    EXPECT_TRUE(engine->newGameTimer) << "the new game's wait runs";
}

TEST_F(PlayScreen, TheHudLocksWhileTheClockRunsAndAGuestNeverGetsStatsOrFarm) {
    auto a = launchAndStart();
    a->offlineMode = false;
    a->realInit();
    ASSERT_TRUE(a->tutorBtn && a->statsBtn);
    // The pig's entrance holds the HUD until it has ended.
    ASSERT_TRUE(a->piggie);
    EXPECT_TRUE(a->tutorDisabled);
    a->piggie->ensurePigEnter();
    ASSERT_TRUE(pumpUntil([&] { return !a->piggie->pigIsEntering(); }));
    EXPECT_FALSE(a->tutorDisabled);
    a->m_userNameLc.clear();
    a->enableUIButtons(false);
    EXPECT_TRUE(a->tutorBtn->isEnabled());
    EXPECT_FALSE(a->statsBtn->isEnabled());
    if (a->myFarmBtn) {
        EXPECT_FALSE(a->myFarmBtn->isEnabled());
    }
    a->m_userNameLc = "al";
    a->enableUIButtons(true);  // the clock runs: all locked
    EXPECT_FALSE(a->tutorBtn->isEnabled());
    a->tutorDisabled = true;   // the pig's entrance holds the HUD
    a->enableUIButtons(false);
    EXPECT_FALSE(a->tutorBtn->isEnabled());
    EXPECT_TRUE(a->statsBtn->isEnabled());
    EXPECT_TRUE(a->uiButtonCurrentState);
}

// Hiding the board for a full-screen dialog (the winner's, the menu) takes
// the vendor too on a device, so no arm of his shows beside the dialog; a
// desktop keeps its board as it is.
TEST_F(PlayScreen, OnADeviceTheBoardHidesWithItsVendorAndADesktopKeepsIt) {
    for (rt::DeviceProfile profile : {rt::DeviceProfile::AndroidPhone, rt::DeviceProfile::Desktop}) {
        const bool device = profile != rt::DeviceProfile::Desktop;
        SCOPED_TRACE(device ? "phone" : "desktop");
        useProfile(profile);
        auto a = playing();
        ASSERT_TRUE(a->guy && a->guy->root() && a->cardArea);
        EXPECT_TRUE(a->guy->root()->visible());
        a->showGameElements(false, true);
        EXPECT_EQ(a->guy->root()->visible(), !device) << "the vendor";
        EXPECT_EQ(a->cardArea->visible(), !device) << "the card table";
        a->showGameElements(true, true);
        EXPECT_TRUE(a->guy->root()->visible());
        EXPECT_TRUE(a->cardArea->visible());
        a->dispose();
        app.reset();
    }
}

// The between-rounds screen of the built art plays to its end by itself on
// every device, the first round's and the one after a round's dialog: the
// curtains open, the screen goes and the deal comes, with no press.
TEST_F(PlayScreen, TheBetweenRoundsScreenEndsByItselfOnEveryDevice) {
    for (rt::DeviceProfile profile : {rt::DeviceProfile::Desktop, rt::DeviceProfile::AndroidPhone,
                                      rt::DeviceProfile::IPhone, rt::DeviceProfile::AndroidTablet,
                                      rt::DeviceProfile::DualScreen}) {
        SCOPED_TRACE(static_cast<int>(profile));
        useProfile(profile);
        auto a = playing();
        auto* engine = a->liveEngine();
        ASSERT_TRUE(engine && engine->interStitial);
        auto ends = [&](const char* which) {
            for (int t = 0; t < 8000 && engine->interStitial; t += 10) runtime->advance(10);
            auto clip = std::dynamic_pointer_cast<rt::MovieClip>(engine->interStitial);
            EXPECT_FALSE(engine->interStitial) << which << " still shows at frame "
                                               << (clip ? clip->currentFrame() : -1);
            EXPECT_EQ(engine->interEndRuns, engine->pigRemovalRuns) << which;
        };
        ends("the first round's screen");
        for (int t = 0; t < 10000 && engine->cardsLeft >= 48; t += 100) runtime->advance(100);
        EXPECT_LT(engine->cardsLeft, 48) << "the deal came";
        // The round ends; the next-round dialog's OK opens the next screen.
        engine->stopRoundEarly();
        runtime->advance(600);
        engine->doPlayDealer();
        for (int t = 0; t < 20000 && !(engine->roundChild && engine->roundChild->stage()); t += 100)
            runtime->advance(100);
        ASSERT_TRUE(engine->roundDlg) << "the round's dialog";
        runtime->advance(1500);
        engine->roundDlgDone();
        ASSERT_TRUE(engine->interStitial) << "the next round's screen";
        ends("the screen after the round's dialog");
        a->dispose();
        app.reset();
    }
}

TEST_F(PlayScreen, TheBannersTimerIsArmedOnlyByLaterCallsAndNeverRestartedOncePlayed) {
    auto a = playing();
    ASSERT_TRUE(a->finishRound);
    a->showFinishRound();
    EXPECT_TRUE(a->finishRound->visible());
    run(a, 3000);
    EXPECT_FALSE(a->finishRoundPlaying) << "the first showing only arms the timer";
    a->showFinishRound();
    run(a, 2400);
    EXPECT_FALSE(a->finishRoundPlaying);
    run(a, 200);
    EXPECT_TRUE(a->finishRoundPlaying);
    a->showFinishRound();
    EXPECT_FALSE(a->finishRoundTimer) << "once played, the timer is not restarted";
    a->hideFinishRound();
    EXPECT_FALSE(a->finishRound->visible());
    EXPECT_FALSE(a->finishRoundPlaying);
}

TEST_F(PlayScreen, EndTutorGivesBackTheLiveBoardUnchanged) {
    auto a = playing();
    a->endTutor();  // no tutorial: nothing happens
    auto engine = a->fp;
    auto layer = a->display;
    auto table = a->cardArea;
    auto hud = a->info;
    // A grown live pig with three snacks in its bag, and the live vendor.
    auto livePig = a->piggie;
    auto liveGuy = a->guy;
    ASSERT_TRUE(livePig && liveGuy);
    for (int i = 0; i < 14; ++i) a->changePigSize();
    a->snacksInBag = 3;
    const int stage = livePig->currPigStage, size = livePig->currPigSize, colour = a->pigColor;
    ASSERT_EQ(size, 2);
    a->beginTutor();
    EXPECT_NE(a->fp, engine);
    EXPECT_NE(a->display, layer);
    EXPECT_FALSE(layer->visible());
    // The tutorial's board has its own vendor behind its HUD and its own
    // small pig in the tutorial's first colour, at "idle", on its layer.
    ASSERT_TRUE(a->guy && a->piggie);
    EXPECT_NE(a->guy, liveGuy);
    EXPECT_NE(a->piggie, livePig);
    EXPECT_EQ(a->guy->root()->parent(), a->display.get());
    EXPECT_LT(a->display->getChildIndex(a->guy->root().get()), a->display->getChildIndex(a->info.get()));
    EXPECT_EQ(a->piggie->root()->parent(), a->display.get());
    EXPECT_EQ(a->piggie->currPigSize, 0);
    EXPECT_EQ(a->piggie->tutor.colour, 0);
    EXPECT_EQ(a->piggie->pighead()->currentLabel(), "Idle");
    EXPECT_TRUE(a->piggie->root()->visible());
    auto tutorPig = a->piggie;
    auto tutorGuy = a->guy;
    a->endTutor();
    EXPECT_EQ(a->fp, engine);
    EXPECT_EQ(a->display, layer);
    EXPECT_EQ(a->cardArea, table);
    EXPECT_EQ(a->info, hud);
    EXPECT_TRUE(layer->visible());
    EXPECT_TRUE(table->visible());
    EXPECT_FALSE(a->tutorInProgress);
    // The live pig and vendor are back as they were; the tutorial's are gone.
    EXPECT_EQ(a->piggie, livePig);
    EXPECT_EQ(a->guy, liveGuy);
    EXPECT_EQ(livePig->root()->parent(), layer.get());
    EXPECT_EQ(liveGuy->root()->parent(), layer.get());
    EXPECT_EQ(livePig->currPigStage, stage);
    EXPECT_EQ(livePig->currPigSize, size);
    EXPECT_EQ(a->pigColor, colour);
    EXPECT_EQ(a->snacksInBag, 3);
    EXPECT_EQ(tutorPig->root()->parent(), nullptr);
    EXPECT_EQ(tutorGuy->root()->parent(), nullptr);
    // The tutorial pig's colours go on across tutorials.
    a->beginTutor();
    EXPECT_EQ(a->piggie->tutor.colour, 1);
    a->endTutor();
    EXPECT_EQ(a->piggie, livePig);
}

TEST_F(PlayScreen, OnDevicesTheBoardHidesWholeAndThePigOnlyWhenAsked) {
    auto a = playing();
    a->liveEngine()->interMouseDown();
    run(a, 3000);
    ASSERT_TRUE(a->piggie && a->guy);
    a->piggie->showBag(2);
    ASSERT_TRUE(a->piggie->bagischild);
    const Hogpile::Clip pig = a->piggie->root(), bag = a->piggie->baganim;
    const auto vendor = a->guy->root();
    ASSERT_TRUE(pig->visible());
    struct Expect {
        bool mobile, show, withPig;
        bool board, pigShown;
    };
    const Expect cases[] = {
        {false, false, true, true, true},   // a desktop: nothing changes
        {true, false, false, false, true},  // the board hides, the pig stays
        {true, true, false, true, true},
        {true, false, true, false, false},  // the pig hides with it
        {true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mobile ? "device" : "desktop") + (c.show ? " show" : " hide") +
                     (c.withPig ? " with the pig" : ""));
        a->isMobile = c.mobile;
        a->showGameElements(c.show, c.withPig);
        for (const rt::DisplayObjectPtr& o : {rt::DisplayObjectPtr(a->bg), rt::DisplayObjectPtr(a->info),
                                              rt::DisplayObjectPtr(a->cardArea), rt::DisplayObjectPtr(a->snacktype),
                                              rt::DisplayObjectPtr(vendor), rt::DisplayObjectPtr(bag)}) {
            ASSERT_TRUE(o);
            EXPECT_EQ(o->visible(), c.board) << o->className();
        }
        EXPECT_EQ(pig->visible(), c.pigShown);
    }
}

TEST_F(PlayScreen, KeysReachTheEngineAndAWholeDealRunsOnTheBoard) {
    auto a = playing();
    auto* engine = a->liveEngine();
    engine->interMouseDown();
    run(a, 3000);
    ASSERT_EQ(engine->roundNumber, 0);
    ASSERT_EQ(engine->currDealerCard, 4);
    a->fpOnKey("1");
    EXPECT_EQ(engine->cardPiles[4], 0);
    EXPECT_TRUE(engine->timeRunning);
    a->fullCleanup();
    EXPECT_TRUE(engine->newGameRequired) << "a lost connection forces a new game";
}

TEST_F(PlayScreen, TheVendorStandsBehindTheHudDressedForTheRoundAndDealsTheUpCard) {
    auto a = playing();
    ASSERT_TRUE(a->guy);
    int vendor = indexOn(*a, a->guy->root());
    EXPECT_GE(vendor, 0);
    EXPECT_LT(vendor, indexOn(*a, a->info)) << "the felt covers him below the rail";
    if (a->bg) {
        EXPECT_LT(indexOn(*a, a->bg), vendor);
    }
    auto* engine = a->liveEngine();
    engine->interMouseDown();
    run(a, 3000);
    ASSERT_EQ(engine->currDealerCard, 4) << "the up card came through the vendor's deal";
    EXPECT_EQ(a->guy->look(), engine->getRoundSnackNumber(0) + 1);
    EXPECT_TRUE(a->guy->headDrawing() && a->guy->hatDrawing());
    EXPECT_FALSE(a->guy->dealing());
    EXPECT_FALSE(a->guy->flight()) << "the flight left once the card arrived";
    EXPECT_TRUE(a->guy->blinking()) << "the arrival lets him blink until the clock starts";
    a->fpOnKey("1");
    EXPECT_FALSE(a->guy->blinking());
    a->cancelVendor();
    EXPECT_EQ(a->guy->root()->parent(), nullptr);
}

// Pictures of a real round on the built main art, to look at: the deal,
// mid-round, the dealer's dialog, the dealer's results, the round's end
// dialog, then a later round missed for a keeper: its dialog and the
// winner dialog. HOGPILE_ROUND_SHOTS names the folder; the German run
// takes the German string file and the art's language forms.
TEST_F(PlayScreen, PicturesOfARound) {
    const char* dir = std::getenv("HOGPILE_ROUND_SHOTS");
    if (!dir) GTEST_SKIP() << "HOGPILE_ROUND_SHOTS=DIR writes the pictures";
    picturesOfARound(dir, "round-");
}

TEST_F(PlayScreen, PicturesOfARoundInGerman) {
    const char* dir = std::getenv("HOGPILE_ROUND_SHOTS");
    if (!dir) GTEST_SKIP() << "HOGPILE_ROUND_SHOTS=DIR writes the pictures";
    SystemLanguages german{Env{{"LANGUAGE", "de_DE"}, {"LANG", "de_DE.UTF-8"}}};
    picturesOfARound(dir, "round-de-");
}

}  // namespace
}  // namespace shelltest
