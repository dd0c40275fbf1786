/*
 * Checks how command line words become HostOptions, and how those options reach a running program.
 * The parser works on words without the program name and reports trouble through its result, so a
 * test looks at ok() before it trusts the options. hostMain takes a full argument list, name
 * first, and hands the runtime to a callback. Tables of cases cover accepted and rejected lines,
 * and the last test applies device profiles to a stage.
 */
#include <gtest/gtest.h>

#include "platform/core/Capabilities.h"
#include "platform/core/Context.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HostMain.h"
#include "platform/host/HostOptions.h"

using namespace rt;

TEST(HostOptions, GoodCommandLines) {
    struct Case {
        std::vector<std::string> words;
        bool headless;
        std::string script, screenshot;
        int frames;
        DeviceProfile profile;
        int w, h;
    };
    // A frame count of -1 stands for "not given", which differs from an explicit 0. A width of 0
    // means that no size is expected.
    const Case cases[] = {
        {{}, false, "", "", -1, DeviceProfile::Desktop, 0, 0},
        {{"--headless"}, true, "", "", -1, DeviceProfile::Desktop, 0, 0},
        {{"--headless", "--frames", "12", "--screenshot", "a.png"}, true, "", "a.png", 12, DeviceProfile::Desktop, 0, 0},
        {{"--frames=0", "--headless"}, true, "", "", 0, DeviceProfile::Desktop, 0, 0},
        // A script means no window, even without --headless.
        {{"--script", "s.txt"}, true, "s.txt", "", -1, DeviceProfile::Desktop, 0, 0},
        {{"--profile", "ipad", "--size", "1024x768"}, false, "", "", -1, DeviceProfile::IPad, 1024, 768},
        {{"--profile=dual-screen", "--size=640X480"}, false, "", "", -1, DeviceProfile::DualScreen, 640, 480},
    };
    for (const Case& c : cases) {
        // The trace adds the words of the failing row to any message, as all rows share the same
        // checks.
        SCOPED_TRACE(testing::PrintToString(c.words));
        HostOptionsResult r = parseHostOptions(c.words);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.options.headless, c.headless);
        EXPECT_EQ(r.options.scriptPath, c.script);
        EXPECT_EQ(r.options.screenshotPath, c.screenshot);
        EXPECT_EQ(r.options.frames, c.frames);
        EXPECT_EQ(r.options.profile, c.profile);
        if (c.w) {
            ASSERT_TRUE(r.options.size);
            EXPECT_EQ(r.options.size->first, c.w);
            EXPECT_EQ(r.options.size->second, c.h);
        } else {
            EXPECT_FALSE(r.options.size);
        }
    }
}

TEST(HostOptions, FramesToRunDefaultsByHost) {
    // Without --frames a headless run lasts one frame, while a windowed one gives 0. A given
    // number replaces either default.
    EXPECT_EQ(parseHostOptions({"--headless"}).options.framesToRun(), 1);
    EXPECT_EQ(parseHostOptions({}).options.framesToRun(), 0);
    EXPECT_EQ(parseHostOptions({"--frames", "5"}).options.framesToRun(), 5);
}

TEST(HostOptions, NameValueWordsAreHostParametersInOrder) {
    HostOptionsResult r = parseHostOptions({"lang=de", "--headless", "server=a=b", "empty=", "lang=fr"});
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& p = r.options.parameters;
    // Both lang words are kept in the list, so it has four entries; only the lookup by name
    // prefers the later one.
    ASSERT_EQ(p.size(), 4u);
    // Only the first equals sign splits the word, so the value keeps its own: server becomes
    // "a=b".
    EXPECT_EQ(p[1], (std::pair<std::string, std::string>{"server", "a=b"}));
    EXPECT_EQ(r.options.parameter("lang"), "fr");  // the later word wins
    // A parameter given with an empty value is present, so the fallback is not used for it.
    EXPECT_EQ(r.options.parameter("empty", "x"), "");
    EXPECT_TRUE(r.options.hasParameter("empty"));
    EXPECT_EQ(r.options.parameter("missing", "fallback"), "fallback");
}

TEST(HostOptions, BadCommandLinesNameTheProblem) {
    struct Case {
        std::vector<std::string> words;
        std::string mentions;
    };
    // Numbers must match in full: "3x" is refused instead of being read as 3. A signed seed is
    // refused too, although the C library's unsigned conversions would accept one. The longest
    // seed is 2 to the 64th, one more than 64 bits can hold.
    const Case cases[] = {
        {{"--fullscreen"}, "--fullscreen"},
        {{"-x"}, "-x"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames", "-3"}, "-3"},
        {{"--frames", "3x"}, "3x"},
        {{"--profile", "nokia"}, "nokia"},
        {{"--size", "800"}, "800"},
        {{"--size", "0x10"}, "0x10"},
        {{"--size", "9000x10"}, "9000x10"},
        {{"--script"}, "--script needs a value"},
        {{"--script="}, "--script"},
        {{"stray"}, "stray"},
        {{"=value"}, "=value"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "banana"}, "banana"},
        {{"--seed", "-1"}, "-1"},
        {{"--seed", "+1"}, "+1"},
        {{"--seed", "1.5"}, "1.5"},
        {{"--seed", "18446744073709551616"}, "18446744073709551616"},
        {{"--seed="}, "--seed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        HostOptionsResult r = parseHostOptions(c.words);
        EXPECT_FALSE(r.ok());
        // The message must contain the offending word or option, not just report a failure.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}

TEST(HostOptions, SeedsAreWholeNumbers) {
    EXPECT_FALSE(parseHostOptions({"--headless"}).options.seed) << "none given: the clock's";
    EXPECT_EQ(parseHostOptions({"--seed", "42"}).options.seed, 42u);
    // The seed is an optional, so an explicit 0 is a real seed and differs from none being given.
    EXPECT_EQ(parseHostOptions({"--seed=0"}).options.seed, 0u);
    // This is the largest 64-bit value and the upper end of the accepted range.
    EXPECT_EQ(parseHostOptions({"--seed", "18446744073709551615"}).options.seed, 18446744073709551615ull);
}

TEST(HostMain, TheSeedReachesTheContextsRandomSource) {
    auto firstDraw = [](const std::vector<const char*>& argv) {
        // A new Context for each call keeps the random sources apart; otherwise a second run could
        // carry on from the first one's state.
        Context context;
        uint64_t seed = 0, draw = 0;
        const int rc = hostMain(static_cast<int>(argv.size()), argv.data(), [&](Runtime&, const HostOptions&) {
            // Both values are read inside the callback, when hostMain has already applied the
            // options. The seed is noted before anything is drawn.
            seed = Context::current().random().seedValue();
            draw = Context::current().random().nextBits();
        });
        EXPECT_EQ(rc, 0);
        return std::make_pair(seed, draw);
    };
    const auto a = firstDraw({"hogpile", "--headless", "--frames", "0", "--seed", "99"});
    const auto b = firstDraw({"hogpile", "--headless", "--frames", "0", "--seed", "99"});
    EXPECT_EQ(a.first, 99u);
    // Equality with the first draw of a fresh Random(99) also shows that nothing has drawn from
    // the source before the callback runs.
    EXPECT_EQ(a.second, Random(99).nextBits());
    EXPECT_EQ(a, b) << "the same seed, the same run";
    const auto c = firstDraw({"hogpile", "--headless", "--frames", "0"});
    EXPECT_NE(c.first, 99u) << "without --seed the clock seeds it";
}

TEST(HostOptions, HelpAndUsage) {
    EXPECT_TRUE(parseHostOptions({"--help"}).options.help);
    EXPECT_TRUE(parseHostOptions({"-h"}).options.help);
    std::string u = hostUsage("hogpile");
    for (const char* word : {"--headless", "--script", "--screenshot", "--frames", "--profile", "--size", "--seed", "name=value"})
        EXPECT_NE(u.find(word), std::string::npos) << word;
}

TEST(HostOptions, DeviceProfileSetsCapabilitiesAndStageFlags) {
    Runtime rt(std::make_unique<ManualClock>());
    Stage& s = rt.stage();
    applyDeviceProfile(DeviceProfile::IPhone, s);
    EXPECT_EQ(Capabilities::current().profile, DeviceProfile::IPhone);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(Capabilities::current().os.rfind("iPhone OS", 0), 0u);
    EXPECT_FALSE(s.hasMouseCursor);
    EXPECT_TRUE(s.hasTouchScreen);
    EXPECT_TRUE(s.supportsOrientationChange());

    // The second profile goes onto the same stage, so a flag that was only ever set and never
    // cleared would show up here.
    applyDeviceProfile(DeviceProfile::Desktop, s);
    EXPECT_EQ(Capabilities::current().profile, DeviceProfile::Desktop);
    EXPECT_TRUE(s.hasMouseCursor);
    EXPECT_FALSE(s.hasTouchScreen);
    EXPECT_FALSE(s.supportsOrientationChange());
}
