// A player's journey through the game binary, run headless over one store
// and looked at in its screenshots: the first game from an empty store to
// a kept pig with the first-name prompt on the way, a round left during the
// dealer's dialog and resumed card for card after a restart, then several
// local players, on a computer and on touch devices with the on-screen
// keyboard.
#include "HeadlessRun.h"
#include "ScriptSteps.h"

using namespace e2e;

namespace {

// The winner dialog's Continue of a farm's first pig opens the farm with the
// first pig's introduction: its three steps, then back to the game.
std::string throughTheFirstPigsFarm() {
    return "waitfor poolMsg_mc/continue_mBtn 5000\n"
           "press poolMsg_mc/continue_mBtn\nwait 200\n"
           "press poolMsg_mc/continue_mBtn\nwait 200\n"
           "press poolMsg_mc/continue_mBtn\nwait 200\n"
           "absent poolMsg_mc\n"
           "press game_mBtn\nwait 500\n";
}

// The round's dealer dialog, come and settled: the deck ends (the scripts
// place every card, fast, so the clock leaves a bonus), or the clock runs
// out at 70 s, 80 on the dual screen.
std::string untilTheDealer() { return "waitfor playDealer/ok_mBtn 100000\nwait 1500\n"; }

// The dealer plays and the round's dialog opens, its rows in.
std::string dealerThenTheRoundsDialog() {
    return "press playDealer/ok_mBtn\nwaitfor eorNest/ok_mBtn 60000\nwait 1500\n";
}

// A name added from the player list: the list opened from the screen's
// link, the add row, the name typed (on the computer's own text input, or
// key by key on the on-screen keyboard, Shift before a capital), Enter.
std::string addPlayer(const std::string& name, bool onScreenKeyboard) {
    std::string s = "press chngPlayer_mBtn\nwaitfor addPlayermBtn 3000\npress addPlayermBtn\nwait 500\n";
    if (!onScreenKeyboard) return s + "type " + name + "\nkey ENTER\nwait 500\n";
    for (char c : name) {
        const bool upper = c >= 'A' && c <= 'Z';
        const char lower = upper ? static_cast<char>(c - 'A' + 'a') : c;
        const std::string key = std::string(1, lower) + (lower == 'e' || lower == 'w' ? "__mBtn" : "_mBtn");
        if (upper) s += "press kb/shiftL_mBtn\n";
        s += "press kb/" + key + "\n";
        if (upper) s += "press kb/shiftL_mBtn\n";
    }
    return s + "press kb/enter_mBtn\nwait 500\n";
}

std::string typed(const std::string& text, bool onScreenKeyboard) {
    if (!onScreenKeyboard) return "type " + text + "\n";
    std::string s;
    for (char c : text) s += "press kb/" + std::string(1, c) + (c == 'e' || c == 'w' ? "__mBtn" : "_mBtn") + "\n";
    return s;
}

// The player list with five names: rename the first row, delete the second
// (confirmed), choose the row selected then.
std::string fiveNamesRenameAndDelete(const std::string& prefix, bool onScreenKeyboard) {
    std::string s = "press chngPlayer_mBtn\nwaitfor addPlayermBtn 3000\nwait 500\nscreenshot " + prefix + "five.png\n";
    s += "press namemBtn 1\nwait 200\npress rename_mbtn\nwait 500\nscreenshot " + prefix + "rename.png\n";
    s += typed("bob", onScreenKeyboard);
    s += "wait 200\nscreenshot " + prefix + "renamed-typed.png\n";
    s += onScreenKeyboard ? "press kb/enter_mBtn\n" : "key ENTER\n";
    s += "wait 500\nscreenshot " + prefix + "renamed.png\n";
    s += "press namemBtn 2\nwait 200\npress delete_mBtn\nwait 500\nscreenshot " + prefix + "delete.png\n";
    s += "press confirm_mBtn\nwait 500\nscreenshot " + prefix + "deleted.png\n";
    s += "press ok_mBtn\nwait 500\nscreenshot " + prefix + "chosen.png\n";
    return s;
}

}  // namespace

// Two runs over one store, as a player sees them.
//
// First run: the splash, "Welcome, Farmer!" with no name asked, Play; round
// 1 missed (consolation), round 2 missed: the first pig of a farm is kept,
// and only now the first-name prompt comes; "Ted"; the keeper and winner
// dialogs; a new game played fast to its dealer's dialog with time to
// spare (a bonus), the HUD's menu over it, Quit.
//
// Second run: Resume is offered; the same piles, deck and dialog; the
// dealer plays and the round's dialog shows the bonus once; round 2 missed
// on a farm with a pig: the pig runs away. Then a second player, Bo, with a
// farm and screen of its own, and three more: five names, a rename and a
// delete; Ted, chosen again, gets the returning screen his games earned.
TEST_F(HeadlessGame, AFirstGameToAKeptPigThenARoundLeftAndResumedAfterARestart) {
    std::string first =
        "frames 2\n"
        "screenshot 01-splash.png\n"
        "wait 6300\n"
        "waitfor welcomeF1/play_mBtn 10000\n"
        "screenshot 02-welcome.png\n"
        "absent gotaName\n"  // no name asked at the start
        "press welcomeF1/play_mBtn\n"
        "wait 300\n"
        "screenshot 03-round1.png\n" +
        throughTheCurtain() + "screenshot 04-deal.png\n" + place(3) + "screenshot 05-mid.png\n" + place(53) +
        untilTheDealer() + "screenshot 06-dealer.png\n" + dealerThenTheRoundsDialog() +
        "screenshot 07-consolation.png\n"
        "absent gotaName\n"
        "press eorNest/ok_mBtn\n" +
        throughTheCurtain() + place(56) + untilTheDealer() +
        "press playDealer/ok_mBtn\n"
        "waitfor gotaName/confirm_mBtn 60000\n"
        "wait 500\n"
        "screenshot 08-name.png\n"
        "type Ted\n"
        "wait 100\n"
        "screenshot 09-name-typed.png\n"
        "key ENTER\n"
        "waitfor eorNest/ok_mBtn 30000\n"
        "wait 1500\n"
        "screenshot 10-keeper.png\n"
        "press eorNest/ok_mBtn\n"
        "waitfor winnerNest/farm_mBtn 5000\n"
        "wait 2500\n"
        "screenshot 11-winner.png\n"
        "press winnerNest/farm_mBtn\n"  // Continue: the farm's way, then play again
        + throughTheFirstPigsFarm() +
        "press winnerNest/playAgain_mBtn\n" +
        throughTheCurtain() + place(56) + untilTheDealer() +
        "move 755 535\n"  // the pointer off the dialog's button, whose look it would change
        "screenshot 12-leaving.png\n"
        "press mainMenu_mBtn\n"
        "waitfor welcomeF2/quit_mBtn 3000\n"
        "wait 500\n"
        "screenshot 13-menu.png\n"
        "press welcomeF2/quit_mBtn\n"
        "screenshot 14-after-quit.png\n";  // never taken: Quit ends the program
    script(first, "first.txt");
    RunResult r1 = run("--headless --seed 5 --script first.txt");
    ASSERT_EQ(r1.code, 0) << r1.err;

    std::string second =
        "wait 6300\n"
        "waitfor welcomeF2/resume_mBtn 10000\n"
        "screenshot 21-resume-offered.png\n"
        "press welcomeF2/resume_mBtn\n"
        "waitfor playDealer/ok_mBtn 5000\n"
        "wait 1500\n"
        "move 755 535\n"
        "screenshot 22-resumed.png\n" +
        dealerThenTheRoundsDialog() + "screenshot 23-round-end.png\n" +
        "press eorNest/ok_mBtn\n" + throughTheCurtain() + place(56) + untilTheDealer() +
        dealerThenTheRoundsDialog() + "screenshot 24-ran-away.png\n" +
        "press eorNest/ok_mBtn\n" + throughTheCurtain() +
        // Between the deal and the first placement the clock stands: the
        // HUD's menu opens over the game, with the change of player.
        "press mainMenu_mBtn\n"
        "waitfor welcomeF2/chngPlayer_mBtn 3000\n"
        "press welcomeF2/chngPlayer_mBtn\n"
        "waitfor addPlayermBtn 3000\n"
        "wait 500\n"
        "screenshot 25-list.png\n"
        "press addPlayermBtn\n"
        "wait 500\n"
        "type Bo\n"
        "key ENTER\n"
        "waitfor welcomeF1/play_mBtn 3000\n"
        "wait 500\n"
        "screenshot 26-bo.png\n"
        "absent resume_mBtn\n"  // Ted's game is not Bo's
        // Bo's own first game: two rounds missed, the first pig of Bo's farm kept.
        "press welcomeF1/play_mBtn\n" +
        throughTheCurtain() + place(56) + untilTheDealer() + dealerThenTheRoundsDialog() +
        "press eorNest/ok_mBtn\n" + throughTheCurtain() + place(56) + untilTheDealer() +
        dealerThenTheRoundsDialog() + "screenshot 27-bo-keeper.png\n" +
        "press eorNest/ok_mBtn\n"
        "waitfor winnerNest/farm_mBtn 5000\n"
        "wait 2500\n"
        "screenshot 28-bo-winner.png\n"
        "press winnerNest/farm_mBtn\n" + throughTheFirstPigsFarm() +
        "press winnerNest/mainMenu_mBtn\n"
        "waitfor welcomeF2/chngPlayer_mBtn 3000\n"
        "wait 500\n"
        "screenshot 29-bo-menu.png\n" +
        // Cy, Di and Ed: five names in the list.
        addPlayer("Cy", false) + addPlayer("Di", false) + addPlayer("Ed", false) +
        fiveNamesRenameAndDelete("3-", false) +
        // Ted chosen again: the returning screen of a player who has played.
        "press chngPlayer_mBtn\n"
        "waitfor addPlayermBtn 3000\n"
        "press namemBtn 1\n"
        "wait 200\n"
        "press ok_mBtn\n"
        "waitfor welcomeF2/chngPlayer_mBtn 3000\n"
        "wait 500\n"
        "screenshot 40-ted-again.png\n";
    script(second, "second.txt");
    RunResult r2 = run("--headless --seed 6 --script second.txt");
    ASSERT_EQ(r2.code, 0) << r2.err;

    const rt::IRect whole{0, 0, 760, 540}, table{0, 300, 760, 240}, nameField{240, 250, 280, 34};
    const auto shots = pictures({"01-splash", "02-welcome", "03-round1", "04-deal", "05-mid", "06-dealer",
                                 "07-consolation", "08-name", "09-name-typed", "10-keeper", "11-winner", "12-leaving",
                                 "13-menu", "21-resume-offered", "22-resumed", "23-round-end", "24-ran-away",
                                 "26-bo", "27-bo-keeper", "28-bo-winner", "3-five", "3-renamed", "3-deleted",
                                 "3-chosen", "40-ted-again"});
    ASSERT_EQ(shots.size(), 25u);
    auto at = [&](const char* name) -> const rt::PixelBuffer& { return *shots.at(name); };
    EXPECT_FALSE(fs::exists(dir / "14-after-quit.png")) << "Quit ends the program";
    // The title card, then "Welcome, Farmer!" on the first-visit screen.
    EXPECT_FALSE(panelNear(at("01-splash"), 380, 300));
    EXPECT_TRUE(panelNear(at("02-welcome"), 380, 300));
    EXPECT_GT(inkWidth(at("02-welcome"), kHeadingBand), 100);
    // The curtain, the felt dealt, cards placed, the dealer's dialog over them.
    EXPECT_GT(differing(at("03-round1"), at("02-welcome"), whole), 100000);
    EXPECT_GT(feltPixels(at("04-deal"), table), 760 * 240 / 2);
    EXPECT_GT(differing(at("05-mid"), at("04-deal"), table), 5000);
    EXPECT_TRUE(panelNear(at("06-dealer"), 380, 200));
    EXPECT_TRUE(panelNear(at("07-consolation"), 380, 500 - 60));
    // The prompt at the game's end: its field empty but for the prompt, then "Ted".
    EXPECT_GT(differing(at("09-name-typed"), at("08-name"), nameField), 50);
    EXPECT_GT(differing(at("11-winner"), at("10-keeper"), whole), 20000) << "the winner dialog takes the keeper's place";
    EXPECT_TRUE(panelNear(at("12-leaving"), 380, 200)) << "the dealer's dialog of the new game";
    EXPECT_TRUE(panelNear(at("13-menu"), 380, 300));

    // Resume gives the round back card for card: the piles, the up card
    // place, the dialog and the HUD as they were when the player left.
    EXPECT_EQ(differing(at("22-resumed"), at("12-leaving"), table), 0) << "the card area as it was left";
    EXPECT_EQ(differing(at("22-resumed"), at("12-leaving"), whole), 0) << "the whole screen as it was left";
    EXPECT_TRUE(panelNear(at("23-round-end"), 380, 440));
    EXPECT_GT(differing(at("24-ran-away"), at("23-round-end"), {150, 40, 460, 60}), 500) << "another heading: Ran Away!";
    // Bo's first-visit screen, with a heading of its own.
    EXPECT_GT(differing(at("26-bo"), at("21-resume-offered"), kHeadingBand), 100);
    EXPECT_GT(differing(at("28-bo-winner"), at("27-bo-keeper"), whole), 20000);
    // Bo's farm is Bo's own: his first pig gets Continue alone, as Ted's
    // first did (a farm shared with Ted's pig would offer play again).
    EXPECT_EQ(differing(at("28-bo-winner"), at("11-winner"), {90, 400, 580, 55}), 0) << "the winner dialog's buttons";
    // Five names, then the first row renamed, the second deleted.
    EXPECT_GT(differing(at("3-renamed"), at("3-five"), {220, 100, 300, 40}), 50) << "the first row's new name";
    EXPECT_GT(differing(at("3-deleted"), at("3-renamed"), {220, 100, 300, 160}), 50) << "a row fewer";
    EXPECT_TRUE(panelNear(at("3-chosen"), 380, 300));
    // Ted again: the returning screen, as he left it (a different greeting from Bo's).
    EXPECT_GT(differing(at("40-ted-again"), at("26-bo"), kHeadingBand), 100);
}

// The player list on touch devices with the on-screen keyboard (a phone and
// a tablet over the main edition), and on the dual screen over its own
// edition with the device's text input: names typed key by key, five names,
// a rename and a delete.
TEST_F(HeadlessGame, PlayersOnPhoneTabletAndDualScreenWithTheirKeyboards) {
    struct Case {
        const char* profile;
        bool onScreenKeyboard;
    } cases[] = {{"android-phone", true}, {"ipad", true}, {"dual-screen", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        fs::remove_all(dir / "storage");
        const std::string p = std::string(c.profile) + "-";
        std::string text = "waitfor chngPlayer_mBtn 10000\nwait 500\nscreenshot " + p + "welcome.png\n";
        text += "press chngPlayer_mBtn\nwaitfor addPlayermBtn 3000\npress addPlayermBtn\nwait 500\n";
        text += "screenshot " + p + "keyboard.png\n";
        text += c.onScreenKeyboard ? "press kb/shiftL_mBtn\npress kb/b_mBtn\npress kb/shiftL_mBtn\npress kb/o_mBtn\n"
                                   : "type Bo\n";
        text += "wait 200\nscreenshot " + p + "typed.png\n";
        text += c.onScreenKeyboard ? "press kb/enter_mBtn\n" : "key ENTER\n";
        text += "wait 500\nscreenshot " + p + "bo.png\n";
        text += addPlayer("Cy", c.onScreenKeyboard) + addPlayer("Di", c.onScreenKeyboard) +
                addPlayer("Ed", c.onScreenKeyboard);
        text += fiveNamesRenameAndDelete(p, c.onScreenKeyboard);
        script(text, p + "script.txt");
        RunResult r = run("--headless --seed 3 --profile " + std::string(c.profile) + " --script " + p + "script.txt");
        ASSERT_EQ(r.code, 0) << r.err;
        const auto shots = pictures({p + "welcome", p + "keyboard", p + "typed", p + "bo", p + "five", p + "renamed",
                                     p + "deleted"});
        ASSERT_EQ(shots.size(), 7u);
        auto at = [&](const char* name) -> const rt::PixelBuffer& { return *shots.at(p + name); };
        const rt::IRect whole{0, 0, at("welcome").width(), at("welcome").height()};
        if (c.onScreenKeyboard) {
            // The keyboard covers the lower part of the screen.
            const rt::IRect lower{0, whole.height * 2 / 3, whole.width, whole.height / 3};
            EXPECT_GT(differing(at("keyboard"), at("welcome"), lower), whole.width * whole.height / 6);
        }
        EXPECT_GT(differing(at("typed"), at("keyboard"), whole), 50) << "the name typed shows";
        EXPECT_GT(differing(at("bo"), at("welcome"), whole), 100) << "Bo's screen";
        EXPECT_GT(differing(at("renamed"), at("five"), whole), 50);
        EXPECT_GT(differing(at("deleted"), at("renamed"), whole), 50);
        if (std::string(c.profile) == "dual-screen") {
            // The margin round the root layer at (93, 7) shows the background
            // on every screen, the name box's included: nothing black in it.
            for (const char* name : {"welcome", "keyboard", "typed", "bo", "five", "renamed", "deleted"}) {
                const rt::PixelBuffer& shot = at(name);
                int black = 0;
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x)
                        if ((x < 93 || y < 7) && (shot.getPixel32(x, y) & 0xFFFFFF) == 0) ++black;
                EXPECT_EQ(black, 0) << name << ": black in the margin left of or above the root layer";
            }
        }
    }
}

// A farm heavy enough for the next fair (three pigs of 700, prepared by an
// earlier run with a progress point before round 5): Resume, round 5 missed
// keeps the pig, the winner dialog moves the game to Chester County as it
// opens, its Continue shows the map, and the next game is played before
// the new fair's background. On the computer's edition and the dual
// screen's.
TEST_F(HeadlessGame, AHeavyFarmsKeptPigQualifiesForTheNextFairAndShowsTheMap) {
    for (const char* profile : {"desktop", "dual-screen"}) {
        SCOPED_TRACE(profile);
        fs::remove_all(dir / "storage");
        RunResult setup = runBinary(kStoreSetup, "farm Al 3 700 4");
        ASSERT_EQ(setup.code, 0) << setup.err;
        const std::string p = std::string(profile) + "-";
        std::string text = "wait 6300\nwaitfor resume_mBtn 10000\npress resume_mBtn\n" + throughTheCurtain() +
                           "screenshot " + p + "fair0.png\n" + place(56) + untilTheDealer() +
                           dealerThenTheRoundsDialog() + "press eorNest/ok_mBtn\nwaitfor farm_mBtn 5000\nwait 2500\n" +
                           "screenshot " + p + "winner.png\npress farm_mBtn\nwaitfor continue_mBtn 3000\nwait 1500\n" +
                           "screenshot " + p + "map.png\npress continue_mBtn\nwait 500\n" +
                           "screenshot " + p + "after-map.png\npress playAgain_mBtn\n" + throughTheCurtain() +
                           "screenshot " + p + "fair1.png\n";
        script(text, p + "script.txt");
        RunResult r = run("--headless --seed 4 --profile " + std::string(profile) + " --script " + p + "script.txt");
        ASSERT_EQ(r.code, 0) << r.err;
        const auto shots = pictures({p + "fair0", p + "winner", p + "map", p + "after-map", p + "fair1"});
        ASSERT_EQ(shots.size(), 5u);
        auto at = [&](const char* name) -> const rt::PixelBuffer& { return *shots.at(p + name); };
        const int w = at("map").width(), h = at("map").height();
        EXPECT_GT(differing(at("map"), at("winner"), {0, 0, w, h}), w * h / 4) << "the map over the dialog";
        EXPECT_GT(differing(at("after-map"), at("map"), {0, 0, w, h}), w * h / 4) << "the map goes on Continue";
        // The showground behind the board: another fair's picture.
        EXPECT_GT(differing(at("fair1"), at("fair0"), {0, h / 4, w / 2, h / 4}), w * h / 40);
    }
}
