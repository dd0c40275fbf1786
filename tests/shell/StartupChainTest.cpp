// The start-up chain on the manual clock: the states in order, each once,
// with the art and string files as the build makes them and with each of
// them failing.
#include <algorithm>

#include "ShellFixture.h"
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
    auto a = launchAndStart();
    const Steps expected{"doInit", "artIsLoaded", "onLocalizerLoaded", "doInit2", "doInit3", "handOver"};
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

}  // namespace
}  // namespace shelltest
