// Ads between games and the wait for a page's ad, on a scripted web page;
// the button registry as the dialogs reach it through the application.
#include <deque>

#include "RecordingHogpile.h"
#include "ShellFixture.h"
#include "mKit/mButton.h"
#include "platform/core/MovieClip.h"
#include "platform/media/Sound.h"

namespace shelltest {
namespace {

using Calls = std::vector<std::string>;

// The page's answers to "isAdUp", one per ask; the last one repeats.
// An answer may be a value, no answer (null) or a script error.
struct AdAnswer {
    enum Kind { Yes, No, Nothing, Error, Text } kind;
    // Read for the Text kind alone; the other kinds ignore it.
    const char* text = "";
};

class AdsTest : public ShellTest {
protected:
    // The mixer's transform is static, so it outlives a test. An ad turns the volume to 0, and
    // resetting it at both ends keeps a test that stops halfway from handing silence to the next
    // one.
    AdsTest() { rt::SoundMixer::setSoundTransform({}); }
    ~AdsTest() override { rt::SoundMixer::setSoundTransform({}); }

    // A page that answers "isAdUp" from the script and notes when it was asked.
    void scriptPage(std::deque<AdAnswer> answers) {
        script = std::move(answers);
        web = useWebPage();
        web->setFunction("isAdUp", [this](const rt::ValueList&) -> rt::Value {
            asks.push_back(mTimer::getCurTime());
            // The script must hold at least one answer, since front() of an empty deque is
            // undefined. The last one is never popped: {Yes, No} answers Yes, No, No and so on,
            // while {Yes} alone keeps the ad up for good.
            AdAnswer a = script.front();
            if (script.size() > 1) script.pop_front();
            switch (a.kind) {
                case AdAnswer::Yes: return true;
                case AdAnswer::No: return false;
                case AdAnswer::Nothing: return rt::Value();
                case AdAnswer::Error: throw rt::PageScriptError("isAdUp failed");
                case AdAnswer::Text: return rt::Value(a.text);
            }
            return rt::Value();
        });
        web->setFunction("startAd", [this](const rt::ValueList&) {
            // The sign tells the two calls apart in one list, which also keeps their order. It
            // needs a clock past zero, as a negated 0 is not below 0.
            asks.push_back(-mTimer::getCurTime());  // noted apart
            return rt::Value();
        });
    }
    int count(const std::string& step, const Hogpile& a) const {
        int n = 0;
        for (auto& s : a.startupSteps) n += s == step;
        return n;
    }

    std::shared_ptr<rt::ScriptedPage> web;
    std::deque<AdAnswer> script;
    std::vector<double> asks;
};

struct StartUpAdCase {
    const char* name;
    std::deque<AdAnswer> answers;
    int asked;  // times "isAdUp" was asked before the chain went on
};
// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// bytes.
void PrintTo(const StartUpAdCase& c, std::ostream* os) { *os << c.name; }

// Only an answer that counts as yes prolongs the wait; No, null, a script error and the empty text
// end it. The text "1" counts as yes. The number includes the ask that ends the wait, so Yes, Yes,
// Yes, No makes 4.
const StartUpAdCase kStartUpAdCases[] = {
    {"NoAd", {{AdAnswer::No}}, 1},
    {"AnAdForThreeAsks", {{AdAnswer::Yes}, {AdAnswer::Yes}, {AdAnswer::Yes}, {AdAnswer::No}}, 4},
    {"AnAdThenNoAnswer", {{AdAnswer::Yes}, {AdAnswer::Nothing}}, 2},
    {"AnAdThenAFailingCall", {{AdAnswer::Yes}, {AdAnswer::Error}}, 2},
    {"AnAdThenTheEmptyText", {{AdAnswer::Text, "1"}, {AdAnswer::Text, ""}}, 2},
};

class StartUpAdWait : public AdsTest, public ::testing::WithParamInterface<StartUpAdCase> {};

// Each case has to reach the hand-over whatever the page answers. The spacing check starts at the
// third ask, so only the case with four asks runs it, for the gaps between asks 2 and 3 and
// between 3 and 4.
TEST_P(StartUpAdWait, WaitsWhileThePageShowsItsAdAndNeverHangs) {
    const StartUpAdCase& c = GetParam();
    scriptPage(c.answers);
    auto a = launch<RecordingHogpile>();
    ASSERT_TRUE(pumpUntil([&] { return a->handedOver(); }, 30000));
    EXPECT_EQ(static_cast<int>(asks.size()), c.asked);
    EXPECT_EQ(count("doInit3", *a), 1);
    // Asked again a second apart while the ad is up.
    for (size_t i = 2; i < asks.size(); ++i) EXPECT_NEAR(asks[i] - asks[i - 1], 1000, 2);
    // Five more seconds would show a repeating timer left running, or a second pass through
    // doInit3.
    runtime->advance(5000);
    EXPECT_EQ(static_cast<int>(asks.size()), c.asked) << "nothing asks after the wait";
    EXPECT_EQ(count("doInit3", *a), 1);
}

// The lambda's results become part of the test names, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(PageAnswers, StartUpAdWait, ::testing::ValuesIn(kStartUpAdCases),
                         [](const ::testing::TestParamInfo<StartUpAdCase>& info) { return info.param.name; });

TEST_F(AdsTest, APageThatNeverTakesItsAdDownHoldsStartUpTwoMinutesAtMost) {
    // The single Yes repeats, so only the time limit can end the wait.
    scriptPage({{AdAnswer::Yes}});
    auto a = launch<RecordingHogpile>();
    runtime->advance(50);
    ASSERT_FALSE(a->handedOver());
    // The count is bounded so that a broken limit fails the assertion below instead of looping for
    // ever.
    for (int i = 0; i < 130 && !a->handedOver(); ++i) runtime->advance(1000);
    ASSERT_TRUE(pumpUntil([&] { return a->handedOver(); }, 5000));
    // The absolute clock time is compared with a duration, which works only while the wait begins
    // near the clock's zero. The 3000 ms of slack cover start-up and the one-second steps.
    EXPECT_LE(mTimer::getCurTime(), Hogpile::kPageAdWaitLimitMs + 3000);
    EXPECT_GE(mTimer::getCurTime(), Hogpile::kPageAdWaitLimitMs);
}

TEST_F(AdsTest, APageAdBetweenGamesPausesAndResumesOnceTheAdIsGone) {
    scriptPage({{AdAnswer::No}});
    auto a = launch<RecordingHogpile>();
    ASSERT_TRUE(pumpUntil([&] { return a->handedOver(); }));
    EXPECT_FALSE(a->needsAd()) << "no ad wrapper, no ad due";
    const double volume = rt::SoundMixer::soundTransform().volume;
    // If the volume were 0 already, the checks for muting and restoring below would prove nothing.
    ASSERT_GT(volume, 0);
    // The page function reads this member at each ask, so new answers take effect without another
    // scriptPage(). Clearing asks drops the one made during start-up.
    script = {{AdAnswer::Yes}, {AdAnswer::Yes}, {AdAnswer::No}};
    asks.clear();
    int continued = 0;

    a->startAd([&] { ++continued; });
    EXPECT_TRUE(a->isPaused());
    EXPECT_EQ(rt::SoundMixer::soundTransform().volume, 0);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_LT(asks[0], 0) << "the page was asked to show its ad";
    // After 499 + 1 ms the first look finds the ad up, 1000 ms later the second does too, and
    // another 1000 ms later the third finds it gone and play resumes. With the startAd entry that
    // makes 4 in asks.
    runtime->advance(499);
    EXPECT_EQ(asks.size(), 1u) << "the first look comes after 500 ms";
    runtime->advance(1);
    EXPECT_EQ(asks.size(), 2u);
    runtime->advance(1000);
    EXPECT_EQ(continued, 0);
    EXPECT_TRUE(a->isPaused());
    runtime->advance(1000);
    EXPECT_EQ(asks.size(), 4u);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(a->isPaused());
    EXPECT_DOUBLE_EQ(rt::SoundMixer::soundTransform().volume, volume);
    runtime->advance(5000);
    EXPECT_EQ(continued, 1) << "the continuation runs once";
}

TEST_F(AdsTest, WithoutAPageOrWrapperPlayGoesOnAtOnce) {
    auto a = launch<RecordingHogpile>();
    ASSERT_TRUE(pumpUntil([&] { return a->handedOver(); }));
    a->ac.reset();  // as when the wrapper could not be made
    EXPECT_FALSE(a->needsAd());
    int continued = 0;
    // The continuation has to run inside the call, since no time is advanced before the check.
    a->startAd([&] { ++continued; });
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(a->isPaused());
    a->startAd(nullptr);  // nothing to run is no error
}

TEST_F(AdsTest, TheAdWrapperShowsTheAdAndItsEndRunsTheContinuationOnce) {
    auto a = launch<RecordingHogpile>();
    ASSERT_TRUE(pumpUntil([&] { return a->handedOver(); }));
    a->ac = standIn<AdColony>();
    // needsAd() takes both a wrapper and adDue: the wrapper alone gives false, and setting the
    // flag turns it true.
    EXPECT_FALSE(a->needsAd());
    a->adDue = true;
    EXPECT_TRUE(a->needsAd());
    int continued = 0;
    a->startAd([&] { ++continued; });
    EXPECT_EQ(a->calls, Calls{"showAd"});
    EXPECT_EQ(continued, 0);
    ASSERT_TRUE(a->adWrapperDone);
    // The end is reported twice on purpose: the callback must stay callable, yet run the
    // continuation only the first time.
    a->adWrapperDone();
    a->adWrapperDone();
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(a->isPaused());
}

TEST_F(AdsTest, ADialogsButtonsAreDisposedWithTheDialogThatFirstRegisteredThem) {
    auto a = launch<RecordingHogpile>();
    ASSERT_TRUE(pumpUntil([&] { return a->handedOver(); }));
    auto first = std::make_shared<rt::MovieClip>(), second = std::make_shared<rt::MovieClip>();
    auto face = std::make_shared<rt::MovieClip>();
    first->addChild(face);
    a->myAddChild(first);
    a->myAddChild(second);
    auto button = mButton::create(1, face, a.get());
    a->markButton(first.get(), button);
    a->markButton(second.get(), button);
    // The button stayed with the first dialog when it was marked again, so cleaning up the second
    // must not take it away from the first.
    a->cleanupButtons(second.get());
    EXPECT_FALSE(button->isDisposed());
    a->cleanupButtons(first.get());
    EXPECT_TRUE(button->isDisposed());
    a->cleanupButtons(nullptr);
}

}  // namespace
}  // namespace shelltest
