// The localizer loading string files from disk through the real remote
// file loader: success and failure callbacks with their lines, the refused
// loads after a failure, the globals file before the main file, the traces
// of missing keys, and callbacks inside the application's error wrapper.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/HttpTestServer.h"
#include "tools/localizer/Localizer.h"
#include "tools/reelloader/LoaderFixture.h"

namespace {

using Opt = std::optional<std::string>;

// A Localizer starts its load in the constructor and reports once through its callback, so each
// test builds one, pumps until results fills, and then looks up strings. Files are written before
// the constructor runs. The log lines are checked as well, because a refused load shows itself
// there and not in the callback.
class LocalizerLoadTest : public restest::LoaderTest {
protected:
    LocalizerLoadTest() { startApp(); }
    // One entry per callback: true for a loaded file, false for a failed one. Its size also tells
    // how often the callback ran.
    std::vector<bool> results;
    Localizer::Callback record() {
        return [this](bool ok) { results.push_back(ok); };
    }
};

TEST_F(LocalizerLoadTest, LoadsAQuotedStringFileWithAByteOrderMark) {
    // The file mixes what the parser has to cope with: a byte order mark, a comment line, CRLF
    // line ends, numbered placeholders and a doubled apostrophe.
    writeFile("lang/hp.de.txt",
              "\xEF\xBB\xBF# Deutsch\r\n"
              "IDS_TITLE=Schweinehaufen\r\n"
              "IDS_SCORE={0} hat {1} Punkte\r\n"
              "IDS_QUOTE=Das ist''s\r\n");
    Localizer strings("lang", "hp.de.txt?ver=3", record(), app.get(), true);
    EXPECT_TRUE(results.empty()) << "never inside the constructor";
    EXPECT_FALSE(strings.isReady()) << "busy while it loads";
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(strings.isReady());
    // Folder and file name are joined with a slash, and the query stays part of the name.
    EXPECT_EQ(strings.filename(), "lang/hp.de.txt?ver=3");
    EXPECT_EQ(log.exactly("RemoteFileLoader Localizer.loadFileCB successful"), 1);
    EXPECT_EQ(strings.get("IDS_TITLE"), Opt("Schweinehaufen"));
    // Placeholders are filled by position, {0} with Hilda and {1} with 12; a number can be passed
    // as it is.
    EXPECT_EQ(strings.get("IDS_SCORE", "Hilda", 12), Opt("Hilda hat 12 Punkte"));
    EXPECT_EQ(strings.get("IDS_QUOTE"), Opt("Das ist's"));
    // The first line must count as a comment in spite of the mark before it, so it leaves no entry
    // behind.
    EXPECT_EQ(strings["\xEF\xBB\xBF# Deutsch"], std::nullopt);

    // A second file goes into the same table; the callback is called again.
    writeFile("lang/more.txt", "IDS_TITLE=Neu\nIDS_MORE=mehr\n");
    // The folder given to the constructor is not put in front here, so the path is written out in
    // full. Keys in both files take the newer text, and the others stay: IDS_TITLE becomes Neu
    // while IDS_SCORE survives.
    strings.loadFile("lang/more.txt", record());
    ASSERT_TRUE(pumpUntil([&] { return results.size() == 2; }));
    EXPECT_TRUE(results[1]);
    EXPECT_EQ(strings.get("IDS_TITLE"), Opt("Neu"));
    EXPECT_EQ(strings.get("IDS_SCORE", "a", "b"), Opt("a hat b Punkte"));
    EXPECT_EQ(strings.get("IDS_MORE"), Opt("mehr"));
}

TEST_F(LocalizerLoadTest, AFailedLoadCallsBackOnceAndRefusesLaterLoads) {
    struct Case {
        const char* what;
        bool writeEmpty;
    } cases[] = {{"missing file", false}, {"empty file", true}};
    // An empty file is treated just like a missing one: one false callback and the same error
    // line.
    for (const auto& c : cases) {
        results.clear();
        log.lines.clear();
        if (c.writeEmpty) writeFile("empty.txt", "");
        Localizer strings(std::nullopt, c.writeEmpty ? "empty.txt" : "nothere.txt", record(), app.get(), true);
        ASSERT_TRUE(pumpUntil([&] { return !results.empty(); })) << c.what;
        pumpTurns(5);
        EXPECT_EQ(results, std::vector<bool>{false}) << c.what;
        EXPECT_EQ(log.exactly("RemoteFileLoader Localizer.loadFileCB failed"), 1) << c.what;
        EXPECT_EQ(log.count("ERROR: Failed to load localized string data."), 1) << c.what;
        // This lasting state is what makes the next loadFile fail: a localizer whose load failed
        // never becomes ready again by itself.
        EXPECT_FALSE(strings.isReady()) << c.what;

        writeFile("good.txt", "IDS_A=a\n");
        // The file is good, but the request is refused with a log line and without a callback.
        // results therefore stays at one entry and the table stays empty.
        strings.loadFile("good.txt", record());
        pumpTurns(20);
        EXPECT_EQ(results.size(), 1u) << c.what << ": a refused load never calls back";
        EXPECT_EQ(log.count("Failed to wait for previous file to load"), 1) << c.what;
        EXPECT_EQ(strings.get("IDS_A"), std::nullopt) << c.what;
    }
}

TEST_F(LocalizerLoadTest, LoadFileIsRefusedWhileALoadRuns) {
    writeFile("a.txt", "IDS_A=a\n");
    writeFile("b.txt", "IDS_B=b\n");
    Localizer strings(std::nullopt, "a.txt", record(), app.get(), true);
    std::vector<bool> second;
    // Nothing has been pumped since the constructor, so a.txt is still loading. The second request
    // is turned away at once and not kept for later; the first goes on undisturbed.
    strings.loadFile("b.txt", [&](bool ok) { second.push_back(ok); });
    EXPECT_EQ(log.count("Failed to wait for previous file to load"), 1);
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    pumpTurns(10);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(strings.get("IDS_B"), std::nullopt);
}

TEST_F(LocalizerLoadTest, GlobalsLoadFirstFromTheParentFolder) {
    writeFile("lang/globals.fr.txt", "G_ONLY=global\nSHARED=from globals\n");
    writeFile("lang/fr/hp.fr.txt", "SHARED=from main\nMAIN=main\n");
    // The globals file is found from the folder and the language: the parent of lang/fr is lang,
    // which with fr gives lang/globals.fr.txt. Both files load behind a single callback.
    Localizer strings("lang/fr", "hp.fr.txt", record(), app.get(), true, "fr", true);
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(log.exactly("RemoteFileLoader Localizer.loadGlobalsCB successful"), 1);
    EXPECT_EQ(log.exactly("RemoteFileLoader Localizer.loadFileCB successful"), 1);
    EXPECT_EQ(strings.get("G_ONLY"), Opt("global"));
    // The order of the loads decides this: the main file is read second, so its entry for SHARED
    // overwrites the one from the globals.
    EXPECT_EQ(strings.get("SHARED"), Opt("from main")) << "main entries replace globals";
    EXPECT_EQ(strings.get("MAIN"), Opt("main"));
    EXPECT_EQ(strings.filename(), "lang/fr/hp.fr.txt");
}

TEST_F(LocalizerLoadTest, AFailedGlobalsFileOnlyLosesItsOwnEntries) {
    writeFile("lang/nl/hp.ne.txt", "MAIN=hoofd\n");
    // The folder may end in a slash. The language nl selects only the globals file, while the main
    // file is taken by the name given, here with ne. The globals failure is logged, but the
    // callback reports the main file and so gives true.
    Localizer strings("lang/nl/", "hp.ne.txt", record(), app.get(), true, "nl", true);
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(log.exactly("RemoteFileLoader Localizer.loadGlobalsCB failed"), 1);
    EXPECT_EQ(log.count("ERROR: Failed to load global localized string data."), 1);
    EXPECT_EQ(strings.get("MAIN"), Opt("hoofd"));
}

TEST_F(LocalizerLoadTest, OverHttpTheRequestsCarryTheirVariablesAndTheCacheIdCaches) {
    svctest::HttpTestServer server;
    auto text = [](std::string body) {
        return [body](const svctest::HttpRequest&) {
            svctest::HttpResponse r;
            r.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
            r.body = body;
            return r;
        };
    };
    server.route("/lang/globals.es.txt", text("G=global\n"));
    server.route("/lang/es/hp.es.txt", text("IDS_HOLA=hola\n"));

    // The globals file asks with the version; the main file with the caller's
    // variables and the query of its name.
    rt::Value vars = rt::Value::object();
    vars["player"] = "Hilda";
    // The 9 is the version and goes to the globals file as ver=9. The main file sends the 4 from
    // its own name together with the player variable.
    Localizer strings(server.url("/lang/es"), "hp.es.txt?ver=4", record(), app.get(), true, "es", true, 9,
                      std::nullopt, vars);
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(strings.get("G"), Opt("global"));
    EXPECT_EQ(strings.get("IDS_HOLA"), Opt("hola"));
    auto requests = server.requests();
    // The order can be relied on here, since the main file is requested only after the globals
    // have been dealt with.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/lang/globals.es.txt");
    EXPECT_EQ(requests[0].query, "ver=9");
    EXPECT_EQ(requests[1].path, "/lang/es/hp.es.txt");
    // Searched for piece by piece, so the test does not depend on the order of the variables in
    // the query.
    EXPECT_NE(requests[1].query.find("player=Hilda"), std::string::npos) << requests[1].query;
    EXPECT_NE(requests[1].query.find("ver=4"), std::string::npos) << requests[1].query;

    // Without a cache id nothing is cached; with one, the next localizer of
    // the same version reads the cached file.
    EXPECT_FALSE(app->m_fileLoader()->itemIsCached("hp.es.txt?ver=4"));
    // The first round downloads the file and stores it under strings-es, and the second reads it
    // from there. Globals are off in both, so the total is the two earlier requests plus one.
    for (int i = 0; i < 2; ++i) {
        results.clear();
        Localizer cached(server.url("/lang/es"), "hp.es.txt?ver=4", record(), app.get(), true, "es", false, 3,
                         std::string("strings-es"));
        ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
        EXPECT_EQ(results, std::vector<bool>{true});
        EXPECT_EQ(cached.get("IDS_HOLA"), Opt("hola"));
    }
    EXPECT_EQ(server.requests().size(), 3u) << "the second cached localizer made no request";
    // The file is stored under version 4, from the query in its name, not under the 3 passed to
    // the constructor.
    EXPECT_TRUE(app->m_fileLoader()->itemIsCached("strings-es", "4"));
}

TEST_F(LocalizerLoadTest, MissingKeysAreTracedUnlessSwitchedOff) {
    writeFile("s.txt", "IDS_A=a\n");
    Localizer strings(std::nullopt, "s.txt", record(), app.get(), true);
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(strings.get("IDS_NONE"), std::nullopt);
    // A number works as a key too, and the trace must show it as 5 and not as String5.
    EXPECT_EQ(strings.get(5), std::nullopt);
    EXPECT_EQ(log.count("Error: Could not localize string IDS_NONE"), 1);
    EXPECT_EQ(log.count("Error: Could not localize string 5"), 1) << "the key as the caller passed it";
    EXPECT_EQ(log.count("Error: Could not localize string String5"), 0);
    // The index operator gives the same empty result as get for a missing key but stays silent.
    EXPECT_EQ(strings["IDS_OTHER"], std::nullopt);
    EXPECT_EQ(log.count("IDS_OTHER"), 0) << "index access traces nothing";
    // Affects the lookups that follow; the traces already written stay in the log.
    strings.missingStringOK(true);
    strings.get("IDS_QUIET");
    EXPECT_EQ(log.count("IDS_QUIET"), 0);
}

TEST_F(LocalizerLoadTest, WithErrorHandlingACallbackErrorGoesToTheApplication) {
    app->m_handleErrors = true;
    writeFile("s.txt", "IDS_A=a\n");
    bool called = false;
    Localizer strings(std::nullopt, "s.txt",
                      [&](bool) {
                          // Set before the throw, since the wait below depends on it and nothing
                          // after the throw would run.
                          called = true;
                          throw std::runtime_error("callback broke");
                      },
                      app.get(), true);
    ASSERT_TRUE(pumpUntil([&] { return called; }));
    // The localizer's guard reports it (and the file loader's delivery,
    // which wraps it too, may report it again on its way out).
    ASSERT_GE(app->reported.size(), 1u);
    for (auto& r : app->reported) EXPECT_NE(r.find("callback broke"), std::string::npos) << r;
    // The strings are usable even though the callback failed.
    EXPECT_EQ(strings.get("IDS_A"), Opt("a")) << "the parse ran before the callback";
}

TEST_F(LocalizerLoadTest, ALocalizerGoneBeforeItsFileArrivesIsNotCalled) {
    writeFile("s.txt", "IDS_A=a\n");
    {
        // Destroyed at the closing brace, before a single turn has run, so the file arrives when
        // its localizer no longer exists. The recording callback belongs to the fixture, which is
        // still alive and would show a late call.
        Localizer strings(std::nullopt, "s.txt", record(), app.get(), true);
    }
    pumpTurns(30);
    EXPECT_TRUE(results.empty());
}

TEST_F(LocalizerLoadTest, WithNeitherPathNorFileNothingLoads) {
    // Nothing to load is not treated as a failure: the callback is not even called with false, and
    // the localizer just never becomes ready.
    Localizer strings(std::nullopt, std::nullopt, record(), app.get(), true);
    pumpTurns(10);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(strings.isReady());
}

}  // namespace
