// Host parameters: the lookups, their defaults and readParameters.
#include <gtest/gtest.h>

#include "FakeOuterLoader.h"
#include "MKitTestSupport.h"

using namespace mkittest;

namespace {

// Shared by all the parameter tests, which drive a real start-up and then look at the
// application's fields. The order inside start() matters: the parameter table has to be in place
// before the first tick, because that is when readParameters copies the values into the fields.
class mAppParamsTest : public FrameworkTest {
protected:
    // Builds a fresh table on each call, so nothing given to an earlier start() in the same test
    // carries over. The one-millisecond step runs the deferred start-up; without it the returned
    // application would still hold its construction values.
    std::shared_ptr<RecordingApp> start(const std::map<std::string, std::string>& params) {
        rt::HostParameters p;
        for (auto& [k, v] : params) p.set(k, v);
        rt::HostParameters::setCurrent(p);
        auto app = mApp::launch<RecordingApp>(stage());
        runtime->advance(1);
        return app;
    }
};

TEST_F(mAppParamsTest, IntegerParameters) {
    EXPECT_EQ(start({{"proxyPort", "443"}})->m_proxyPort, 443);
    // Text that is not a number gives 0, not the default. The default 3012 is kept for a value
    // that is missing or empty, as the next two checks show.
    EXPECT_EQ(start({{"proxyPort", "abc"}})->m_proxyPort, 0);
    EXPECT_EQ(start({{"proxyPort", ""}})->m_proxyPort, 3012);
    EXPECT_EQ(start({})->m_proxyPort, 3012);
    // The fraction is cut off, not rounded: 12.9 gives 12. The negative case below shows the cut
    // is towards zero, as -7.8 gives -7 where rounding down would give -8.
    EXPECT_EQ(start({{"proxyPort", "12.9"}})->m_proxyPort, 12);
    // Blanks around the value are ignored and a 0x prefix switches to hexadecimal: 1 * 16 + 15 =
    // 31.
    EXPECT_EQ(start({{"proxyPort", " 0x1F "}})->m_proxyPort, 31);
    EXPECT_EQ(start({{"proxyPort", "-7.8"}})->m_proxyPort, -7);
    // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1. Large values wrap instead of
    // being clamped or replaced by the default.
    EXPECT_EQ(start({{"proxyPort", "4294967297"}})->m_proxyPort, 1) << "wrapped to 32 bits";
}

TEST_F(mAppParamsTest, BooleanParameters) {
    // Upper and lower case make no difference to the words for false.
    for (const char* f : {"false", "FALSE", "False", "n", "N", "f", "F", "0"})
        EXPECT_FALSE(start({{"handleErrors", f}})->m_handleErrors) << f;
    // The words for false are matched as whole texts, so "no", "off" and "00" count as true
    // although they read like a refusal.
    for (const char* t : {"yes", "1", "no", "00", "true", "off"})
        EXPECT_TRUE(start({{"handleErrors", t}})->m_handleErrors) << t;
    EXPECT_FALSE(start({})->m_handleErrors);
    // Empty text is neither true nor false: the second argument decides.
    EXPECT_TRUE(mApp::strToBool("", true));
    EXPECT_FALSE(mApp::strToBool("", false));
}

TEST_F(mAppParamsTest, ReservationTildesBecomeTabs) {
    EXPECT_EQ(start({{"reservation", "a~b~c"}})->m_reservation, "a\tb\tc");
}

TEST_F(mAppParamsTest, TraceLevelDefaultsByPage) {
    EXPECT_EQ(start({})->m_traceLevel, mApp::kTraceVerbose);
    auto page = std::make_shared<rt::ScriptedPage>();
    // Has to come before start(), since the default trace level is chosen while the parameters are
    // read. The mere presence of a page turns the default from verbose to none.
    rt::PageBridge::setCurrent(page);
    EXPECT_EQ(start({})->m_traceLevel, mApp::kTraceNone);
    // The page is still current here, so this shows that a given level wins over the page's
    // default.
    EXPECT_EQ(start({{"traceLevel", "3"}})->m_traceLevel, 3);
}

TEST_F(mAppParamsTest, TextParametersAndDefaults) {
    auto app = start({{"server", "srv"}, {"username", "Bob"}, {"usernamelc", "bob"}, {"ticket", "T1"},
                      {"webhost", "http://h"}, {"room", "R"}, {"groupName", "G"}, {"chatSource", "cs"},
                      {"chatDestination", "cd"}, {"artFileName", "x.reel"}, {"proxyServer", "proxy"}});
    EXPECT_EQ(app->m_serverName, "srv");
    EXPECT_EQ(app->m_userName, "Bob");
    EXPECT_EQ(app->m_userNameLc, "bob");
    EXPECT_EQ(app->m_ticket, "T1");
    EXPECT_EQ(app->m_webHost, "http://h");
    EXPECT_EQ(app->m_Room, "R");
    EXPECT_EQ(app->m_groupName, "G");
    EXPECT_EQ(app->m_chatSource, "cs");
    EXPECT_EQ(app->m_chatDestination, "cd");
    EXPECT_EQ(app->m_artFileName, "x.reel");
    // From here on the fields were not among the given parameters and show their defaults. The
    // exception in kind is m_vuzodProxyServer, whose default is the proxyServer value given above.
    EXPECT_EQ(app->m_signOnType, "aol");
    EXPECT_EQ(app->m_proxyRange, 10);
    EXPECT_EQ(app->m_textFileVersion, 1);
    EXPECT_EQ(app->m_artFileVersion, 1);
    EXPECT_EQ(app->m_stunPort, 3478);
    EXPECT_EQ(app->m_vuzodServerName, "VUZODServer");
    EXPECT_EQ(app->m_vuzodProxyServer, "proxy");
    EXPECT_FALSE(app->m_avatarRenderer.empty()) << "an address outside a web page";
    EXPECT_FALSE(app->m_leaderboardFeed.empty());
}

TEST_F(mAppParamsTest, VuzodDefaultsFollowTheProxyValuesJustRead) {
    auto app = start({{"proxyPort", "4000"}, {"proxyRange", "3"}});
    // vuzodProxyPort was not given and follows the 4000 just read, not the fixed 3012. This holds
    // only while the proxy values are read before the vuzod ones.
    EXPECT_EQ(app->m_vuzodProxyPort, 4000);
    EXPECT_EQ(app->m_vuzodProxyRange, 3);
    EXPECT_EQ(start({{"proxyPort", "4000"}, {"vuzodProxyPort", "5"}})->m_vuzodProxyPort, 5);
}

TEST_F(mAppParamsTest, AvatarKeysOnlyWhenGiven) {
    // An empty "pic" leaves no entry at all, so code using m_userIcons must expect keys to be
    // absent instead of finding empty texts.
    auto app = start({{"pic_square", "sq.png"}, {"pic", ""}});
    ASSERT_EQ(app->m_userIcons.size(), 1u);
    EXPECT_EQ(app->m_userIcons.at("pic_square"), "sq.png");
}

TEST_F(mAppParamsTest, MissingParametersAreTracedOnlyOnAWebPage) {
    start({});
    EXPECT_FALSE(log.contains("No input/web param called")) << "suppressed outside a page";
    auto page = std::make_shared<rt::ScriptedPage>();
    rt::PageBridge::setCurrent(page);
    // On a page the level would default to none and hide the messages checked below, so it is
    // given explicitly.
    auto app = start({{"traceLevel", "5"}});
    EXPECT_TRUE(log.contains("No input/web param called [server]. Using default value [] "));
    EXPECT_TRUE(log.contains("No input/web param called [proxyPort]. Using default value [3012] "));
    EXPECT_FALSE(log.contains("[vuzodServerName]")) << "the last group is read silently";
    // The flag that silences the last group must be cleared again, or later lookups of missing
    // parameters would go untraced.
    EXPECT_FALSE(app->suppressGetStringTrace);
}

TEST_F(mAppParamsTest, PublicLookupsTraceAMissingParameter) {
    auto app = start({{"lang", "de"}, {"empty", ""}});
    // No page is current, so the reading at start-up was silent. The public lookups below trace
    // all the same, because that suppression covers start-up only.
    app->m_traceLevel = 5;
    EXPECT_EQ(app->getStringParam("lang", "en"), "de");
    EXPECT_EQ(app->getStringParam("localizerFileName", "hp"), "hp");
    EXPECT_TRUE(log.contains("No input/web param called [localizerFileName]. Using default value [hp] "));
    EXPECT_FALSE(log.contains(": No input")) << "a one-part trace has no label";
    // Empties the log so that the check after the next lookup cannot be met by the
    // localizerFileName message.
    log.lines.clear();
    EXPECT_EQ(app->getStringParam("empty", "d"), "d");
    EXPECT_FALSE(log.contains("No input/web param")) << "present but empty: default, no trace";
    EXPECT_EQ(app->getIntParam("numPigs", 4), 4);
    EXPECT_TRUE(app->getBooleanParam("fakeFarm", true));
}

TEST_F(mAppParamsTest, TheOuterLoaderIsTheSecondSource) {
    // Launched directly instead of through start(): no tick runs, so the parameters are first read
    // inside setLoader below, with the loader already known.
    auto app = mApp::launch<RecordingApp>(stage());
    auto loader = std::make_shared<FakeOuterLoader>();
    loader->params = {{"username", "FromLoader"}, {"proxyPort", "999"}, {"room", ""}};
    rt::HostParameters p;
    p.set("server", "fromMovie");
    p.set("webhost", "");
    rt::HostParameters::setCurrent(p);
    app->setLoader(loader);
    EXPECT_EQ(app->m_userName, "FromLoader");
    EXPECT_EQ(app->m_proxyPort, 999);
    EXPECT_EQ(app->m_serverName, "fromMovie");
    // The default of "room" is itself empty, so the loader's empty answer and the default look the
    // same here.
    EXPECT_EQ(app->m_Room, "") << "an empty answer gives the default";
    // The search order is movie parameters, then loader, then default. A name found in the first
    // source, even with an empty value, ends the search there.
    EXPECT_EQ(loader->count("getParam(server)"), 0) << "found in the movie's parameters";
    EXPECT_EQ(loader->count("getParam(webhost)"), 0) << "present but empty: the loader is not asked";
    EXPECT_EQ(app->getStringParam("lang", "en"), "en");
}

TEST_F(mAppParamsTest, AnApplicationMaySetItsOwnParameterTable) {
    rt::HostParameters p;
    p.set("username", "process");
    rt::HostParameters::setCurrent(p);
    auto app = mApp::launch<RecordingApp>(stage());
    // Set between launch and the first tick, so readParameters already sees it. The application's
    // own table then answers for "username" ahead of the process-wide one.
    app->setMovieParameters({{"username", "own"}});
    runtime->advance(1);
    EXPECT_EQ(app->m_userName, "own");
}

}  // namespace
