/*
 * Lets tests drive the real engine and then read back what it asked of its surroundings. The
 * fixture launches an app on a manual clock, the shell puts the art's clips on it, and the engine
 * is built over that shell. Calls from the engine are logged, counted or passed to the plain pig
 * and vendor, while its questions are answered from public fields that a test sets beforehand.
 * Callbacks for longer events are stored until the test finishes them. Time moves only when a test
 * advances the clock, and the engine has to go before the shell it refers to.
 */
#pragma once
// The round engine's tests: a small headless app on the manual clock, the
// test art (tests/rounds/art/roundtest.xml) and a RoundShell that records
// every call the engine makes on the shell, over the plain pig and vendor.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/fpClient.h"
#include "rounds/standins/plainPig.h"
#include "rounds/standins/plainVendor.h"
#include "support/SequenceRandom.h"
#include "support/LogCapture.h"
#include "support/StageInput.h"

namespace roundtest {

// The static's initialiser runs on the first call only, so the art file is read and parsed once
// per process and the shells share one movie.
inline std::shared_ptr<rt::ArtMovie> roundTestArt() {
    static std::shared_ptr<rt::ArtMovie> movie = [] {
        std::ifstream in(ROUNDS_TEST_ART, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto m = rt::ArtMovie::load(bytes.data(), bytes.size(), "roundtest.reel", &error);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // lambda that returns the movie.
        EXPECT_TRUE(m) << ROUNDS_TEST_ART << ": " << error;
        return m;
    }();
    return movie;
}

class TestApp : public mApp {};

// Records each call as its name (with its arguments where they matter).
class RecordingShell : public RoundShell {
public:
    explicit RecordingShell(TestApp& app) : app_(app), pig(bag), vendor(app, {380, 40}) {
        art = roundTestArt();
        infoClip = art->createClip("uiF");
        tableClip = art->createClip("cardPlay");
        // The two clips get different parents: the info clip sits on the app's display layer, the
        // table clip on the app itself.
        if (infoClip) app_.display->addChild(infoClip);
        if (tableClip) app_.addChild(tableClip);
    }

    mApp& app() override { return app_; }
    // Returns false and leaves the field untouched when the key is not in strings or there is no
    // field. As strings starts empty, a test has to add a key before a text is replaced.
    bool localizeText(rt::TextField* field, const std::string& key, const std::vector<std::string>& args) override {
        auto text = localizeString(key, args);
        if (!text || !field) return false;
        mApp::setTextField2(field, *text);
        return true;
    }
    void localizeButton(mButton&, const std::string& key) override { calls.push_back("localizeButton " + key); }
    std::optional<std::string> localizeString(const std::string& key, const std::vector<std::string>& args) override {
        auto it = strings.find(key);
        if (it == strings.end()) return std::nullopt;
        std::string s = it->second;
        // Argument i replaces the mark with its index, counted from 0: "Round {0} of {1}" with 2
        // and 9 becomes "Round 2 of 9". An argument whose mark is not in the text is skipped.
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string mark = "{" + std::to_string(i) + "}";
            if (auto at = s.find(mark); at != std::string::npos) s.replace(at, mark.size(), args[i]);
        }
        return s;
    }
    Clip myGetClip(const std::string& name) override {
        // A name put in missing is refused even when the art has it, so a test can see how the
        // engine copes without a symbol.
        if (missing.count(name) || !art || !art->hasDefinition(name)) return nullptr;
        return art->createClip(name);
    }
    SymbolClass myGetClass(const std::string& name) override {
        if (missing.count(name) || !art || !art->hasDefinition(name)) return {};
        SymbolClass c;
        c.name = name;
        // The factory captures this copy of the shared pointer, so it keeps the movie alive by
        // itself and does not depend on the shell.
        auto movie = art;
        c.newObject = [movie, name]() -> std::shared_ptr<rt::DisplayObject> { return movie->createClip(name); };
        return c;
    }
    mCompLayer* display() override { return app_.display.get(); }
    Clip info() override { return infoClip; }
    Clip cardArea() override { return tableClip; }
    void myAddChild(const Clip& clip) override {
        calls.push_back("myAddChild " + (clip ? clip->name() : std::string("-")));
        app_.addChild(clip);
    }
    void fixSnackType(const Clip&, bool redraw) override { calls.push_back(std::string("fixSnackType ") + (redraw ? "1" : "0")); }
    void resetBackground(int round) override { calls.push_back("resetBackground " + std::to_string(round)); }
    // Kept as the latest state and not in calls, so a test reads whether the buttons are on at
    // this moment.
    void enableUIButtons(bool running) override { uiRunning = running; }
    void showGameElements(bool show, bool, bool asPicture) override {
        calls.push_back(std::string("showGameElements ") + (show ? "1" : "0") + (asPicture ? " picture" : ""));
    }
    void showFinishRound() override { ++finishRoundShown; }
    void hideFinishRound() override { calls.push_back("hideFinishRound"); }
    void waitPigEnter() override { calls.push_back("waitPigEnter"); pig.waitPigEnter(); }
    void ensurePigEnter() override { pig.ensurePigEnter(); }
    bool pigIsEntering() override { return pig.pigIsEntering(); }
    bool pigEnterAnimating() override { return pig.pigEnterAnimating(); }
    bool pigEnteringDoggie() override { return pig.pigEnteringDoggie(); }
    // True while either source says so: a test can set snackInPlay to hold the engine in its wait
    // with no snack thrown to the pig.
    bool waitingSnack() override { return snackInPlay || pig.waitingSnack(); }
    void changePigSize(bool newPig) override { pig.changePigSize(newPig); }
    void setSnacksInBagNumber() override { calls.push_back("setSnacksInBagNumber"); }
    void newRound() override { pig.newRound(); }
    bool wantsExtraSnacks(int q) override { return pig.wantsExtraSnacks(q); }
    void eatExtraSnacks(int q) override { calls.push_back("eatExtraSnacks " + std::to_string(q)); pig.eatExtraSnacks(q); }
    void putBagAway() override { calls.push_back("putBagAway"); pig.putBagAway(); }
    void hideDoggy() override { calls.push_back("hideDoggy"); }
    // Logged before the pig acts, as bag count and then number of snacks, the same order as in
    // SnackThrow.
    void givePigSnack(int bagCount, int snacks) override {
        throws.push_back({bagCount, snacks});
        pig.givePigSnack(bagCount, snacks);
    }
    void lookAtBoard() override { ++boardLooks; }
    void blink() override { ++blinks; }
    void doOink() override { ++oinks; }
    void gameIdleAnim() override { ++idleAnims; }
    bool hasVendor() override { return withVendor; }
    void vendorDealCard(const Clip& card, DealArrival arrival) override { vendor.dealCard(card, std::move(arrival)); }
    void vendorCanBlink(bool on) override { vendor.canBlink(on); }
    int playCue(const std::string& cue) override {
        cues.push_back(cue);
        // The id is the list's length after the push, so ids start at 1 and id n belongs to cues[n
        // - 1]. A logged "stopCue 3" thus refers to cues[2].
        return static_cast<int>(cues.size());
    }
    void stopCue(int id) override { calls.push_back("stopCue " + std::to_string(id)); }
    void sendBeginGameMessage() override { ++beginGameMessages; }
    void markButton(const Clip&, const std::shared_ptr<mButton>& b) override { marked.push_back(b); }
    // Disposes the marked buttons whichever clip is passed, then drops the shell's references to
    // them.
    void cleanupButtons(const Clip&) override {
        for (auto& b : marked) b->dispose();
        marked.clear();
    }
    int getLocation() override { return fair; }
    int farmPigCount() override { return farmPigs; }
    // The seconds are left out of the entry, so a test matches this call by its score alone.
    void gameOver(long long score, int seconds) override {
        calls.push_back("gameOver " + std::to_string(score));
        (void)seconds;
    }
    void setProgressPoint(long long score, int weight, int round, int bagCount) override {
        calls.push_back("setProgressPoint " + std::to_string(score) + " " + std::to_string(weight) + " " +
                        std::to_string(round) + " " + std::to_string(bagCount));
    }
    void sendGameOverMessage(long long score, bool keeper, int weight) override {
        calls.push_back("sendGameOverMessage " + std::to_string(score) + (keeper ? " keeper " : " lost ") +
                        std::to_string(weight));
    }
    void submitScore() override { calls.push_back("submitScore"); }
    void updateFarm() override {
        calls.push_back("updateFarm");
        // Raises the number that farmPigCount answers with, so the engine sees the farm grow after
        // the call.
        ++farmPigs;
    }
    // Handed out by reference, as are losses, snacksInBag and flattenRoundDlg: what the engine
    // writes lands in the shell's field, where a test can read it or set it beforehand.
    int& wins() override { return keeperCount; }
    int& losses() override { return runawayCount; }
    void pigRunAway(std::function<void()> done) override {
        calls.push_back("pigRunAway");
        // Stored before the flag is checked, because finishRunAway takes the callback from this
        // field. With runAwayAtOnce set, the callback runs inside this very call; otherwise it
        // waits for the test to call finishRunAway.
        runAwayEnd = std::move(done);
        if (runAwayAtOnce) finishRunAway();
    }
    bool isUsingDefaultName() override { return defaultName; }
    void showChangeFarmerName(std::function<void()> done) override {
        calls.push_back("showChangeFarmerName");
        nameEntryEnd = std::move(done);
    }
    bool needsAd() override { return adDue; }
    void startAd(std::function<void()> next) override {
        calls.push_back("startAd");
        adEnd = std::move(next);
        // Cleared here so that needsAd answers no from now on and the same ad is not started
        // twice; a test sets it again for another.
        adDue = false;
    }
    void onShowFarm(const std::string& reason) override { calls.push_back("onShowFarm " + reason); }
    bool checkNewLocation() override { return newFair; }
    bool checkSwitchLocation() override { return switchFair; }
    bool checkForNewFeature() override { return newFeature; }
    int maxMapLocation() override { return maxFair; }
    void setLocation(int f) override {
        calls.push_back("setLocation " + std::to_string(f));
        // getLocation reads this field, so the engine finds the new place at once.
        fair = f;
    }
    void showMap(std::function<void()> dismissed) override {
        calls.push_back("showMap");
        // No helper ends the map: a test calls mapDismissed itself.
        mapDismissed = std::move(dismissed);
    }
    void onLeaders() override { calls.push_back("onLeaders"); }
    void goMenu() override { calls.push_back("goMenu"); }
    void attachPigFace(const Clip&) override { calls.push_back("attachPigFace"); }
    bool hasUserName() override { return userName; }
    bool& flattenRoundDlg() override { return flatten; }
    bool flattenPlayDealer() override { return flattenDealer; }
    // The shell's own ends of the animations and entries the engine waits on.
    void finishRunAway() {
        // The field is emptied before the callback runs. A second finish then does nothing, and a
        // callback that starts another run-away can store its own end without losing it.
        if (auto f = std::exchange(runAwayEnd, nullptr)) f();
    }
    void finishNameEntry() {
        // Unlike the other two, this one leaves nameEntryEnd set, so it can be called more than
        // once. Running a copy keeps the callback alive even if it replaces the field.
        if (auto f = nameEntryEnd) f();
    }
    void finishAd() {
        if (auto f = std::exchange(adEnd, nullptr)) f();
    }
    int& snacksInBag() override { return bag; }
    std::string lang() override { return language; }
    bool isPhone() override { return phone; }
    bool useDualArtwork() override { return dual; }
    std::string interClass() override { return "inter"; }
    bool currentlyActivated() override { return activated; }
    int pigColor() override { return colour; }
    int spotSet() override { return spots; }

    // Compares whole entries, arguments included: "setLocation 1" does not count "setLocation 2",
    // and the bare name "setLocation" counts neither.
    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    int cueCount(const std::string& cue) const { return static_cast<int>(std::count(cues.begin(), cues.end(), cue)); }

    // Only a reference, so the app must outlive the shell.
    TestApp& app_;
    std::shared_ptr<rt::ArtMovie> art;
    rt::MovieClipPtr infoClip, tableClip;
    // Two separate lists: each keeps its own order, but they do not show whether a cue came before
    // or after a call.
    std::vector<std::string> calls, cues;
    std::vector<std::pair<int, int>> throws;
    std::vector<std::shared_ptr<mButton>> marked;
    std::map<std::string, std::string> strings;
    std::set<std::string> missing;
    // Must stay declared above pig, whose constructor receives it: members are initialised in the
    // order of declaration.
    int bag = 0;
    plainPig pig;
    plainVendor vendor;
    bool withVendor = true;
    bool snackInPlay = false;
    bool uiRunning = false;
    bool phone = false, dual = false;
    bool activated = true;
    std::string language = "en";
    int fair = 0, farmPigs = 0;
    int colour = -1, spots = -1;
    int keeperCount = 0, runawayCount = 0, maxFair = 3;
    bool runAwayAtOnce = true, defaultName = false, adDue = false, newFair = false, switchFair = false,
         newFeature = false, userName = true, flatten = false, flattenDealer = false;
    std::function<void()> runAwayEnd, nameEntryEnd, adEnd, mapDismissed;
    int finishRoundShown = 0, boardLooks = 0, blinks = 0, oinks = 0, idleAnims = 0, beginGameMessages = 0;
};

// Draws from a function of the draw's number (each shuffle takes 54).
class DrawRandom : public mRandom {
public:
    explicit DrawRandom(std::function<int(int draw, int n)> fn) : fn_(std::move(fn)) {}
    // The draw number keeps rising over the object's whole life, across shuffles. The result is
    // returned without a check against n, so the function itself has to stay in range.
    int nextInt(int n) override { return fn_(draw_++, n); }
    double nextNumber() override { return 0.5; }

private:
    std::function<int(int, int)> fn_;
    int draw_ = 0;
};

// The headless ground of the engine tests: the manual clock, the captured
// log, a launched application and a shell of the given kind over the test
// art; the running and the look-ups every engine test takes.
template <class Shell>
class RoundGroundTest : public ::testing::Test {
protected:
    // Members are destroyed from the bottom up, so the shell goes before the app, and the app
    // before the runtime and this context.
    rt::Context context{20261228};  // a fixed seed: the same shuffles on every run
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    testsupport::LogCapture log;
    std::shared_ptr<TestApp> app;
    std::unique_ptr<Shell> shell;

    void SetUp() override {
        app = mApp::launch<TestApp>(runtime.stage());
        runtime.advance(50);
        ASSERT_TRUE(app->display);
    }
    // Runs the clock and the frames for ms milliseconds, 10 ms at a time.
    void run(int ms) {
        // Rounds up to whole steps: run(25) advances three times, 30 ms in all.
        for (int t = 0; t < ms; t += 10) runtime.advance(10);
    }
    // Runs until the condition holds, at most ms of clock.
    template <class F>
    bool runUntil(F cond, int ms) {
        // The limit becomes a number of steps, rounded up: 25 ms gives 2 + 1 = 3 steps of 10 ms.
        return testsupport::pumpUntil(cond, [this] { runtime.advance(10); }, ms / 10 + (ms % 10 != 0));
    }
    rt::TextField* table(const std::string& name) {
        // Gives null when no child has this name or the child is not a text field; text turns that
        // null into a readable mark. The pointer does not own the field, so it must not be kept
        // after the clip lets the child go.
        return dynamic_cast<rt::TextField*>(shell->tableClip->getChildByName(name).get());
    }
    rt::TextField* hud(const std::string& name) {
        return dynamic_cast<rt::TextField*>(shell->infoClip->getChildByName(name).get());
    }
    std::string text(rt::TextField* f) { return f ? f->text() : std::string("<no field>"); }
};

class EngineTest : public RoundGroundTest<RecordingShell> {
protected:
    std::shared_ptr<fpClient> fp;

    void SetUp() override {
        RoundGroundTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the next line could dereference an app that never launched.
        if (HasFatalFailure()) return;
        shell = std::make_unique<RecordingShell>(*app);
        ASSERT_TRUE(shell->art);
    }
    void TearDown() override {
        // The engine is built over *shell, so this reference to it is dropped before the shell is
        // destroyed.
        fp.reset();
        shell.reset();
    }
    // A fresh engine whose every deal opens with the ten, jack, queen and
    // king of clubs (no straight, totals 10) and then the rest in card
    // order from the ace of clubs, unless a random source is given.
    void makeEngine(std::shared_ptr<mRandom> random = nullptr) {
        fp = std::make_shared<fpClient>(*shell, "Hogpile", 0, 0, -1, false,
                                        random ? std::move(random) : clubsFirstDeals());
        // The pig gets a plain pointer that does not keep the engine alive; freshShell clears it
        // before it lets the engine go.
        shell->pig.setEngine(fp.get());
    }
    // The draws behind makeEngine's default deals.
    static std::shared_ptr<mRandom> clubsFirstDeals() {
        return std::make_shared<DrawRandom>([](int draw, int) {
            // Wraps the running draw number so that each shuffle of 54 draws gets the same
            // answers: draw 54 counts as 0 again, and later deals open like the first.
            int i = draw % 54;
            // Drawing index 9 four times gives ten, jack, queen and king, because each card taken
            // out moves the next one down to index 9. Index 0 then takes the remaining cards from
            // the front.
            return i < 4 ? 9 : i == 53 ? 1 : 0;
        });
    }
    // A new shell and board for the next case or game (an engine's hit
    // buttons take over the card table's); the old engine goes first.
    void freshShell() {
        if (fp) shell->pig.setEngine(nullptr);
        fp.reset();
        // The app lives on between cases, so the old clips have to be taken off their parents or
        // they would stay on it beside the new shell's.
        for (auto* clip : {&shell->infoClip, &shell->tableClip})
            if (*clip && (*clip)->parent()) (*clip)->parent()->removeChild(clip->get());
        // Records, counters and switches are back at their defaults from here, and fp is empty
        // until makeEngine is called again.
        shell = std::make_unique<RecordingShell>(*app);
    }
    // From construction to the first up card at the deal place.
    void toFirstUpCard() {
        // Needs an engine from makeEngine that has not been started yet.
        fp->interMouseDown();
        run(3000);
        ASSERT_EQ(fp->roundNumber, 0);
        // Slots 0 to 3 are the opening cards of the four piles, so slot 4 is the first up card. A
        // failed ASSERT here leaves only this helper, and the calling test goes on unless it
        // checks for the failure.
        ASSERT_EQ(fp->currDealerCard, 4);
    }
};

}  // namespace roundtest
