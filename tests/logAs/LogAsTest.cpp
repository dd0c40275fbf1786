// The asset loader's log channel: levels, show-once ids, formatted text,
// stack traces, listeners and the setters.
#include <gtest/gtest.h>

#include "logAs/LogAs.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"

namespace {

// Drives the static LogAs channel and checks its two outputs separately: the lines caught by the
// capture and the events handed to listeners. Each test runs on a new fixture, so a level, a
// used-up id or a stack provider set in one test does not reach the next. The channel comes to
// life on first use and announces its level then, which is why some tests touch it before they
// look at the lines.
class LogAsTest : public ::testing::Test {
protected:
    rt::Context context;  // a fresh channel: no instance, level 0, no stack provider
    testsupport::LogCapture capture;
    // An alias into the capture, so it must stay declared after it; clearing it empties the
    // capture itself.
    std::vector<std::string>& lines = capture.lines;
};

TEST_F(LogAsTest, TheLevelIsZeroUntilFirstUseThenPrint) {
    EXPECT_EQ(LogAs::logLevel(), 0u);
    LogAs::print("hello");
    EXPECT_EQ(LogAs::logLevel(), LogAs::LOG_LEVEL_PRINT);
    // Stops the test before the indexing below could run past the end.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "LogAs logging level set to LOG_LEVEL_PRINT");
    EXPECT_EQ(lines[1], "PRINT: hello");
}

TEST_F(LogAsTest, MessagesWithinTheLevelAreWrittenAndDispatchedDebugIsNot) {
    std::vector<std::string> heard;
    LogAs::addListener(LogAs::LOG_AS_EVENT, [&](rt::Event& e) { heard.push_back(static_cast<LogAsEvent&>(e).message()); });
    LogAs::severe("s", std::string("LDR01"));
    LogAs::warning("AssetLoader received an empty url.", std::string("LDR08"));
    LogAs::info("i");
    auto d = LogAs::debug("d");
    EXPECT_EQ(heard, (std::vector<std::string>{"s", "AssetLoader received an empty url.", "i"}));
    EXPECT_EQ(d->message(), "d") << "returned although filtered";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WARNING #LDR08: AssetLoader received an empty url."), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "DEBUG: d"), lines.end());
}

// The first ABC01 message is filtered by level yet spends the id, so the warning that follows
// stays silent. Messages without an id share one slot, even when their texts differ.
TEST_F(LogAsTest, ShowOnceUsesUpItsIdEvenWhenFiltered) {
    int heard = 0;
    LogAs::addListener(LogAs::LOG_AS_EVENT, [&](rt::Event&) { heard++; });
    LogAs::debug("hidden", std::string("ABC01"), false, true);
    LogAs::warning("second", std::string("ABC01"), false, true);
    auto third = LogAs::warning("x", std::string("ABC02"), false, true);
    auto again = LogAs::warning("x", std::string("ABC02"), false, true);
    LogAs::warning("no id one", std::nullopt, false, true);
    LogAs::warning("no id two", std::nullopt, false, true);
    EXPECT_EQ(heard, 2);  // ABC02 and the first without an id
    // A suppressed repeat still returns an event of its own, not the earlier one.
    EXPECT_NE(third, again);
}

TEST_F(LogAsTest, TheFormattedTextAndIdParts) {
    // An empty id formats like no id: no "#" part appears.
    EXPECT_EQ(LogAsEvent::toString(2, "m", std::string("")), "WARNING: m");
    EXPECT_EQ(LogAsEvent::toString(3, "m", std::string("LDR11"), std::string("ignored")), "INFO #LDR11: m");
    LogAsEvent e(LogAs::LOG_AS_EVENT, "m", 2, std::string("LDR07"));
    EXPECT_EQ(e.idPrefix(), "LDR");
    EXPECT_EQ(e.idBasic(), "LDR07");
    EXPECT_EQ(e.idNumber(), 7);
    LogAsEvent none(LogAs::LOG_AS_EVENT, "m", 2);
    EXPECT_EQ(none.idPrefix(), "");
    // -1 means there is no id at all, while an id without a readable number after its prefix, such
    // as "LDRxy" or the too short "LD", gives 0.
    EXPECT_EQ(none.idNumber(), -1);
    EXPECT_EQ(LogAsEvent(LogAs::LOG_AS_EVENT, "m", 2, std::string("LDRxy")).idNumber(), 0);
    EXPECT_EQ(LogAsEvent(LogAs::LOG_AS_EVENT, "m", 2, std::string("LD")).idNumber(), 0);
}

TEST_F(LogAsTest, AGivenStackTraceFollowsTheTextAndIsNotCloned) {
    auto e = LogAs::warning("broke", std::string("LDR02"), false, false, std::string("at a()\nat b()"));
    EXPECT_EQ(e->toString(), "WARNING #LDR02: broke\nat a()\nat b()");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WARNING #LDR02: broke\nat a()\nat b()"), lines.end());
    EXPECT_FALSE(e->clone().stackTrace());
    // Without a platform stack, a severe message stores none.
    EXPECT_FALSE(LogAs::severe("s")->stackTrace());
    LogAs::setStackTraceProvider([] { return std::optional<std::string>("frame 1"); });
    EXPECT_EQ(LogAs::severe("s")->stackTrace().value(), "Error: SEVERE: s\nframe 1");
}

TEST_F(LogAsTest, TheSettersWriteOnlyOnChangeAndRefuseLevelsAboveDebug) {
    // Creating the channel writes its level line, so that happens before the clear; the check for
    // silence then sees only what setting the unchanged level 4 writes.
    LogAs::instance();
    lines.clear();
    LogAs::setLogLevel(4);
    EXPECT_TRUE(lines.empty());
    EXPECT_THROW(LogAs::setLogLevel(6), std::invalid_argument);
    // The refused 6 leaves the level as it was.
    EXPECT_EQ(LogAs::logLevel(), 4u);
    LogAs::setLogLevel(0);
    EXPECT_EQ(lines.back(), "LogAs logging level set to LOG_LEVEL_NONE");
    LogAs::setTraceLogs(false);
    EXPECT_EQ(lines.back(), "LogAs traceLogs switched OFF");
    // Level 5 lets debug through, so the missing line below can only come from traceLogs being
    // off, which silences the written lines but not the listeners.
    LogAs::setLogLevel(5);
    int heard = 0;
    LogAs::addListener(LogAs::LOG_AS_EVENT, [&](rt::Event&) { heard++; });
    lines.clear();
    LogAs::debug("quiet but heard");
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(lines.empty());
    EXPECT_THROW(LogAs(), std::logic_error);
}

}  // namespace
