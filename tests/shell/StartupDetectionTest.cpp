// The constructor's platform, screen and layout detection on every device
// profile and on the computers the profiles do not cover, and the mode that
// the start-up chain ends in.
#include <cctype>
#include <cmath>
#include <tuple>

#include "ShellFixture.h"
#include "mKit/mSprite.h"
#include "shell/StartupDetection.h"

namespace shelltest {
namespace {

// ---------------------------------------------------------------- the rules

TEST(StartupRules, VersionsCompareAsNumbersPartByPart) {
    // The field before holds the expected answer to whether a is older than b. Equal versions
    // expect false, so a limit such as 10.7.3 counts as reached by that very version.
    struct Case {
        const char *a, *b;
        bool before;
    };
    // As text, 10.10.5 would sort before 10.7.3 because '1' is less than '7'; as numbers, 10
    // against 7 settles it at the second part. A missing part ranks below 3, so 10.7 comes before
    // 10.7.3, and empty or non-numeric text also counts as older.
    const Case cases[] = {
        {"10.6.8", "10.7.3", true},   {"10.7.3", "10.7.3", false}, {"10.8", "10.7.3", false},
        {"10.10.5", "10.7.3", false}, {"10.7", "10.7.3", true},    {"9.9.9", "10.7.3", true},
        {"10.7.2", "10.7.3", true},   {"", "10.7.3", true},        {"x.y", "10.7.3", true},
        {"10.7.3.1", "10.7.3", false},
    };
    for (const Case& c : cases) EXPECT_EQ(shellstart::versionBefore(c.a, c.b), c.before) << c.a << " vs " << c.b;
}

TEST(StartupRules, WordsDiagonalsAndWebAddresses) {
    // Words count from zero: Mac is 0, OS is 1 and the version is 2. The Mac cases further down
    // rely on that index.
    EXPECT_EQ(shellstart::word("Mac OS 10.10.5", 2), "10.10.5");
    // Two spaces separate like one, so this text has only words 0 and 1, and index 2 is past the
    // end, which gives an empty string.
    EXPECT_EQ(shellstart::word("Mac  OS", 2), "");
    // 5.99 inches is a phone, 6 is not.
    EXPECT_LT(shellstart::diagonalInches(599 * 3, 0, 300), 6);
    EXPECT_DOUBLE_EQ(shellstart::diagonalInches(1800, 0, 300), 6);
    // 1280 / 320 is 4 and 720 / 320 is 2.25, so the diagonal is about 4.59 inches. The tolerance
    // absorbs floating-point rounding.
    EXPECT_NEAR(shellstart::diagonalInches(1280, 720, 320), std::hypot(4.0, 2.25), 1e-9);
    // A density of zero yields 0 instead of the infinity a floating-point division would give, so
    // an unknown density measures as less than 6 inches.
    EXPECT_EQ(shellstart::diagonalInches(1280, 720, 0), 0);
    // The scheme matches in either case, but it must be http or https and something must follow
    // the slashes.
    EXPECT_TRUE(shellstart::isWebAddress("https://strings.example.org"));
    EXPECT_TRUE(shellstart::isWebAddress("HTTP://host/"));
    EXPECT_FALSE(shellstart::isWebAddress("file:///etc"));
    EXPECT_FALSE(shellstart::isWebAddress("ftp://host"));
    EXPECT_FALSE(shellstart::isWebAddress("http://"));
    EXPECT_FALSE(shellstart::isWebAddress("/tmp/x"));
}

// ---------------------------------------------------------------- profiles

class Detection : public ShellTest {};

// One device and what the constructor must conclude from it. The value offlineAfterConstruction is
// read before the start-up chain runs, and the chain can still change it: a Linux computer without
// a user name starts as not offline and ends offline.
struct ProfileCase {
    rt::DeviceProfile profile;
    bool isMobile, isAndroid, isIOS, isPhone, dual, offlineAfterConstruction, unscaled;
    const char* interClass;
    // Zero stands for an empty list as well as for no list at all; the test folds both into one
    // number.
    int bars;
    bool splash, flattened;
};

class EveryProfile : public ShellTest, public ::testing::WithParamInterface<ProfileCase> {};

// The profile has to be set before launch(), because detection happens in the constructor. Nearly
// all checks read the state as construction left it; the clock moves only for the last one.
TEST_P(EveryProfile, DetectsPlatformScreenAndLayout) {
    const ProfileCase& c = GetParam();
    useProfile(c.profile);
    auto a = launch();
    EXPECT_EQ(a->isMobile, c.isMobile);
    EXPECT_EQ(a->isAndroid, c.isAndroid);
    EXPECT_EQ(a->isIOS, c.isIOS);
    EXPECT_EQ(a->isPhone, c.isPhone);
    EXPECT_EQ(a->useDualArtwork, c.dual);
    EXPECT_EQ(a->offlineMode, c.offlineAfterConstruction);
    EXPECT_EQ(stage().scaleMode() == rt::ScaleMode::NoScale, c.unscaled);
    // The alignment is checked only for an unscaled stage; the scaled profiles make no claim about
    // it.
    if (c.unscaled) {
        EXPECT_EQ(stage().align(), "TL");
    }
    EXPECT_EQ(a->interClass, c.interClass);
    EXPECT_EQ(a->bars ? static_cast<int>(a->bars->size()) : 0, c.bars);
    EXPECT_EQ(static_cast<bool>(a->splashBm), c.splash);
    EXPECT_EQ(a->flattenRoundDlg, c.flattened);
    EXPECT_EQ(a->flattenPlayDealer, c.flattened);
    // This flag and the two filters follow isMobile, while the two flags above have a column of
    // their own. The dual-screen row tells them apart: it is mobile, yet expects the dialog and
    // dealer not to be flattened.
    EXPECT_EQ(a->flattenBirdsEye, c.isMobile);
    EXPECT_EQ(a->nopigfilter, c.isMobile);
    EXPECT_EQ(a->noguyfilter, c.isMobile);
    EXPECT_TRUE(a->supportsFullScreenScaled);
    EXPECT_TRUE(a->currentlyActivated);
    EXPECT_EQ(a->pigColor, -1);
    EXPECT_EQ(a->nextAwardTone, 1);
    EXPECT_EQ(a->leaderboardTabs.size(), 5u);
    // No profile restores a full-screen mode.
    runtime->advance(5);
    EXPECT_EQ(stage().displayState(), rt::DisplayState::Normal);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, EveryProfile,
    ::testing::Values(
        // A Linux computer: nothing mobile, not offline before the chain, unscaled.
        ProfileCase{rt::DeviceProfile::Desktop, false, false, false, false, false, false, true, "inter", 0, false,
                    false},
        // 1280 x 720 at 320 dpi: 4.6 inches, a phone.
        ProfileCase{rt::DeviceProfile::AndroidPhone, true, true, false, true, false, true, false, "interJustMovePH", 2,
                    true, true},
        // 1920 x 1200 at 224 dpi: 10 inches.
        ProfileCase{rt::DeviceProfile::AndroidTablet, true, true, false, false, false, true, false, "interJustMove", 2,
                    true, true},
        ProfileCase{rt::DeviceProfile::IPhone, true, false, true, true, false, true, false, "interJustMovePH", 0, true,
                    true},
        // A 1024 x 768 iOS screen: the tablet layout, unscaled, no splash picture.
        ProfileCase{rt::DeviceProfile::IPad, true, false, true, false, false, true, true, "interJustMove", 0, false,
                    true},
        // The dual-screen stage is 1024 x 912.
        ProfileCase{rt::DeviceProfile::DualScreen, true, true, false, false, true, true, true, "interJustMove", 0, true,
                    false}));

TEST_F(Detection, AndroidBarsAndTheDualScreenSplash) {
    useProfile(rt::DeviceProfile::AndroidTablet);
    auto a = launch();
    // The size is asserted, not just expected, because the lines below index both bars.
    ASSERT_TRUE(a->bars && a->bars->size() == 2u);
    // Side bars 100 wide at -100 and at the stage's longer side, as high as its shorter side.
    EXPECT_EQ((*a->bars)[0]->x(), -100);
    // The stage here is 760 x 540, so the second bar starts right at its right edge and both bars
    // lie outside the visible area.
    EXPECT_EQ((*a->bars)[1]->x(), 760);
    EXPECT_EQ((*a->bars)[0]->getWidth(), 100);
    EXPECT_EQ((*a->bars)[1]->getHeight(), 540);
    // The splash picture is centred on the stage.
    ASSERT_TRUE(a->splashBm);
    EXPECT_EQ(a->splashBm->x(), (760 - a->splashBm->getWidth()) / 2);
    EXPECT_EQ(a->splashBm->y(), (540 - a->splashBm->getHeight()) / 2);
}

TEST_F(Detection, TheDualScreenSplashSitsOnTheLowerScreen) {
    useProfile(rt::DeviceProfile::DualScreen);
    auto a = launch();
    ASSERT_TRUE(a->splashBm);
    // top is 480, which leaves 432 below it. A picture 400 high would sit at (432 - 400) / 2 + 480
    // = 496. The halves are integer divisions, so the expression must round the same way as the
    // code under test.
    const int top = (912 + 48) / 2;
    EXPECT_EQ(a->splashBm->y(), (912 - top - a->splashBm->getHeight()) / 2 + top);
}

// A pointer-driven computer that is not Linux.
rt::Capabilities computer(const std::string& maker, const std::string& os) {
    // Fields not set here keep their defaults, so a test that needs a device without a pointer has
    // to clear hasMouseCursor itself.
    rt::Capabilities c;
    c.manufacturer = maker;
    c.os = os;
    return c;
}

struct ComputerCase {
    std::string maker, os;
    bool mac, scaledFullScreen;
};

class Computers : public ShellTest, public ::testing::WithParamInterface<ComputerCase> {};

TEST_P(Computers, PlayOfflineInScaledFullScreenWithoutSavedSettings) {
    const ComputerCase& c = GetParam();
    useCapabilities(computer(c.maker, c.os));
    // Grants each display state request at once, so a request made in the constructor can be read
    // back from the stage. It must be in place before launch().
    stage().onDisplayStateRequest = [this](rt::DisplayState d) { stage().applyDisplayState(d); };
    auto a = launch();
    EXPECT_TRUE(a->isApp);
    EXPECT_TRUE(a->offlineMode);
    EXPECT_FALSE(a->isMobile);
    EXPECT_EQ(a->isMacOS, c.mac);
    EXPECT_EQ(a->supportsFullScreenScaled, c.scaledFullScreen);
    if (c.mac) {
        // The version is word 2 of the system name, for example 10.6.8 out of "Mac OS 10.6.8". A
        // missing version reads as empty and fails the comparison.
        EXPECT_EQ(a->macOSVersion.value_or(""), shellstart::word(c.os, 2));
    }
    // Full screen, scaled where it is supported.
    EXPECT_EQ(stage().displayState(), rt::DisplayState::FullScreenInteractive);
    // Both kinds of full screen report the same display state; the source rectangle is what tells
    // the scaled one from the plain one.
    EXPECT_EQ(stage().fullScreenSourceRect().has_value(), c.scaledFullScreen);
    // Offline from the constructor on: no scaling change, no wait overlay.
    EXPECT_NE(stage().scaleMode(), rt::ScaleMode::NoScale);
    runtime->advance(5);
    ASSERT_FALSE(a->startupSteps.empty());
    EXPECT_EQ(a->startupSteps.front(), "doInit");
    EXPECT_FALSE(a->isShowingWaitAnimation());
}

// The Mac rows surround the limit: 10.6.8 is before 10.7.3 and keeps scaled full screen, while
// 10.7.3 itself and everything listed after it does not.
INSTANTIATE_TEST_SUITE_P(Computers, Computers,
                         ::testing::Values(ComputerCase{"Adobe Windows", "Windows 10", false, true},
                                           ComputerCase{"Adobe Macintosh", "Mac OS 10.6.8", true, true},
                                           ComputerCase{"Adobe Macintosh", "Mac OS 10.7.3", true, false},
                                           ComputerCase{"Adobe Macintosh", "Mac OS 10.8", true, false},
                                           // Compared as numbers: 10.10.5 comes after 10.7.3.
                                           ComputerCase{"Adobe Macintosh", "Mac OS 10.10.5", true, false}));

TEST_F(Detection, AStage912HighKeepsItsWindow) {
    useCapabilities(computer("Adobe Windows", "Windows 10"));
    stage().setStageSize(1024, 912);
    // The handler would grant a full-screen request, so a state that is still Normal shows that
    // none was made.
    stage().onDisplayStateRequest = [this](rt::DisplayState d) { stage().applyDisplayState(d); };
    auto a = launch();
    EXPECT_EQ(stage().displayState(), rt::DisplayState::Normal);
    // 1024 x 912 is also the dual-screen stage: a mobile layout, even with a pointer.
    EXPECT_TRUE(a->isMobile);
    EXPECT_TRUE(a->useDualArtwork);
}

// The stage size alone decides here: the same kind of computer on the default stage is neither
// mobile nor offline after construction.
TEST_F(Detection, APointerComputerOnA1280By752StageIsMobile) {
    stage().setStageSize(1280, 752);
    auto a = launch();
    EXPECT_TRUE(a->isMobile);
    EXPECT_TRUE(a->offlineMode);
    EXPECT_FALSE(a->useDualArtwork);
}

// Only a 1024 x 768 iOS screen is a tablet, whichever way up it reports; every other iOS screen, a retina iPad's 2048 x 1536 too,
// gets the phone layout.
TEST_F(Detection, OnlyA1024By768IOSScreenIsATablet) {
    struct Case {
        int width, height;
        bool phone;
    } cases[] = {{1024, 768, false}, {768, 1024, false}, {2048, 1536, true}, {1136, 640, true}, {1024, 600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Starts from the iPad profile so that only the resolution differs between the cases.
        rt::Capabilities ios = rt::Capabilities::forProfile(rt::DeviceProfile::IPad);
        ios.screenResolutionX = c.width;
        ios.screenResolutionY = c.height;
        useCapabilities(ios);
        // The stage outlives each pass, and a tablet pass leaves it on NoScale. Without this reset
        // the 2048 x 1536 pass, which expects scaling, would still see the mode set by the pass
        // before it.
        stage().setScaleMode(rt::ScaleMode::ShowAll);
        auto a = launch();
        EXPECT_TRUE(a->isIOS);
        EXPECT_EQ(a->isPhone, c.phone);
        EXPECT_EQ(a->interClass, c.phone ? "interJustMovePH" : "interJustMove");
        EXPECT_EQ(static_cast<bool>(a->splashBm), c.phone) << "no splash picture on an iOS tablet";
        EXPECT_EQ(stage().scaleMode() == rt::ScaleMode::NoScale, !c.phone);
        // Each pass launches its own program, so the previous one is disposed of and released
        // first.
        a->dispose();
        app.reset();
    }
}

TEST_F(Detection, AWindowsDeviceWithoutPointerOnAPhoneStageCountsAsIOS) {
    rt::Capabilities c = computer("Adobe Windows", "Windows 8");
    c.hasMouseCursor = false;
    useCapabilities(c);
    stage().setStageSize(1136, 640);
    auto a = launch();
    EXPECT_TRUE(a->isIOS);
    // The expected screen size is the stage's 1136 x 640, as no screen resolution is set in this
    // test.
    EXPECT_EQ(a->screenWidth, 1136);
    EXPECT_EQ(a->screenHeight, 640);
    EXPECT_TRUE(a->isMobile);
    EXPECT_TRUE(a->isPhone);
}

// ---------------------------------------------------------------- the mode

struct ModeCase {
    std::string name;
    // Linux has no branch in the test because it is what the fixture provides when no capabilities
    // are set.
    enum Where { Linux, Windows, Android, WebPage } where;
    std::string userName;
    bool offline;
    std::string userNameAfter;
};

class Mode : public ShellTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Mode, TheModeTable) {
    const ModeCase& c = GetParam();
    if (c.where == ModeCase::Windows) useCapabilities(computer("Adobe Windows", "Windows 10"));
    if (c.where == ModeCase::Android) useProfile(rt::DeviceProfile::AndroidPhone);
    if (c.where == ModeCase::WebPage) {
        rt::Capabilities web;
        web.playerType = "PlugIn";
        useCapabilities(web);
        // The page answers that no ad is up, so the chain does not wait for one before it decides
        // the mode.
        useWebPage()->setFunction("isAdUp", [](const rt::ValueList&) { return rt::Value(false); });
    }
    // An empty name sets no parameter at all, which is the "no user" case, not a user with an
    // empty name.
    if (!c.userName.empty()) setParameters({{"username", c.userName}});
    auto a = launchAndStart();
    EXPECT_EQ(a->offlineMode, c.offline);
    EXPECT_EQ(a->m_userName, c.userNameAfter);
    if (c.userNameAfter == "Guest") {
        EXPECT_EQ(a->m_ticket, HOGPILE_GUEST_TICKET);
        EXPECT_TRUE(a->m_userNameLc.empty());
        EXPECT_EQ(a->m_proxyPort, 3012);
        EXPECT_EQ(a->m_proxyRange, 10);
    }
    // Online hands over to the server behind the online welcome screen,
    // offline to the first offline screen.
    EXPECT_EQ(static_cast<bool>(a->conn), !c.offline);
    ASSERT_TRUE(a->welc);
    // rfind with position 0 tests for a prefix. The letter after "welcome" separates the offline
    // screens from the online one.
    EXPECT_EQ(a->welc->className().rfind(c.offline ? "welcomeF" : "welcomeScreen", 0), 0u) << a->welc->className();
}

// A user name puts a Linux computer online but not Windows or Android, which stay offline with
// one. A web page is online either way and falls back to the guest.
INSTANTIATE_TEST_SUITE_P(
    Modes, Mode,
    // Offline, the first screen loads the offline settings: a first start's player is "Farmer".
    ::testing::Values(ModeCase{"linux, no user", ModeCase::Linux, "", true, "Farmer"},
                      ModeCase{"linux, a user", ModeCase::Linux, "Al", false, "Al"},
                      ModeCase{"windows, a user", ModeCase::Windows, "Al", true, "Al"},
                      ModeCase{"android, a user", ModeCase::Android, "Al", true, "Al"},
                      ModeCase{"web page, no user", ModeCase::WebPage, "", false, "Guest"},
                      ModeCase{"web page, a user", ModeCase::WebPage, "Al", false, "Al"}),
    [](const ::testing::TestParamInfo<ModeCase>& i) {
        // Test names may hold only letters, digits and underscores, so "linux, no user" becomes
        // linux__no_user. The cast is needed because isalnum is undefined for negative char
        // values.
        std::string n;
        for (char ch : i.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

}  // namespace
}  // namespace shelltest
