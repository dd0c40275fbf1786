/*
 * Exercises the bridges between a program and its host: start parameters, page scripting,
 * languages, clipboard, web pages, application events and two components with reduced behaviour.
 * Hosts are replaced by scripted doubles, hooks or lookups passed in, so results don't depend on
 * the desktop. The web page cases start a real child process, the helper that writes its arguments
 * to the file named by HOGPILE_TEST_RECORD. Hooks, openers and listeners set on shared objects are
 * cleared at the end of a case, since they would otherwise reach later ones.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/services/HostBridges.h"
#include "platform/services/HostParameters.h"
#include "platform/services/NativeApplication.h"
#include "platform/services/PageBridge.h"
#include "platform/services/StringTableComponent.h"
#include "platform/services/VideoAdExtension.h"

namespace fs = std::filesystem;
using namespace rt;

// A word counts as a parameter if it has an equals sign with a name before it, and it splits at
// the first one: "server=game=1" gives "server" and "game=1". The ten words leave five names, as
// the second "lang" replaces the first and "Lang" stands apart.
TEST(HostParametersTest, NameValueWordsAreTheParameters) {
    const char* argv[] = {"hogpile", "--headless", "server=game=1", "username=Ellie Mae", "empty=",
                          "=novalue", "script.txt", "lang=fr", "lang=de", "Lang=es"};
    HostParameters p = HostParameters::fromArgs(10, argv);
    EXPECT_EQ(p.get("server"), "game=1");
    EXPECT_EQ(p.get("username"), "Ellie Mae");
    EXPECT_EQ(p.get("empty"), "");
    EXPECT_TRUE(p.has("empty"));
    EXPECT_EQ(p.get("lang"), "de") << "a later word wins";
    EXPECT_EQ(p.get("Lang"), "es") << "names are case-sensitive";
    EXPECT_FALSE(p.get("script.txt").has_value());
    EXPECT_FALSE(p.has("--headless"));
    EXPECT_EQ(p.all().size(), 5u);
}

TEST(PageBridgeTest, TheDesktopHasNoPageAndTheDoubleIsScriptable) {
    Context context;
    EXPECT_FALSE(PageBridge::current().available());
    EXPECT_THROW(PageBridge::current().call("isAdUp", {}), PageScriptError);
    EXPECT_THROW(PageBridge::current().addCallback("externalKeyEvent", [](const ValueList&) { return Value(); }),
                 PageScriptError);

    auto page = std::make_shared<ScriptedPage>();
    page->setFunction("isAdUp", [](const ValueList&) { return Value(false); });
    page->setFunction("soundVolume", [](const ValueList& a) { return Value(a.at(0).asNumber() * 2); });
    page->setFunction("appletEvent", [](const ValueList&) -> Value { throw PageScriptError("page broke"); });
    PageBridge::setCurrent(page);
    PageBridge& bridge = PageBridge::current();
    EXPECT_TRUE(bridge.available());
    EXPECT_EQ(bridge.call("isAdUp", {}), Value(false));
    EXPECT_EQ(bridge.call("soundVolume", {Value(40)}), Value(80));
    EXPECT_THROW(bridge.call("appletEvent", {Value("newgame")}), PageScriptError);
    EXPECT_THROW(bridge.call("undefinedFunction", {}), PageScriptError);
    // Calls are recorded before their outcome is known: the one that threw and the one to an
    // undefined function count as well, which makes four.
    ASSERT_EQ(page->calls().size(), 4u);
    EXPECT_EQ(page->calls()[2].name, "appletEvent");
    EXPECT_EQ(page->calls()[2].args, ValueList{Value("newgame")});

    int keys = 0;
    bridge.addCallback("externalKeyEvent", [&](const ValueList& a) {
        keys += static_cast<int>(a.at(0).asNumber());
        return Value("ok");
    });
    EXPECT_TRUE(page->hasCallback("externalKeyEvent"));
    EXPECT_EQ(page->invokeCallback("externalKeyEvent", {Value(32)}), Value("ok"));
    EXPECT_EQ(keys, 32);
    EXPECT_THROW(page->invokeCallback("nothing", {}), PageScriptError);

    // With the page gone even a function that is still defined throws, so callers need to handle
    // the error on every call.
    page->setAvailable(false);
    EXPECT_THROW(bridge.call("isAdUp", {}), PageScriptError);
}

TEST(PreferredLanguagesTest, FromTheLocaleVariables) {
    using Env = std::map<std::string, std::string>;
    // An expected nullopt means that no variable says anything, whereas an empty list means a
    // locale is set but names no language, as with "C".
    struct Case {
        Env env;
        std::optional<std::vector<std::string>> expected;
    };
    // LC_ALL beats LC_MESSAGES, which beats LANG. The entries of LANGUAGE come first and the
    // locale's own language follows, so "es_ES:fr:en_GB" with LANG "fr_FR.UTF-8" gives es-ES, fr,
    // en-GB, fr-FR. Encodings and "@" suffixes are dropped, duplicates collapse, and an empty LANG
    // counts as unset.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{{"LANG", "fr_FR.UTF-8"}}, std::vector<std::string>{"fr-FR"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE@euro"}}, std::vector<std::string>{"de-DE"}},
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "nl_NL.UTF-8"}, {"LC_MESSAGES", "de_DE"}},
         std::vector<std::string>{"nl-NL"}},
        {{{"LANGUAGE", "es_ES:fr:en_GB"}, {"LANG", "fr_FR.UTF-8"}},
         std::vector<std::string>{"es-ES", "fr", "en-GB", "fr-FR"}},
        {{{"LANGUAGE", "pt_BR:pt_BR"}}, std::vector<std::string>{"pt-BR"}},
        {{{"LANG", "C"}}, std::vector<std::string>{}},
        {{{"LANG", "POSIX"}, {"LANGUAGE", "fr"}}, std::vector<std::string>{}},  // LANGUAGE ignored under C
        {{{"LANG", ""}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The lookup reads the case's own map, so the real environment plays no part and needs no
        // restoring.
        auto got = preferredLanguages([&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        });
        std::string shown;
        for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(CaseMappingTest, UnicodeUpperAndLowerCase) {
    EXPECT_EQ(toUpperCase("\xC3\xA9lise m\xC3\xBCller"), "\xC3\x89LISE M\xC3\x9CLLER");
    // One letter becomes two here, so the result can't be built by mapping characters one for one.
    // The literal is split because "\x9Fe" would be read as a single longer hex escape.
    EXPECT_EQ(toUpperCase("stra\xC3\x9F" "e"), "STRASSE");
    EXPECT_EQ(toLowerCase("\xC3\x87" "A VA \xC3\x89T\xC3\x89"), "\xC3\xA7" "a va \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(toUpperCase(""), "");
    // Invalid bytes are replaced, never crashed on.
    EXPECT_EQ(toUpperCase("ab\xFF" "c"), "AB\xEF\xBF\xBD" "C");
}

TEST(ClipboardTest, WithoutSdlVideoTheClipboardIsInProcess) {
    // Stops the case if the system clipboard is in use, because the lines below would overwrite
    // what the user has copied.
    ASSERT_FALSE(Clipboard::usesSystemClipboard());
    Clipboard::setText("line one\nline two \xE2\x82\xAC");
    EXPECT_TRUE(Clipboard::hasText());
    EXPECT_EQ(Clipboard::text(), "line one\nline two \xE2\x82\xAC");
    Clipboard::clear();
    EXPECT_FALSE(Clipboard::hasText());
}

TEST(OpenWebPageTest, OnlyHttpAndHttpsReachTheOpenerAsOneArgument) {
    const fs::path record = fs::temp_directory_path() / ("rt-open-" + std::to_string(::getpid()));
    fs::remove(record);
    ::setenv("HOGPILE_TEST_RECORD", record.c_str(), 1);
    setWebPageOpenerForTesting(CHANNEL_PEER);

    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.com/x", "http://",
                            "http:///path", "http://a b", "http://x\n", "mailto:x@y", "", "httpx://h"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(openWebPage(url));
    }
    EXPECT_FALSE(fs::exists(record));

    // The upper-case scheme must be accepted. The rest is full of characters a shell would split
    // on or expand, so any shell on the way would alter the text.
    const std::string tricky = "HTTPS://example.com/a;touch${IFS}/tmp/pwned&b=$(id)|`x`'\"";
    ASSERT_TRUE(openWebPage(tricky));
    std::string got;
    // The helper creates the file before it writes the line, so an empty read means "not yet" and
    // is tried again, for 5000 waits of 1 ms at most.
    for (int i = 0; i < 5000 && got.empty(); ++i) {  // bounded wait for the child
        std::ifstream in(record);
        std::getline(in, got);
        if (got.empty()) ::poll(nullptr, 0, 1);
    }
    EXPECT_EQ(got, tricky) << "the URL arrives unchanged as one argument, no shell in between";
    setWebPageOpenerForTesting("");
    ::unsetenv("HOGPILE_TEST_RECORD");
    fs::remove(record);
}

TEST(OpenWebPageTest, TheLoopCollectsTheOpenerOnceItEnds) {
    // No opener may stay behind as a zombie until the next page is opened.
    Runtime runtime(std::make_unique<ManualClock>());
    const fs::path record = fs::temp_directory_path() / ("rt-reap-" + std::to_string(::getpid()));
    ::setenv("HOGPILE_TEST_RECORD", record.c_str(), 1);
    setWebPageOpenerForTesting(CHANNEL_PEER);
    ASSERT_TRUE(openWebPage("https://example.com/"));
    // Each round waits (without collecting) for a child that has ended,
    // then gives the loop one turn; the loop must have collected them all.
    for (int i = 0; i < 100; ++i) {
        siginfo_t info{};
        // WNOWAIT leaves the ended child collectable, so only the loop's turn can remove it. Once
        // none is left waitid fails and ends the rounds; the bound of 100 stops the test from
        // hanging if the loop never collects.
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) break;  // no child left
        runtime.runOnce();
    }
    errno = 0;
    // Returns 0 while a child still runs and a process id if one had ended uncollected; only -1
    // with ECHILD means no children at all.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "an opener that ended is still waiting to be collected";
    setWebPageOpenerForTesting("");
    ::unsetenv("HOGPILE_TEST_RECORD");
    fs::remove(record);
}

TEST(NativeApplicationTest, EventsFromTheHostAndExit) {
    Runtime runtime(std::make_unique<ManualClock>());
    NativeApplication& app = NativeApplication::instance();
    std::vector<std::string> seen;
    std::vector<std::string> invokeArgs;
    for (const char* t : {ev::ACTIVATE, ev::DEACTIVATE, ev::INVOKE, ev::EXITING})
        app.addEventListener(t, [&](Event& e) {
            seen.push_back(e.type());
            if (auto* inv = dynamic_cast<InvokeEvent*>(&e)) invokeArgs = inv->arguments;
        });
    app.notifyDeactivated();
    EXPECT_FALSE(app.active());
    app.notifyActivated();
    EXPECT_TRUE(app.active());
    app.notifyInvoked({"lang=fr"});
    EXPECT_EQ(invokeArgs, std::vector<std::string>{"lang=fr"});

    // Stays -1 until the hook runs, which shows below that a vetoed exit never reaches it.
    int exited = -1;
    app.setExitHook([&](int code) { exited = code; });
    auto veto = app.addEventListener(ev::EXITING, [](Event& e) { e.preventDefault(); });
    EXPECT_FALSE(app.requestExit(3));
    EXPECT_EQ(exited, -1);
    app.removeEventListener(veto);
    EXPECT_TRUE(app.requestExit(4));
    EXPECT_EQ(exited, 4);

    // Without this the hook would take the exit code, and the runtime's quit request would not be
    // tested.
    app.setExitHook(nullptr);
    app.exit(0);
    EXPECT_TRUE(runtime.quitRequested()) << "without a hook, exit quits the loop";

    int fronts = 0;
    app.setActivateWindowHook([&] { ++fronts; });
    app.activate();
    EXPECT_EQ(fronts, 1);
    app.setActivateWindowHook(nullptr);
    // EXITING appears twice, once for each requestExit, the vetoed one included. The direct
    // exit(0) and activate() add nothing, so exit can't be vetoed by a listener.
    const std::vector<std::string> order = {ev::DEACTIVATE, ev::ACTIVATE, ev::INVOKE, ev::EXITING, ev::EXITING};
    EXPECT_EQ(seen, order);
    // The listeners hold references to this function's locals, while the instance is shared and
    // lives on.
    app.removeAllEventListeners();
}

TEST(StringTableComponentTest, KeepsRegistrationsAndNeverLoads) {
    StringTableComponent table;
    table.setDefaultLanguage("en");
    table.addTablePath("de", "de/hogpile_LRG_de.xml");
    table.addTablePath("nl", "nl/hogpile_LRG_nl.xml");
    table.setAutomaticReplacement(false);
    EXPECT_EQ(table.defaultLanguage(), "en");
    EXPECT_EQ(table.tablePaths().at("nl"), "nl/hogpile_LRG_nl.xml");
    EXPECT_FALSE(table.automaticReplacement());
    EXPECT_FALSE(table.isLoaded());
    EXPECT_EQ(table.getString("welcomeTitle"), "");

    auto field = std::make_shared<int>(1);
    auto parent = std::make_shared<int>(2);
    table.registerField("welcomeTitle", field);
    table.registerByName("okCaption", parent, "okTxt");
    auto regs = table.registrations();
    ASSERT_EQ(regs.size(), 2u);
    EXPECT_EQ(regs[1].instanceName, "okTxt");
    EXPECT_EQ(regs[1].parent.lock(), parent);
    // Registrations hold weak references: once the last owner lets go, the entry disappears from
    // the list, leaving only the one whose parent is still alive.
    field.reset();  // the component keeps no clip alive
    EXPECT_EQ(table.registrations().size(), 1u);
    EXPECT_FALSE(table.isLoaded());
}

TEST(VideoAdExtensionTest, ReportsItselfUnsupported) {
    Runtime runtime(std::make_unique<ManualClock>());
    VideoAdExtension ads;
    int statuses = 0;
    ads.addEventListener(ev::STATUS, [&](Event&) { ++statuses; });
    EXPECT_FALSE(ads.isSupported());
    ads.configure("version=1.0", "app0123456789abcdef01", "vz0123456789abcdef01");
    EXPECT_FALSE(ads.isVideoAvailable("vz0123456789abcdef01"));
    EXPECT_FALSE(ads.showVideoAd("vz0123456789abcdef01"));
    EXPECT_FALSE(ads.statusForZone("vz0123456789abcdef01").empty());
    // Gives an event queued for a later frame the chance to arrive, so a count of 0 covers delayed
    // status events too.
    runtime.stepFrames(3);
    EXPECT_EQ(statuses, 0);
}
