// The flow around a round's dialogs on a launched Hogpile over the built
// main art: the in-game menu over each dialog and Back (or Resume) giving
// it back as it was, a second realInit while one stands, and a change of
// player from the menu over the dealer's dialog.
#include "ShellFixture.h"
#include "farm/FarmString.h"
#include "farm/piggy.h"
#include "mKit/mButton.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Stage.h"
#include "platform/host/HostEvents.h"
#include "rounds/fpClient.h"
#include "shell/players/playerGetter.h"

namespace shelltest {
namespace {

enum class Kind { NextRound, Consolation, Keeper, RanAway, Winner, Dealer };

const char* nameOf(Kind k) {
    switch (k) {
    case Kind::NextRound: return "next round";
    case Kind::Consolation: return "consolation";
    case Kind::Keeper: return "keeper";
    case Kind::RanAway: return "ran away";
    case Kind::Winner: return "winner";
    case Kind::Dealer: return "play the dealer";
    }
    return "?";
}

class RoundDialogFlow : public ShellTest {
protected:
    void run(int ms) {
        for (int t = 0; t < ms; t += 10) runtime->advance(10);
    }
    void click(const std::shared_ptr<mButton>& b) {
        ASSERT_TRUE(b);
        clickMiddleOf(*b);
    }
    // A named player (no first-name prompt at a game's end) on a dealt round.
    fpClient* dealt(const std::shared_ptr<Hogpile>& a, const std::string& player = "Ted") {
        context.random().seed(11);
        if (!player.empty()) a->playerNameSelected(player);
        a->endWelcomeScreen();
        a->realInit();
        fpClient* engine = a->liveEngine();
        EXPECT_TRUE(engine);
        if (!engine) return nullptr;
        engine->interMouseDown();
        for (int t = 0; t < 10000 && engine->cardsLeft >= 48; t += 100) run(100);
        run(500);
        EXPECT_LT(engine->cardsLeft, 48) << "the deal";
        return engine;
    }
    // The next game on the same board (a second realInit), dealt.
    fpClient* nextGameDealt(const std::shared_ptr<Hogpile>& a) {
        a->realInit();
        fpClient* engine = a->liveEngine();
        EXPECT_TRUE(engine);
        if (!engine) return nullptr;
        for (int t = 0; t < 10000 && engine->cardsLeft >= 48; t += 100) run(100);
        run(500);
        EXPECT_LT(engine->cardsLeft, 48) << "the deal";
        return engine;
    }
    // Opens the dialog and lets its opening play out.
    static void open(fpClient& e, Kind k) {
        switch (k) {
        case Kind::NextRound: e.showEndOfRoundDialog(e.roundNumber, "Begin Next Round"); break;
        case Kind::Consolation: e.showEndOfRoundDialog(0, "Begin Consolation Round"); break;
        case Kind::Keeper:
        case Kind::Winner: e.showEndOfRoundDialog(e.roundNumber, "Keeper!", true); break;
        case Kind::RanAway: e.showEndOfRoundDialog(e.roundNumber, "Ran Away!", true); break;
        case Kind::Dealer: e.beginPlayDealer(); break;
        }
    }
    void openAndSettle(fpClient& e, Kind k) {
        open(e, k);
        run(2000);
        if (k == Kind::Winner) {
            e.secondEndOfRoundDialog();
            run(2000);
        }
    }
    static rt::DisplayObjectPtr dialogOf(fpClient& e, Kind k) {
        if (k == Kind::Dealer) return e.playDealerParent;
        return e.roundDlg;
    }
    static bool standsOnStage(const rt::DisplayObjectPtr& d) {
        if (!d || !d->stage()) return false;
        for (const rt::DisplayObject* o = d.get(); o; o = o->parent())
            if (!o->visible()) return false;
        return true;
    }
    static std::shared_ptr<mButton> okOf(fpClient& e, Kind k) {
        if (k == Kind::Dealer) return e.playDlrButton;
        const char* child = k == Kind::Winner ? "playAgain_mBtn" : "ok_mBtn";
        auto it = e.dialogButtons.find(child);
        return it == e.dialogButtons.end() ? nullptr : it->second;
    }
    // What the dialog's button leads to, once pressed.
    static bool wentOn(fpClient& e, Kind k) {
        switch (k) {
        case Kind::Keeper: return e.isWinnerDlg();
        case Kind::Dealer: return !e.playDealerOpen && static_cast<bool>(e.playingDealerTimer);
        default: return static_cast<bool>(e.interStitial) && !e.showingRoundDlg();
        }
    }
};

constexpr Kind kAllKinds[] = {Kind::NextRound, Kind::Consolation, Kind::Keeper,
                              Kind::RanAway,   Kind::Winner,      Kind::Dealer};

// Back (Play on a dialog's menu, Resume on the HUD's) brings the dialog back
// as it stood: the same clip, on top and shown (even when the farm had
// hidden it on its way), its button live, the keys as before the menu.
TEST_F(RoundDialogFlow, BackFromTheMenuGivesTheDialogBackAsItWas) {
    for (rt::DeviceProfile profile : {rt::DeviceProfile::Desktop, rt::DeviceProfile::AndroidPhone}) {
        const bool phone = profile == rt::DeviceProfile::AndroidPhone;
        useProfile(profile);
        // One launch per device: each dialog's game after the first is the
        // next game on the same board.
        auto a = launchAndStart();
        bool first = true;
        for (Kind kind : kAllKinds) {
            const std::string where = std::string(phone ? "phone, " : "desktop, ") + nameOf(kind);
            SCOPED_TRACE(where);
            fpClient* e = first ? dealt(a) : nextGameDealt(a);
            first = false;
            ASSERT_TRUE(e);
            openAndSettle(*e, kind);
            auto dialog = dialogOf(*e, kind);
            ASSERT_TRUE(standsOnStage(dialog)) << "the dialog is up";
            const bool keysBefore = e->keysDisabled;
            auto ok = okOf(*e, kind);
            ASSERT_TRUE(ok) << "the dialog's button";
            for (bool fromHud : {true, false}) {
                for (bool hiddenByFarm : {false, true}) {
                    if (kind == Kind::Dealer && hiddenByFarm) continue;  // no farm over the dealer's dialog
                    SCOPED_TRACE(std::string(fromHud ? "the HUD's menu" : "the dialog's menu") +
                                 (hiddenByFarm ? ", back from the farm" : ""));
                    if (hiddenByFarm) e->toggleRoundDlg(false);  // the farm hides the dialog while it shows
                    if (fromHud) {
                        ASSERT_TRUE(a->mmBtn);
                        ASSERT_TRUE(a->mmBtnEnableState) << "the clock stands under a dialog";
                        a->goMenu(a->mmBtn.get());
                    } else {
                        a->goMenu(nullptr);
                    }
                    ASSERT_TRUE(a->menuScreen);
                    EXPECT_TRUE(e->keysDisabled) << "the menu locks the keys";
                    click(fromHud ? a->resumeBtn : a->playNow);
                    EXPECT_FALSE(a->menuScreen);
                    EXPECT_EQ(dialogOf(*e, kind), dialog) << "the same dialog, not a new one";
                    EXPECT_TRUE(standsOnStage(dialog)) << "the dialog shows again";
                    EXPECT_EQ(e->keysDisabled, keysBefore) << "the keys as before the menu";
                    if (phone) {
                        EXPECT_TRUE(a->cardArea && a->cardArea->visible()) << "the board under it";
                    }
                }
            }
            if (kind != Kind::Winner) {
                click(ok);
                run(100);
                EXPECT_TRUE(wentOn(*e, kind)) << "the dialog's button still leads on";
            }
        }
        a->dispose();
        app.reset();
    }
}

// A phone put away between rounds, with the next round's dialog up: the
// engine goes to the background (the dialog's blink stops, no menu opens,
// the frame rate drops), and coming back restarts nothing; the next round's
// deal starts the prompts again.
TEST_F(RoundDialogFlow, APhoneAwayBetweenRoundsStopsThePromptsAndComingBackRestartsNothing) {
    useProfile(rt::DeviceProfile::AndroidPhone);
    auto a = launchAndStart();
    fpClient* e = dealt(a);
    ASSERT_TRUE(e);
    rt::hostSetActive(*runtime, true);
    openAndSettle(*e, Kind::NextRound);
    ASSERT_TRUE(e->blinkTimer) << "the dialog's blink";
    ASSERT_FALSE(a->roundInPlay());

    rt::hostSetActive(*runtime, false);
    EXPECT_FALSE(e->blinkTimer);
    EXPECT_FALSE(e->idleTimer);
    EXPECT_FALSE(a->menuScreen) << "between rounds no menu opens";
    EXPECT_TRUE(e->showingRoundDlg());
    EXPECT_DOUBLE_EQ(stage().frameRate(), 0.01);
    run(60000);

    rt::hostSetActive(*runtime, true);
    EXPECT_DOUBLE_EQ(stage().frameRate(), 24);
    run(10000);
    EXPECT_FALSE(e->blinkTimer) << "coming back restarts nothing";
    EXPECT_FALSE(e->timeRunning);

    click(okOf(*e, Kind::NextRound));
    run(100);
    ASSERT_TRUE(e->interStitial);
    e->interMouseDown();  // the next round's screen, clicked away
    for (int t = 0; t < 20000 && !e->idleTimer; t += 100) run(100);
    EXPECT_EQ(e->roundNumber, 1);
    EXPECT_TRUE(e->idleTimer) << "the next round's deal prompts again";
    EXPECT_TRUE(e->blinkTimer);
    a->dispose();
    app.reset();
}

// A second realInit while a dialog stands starts the new game on a clear
// board: the dialog goes with its buttons, and the game begins again from
// score 0 in round 1 on the same board and engine.
TEST_F(RoundDialogFlow, ASecondRealInitUnderADialogStartsTheNewGameOnAClearBoard) {
    // One board for all: each new game is the one the last realInit dealt.
    auto a = launchAndStart();
    fpClient* e = dealt(a);
    ASSERT_TRUE(e);
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(nameOf(kind));
        openAndSettle(*e, kind);
        auto dialog = dialogOf(*e, kind);
        ASSERT_TRUE(standsOnStage(dialog));
        auto table = a->cardArea;
        const int pigsBefore = a->pigCount;
        a->realInit();
        EXPECT_EQ(a->liveEngine(), e) << "the board and its engine are reused";
        EXPECT_EQ(a->cardArea, table);
        EXPECT_FALSE(dialog->stage()) << "the dialog is gone";
        EXPECT_FALSE(e->showingRoundDlg());
        EXPECT_FALSE(e->playDealerOpen);
        EXPECT_TRUE(e->newGameTimer) << "the new game's wait runs";
        for (int t = 0; t < 10000 && e->cardsLeft >= 48; t += 100) run(100);
        EXPECT_LT(e->cardsLeft, 48) << "the new game is dealt";
        EXPECT_EQ(e->roundNumber, 0) << "round 1 of a new game";
        EXPECT_EQ(e->gameScore, 0);
        EXPECT_EQ(a->pigCount, pigsBefore) << "a kept pig joined the farm once, at its dialog";
        run(500);
    }
}

// A game's end still waiting for the first name when the new game starts is
// recorded first, once: the kept pig joins the farm, no round stays
// resumable, and the prompt's later end opens no dialog over the new game.
TEST_F(RoundDialogFlow, ASecondRealInitDuringTheFirstNamePromptRecordsTheGameOnce) {
    auto a = launchAndStart();
    fpClient* e = dealt(a, "");
    ASSERT_TRUE(e);
    ASSERT_TRUE(a->isUsingDefaultName());
    const int pigsBefore = a->pigCount;
    open(*e, Kind::Keeper);
    ASSERT_TRUE(e->nameEntryPending);
    ASSERT_TRUE(a->playerLister) << "the first-name prompt";
    a->realInit();
    EXPECT_FALSE(e->nameEntryPending);
    EXPECT_EQ(a->pigCount, pigsBefore + 1) << "the kept pig is on the farm";
    EXPECT_FALSE(a->hasRecoveryString());
    EXPECT_FALSE(a->hasRoundRecovery());
    // The prompt ends (Escape on release cancels it): nothing opens.
    rt::KeyboardEvent up(rt::ev::KEY_UP);
    if (a->playerLister) a->playerLister->onKeyRelease("", 0, mApp::VK_ESCAPE, up);
    run(2000);
    EXPECT_FALSE(e->showingRoundDlg()) << "no game-end dialog over the new game";
    EXPECT_EQ(a->pigCount, pigsBefore + 1) << "recorded once";
}

// Changing player from the menu over the dealer's dialog keeps the round for
// the player who left it, and gives the next player none of it.
TEST_F(RoundDialogFlow, ChangingPlayerFromTheMenuKeepsTheRoundForItsPlayer) {
    auto a = launchAndStart();
    fpClient* e = dealt(a, "Ted");
    ASSERT_TRUE(e);
    a->setProgressPoint(120, 9, 1, 0);  // a round passed earlier in this game
    e->beginPlayDealer();
    run(1500);
    ASSERT_TRUE(e->playDealerOpen);
    a->goMenu(a->mmBtn.get());
    ASSERT_TRUE(a->menuScreen);
    a->playerNameSelected(std::string("Bo"));
    EXPECT_EQ(a->m_userName, "Bo");
    EXPECT_FALSE(a->menuScreen);
    EXPECT_TRUE(a->welc) << "the player screen for Bo";
    EXPECT_TRUE(a->hasRecoveryString(std::string("Ted"))) << "Ted's round is kept to resume";
    EXPECT_TRUE(a->hasRoundRecovery(true, std::string("Ted")));
    EXPECT_FALSE(a->hasRecoveryString(std::string("Bo")));
    // Bo's own game, left mid-round, stores Bo's round and no point of Ted's.
    a->endWelcomeScreen();
    a->realInit();
    fpClient* bo = a->liveEngine();
    ASSERT_TRUE(bo);
    bo->interMouseDown();
    for (int t = 0; t < 10000 && bo->cardsLeft >= 48; t += 100) run(100);
    run(500);
    a->fpOnKey("1");
    run(500);
    ASSERT_TRUE(bo->timeRunning);
    a->goMenu(a->mmBtn.get());
    EXPECT_TRUE(a->hasRecoveryString(std::string("Bo")));
    EXPECT_FALSE(a->hasRoundRecovery(true, std::string("Bo"))) << "Ted's progress point stays Ted's";
}

// One kept pig is one record, in the look it wore: the keeper dialog adds it,
// the winner dialog and its "Keeper" (the farm) add nothing, and a second
// call is a no-op until a new pig starts.
TEST_F(RoundDialogFlow, OneKeptPigIsOneRecordInItsOwnLook) {
    auto a = launchAndStart();
    fpClient* e = dealt(a, "Ted");
    ASSERT_TRUE(e);
    ASSERT_TRUE(a->piggie);
    // A look other than the default 4/1, so the record shows whose it is.
    a->changePigSize(true, false, 0, 6, 2);
    ASSERT_EQ(a->piggie->pigColor, 6);
    ASSERT_EQ(a->piggie->spotSet, 2);
    const std::string before = a->pigsString;
    const int pigsBefore = a->pigCount;

    open(*e, Kind::Keeper);
    run(2000);
    const std::string kept = farm::appendKeptPig(before, 6, 2, e->getWeight());
    EXPECT_EQ(a->pigsString, kept) << "the keeper dialog adds the pig in its colour and spot set";
    EXPECT_EQ(a->pigCount, pigsBefore + 1);

    e->secondEndOfRoundDialog();
    run(2000);
    ASSERT_TRUE(e->isWinnerDlg());
    auto farmButton = e->dialogButtons.find("farm_mBtn");
    ASSERT_NE(farmButton, e->dialogButtons.end());
    click(farmButton->second);  // "Continue": the farm with "Keeper"
    run(2000);
    EXPECT_EQ(a->pigsString, kept) << "the winner dialog and the farm only read";

    const int said = log.count("already on the farm");
    a->updateFarm();
    EXPECT_EQ(a->pigsString, kept) << "a second call for the same pig is a no-op";
    EXPECT_EQ(a->pigCount, pigsBefore + 1);
    EXPECT_EQ(log.count("already on the farm"), said + 1) << "and says so";

    a->changePigSize(true, false, 0, 1, 0);  // a new pig clears the mark
    a->updateFarm();
    EXPECT_EQ(a->pigsString, farm::appendKeptPig(kept, 1, 0, e->getWeight()));
}

}  // namespace
}  // namespace shelltest
