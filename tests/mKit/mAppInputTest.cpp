// Keyboard and mouse routing: the focus holder, the capture holder, key
// repeats, the debug-overlay toggle, the move delay, pause and deactivation.
#include <gtest/gtest.h>

#include "MKitTestSupport.h"
#include "mKit/mCompLayer.h"
#include "mKit/mSprite.h"

using namespace mkittest;

namespace {

// Drives the application with simulated keys, mouse events, pauses and deactivations, and compares
// the order in which hooks are reached. The application double writes an entry for each hook call,
// and focus sprites given the same log add theirs, so one list shows who was asked first. Capture
// holders write to a separate list, which lets a test see that the application got nothing. Key
// hooks pass the call on to mApp after logging, so the default behaviour still runs, while mouse
// hooks just record.
class InputApp : public RecordingApp {
public:
    std::vector<std::string> log;
    int overlayToggles = 0;
    bool throwOnPress = false;

    bool onKeyChar(const std::string& ch) override {
        log.push_back("char:" + ch);
        return mApp::onKeyChar(ch);
    }
    bool onCtrlKey(const std::string& ch) override {
        log.push_back("ctrl:" + ch);
        return mApp::onCtrlKey(ch);
    }
    bool onAltKey(const std::string& ch) override {
        log.push_back("alt:" + ch);
        return mApp::onAltKey(ch);
    }
    bool onKeyRepeat(const std::string& ch, unsigned c, unsigned k, rt::KeyboardEvent& e) override {
        log.push_back("repeat:" + ch);
        return mApp::onKeyRepeat(ch, c, k, e);
    }
    bool onKeyPress(const std::string& ch, unsigned c, unsigned k, rt::KeyboardEvent& e) override {
        // Press and release entries carry the key code, while character and repeat entries carry
        // the character: the A key gives "press:65" but "repeat:a".
        log.push_back("press:" + std::to_string(k));
        // The entry is written before the throw, so a failing press still shows in the log.
        if (throwOnPress) throw std::runtime_error("press failed");
        return mApp::onKeyPress(ch, c, k, e);
    }
    bool onKeyRelease(const std::string& ch, unsigned c, unsigned k, rt::KeyboardEvent& e) override {
        log.push_back("release:" + std::to_string(k));
        return mApp::onKeyRelease(ch, c, k, e);
    }
    void onMouseOut() override { log.push_back("out"); }
    bool onLButtonUp(int x, int y) override { return note("up", x, y); }
    bool onLButtonDown(int x, int y) override { return note("down", x, y); }
    bool onLDrag(int x, int y) override { return note("drag", x, y); }
    bool onMoveMouse(int x, int y) override { return note("move", x, y); }
    void toggleDebugOverlay() override {
        // Counts the call first and then lets mApp do the work, so tests can check both the number
        // of toggles and their effect on m_statsPanels.
        overlayToggles++;
        mApp::toggleDebugOverlay();
    }
    std::vector<std::string> reported;
    // Keeps the message and does not call mApp's version, so a test can tell a reported error from
    // one that went straight to the runtime.
    void reportError(std::exception_ptr e, bool) override { reported.push_back(errorText(e)); }

    bool note(const char* what, int x, int y) {
        log.push_back(std::string(what) + ":" + std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    int count(const std::string& entry) const {
        int n = 0;
        // The comparison adds 1 for an exact match and 0 otherwise. "press:6" would not count
        // "press:65".
        for (auto& l : log) n += l == entry;
        return n;
    }
    using mApp::m_statsPanels;
};

// A key target whose answers are set by the test. Returning true swallows the event, and false
// lets it go on to the application. The results are separate, so a holder can take a key press and
// still let the character through.
class FocusSprite : public mSprite {
public:
    FocusSprite(mApp* app, std::vector<std::string>* log) : mSprite(0, app), log_(log) {}
    bool pressResult = false, charResult = false, ctrlResult = false, releaseResult = false;
    bool onKeyChar(const std::string& ch) override {
        log_->push_back("holder-char:" + ch);
        return charResult;
    }
    bool onCtrlKey(const std::string& ch) override {
        log_->push_back("holder-ctrl:" + ch);
        return ctrlResult;
    }
    bool onAltKey(const std::string& ch) override {
        log_->push_back("holder-alt:" + ch);
        return false;
    }
    bool onKeyPress(const std::string&, unsigned, unsigned k, rt::KeyboardEvent&) override {
        log_->push_back("holder-press:" + std::to_string(k));
        return pressResult;
    }
    bool onKeyRelease(const std::string&, unsigned, unsigned k, rt::KeyboardEvent&) override {
        log_->push_back("holder-release:" + std::to_string(k));
        return releaseResult;
    }

private:
    std::vector<std::string>* log_;
};

// Records the mouse calls it gets while it holds the capture, each under its own name so that two
// holders can share a list. With an application given, it also looks at the capture from inside
// onCaptureLost; without one it just logs the loss.
class Holder : public mSpriteIFace {
public:
    Holder(std::string n, std::vector<std::string>* log, mApp* app = nullptr) : name(std::move(n)), log_(log), app_(app) {}
    bool onMoveMouse(int x, int y) override { return note("move", x, y); }
    bool onLButtonUp(int x, int y) override { return note("up", x, y); }
    bool onLButtonDown(int x, int y) override { return note("down", x, y); }
    bool onLDrag(int x, int y) override { return note("drag", x, y); }
    void onCaptureLost() override {
        log_->push_back(name + "-lost");
        if (app_) {
            // The holder is read before the optional release, because a release could change what
            // getCapture returns.
            captureAtLoss = app_->getCapture();
            if (releaseInLoss) app_->releaseMouse();
        }
    }
    std::string name;
    mSpriteIFace* captureAtLoss = nullptr;
    bool releaseInLoss = false;

private:
    bool note(const char* what, int x, int y) {
        log_->push_back(name + "-" + what + ":" + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    std::vector<std::string>* log_;
    mApp* app_;
};

class mAppInputTest : public FrameworkTest {
protected:
    // Entries logged during launch and the first advance are cleared, so each test can compare the
    // log from an empty start.
    void SetUp() override {
        app = mApp::launch<InputApp>(stage());
        runtime->advance(1);
        app->log.clear();
    }
    // The repeat flag stands for the keyboard's own auto-repeat and is off unless a test asks for
    // it.
    void keyDown(unsigned key, unsigned ch, bool repeat = false) { stage().inputKeyDown(key, ch, rt::KeyLocation::Standard, repeat); }
    void keyUp(unsigned key, unsigned ch) { stage().inputKeyUp(key, ch); }
    std::shared_ptr<InputApp> app;
};

TEST_F(mAppInputTest, HoldingALetterGivesOnePressThenRepeatsAndACharacterEachTime) {
    keyDown(65, 'a');
    keyDown(65, 'a', true);
    keyDown(65, 'a', true);
    // A repeat replaces the press but not the character: three key-downs give one press, two
    // repeats and three characters.
    EXPECT_EQ(app->log, (std::vector<std::string>{"press:65", "char:a", "repeat:a", "char:a", "repeat:a", "char:a"}));
}

TEST_F(mAppInputTest, AKeyUpMakesTheNextKeyDownAFirstPress) {
    keyDown(65, 'a');
    keyUp(65, 'a');
    keyDown(65, 'a');
    EXPECT_EQ(app->count("press:65"), 2);
    EXPECT_EQ(app->count("release:65"), 1);
    EXPECT_EQ(app->count("repeat:a"), 0);
}

TEST_F(mAppInputTest, KeysWithoutACharacterGoOnlyThroughPressAndRepeat) {
    keyDown(37, 0);
    keyDown(37, 0, true);
    // Character code 0 arrives as a string holding one NUL. It is built with a length here because
    // a literal would end at the NUL. No "char:" entry follows either key-down.
    EXPECT_EQ(app->log, (std::vector<std::string>{"press:37", std::string("repeat:") + std::string(1, '\0')}));
}

TEST_F(mAppInputTest, EscapeDeleteBackspaceAndEnterNeverReachOnKeyChar) {
    // The code is used as both key and character, so each of these keys does carry a character.
    // They still must stop at the press hook.
    for (unsigned c : {27u, 127u, 8u, 13u}) {
        keyDown(c, c);
        keyUp(c, c);
    }
    EXPECT_EQ(app->count("press:27") + app->count("press:127") + app->count("press:8") + app->count("press:13"), 4);
    // rfind with position 0 can match only at the start, so this checks that no entry begins with
    // "char:".
    for (auto& l : app->log) EXPECT_NE(l.rfind("char:", 0), 0u) << l;
}

TEST_F(mAppInputTest, HeldCtrlSTogglesTheDebugOverlayOncePerPress) {
    app->m_traceLevel = mApp::kTraceInfo;
    stage().setModifiers(true, false, false);
    keyDown(83, 'S');
    keyDown(83, 'S', true);
    keyDown(83, 'S', true);
    EXPECT_EQ(app->count("press:83"), 3) << "Ctrl characters are never repeats to the routing";
    EXPECT_EQ(app->count("ctrl:S"), 3);
    EXPECT_EQ(app->overlayToggles, 1) << "the keyboard's repeats do not toggle again";
    keyUp(83, 'S');
    keyDown(83, 'S');
    EXPECT_EQ(app->overlayToggles, 2);
    stage().setModifiers(false, false, false);

    // The host page's key events carry no repeat flag: a held key shows as
    // the same key-down again before its key-up.
    keyUp(83, 'S');
    // The arguments are strings, and the "1" in the fourth place after the event type is not a
    // flag from the stage but the page's own Ctrl state.
    for (int i = 0; i < 3; ++i) app->externalKeyEvent(rt::ev::KEY_DOWN, "83", "83", "0", "1", "0", "0");
    // Three stage key-downs, one more after the key-up and these three make 7. The overlay count
    // rises only from 2 to 3, because the last two key-downs belong to the same hold.
    EXPECT_EQ(app->count("ctrl:S"), 7);
    EXPECT_EQ(app->overlayToggles, 3);
    // The key-up ends the hold, so the next key-down counts as a new press and toggles again.
    app->externalKeyEvent(rt::ev::KEY_UP, "83", "83", "0", "1", "0", "0");
    app->externalKeyEvent(rt::ev::KEY_DOWN, "83", "83", "0", "1", "0", "0");
    EXPECT_EQ(app->overlayToggles, 4);
}

TEST_F(mAppInputTest, CtrlSDoesNothingWithTracingOffOrInLowerCase) {
    stage().setModifiers(true, false, false);
    app->m_traceLevel = mApp::kTraceVerbose;
    // The key code is the same 83 as for a capital S. The character decides, so lower case does
    // nothing even at the verbose level.
    keyDown(83, 's');
    EXPECT_EQ(app->overlayToggles, 0);
    app->m_traceLevel = mApp::kTraceNone;
    keyDown(83, 'S');
    EXPECT_EQ(app->overlayToggles, 0);
    rt::KeyboardEvent e(rt::ev::KEY_DOWN);
    EXPECT_FALSE(app->onCtrlKey("S"));
    app->m_traceLevel = mApp::kTraceFatal;
    // Called directly, the hook's result tells whether it took the character. The fatal level is
    // already enough for "S", and "T" is refused at that same level.
    EXPECT_TRUE(app->onCtrlKey("S"));
    EXPECT_FALSE(app->onCtrlKey("T"));
    stage().setModifiers(false, false, false);
}

TEST_F(mAppInputTest, TheOverlayToggleShowsAndHidesWhatCreateStatsPanelsMade) {
    struct App : InputApp {
        // The panel has to be stored in m_statsPanels and also added as a child, since the second
        // toggle is expected to clear the pointer and detach the panel.
        void createStatsPanels() override {
            m_statsPanels = std::make_shared<rt::Sprite>();
            addChild(m_statsPanels);
        }
    };
    auto a = mApp::launch<App>(stage());
    runtime->advance(1);
    a->m_traceLevel = 5;
    stage().setModifiers(true, false, false);
    keyDown(83, 'S');
    ASSERT_NE(a->m_statsPanels, nullptr);
    EXPECT_EQ(a->m_statsPanels->parent(), a.get());
    // A second reference keeps the panel alive after the application has let go of its own, so its
    // parent can still be checked.
    auto panel = a->m_statsPanels;
    keyUp(83, 'S');
    keyDown(83, 'S');
    EXPECT_EQ(a->m_statsPanels, nullptr);
    EXPECT_EQ(panel->parent(), nullptr);
    stage().setModifiers(false, false, false);
}

TEST_F(mAppInputTest, AltTakesPrecedenceOverCtrl) {
    stage().setModifiers(true, true, false);
    keyDown(88, 'x');
    keyDown(88, 'x');
    // With both modifiers down, the character goes to the Alt hook and the Ctrl hook is not called
    // at all. Both key-downs count as presses, although no key-up lies between them.
    EXPECT_EQ(app->log, (std::vector<std::string>{"press:88", "alt:x", "press:88", "alt:x"}));
    stage().setModifiers(false, false, false);
}

TEST_F(mAppInputTest, FocusHolderComesFirstAndCanSwallowTheKey) {
    auto holder = mSprite::make<FocusSprite>(app.get(), &app->log);
    app->setFocus(holder.get());
    EXPECT_EQ(app->getFocus(), holder.get());
    holder->pressResult = true;
    keyDown(66, 'b');
    // Taking the press stops the application's press hook but not the character, which is routed
    // separately. The holder declines that one, so "char:b" follows.
    EXPECT_EQ(app->log, (std::vector<std::string>{"holder-press:66", "holder-char:b", "char:b"}));
    app->log.clear();
    holder->charResult = true;
    // The repeat goes to the application without asking the holder. The character is still offered
    // to the holder first, and this time it is taken.
    keyDown(66, 'b', true);
    EXPECT_EQ(app->log, (std::vector<std::string>{"repeat:b", "holder-char:b"}))
        << "a repeat never reaches the holder's onKeyPress";
    app->log.clear();
    holder->releaseResult = true;
    keyUp(66, 'b');
    EXPECT_EQ(app->log, (std::vector<std::string>{"holder-release:66"}));
    app->log.clear();
    holder->pressResult = false;
    stage().setModifiers(true, false, false);
    keyDown(67, 'c');
    // charResult is still true here, but a Ctrl character is judged by ctrlResult, which is false.
    // Both steps therefore run through the holder and then the application.
    EXPECT_EQ(app->log, (std::vector<std::string>{"holder-press:67", "press:67", "holder-ctrl:c", "ctrl:c"}));
    stage().setModifiers(false, false, false);
    app->releaseFocus();
    EXPECT_EQ(app->getFocus(), nullptr);
}

TEST_F(mAppInputTest, ExternalKeyEventRoutesAPageKey) {
    EXPECT_EQ(app->externalKeyEvent(rt::ev::KEY_DOWN, "65", "65", "0", "1", "0", "0"), "");
    // The stage's modifiers are untouched, so the Ctrl route comes from the event's own arguments.
    // Character code 65 gives a capital "A".
    EXPECT_EQ(app->log, (std::vector<std::string>{"press:65", "ctrl:A"}));
    app->log.clear();
    app->externalKeyEvent("keyUp", "65", "65", "0", "0", "0", "0");
    EXPECT_EQ(app->log, (std::vector<std::string>{"release:65"}));
    app->log.clear();
    app->externalKeyEvent(rt::ev::KEY_DOWN, "x", "", "", "yes", "0", "");
    // With the character code read as 0 there is no character to route, and "yes" does not turn
    // Ctrl on. A single press with key code 0 remains.
    EXPECT_EQ(app->log, (std::vector<std::string>{"press:0"})) << "non-numbers read as 0 and false";
}

TEST_F(mAppInputTest, DefaultKeyHooksTraceAtTheVerboseLevel) {
    app->m_traceLevel = 5;
    keyDown(65, 'a');
    keyUp(65, 'a');
    // This log belongs to the fixture and holds trace output; app->log is the list of hook calls.
    // The codes are decimal: 97 for the character "a" and 65 for its key.
    EXPECT_TRUE(log.contains(": Key pressed: (charCode: 97, keyCode: 65) 'a' "));
    EXPECT_TRUE(log.contains(": Char generated: 'a' "));
    EXPECT_TRUE(log.contains(": Key released: (charCode: 97, keyCode: 65) 'a' "));
}

// ---------------------------------------------------------------- capture

TEST_F(mAppInputTest, CapturePassesWithOnCaptureLostBeforeTheNewHolderIsStored) {
    std::vector<std::string> events;
    // Both holders get the application so that they can note who holds the capture at the moment
    // they lose it.
    Holder a("a", &events, app.get()), b("b", &events, app.get());
    app->captureMouse(&a);
    app->captureMouse(&a);
    EXPECT_TRUE(events.empty()) << "the same holder again calls nothing";
    app->captureMouse(&b);
    EXPECT_EQ(events, std::vector<std::string>{"a-lost"});
    EXPECT_EQ(a.captureAtLoss, &a) << "the new holder is stored after the old one heard of its loss";
    EXPECT_EQ(app->getCapture(), &b);
}

TEST_F(mAppInputTest, ReleaseClearsTheHolderFirst) {
    std::vector<std::string> events;
    Holder a("a", &events, app.get());
    a.releaseInLoss = true;  // finds no holder: the capture has already ended
    app->captureMouse(&a);
    // The holder is cleared and then told. Its nested releaseMouse finds nobody, so "a-lost"
    // appears once. Telling it first would let the nested call find it again.
    app->releaseMouse();
    EXPECT_EQ(events, std::vector<std::string>{"a-lost"});
    EXPECT_EQ(a.captureAtLoss, nullptr);
    EXPECT_EQ(app->getCapture(), nullptr);
    // Releasing with no holder is harmless and notifies nobody.
    app->releaseMouse();
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(mAppInputTest, TheCaptureHolderGetsEveryMouseEventInsteadOfTheApplication) {
    std::vector<std::string> events;
    Holder h("h", &events);
    app->captureMouse(&h);
    stage().inputMouseMove(10.7, 20.2);
    stage().inputMouseDown(11, 21);
    stage().inputMouseMove(12, 22);
    stage().inputMouseUp(13, 23);
    // Coordinates lose their fraction: 10.7 becomes 10, not 11. A move counts as a drag while the
    // button is down, so the second move differs from the first.
    EXPECT_EQ(events, (std::vector<std::string>{"h-move:10,20", "h-down:11,21", "h-drag:12,22", "h-up:13,23"}));
    EXPECT_TRUE(app->log.empty());
}

TEST_F(mAppInputTest, DeactivationDuringADragEndsTheCaptureThenTheReleaseGoesToTheApplication) {
    std::vector<std::string> events;
    Holder h("h", &events);
    app->captureMouse(&h);
    stage().inputMouseDown(5, 5);
    rt::Event deactivate(rt::ev::DEACTIVATE);
    // Losing activation ends the capture even with the button still down, and the application
    // hears onMouseOut.
    runtime->broadcast(deactivate);
    EXPECT_EQ(events, (std::vector<std::string>{"h-down:5,5", "h-lost"}));
    EXPECT_EQ(app->log, std::vector<std::string>{"out"});
    EXPECT_EQ(app->getCapture(), nullptr);
    // The button comes up after the capture has ended, so the release has no holder to go to and
    // reaches the application instead.
    stage().inputMouseUp(6, 6);
    EXPECT_EQ(app->log.back(), "up:6,6");
}

TEST_F(mAppInputTest, MouseWithoutCaptureGoesToTheApplicationsHooks) {
    stage().inputMouseMove(1, 2);
    stage().inputMouseDown(3, 4);
    stage().inputMouseMove(5, 6);
    stage().inputMouseUp(7, 8);
    stage().inputMouseLeave();
    EXPECT_EQ(app->log, (std::vector<std::string>{"move:1,2", "down:3,4", "drag:5,6", "up:7,8", "out"}));
    ASSERT_NE(app->getLastMouseEvent(), nullptr);
    EXPECT_FALSE(app->lastMouseEventOnDisplayListItem());
}

TEST_F(mAppInputTest, LastMouseEventKnowsWhetherItsTargetWasADisplayObject) {
    auto s = mSprite::make<mSprite>(1, app.get());
    // The colour and size give the sprite an area that the mouse can hit. The press at 10,10 lands
    // on it, and the release at 300,300 misses it.
    s->setBgColor(0xFF0000);
    s->setWidth(50);
    s->setHeight(50);
    s->setParent(app->display.get());
    EXPECT_EQ(app->getLastMouseEvent(), nullptr);
    stage().inputMouseDown(10, 10);
    EXPECT_TRUE(app->lastMouseEventOnDisplayListItem());
    stage().inputMouseUp(300, 300);
    EXPECT_FALSE(app->lastMouseEventOnDisplayListItem());
    s->dispose();
}

// ---------------------------------------------------------------- move delay

TEST_F(mAppInputTest, WithTheMoveDelayOnlyTheLatestMoveIsRouted) {
    app->setUseMouseMoveDelay(true);
    stage().inputMouseMove(1, 1);
    stage().inputMouseMove(2, 2);
    // Nothing is routed at the time of the move. The second move overwrites the first, so 1,1 is
    // never seen.
    EXPECT_TRUE(app->log.empty());
    runtime->advance(1);
    EXPECT_EQ(app->log, std::vector<std::string>{"move:2,2"});
    // The timer runs once per waiting move; more time without a move adds no entry.
    runtime->advance(10);
    EXPECT_EQ(app->log.size(), 1u);
}

TEST_F(mAppInputTest, APressBetweenAMoveAndTheTimerDropsTheMove) {
    app->setUseMouseMoveDelay(true);
    stage().inputMouseMove(1, 1);
    stage().inputMouseDown(2, 2);
    runtime->advance(5);
    // A late "move:1,1" after the press would report an outdated position and look like a drag, so
    // the press discards it.
    EXPECT_EQ(app->log, std::vector<std::string>{"down:2,2"});
}

TEST_F(mAppInputTest, LeavingTheStageTakesTheWaitingMovesPlace) {
    app->setUseMouseMoveDelay(true);
    stage().inputMouseMove(30, 40);
    stage().inputMouseLeave();
    EXPECT_EQ(app->log, std::vector<std::string>{"out"});
    runtime->advance(1);
    // Unlike a press, leaving does not cancel the timer. "out" is logged at once, and the move
    // hook still runs afterwards with 30,40.
    EXPECT_EQ(app->log, (std::vector<std::string>{"out", "move:30,40"}));
}

TEST_F(mAppInputTest, DevicesWithoutACursorStartWithTheMoveDelay) {
    // The cursor setting has to be in place before launch, because this application gets the delay
    // without a call to setUseMouseMoveDelay.
    stage().hasMouseCursor = false;
    auto a = mApp::launch<InputApp>(stage());
    runtime->advance(1);
    a->log.clear();
    // Takes the fixture's application out of the way, so that the new one is left to receive the
    // move.
    app->cleanupApp();
    stage().inputMouseMove(3, 3);
    EXPECT_TRUE(a->log.empty());
    runtime->advance(1);
    EXPECT_EQ(a->log, std::vector<std::string>{"move:3,3"});
    stage().hasMouseCursor = true;
}

// ---------------------------------------------------------------- pause

TEST_F(mAppInputTest, PauseBlocksKeysAndTheMouseButNotDeactivation) {
    std::vector<std::string> events;
    Holder h("h", &events);
    app->captureMouse(&h);
    // The argument false leaves the sound alone, so this test deals with input only.
    app->pauseApp(false);
    EXPECT_TRUE(app->isPaused());
    EXPECT_FALSE(app->mouseEnabled());
    keyDown(65, 'a');
    keyUp(65, 'a');
    stage().inputMouseDown(1, 1);
    stage().inputMouseMove(1, 1);
    stage().inputMouseUp(1, 1);
    stage().inputMouseLeave();
    // Keys and mouse events sent during the pause reach neither the capture holder nor the
    // application.
    EXPECT_TRUE(app->log.empty());
    EXPECT_TRUE(events.empty());
    rt::Event deactivate(rt::ev::DEACTIVATE);
    // Deactivation still gets through, so the capture does not outlast it just because the
    // application is paused.
    runtime->broadcast(deactivate);
    EXPECT_EQ(events, std::vector<std::string>{"h-lost"});
    EXPECT_EQ(app->log, std::vector<std::string>{"out"});
    app->resumeApp();
    EXPECT_TRUE(app->mouseEnabled());
    keyDown(65, 'a');
    EXPECT_EQ(app->log.back(), "char:a");
}

TEST_F(mAppInputTest, AMoveWaitingWhenThePauseBeganIsStillRouted) {
    app->setUseMouseMoveDelay(true);
    stage().inputMouseMove(9, 9);
    app->pauseApp();
    // The move was accepted before the pause began. Pausing turns new events away but does not
    // cancel the timer already running.
    runtime->advance(1);
    EXPECT_EQ(app->log, std::vector<std::string>{"move:9,9"});
    app->resumeApp();
}

TEST_F(mAppInputTest, PauseSilencesTheSoundAndResumeRestoresIt) {
    struct App : InputApp {
        // Holds the sound transform in a member in place of the real global one, so the test can
        // read what pause and resume set.
        rt::SoundTransform t{0.7, 0.2};
        rt::SoundTransform globalSoundTransform() const override { return t; }
        void setGlobalSoundTransform(const rt::SoundTransform& n) override { t = n; }
    };
    auto a = mApp::launch<App>(stage());
    a->pauseApp();
    EXPECT_DOUBLE_EQ(a->t.volume, 0);
    // The volume is already 0 here. If this call saved it again, resumeApp would restore 0 instead
    // of 0.7.
    a->pauseApp();  // changes nothing
    a->resumeApp();
    EXPECT_EQ(a->t, (rt::SoundTransform{0.7, 0.2}));
    a->pauseApp(false);
    // A pause with false keeps the volume at 0.7, and the resume after it must not alter the
    // transform either.
    EXPECT_DOUBLE_EQ(a->t.volume, 0.7);
    a->resumeApp();
    EXPECT_EQ(a->t, (rt::SoundTransform{0.7, 0.2}));
}

// ---------------------------------------------------------------- error wrapping

TEST_F(mAppInputTest, WithHandleErrorsAHookErrorIsReportedThrownOnAndTheLoopGoesOn) {
    app->m_handleErrors = true;
    app->throwOnPress = true;
    int frames = 0;
    // This timer ticks once per frame, so its count shows whether the runtime keeps going after
    // the error. The callback refers to frames, which is declared first and so outlives the timer.
    mTimer t(-1, true, mTimer::SimpleCallback([&](double) { frames++; }), app.get());
    keyDown(65, 'a');
    EXPECT_EQ(app->reported, std::vector<std::string>{"press failed"});
    // The error takes both ways: reportError gets it, and it is then thrown on to the runtime,
    // which logs it. Neither check alone would show that.
    EXPECT_TRUE(log.contains("press failed")) << "the runtime saw it";
    runtime->stepFrames(2);
    EXPECT_EQ(frames, 2);
    app->throwOnPress = false;
    keyUp(65, 'a');
    // With the throwing turned off, a fresh key runs through press and character again, so the
    // earlier error left the routing usable.
    keyDown(66, 'b');
    EXPECT_EQ(app->log.back(), "char:b");
}

TEST_F(mAppInputTest, WithoutHandleErrorsTheErrorGoesStraightToTheRuntime) {
    // m_handleErrors is left at its default here. The same failing press skips reportError, and
    // the runtime alone records it.
    app->throwOnPress = true;
    keyDown(65, 'a');
    EXPECT_TRUE(app->reported.empty());
    EXPECT_TRUE(log.contains("press failed"));
}

}  // namespace
