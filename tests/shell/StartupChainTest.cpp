// The start-up chain on the manual clock: the states in order, each once,
// with the art and string files as the build makes them and with each of
// them failing.
#include <algorithm>

#include "ShellFixture.h"
#include "mKit/mButton.h"
#include "shell/sound/hpAudio.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "shell/widgets/txtSpr.h"

namespace shelltest {
namespace {

using Steps = std::vector<std::string>;

int countOf(const Steps& steps, const std::string& step) {
    return static_cast<int>(std::count(steps.begin(), steps.end(), step));
}

class StartupChain : public ShellTest {};

TEST_F(StartupChain, ALinuxComputerRunsTheChainOnceInOrderAndEndsOffline) {
    // Without the farm art, whose music would join the cues.
    useInstallWithout({"wallow.reel", "wallow_LRG.reel", "wallow_Bipane.reel"});
    auto a = launchAndStart();
    // doInit2, and with it the whole rest of the chain, runs before the farm art starts loading.
    const Steps expected{"doInit", "artIsLoaded", "onLocalizerLoaded", "doInit2", "doInit3", "handOver",
                         "loadFarmArt"};
    Steps chain;
    for (auto& s : a->startupSteps)
        if (s != "farmIsLoaded") chain.push_back(s);
    EXPECT_EQ(chain, expected);
    EXPECT_TRUE(a->artAvailable);
    EXPECT_TRUE(a->mainArtLoaded());
    EXPECT_TRUE(a->locLoaded);
    EXPECT_TRUE(a->offlineMode);
    EXPECT_FALSE(a->isMobile);
    EXPECT_EQ(a->pigsString, "T0000000000000000");
    // The sound facade with the main art's 64 cues, registered before the mode decision.
    ASSERT_TRUE(a->sound);
    EXPECT_EQ(a->sound->cues().size(), 64u);
    // The volume control: made from the art, added hidden, its track the fill's height.
    ASSERT_TRUE(a->volControl);
    EXPECT_FALSE(a->volControl->visible());
    EXPECT_EQ(a->volControl->parent(), a.get());
    EXPECT_GT(a->volTrackSize, 0);
    // The farm art arrives later (or never) and changes nothing of the chain.
    pumpUntil([&] { return countOf(a->startupSteps, "farmIsLoaded") > 0; }, 3000);
    EXPECT_LE(countOf(a->startupSteps, "farmIsLoaded"), 1);
    EXPECT_EQ(countOf(a->startupSteps, "doInit3"), 1);
}

TEST_F(StartupChain, MainArtThatFailsIsNamedInTheLogAndShownAsAMessage) {
    useInstallWithout({"hogpile.reel"});
    auto a = launchAndStart();
    EXPECT_TRUE(a->artAvailable);
    EXPECT_FALSE(a->mainArtLoaded());
    EXPECT_FALSE(a->volControl);
    EXPECT_TRUE(log.contains("hogpile.reel could not be loaded: no such file")) << log.lines.size();
    ASSERT_TRUE(a->artFailureMessage);
    EXPECT_EQ(a->artFailureMessage->parent(), a.get());
    EXPECT_NE(a->artFailureMessage->textField()->text().find("could not be loaded"), std::string::npos);
}

// Records what the framework's own wait overlay is asked to show.
class OverlayWatch : public Hogpile {
public:
    std::vector<std::string> shown;
    bool up = false;

protected:
    void showFakeWait(bool show, const std::string* text) override {
        up = show;
        if (show) shown.push_back(text ? *text : "");
        Hogpile::showFakeWait(show, text);
    }
};

TEST_F(StartupChain, TheWaitOverlayShowsWhileLoadingUntilTheStringsAreIn) {
    auto a = launch<OverlayWatch>();
    ASSERT_TRUE(pumpUntil([&] { return !a->startupSteps.empty(); }));
    // A Linux computer is not offline before the mode decision.
    ASSERT_FALSE(a->shown.empty());
    EXPECT_EQ(a->shown.front(), "Loading 0% done.");
    ASSERT_TRUE(pumpUntil([&] { return countOf(a->startupSteps, "onLocalizerLoaded") == 1; }));
    EXPECT_FALSE(a->up);
}

TEST_F(StartupChain, AComputerOfflineFromTheStartShowsNoWaitOverlay) {
    rt::Capabilities windows;
    windows.manufacturer = "Adobe Windows";
    windows.os = "Windows 10";
    useCapabilities(windows);
    auto a = launch<OverlayWatch>();
    ASSERT_TRUE(pumpUntil([&] { return a->handedOver(); }));
    EXPECT_TRUE(a->shown.empty());
}

TEST_F(StartupChain, StringsThatFailLeaveEveryTextInBuiltInEnglish) {
    useInstallWithout({"hp.en.txt"});
    auto a = launchAndStart();
    EXPECT_FALSE(a->locLoaded);
    EXPECT_EQ(countOf(a->startupSteps, "onLocalizerLoaded"), 1);
    EXPECT_FALSE(a->localizeString("f1hdr_txt", {"Farmer"}));
    ASSERT_TRUE(a->welc) << "the player screen";
    auto* heading = dynamic_cast<rt::TextField*>(dynamic_cast<rt::Container*>(a->welc.get())->getChildByName("hdr_txt").get());
    ASSERT_TRUE(heading);
    EXPECT_NE(heading->text().find("Welcome, Farmer!"), std::string::npos);
}

TEST_F(StartupChain, AFarmArtThatFailsLeavesTheFarmOutAndTheFarmButtonDisabled) {
    useInstallWithout({"wallow.reel", "wallow_LRG.reel", "wallow_Bipane.reel"});
    setParameters({{"usernamelc", "al"}});
    auto a = launch();
    a->farmButton = mButton::create(1, std::make_shared<rt::MovieClip>(), a.get());
    a->farmButton->enable(false);
    ASSERT_TRUE(pumpUntil([&] { return countOf(a->startupSteps, "farmIsLoaded") == 1; }));
    EXPECT_FALSE(a->hasFarmArt());
    EXPECT_FALSE(a->farmButton->isEnabled());
    EXPECT_FALSE(a->myGetFarmClip("anything"));
}

TEST_F(StartupChain, AFarmArtThatArrivesEnablesTheFarmButtonOfAKnownPlayer) {
    useInstallWithout({});
    installCopy("hogpile.reel", "wallow.reel");  // any art movie stands in for the farm art here
    setParameters({{"usernamelc", "al"}});
    auto a = launch();
    // The shown screen's farm button, disabled until the farm art comes.
    a->farmButton = mButton::create(1, std::make_shared<rt::MovieClip>(), a.get());
    a->farmButton->enable(false);
    ASSERT_TRUE(pumpUntil([&] { return countOf(a->startupSteps, "farmIsLoaded") == 1; }));
    EXPECT_TRUE(a->hasFarmArt());
    EXPECT_TRUE(a->farmButton->isEnabled());
    EXPECT_TRUE(a->myGetFarmClass("volCntrl"));
}

TEST_F(StartupChain, AStringHostThatIsNoWebAddressIsRefusedAndTheOwnFileLoads) {
    setParameters({{"username", "Al"}, {"webhost", "file:///etc"}});
    auto a = launchAndStart();
    EXPECT_TRUE(log.contains("loading the strings hp.en.txt?ver=1")) << "from the program's folder";
    EXPECT_FALSE(log.contains("hp.en.txt?ver=1 from"));
    EXPECT_TRUE(a->locLoaded);
}

// A web page whose ad is up when start-up asks, and gone at the next question.
class OnAWebPage : public ShellTest {
protected:
    void SetUp() override {
        rt::Capabilities web;
        web.playerType = "PlugIn";
        useCapabilities(web);
        auto p = useWebPage();
        p->setFunction("isAdUp", [this](const rt::ValueList&) { return rt::Value(adUpAnswers-- > 0); });
    }
    int adUpAnswers = 1;
};

TEST_F(OnAWebPage, StartUpWaitsForThePageAdAndAFarmArtThatLandsMeanwhileMakesTheSound) {
    useInstallWithout({});
    installCopy("hogpile.reel", "wallow.reel");
    auto a = launch();
    ASSERT_TRUE(pumpUntil([&] { return countOf(a->startupSteps, "doInit2") == 1; }));
    const double waitStart = mTimer::getCurTime();
    ASSERT_TRUE(pumpUntil([&] { return countOf(a->startupSteps, "farmIsLoaded") == 1; }));
    EXPECT_EQ(countOf(a->startupSteps, "doInit3"), 0) << "the page's ad is still up";
    const auto soundAtFarmArrival = a->sound;
    ASSERT_TRUE(soundAtFarmArrival) << "the farm art makes the sound facade when it comes first";
    ASSERT_TRUE(pumpUntil([&] { return a->handedOver(); }));
    EXPECT_GE(mTimer::getCurTime() - waitStart, 1000);
    // The chain: the farm art before doInit3, every state once.
    const Steps expected{"doInit",       "artIsLoaded", "onLocalizerLoaded", "doInit2", "loadFarmArt",
                         "farmIsLoaded", "doInit3",     "handOver"};
    EXPECT_EQ(a->startupSteps, expected);
    // doInit3 keeps the sound facade the farm art made.
    EXPECT_EQ(a->sound, soundAtFarmArrival);
    // The page was asked whether its ad is up.
    int asked = 0;
    for (auto& call : page->calls()) asked += call.name == "isAdUp";
    EXPECT_GE(asked, 1);
    // A web page without a user name plays online as the guest.
    EXPECT_FALSE(a->offlineMode);
    EXPECT_EQ(a->m_userName, "Guest");
}

TEST_F(OnAWebPage, NoAdUpGoesOnOneMillisecondLater) {
    adUpAnswers = 0;
    auto a = launchAndStart();
    int asked = 0;
    for (auto& call : page->calls()) asked += call.name == "isAdUp";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(countOf(a->startupSteps, "doInit3"), 1);
}

}  // namespace
}  // namespace shelltest
