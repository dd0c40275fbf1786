// Activation and deactivation per device profile, the orientation rule, a
// finished game's report, and the teardown back to the player screens.
#include <map>

#include "RecordingHogpile.h"
#include "ShellFixture.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "platform/core/MovieClip.h"
#include "platform/host/HostEvents.h"
#include "platform/media/Sound.h"
#include "shell/sound/hpAudio.h"

namespace shelltest {
namespace {

using Calls = std::vector<std::string>;

// The transform is static, one for the whole process, so a volume set in one test would still be
// read in the next unless something resets it.
double globalVolume() { return rt::SoundMixer::soundTransform().volume; }

class LifecycleTest : public ShellTest {
protected:
    // Resetting on both sides covers a volume left by tests elsewhere as well as the ones here
    // that end silenced, such as the test that finishes with the sound off.
    LifecycleTest() { rt::SoundMixer::setSoundTransform({}); }
    ~LifecycleTest() override { rt::SoundMixer::setSoundTransform({}); }

    // Clears the recorded calls once the start-up chain is through, so a test sees only the calls
    // it causes itself. The wait is an EXPECT because the ASSERT macros need a void function;
    // after a timeout the test still goes on.
    std::shared_ptr<RecordingHogpile> start() {
        auto a = launch<RecordingHogpile>();
        EXPECT_TRUE(pumpUntil([&] { return a->handedOver(); })) << "the start-up chain did not hand over";
        a->calls.clear();
        return a;
    }
    // The window takes or loses the focus, as the hosts report it.
    void setActive(bool active) { rt::hostSetActive(*runtime, active); }

    // The filter for the profile cases: calls outside this list are ignored there. A new
    // expectation in the table needs its call added here as well, or the filtered list can never
    // match it.
    const Calls kLifecycleCalls{"saveRoundInProgress(false)", "goMenu(mmBtn)", "fpGoBackground", "fpGoForeground"};
};

enum Engine { None, BetweenRounds, RoundInPlay };
struct ProfileCase {
    const char* name;
    rt::DeviceProfile profile;
    const char* userName;  // "" for none
    Engine engine;
    Calls onDeactivate;
    // Decides two expectations: a value other than 0 is the rate wanted while inactive, and it
    // also means that 24 is wanted after the return.
    double backgroundRate;  // 0: the frame rate stays
    Calls onActivate;
};
// GoogleTest finds this by argument lookup and prints the case name in failures instead of a dump
// of the struct's bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

// Has to stand above the table, which copies it: both are initialised at run time, in the order of
// their definitions.
const Calls kMobileSave{"saveRoundInProgress(false)"};
// The mobile rows want the save first, then goMenu in a round or fpGoBackground between rounds.
// The offline desktop rows want no save and no change of rate, and the online one wants none of
// the watched calls in either direction.
const ProfileCase kProfileCases[] = {
    {"LinuxOfflineNoRound", rt::DeviceProfile::Desktop, "", None, {}, 0, {}},
    {"LinuxOfflineBetweenRounds", rt::DeviceProfile::Desktop, "", BetweenRounds, {}, 0, {"fpGoForeground"}},
    {"LinuxOfflineInARound", rt::DeviceProfile::Desktop, "", RoundInPlay, {"goMenu(mmBtn)"}, 0, {"fpGoForeground"}},
    {"LinuxOnlineInARound", rt::DeviceProfile::Desktop, "farmer", RoundInPlay, {}, 0, {}},
    {"AndroidPhoneNoRound", rt::DeviceProfile::AndroidPhone, "", None, kMobileSave, 0.01, {}},
    {"AndroidPhoneBetweenRounds", rt::DeviceProfile::AndroidPhone, "", BetweenRounds,
     {"saveRoundInProgress(false)", "fpGoBackground"}, 0.01, {"fpGoForeground"}},
    {"AndroidPhoneInARound", rt::DeviceProfile::AndroidPhone, "", RoundInPlay,
     {"saveRoundInProgress(false)", "goMenu(mmBtn)"}, 0.01, {"fpGoForeground"}},
    {"IPadBetweenRounds", rt::DeviceProfile::IPad, "", BetweenRounds, {"saveRoundInProgress(false)", "fpGoBackground"},
     0.01, {"fpGoForeground"}},
    {"DualScreenInARound", rt::DeviceProfile::DualScreen, "", RoundInPlay,
     {"saveRoundInProgress(false)", "goMenu(mmBtn)"}, 0.01, {"fpGoForeground"}},
};

class LifecyclePerProfile : public LifecycleTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(LifecyclePerProfile, DeactivationAndActivation) {
    const ProfileCase& c = GetParam();
    // Profile and parameters are set ahead of start(), so the launch already runs under them. An
    // empty user name leaves the parameter out altogether rather than passing it empty.
    useProfile(c.profile);
    if (c.userName[0]) setParameters({{"username", c.userName}});
    auto a = start();
    // Activating first makes the later deactivation a real change of state; the calls this causes
    // are then dropped so that they don't count against the case.
    setActive(true);
    a->calls.clear();
    if (c.engine != None) a->fp = standIn<fpClientBase>();
    if (c.engine == RoundInPlay) a->roundInProgress = "R0001";
    const double rate = stage().frameRate();
    const double volume = globalVolume();
    // Without a volume above 0 here, the check for silence after deactivation would pass even if
    // nothing had been turned down.
    ASSERT_GT(volume, 0);
    ASSERT_TRUE(a->soundEnabled);
    const std::set<std::string> watched(kLifecycleCalls.begin(), kLifecycleCalls.end());

    setActive(false);
    EXPECT_FALSE(a->currentlyActivated);
    EXPECT_EQ(a->callsAmong(watched), c.onDeactivate);
    // A phone row wants 0.01 here; a desktop row, with 0 in the table, wants the rate measured
    // before the deactivation.
    EXPECT_DOUBLE_EQ(stage().frameRate(), c.backgroundRate ? c.backgroundRate : rate);
    EXPECT_EQ(globalVolume(), 0) << "deactivation silences the sound";

    a->calls.clear();
    setActive(true);
    EXPECT_TRUE(a->currentlyActivated);
    EXPECT_EQ(a->callsAmong(watched), c.onActivate);
    EXPECT_DOUBLE_EQ(stage().frameRate(), c.backgroundRate ? 24 : rate);
    EXPECT_DOUBLE_EQ(globalVolume(), volume);
}

// The generator puts the case name into the test name, so the names in the table must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, LifecyclePerProfile, ::testing::ValuesIn(kProfileCases),
                         [](const ::testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

TEST_F(LifecycleTest, WithSoundOffTheSoundStaysOff) {
    auto a = start();
    setActive(true);
    // Both the application's flag and the sound object are switched off, so the round trip below
    // must not bring back the volume, as it does for the profile cases with sound on.
    a->soundEnabled = false;
    a->sound->enable(false);
    setActive(false);
    setActive(true);
    EXPECT_EQ(globalVolume(), 0);
}

TEST_F(LifecycleTest, OnlyTheTwoRotatedOrientationsAreAllowed) {
    useProfile(rt::DeviceProfile::IPad);
    start();
    stage().setSupportsOrientationChange(true);
    struct Step {
        rt::Orientation to;
        rt::Orientation after;
    };
    // The steps build on each other: a refused orientation must leave the last accepted one.
    // Default is tried after each rotation, so falling back to one fixed side would be noticed.
    const Step steps[] = {
        {rt::Orientation::RotatedLeft, rt::Orientation::RotatedLeft},
        {rt::Orientation::UpsideDown, rt::Orientation::RotatedLeft},
        {rt::Orientation::Default, rt::Orientation::RotatedLeft},
        {rt::Orientation::RotatedRight, rt::Orientation::RotatedRight},
        {rt::Orientation::Default, rt::Orientation::RotatedRight},
    };
    for (const auto& s : steps) {
        stage().setOrientation(s.to);
        EXPECT_EQ(stage().orientation(), s.after) << "to " << rt::toString(s.to);
    }
}

TEST_F(LifecycleTest, EachGameIsReportedOnceToThePage) {
    auto web = useWebPage();
    web->setFunction("isAdUp", [](const rt::ValueList&) { return rt::Value(false); });
    std::vector<rt::ValueList> reports;
    web->setFunction("appletEvent", [&](const rt::ValueList& args) {
        reports.push_back(args);
        return rt::Value();
    });
    auto a = start();
    // Both records are planted so that their absence after gameOver proves a removal.
    a->setPlayerRecord(a->ripName, "snapshot");
    a->setPlayerRecord(a->lrcName, "R000100050002000000000R");

    a->gameOver(1234, 301);
    EXPECT_EQ(a->calls, Calls{"forgetProgressPoint"});
    EXPECT_FALSE(a->playerRecord(a->ripName)) << "the snapshot cannot be resumed";
    EXPECT_FALSE(a->playerRecord(a->lrcName)) << "nor the progress point";
    EXPECT_EQ(a->lastGameSeconds, 301);
    EXPECT_TRUE(reports.empty()) << "the report waits for the dialog to be left";

    // Only the first call may report; the second finds the score already used up.
    a->submitScore();
    a->submitScore();  // the dialog left again, after an ad
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (rt::ValueList{rt::Value("leaderboardscore"), rt::Value(1234)}));

    // Guards against taking 0 for "nothing to report": the empty mark is -1, as the next test
    // shows.
    a->gameOver(0, 12);  // a score of 0 is a score
    a->submitScore();
    a->submitScore();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1][1], rt::Value(0));
}

// No web page is set up here, so there is nobody to report to, yet submitScore must still put the
// 500 back to -1.
TEST_F(LifecycleTest, OffAPageTheScoreIsForgottenUnreported) {
    auto a = start();
    a->gameOver(500, 60);
    a->submitScore();
    EXPECT_EQ(a->lastLeaderBoardScore, -1);
}

// The teardown on a board of stand-ins: each step in its place, whichever fails.
class RelaunchTest : public LifecycleTest {
protected:
    // A screen added as the shell adds screens, with one registered button.
    Hogpile::Clip screen(RecordingHogpile& a, const std::string& name, std::shared_ptr<mButton>* button = nullptr) {
        auto clip = std::make_shared<rt::MovieClip>();
        clip->setName(name);
        auto face = std::make_shared<rt::MovieClip>();
        clip->addChild(face);
        auto b = mButton::create(1, face, &a);
        // Registers the button under its clip, which lets the test check that the teardown
        // disposes the buttons along with the screen.
        a.markButton(clip.get(), b);
        if (button) *button = b;
        a.myAddChild(clip);
        return clip;
    }
};

TEST_F(RelaunchTest, EveryStepRunsInOrderWhateverFails) {
    auto a = start();
    // Twice on one application: keeping the menu, then not (a board torn
    // down once can be torn down again).
    for (bool keepMenu : {true, false}) {
        SCOPED_TRACE(keepMenu ? "keeping the menu" : "without the menu");
        a->calls.clear();
        std::shared_ptr<mButton> welcomeButton;
        // The local copies keep the clips alive after the teardown clears the members, so their
        // parents can still be checked afterwards.
        auto welc = a->welc = screen(*a, "choosePlayer", &welcomeButton);
        auto menu = a->menuScreen = screen(*a, "menuScreen");
        auto table = a->cardArea = screen(*a, "cardTable");
        auto sysDlg = a->sysDlgMc = screen(*a, "sysDlg");
        auto oldRoot = a->display;
        a->piggie = standIn<piggy>();
        a->guy = standIn<vendorGuy>();
        a->fp = standIn<fpClientBase>();
        a->snacksInBag = 7;
        // One failure at the very start, one in the middle and one near the end; each must still
        // be recorded, and the steps behind it must still run.
        a->failing = {"cancelPig", "removeFairMap", "fpCancelControllers"};
        // What the teardown had done when each step of the other concerns ran.
        std::map<std::string, std::string> seen;
        // Builds a snapshot of what is already gone when a step runs. The words come in a fixed
        // order whatever the teardown's order: with the bag emptied and only the pig cleared it
        // reads "bag pig ".
        a->onTeardownStep = [&](const std::string& step) {
            std::string s;
            s += a->snacksInBag == 0 ? "bag " : "";
            s += a->piggie ? "" : "pig ";
            s += a->guy ? "" : "vendor ";
            s += a->welc ? "" : "welc ";
            s += a->menuScreen ? "" : "menu ";
            s += a->cardArea ? "" : "table ";
            s += a->sysDlgMc ? "" : "sysdlg ";
            s += a->display != oldRoot ? "root " : "";
            s += a->fp ? "" : "engine ";
            seen[step] = s;
        };

        a->cleanupForRelaunch(keepMenu);
        // The hook holds references to locals of this pass, so it is taken off before they go out
        // of scope.
        a->onTeardownStep = nullptr;

        const Calls order{"cancelPig", "cancelVendor", "cancelPlayScreenControllers", "cleanupWalkers",
                          "exitBirdsEyeAndPool", "cancelExtraSnackAnimations", "cancelPlayScreenTimers",
                          "killBarkerTimer", "removeFairMap", "removeInfoDialog", "removeFarmScreens",
                          "removeDoggyBag", "removeSavedLiveBoard", "cancelSavedLiveEngine",
                          "fpCancelControllers", "clearSnackState"};
        EXPECT_EQ(a->calls, order);
        const std::string chars = "bag pig vendor ";
        const std::string menuGone = keepMenu ? "" : "menu ";
        // The bag is emptied before the first step, while the pig is still there during its own
        // cancel. From here each snapshot adds what was cleared since the one before; a step that
        // never ran would read as an empty string and fail.
        EXPECT_EQ(seen["cancelPig"], "bag ");
        EXPECT_EQ(seen["cancelVendor"], "bag pig ") << "the pig is forgotten though its cancel failed";
        EXPECT_EQ(seen["removeFairMap"], chars + "welc ");
        EXPECT_EQ(seen["removeInfoDialog"], chars + "welc " + menuGone) << "after the map failed";
        EXPECT_EQ(seen["removeFarmScreens"], chars + "welc " + menuGone + "table ");
        EXPECT_EQ(seen["removeDoggyBag"], chars + "welc " + menuGone + "table sysdlg ");
        EXPECT_EQ(seen["cancelSavedLiveEngine"], chars + "welc " + menuGone + "table sysdlg root ");
        EXPECT_EQ(seen["clearSnackState"], chars + "welc " + menuGone + "table sysdlg root engine ");

        // The screens are off the application and their buttons disposed.
        for (auto& gone : {welc, table, sysDlg}) EXPECT_EQ(gone->parent(), nullptr);
        EXPECT_TRUE(welcomeButton->isDisposed());
        EXPECT_EQ(menu->parent() == a.get(), keepMenu);
        EXPECT_EQ(static_cast<bool>(a->menuScreen), keepMenu);
        // A new, empty root layer of the design size, where myAddChild puts it.
        ASSERT_TRUE(a->display);
        EXPECT_NE(a->display, oldRoot);
        EXPECT_EQ(oldRoot->parent(), nullptr);
        EXPECT_EQ(a->display->parent(), a.get());
        EXPECT_EQ(a->display->numChildren(), 0);
        EXPECT_EQ(a->display->getWidth(), a->DWIDTH);
        EXPECT_EQ(a->display->getHeight(), a->DHEIGHT);
        EXPECT_EQ(a->display->x(), a->layoutOffset().x);
        EXPECT_EQ(a->snacksInBag, 0);
        // The volume control and the sound stay.
        ASSERT_TRUE(a->volControl);
        EXPECT_EQ(a->volControl->parent(), a.get());
        EXPECT_TRUE(a->sound);
        // The kept menu is taken down by hand, buttons first, so that the second pass starts with
        // a menu of its own.
        if (keepMenu) {
            a->cleanupButtons(menu.get());
            a->removeChild(menu.get());
            a->menuScreen = nullptr;
        }
    }
}

}  // namespace
}  // namespace shelltest
