// The remote file loader's requests and deliveries: one load per id, every
// callback delivered (the last registered first) even when one throws,
// types by extension, video answers at once, closing, batches, the debug
// failure switch and the error-report switch.
#include <gtest/gtest.h>
#include <poll.h>

#include "HttpTestServer.h"
#include "ResourcesTestSupport.h"
#include "assetLoader/AssetLoader.h"
#include "assetLoader/LoaderManager.h"
#include "mKit/mApp.h"
#include "platform/media/Sound.h"
#include "platform/services/UrlLoader.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

namespace {

// Tests here run the real loader: a test writes a file or starts a local HTTP server, asks for it,
// and turns the runtime with pumpUntil or pumpTurns until the recorded callbacks show up in calls.
// Videos apart, the tests pump before they read an answer. Tests that expect silence pump a fixed
// number of turns instead, so that a stray callback has time to appear. A test that needs an
// application assigns app before it first asks for loader().
class RemoteTest : public restest::ResourcesTest {
protected:
    // Asks create() afresh on each call and hands it app as it is at that moment. Null is
    // accepted, and most tests run that way.
    RemoteFileLoader& loader() { return *RemoteFileLoader::create(app.get()); }
    std::shared_ptr<mApp> makeApp() { return std::make_shared<mApp>(); }

    // One delivery as the callback saw it. The tag names the registration, so that two callbacks
    // for the same id can be told apart; lambdas that fill a Call by hand pass false for hadParam
    // without looking.
    struct Call {
        std::string id;
        Asset value;
        bool hadParam;
        std::string tag;
    };
    // Builds a callback of the three-argument form and keeps only whether a param came, not its
    // value. It captures the fixture, while the tag is copied, so a temporary string may be
    // passed.
    FileCallback record(const std::string& tag) {
        return [this, tag](const std::string& id, const Asset& v, const std::any& p) {
            calls.push_back({id, v, p.has_value(), tag});
        };
    }
    // A value that is not text becomes a marker, so a wrong kind of asset shows up as a failed
    // comparison instead of a null dereference.
    std::string text(const Asset& a) { return a.asText() ? *a.asText() : std::string("<none>"); }

    // Stays null until a test assigns it. The loader is given only the raw pointer, so the fixture
    // holds the ownership.
    std::shared_ptr<mApp> app;
    // Filled in delivery order, so an index into it is the place a callback had in the delivery.
    std::vector<Call> calls;
};

// Both requests are made before the first pump, so the second joins the load that the first one
// started. Delivery then runs backwards through the registrations: calls[0] is "second" and
// calls[1] is "first".
TEST_F(RemoteTest, TwoRequestsForOneIdShareOneLoadAndTheLaterIsAnsweredFirst) {
    auto file = writeFile("a.txt", "hello");
    // The counter belongs to the class and may already have been moved by other tests, so only the
    // difference counts: two separate loads would give loadsBefore + 2.
    const unsigned loadsBefore = NimbrelLoader::idCount;
    loader().addItem("a", "", fileUrl(file), std::nullopt, record("first"));
    loader().addItem("a", "", fileUrl(file), std::nullopt, record("second"));
    ASSERT_TRUE(pumpUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls[0].tag, "second");
    EXPECT_EQ(calls[1].tag, "first");
    EXPECT_EQ(text(calls[0].value), "hello");
    EXPECT_EQ(calls[0].value, calls[1].value);
    EXPECT_EQ(log.count("File requested"), 0) << "debug entries stay below the level";
    EXPECT_EQ(NimbrelLoader::idCount, loadsBefore + 1) << "one load for both";
}

TEST_F(RemoteTest, ACallbackGetsTheParamOnlyWhenOneWasGiven) {
    auto file = writeFile("a.txt", "x");
    loader().addItem("a", "", fileUrl(file), std::nullopt, record("none"));
    // The three arguments before the std::any are there only to reach the param, which comes last.
    loader().addItem("a", "", fileUrl(file), std::nullopt, record("with"), false, 0, false, std::any(5));
    ASSERT_TRUE(pumpUntil([&] { return calls.size() == 2; }));
    // The later registration is answered first, so index 0 belongs to "with" and index 1 to
    // "none".
    EXPECT_TRUE(calls[0].hadParam);
    EXPECT_FALSE(calls[1].hadParam);
}

TEST_F(RemoteTest, ACallbackThatThrowsLeavesTheOthersCalledAndTheIdReleased) {
    auto file = writeFile("a.txt", "x");
    loader().addItem("a", "", fileUrl(file), std::nullopt, record("kept"));
    // Registered last and therefore called first: the exception is thrown before "kept" has had
    // its turn, which is what shows that the delivery goes on. The lambda takes two parameters, a
    // form that addItem accepts as well.
    loader().addItem("a", "", fileUrl(file), std::nullopt,
                     [](const std::string&, const Asset&) { throw std::runtime_error("callback broke"); });
    ASSERT_TRUE(pumpUntil([&] { return !calls.empty(); }));
    // The throwing callback records nothing, so a complete delivery leaves one entry, not two.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(text(calls[0].value), "x");
    EXPECT_EQ(loader().getURL("a"), "") << "the id is no longer loading";
    EXPECT_TRUE(log.contains("callback broke"));
    // A new request for the id loads again.
    loader().addItem("a", "", fileUrl(file), std::nullopt, record("again"));
    ASSERT_TRUE(pumpUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls[1].tag, "again");
}

TEST_F(RemoteTest, WithErrorHandlingTheErrorReachesHandleErrorAfterTheRelease) {
    // Counts the reports and swallows them, so the test can tell that the exception came here.
    struct ReportingApp : mApp {
        int reports = 0;
        void reportError(std::exception_ptr, bool) override { reports++; }
    };
    auto reporting = std::make_shared<ReportingApp>();
    reporting->m_handleErrors = true;
    // Has to happen before the first loader() call below, because create() receives whatever app
    // holds then.
    app = reporting;
    auto file = writeFile("a.txt", "x");
    loader().addItem("a", "", fileUrl(file), std::nullopt, record("kept"));
    loader().addItem("a", "", fileUrl(file), std::nullopt,
                     [](const std::string&, const Asset&) { throw std::runtime_error("callback broke"); });
    ASSERT_TRUE(pumpUntil([&] { return !calls.empty(); }));
    // Two callbacks ran and one threw, so one report is expected. The other callback still got its
    // value, and the id is released although an error was passed on.
    EXPECT_EQ(reporting->reports, 1);
    EXPECT_EQ(loader().getURL("a"), "");
}

// The inner request finds the id still loading, so it joins the callbacks being delivered and gets
// an equal value without waiting for another load.
TEST_F(RemoteTest, ARequestMadeDuringDeliveryIsAnsweredInTheSameDelivery) {
    auto file = writeFile("a.txt", "same");
    loader().addItem("a", "", fileUrl(file), std::nullopt, [&](const std::string& id, const Asset& v) {
        // Recorded before the nested request, so "outer" is calls[0] whether the inner callback
        // runs at once or later in the delivery.
        calls.push_back({id, v, false, "outer"});
        loader().addItem("a", "", fileUrl(file), std::nullopt, record("inner"));
    });
    ASSERT_TRUE(pumpUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls[1].tag, "inner");
    EXPECT_EQ(calls[1].value, calls[0].value);
}

TEST_F(RemoteTest, ExtensionsGiveTypesAndFileNamesStayInsideTheCache) {
    // An id and URL with the type and extension expected from them. The first URL shows that the
    // query is cut off before the extension is sought and that the result is lowercased:
    // file.PNG?a=b.c gives png, not c.
    struct Case {
        std::string id, url;
        unsigned type;
        std::string ext;
    } cases[] = {{"p", "http://h/x/file.PNG?a=b.c", RemoteFileLoader::kFileTypeImage, "png"},
                 {"w", "http://www.host.com/file", RemoteFileLoader::kFileTypeNone, "com/file"},
                 {"s", "snd.MP3", RemoteFileLoader::kFileTypeSound, "mp3"},
                 {"m", "a/main.reel", RemoteFileLoader::kFileTypeREEL, "reel"},
                 {"j", "d.json", RemoteFileLoader::kFileTypeJSON, "json"},
                 {"v", "clip.flv", RemoteFileLoader::kFileTypeVideo, "flv"}};
    for (auto& c : cases) {
        // createItem only builds the item and loads nothing, so the hosts in these URLs are never
        // contacted.
        auto item = loader().createItem(c.id, c.url, std::nullopt);
        EXPECT_EQ(item->getFileType(), c.type) << c.url;
        EXPECT_EQ(item->getExt(), c.ext) << c.url;
        EXPECT_EQ(item->getFileName().find('/'), std::string::npos) << c.url;
    }
    // The plain naming rule: pic and pic.png share a name, PIC.PNG does not.
    EXPECT_EQ(RemoteFileLoader::cacheFileName("pic", "png"), RemoteFileLoader::cacheFileName("pic.png", "png"));
    EXPECT_NE(RemoteFileLoader::cacheFileName("PIC.PNG", "png"), RemoteFileLoader::cacheFileName("pic.png", "png"));
    // Ids with parent steps, an absolute path, a backslash and a NUL must each give a plain name.
    // The last string needs its explicit length of 4, since a C string would end after the n.
    for (const std::string& evil : std::vector<std::string>{"../../outside", "/etc/passwd", "..", "a/../../b", "c:\\x", std::string("n\0ul", 4)}) {
        const std::string name = RemoteFileLoader::cacheFileName(evil, "txt");
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.find(".."), std::string::npos);
        EXPECT_EQ(name.find('\\'), std::string::npos);
    }
}

// No pump is needed: the callback has run by the time addItem returns. Its value is the URL as
// text with the query kept, and the returned object is null because nothing is being loaded.
TEST_F(RemoteTest, AVideoIsAnsweredWithItsUrlBeforeAddItemReturns) {
    auto obj = loader().addItem("v", "", "movies/clip.flv?x=1", std::nullopt, record("v"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(text(calls[0].value), "movies/clip.flv?x=1");
    EXPECT_EQ(obj, nullptr);
}

TEST_F(RemoteTest, TheLoadingObjectIsWhatPerformsTheLoad) {
    // A sound comes back as the sound itself, so that it can play while it
    // streams; a text as its data loader.
    auto sound = loader().addItem("s", "", fileUrl(root / "missing.wav"), std::nullopt, record("s"));
    // The sound's file does not exist, yet the object is returned, because the outcome is not
    // known at this point. The failed load still calls back later and is one of the three answers
    // awaited at the end.
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::Sound>(sound));
    auto file = writeFile("t.txt", "t");
    auto text = loader().addItem("t", "", fileUrl(file), std::nullopt, record("t"));
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::UrlLoader>(text));
    auto item = loader().createItem("t2", fileUrl(file), std::nullopt);
    // getItemNow takes an item built beforehand, which lets the test reach the item's own loader
    // and check that the returned object is that very one.
    auto loading = loader().getItemNow(item, record("t2"));
    ASSERT_TRUE(item->getNimbrelLoader());
    EXPECT_EQ(loading, item->getNimbrelLoader()->getLoader());
    // Three requests, three answers: the missing sound, t and t2.
    ASSERT_TRUE(pumpUntil([&] { return calls.size() == 3; }));
}

TEST_F(RemoteTest, AFailedLoadDeliversNothingAndKeepsCode3WhileCallbacksRun) {
    // Starts at a value that is neither 0 nor the expected code, so a callback that never set it
    // cannot pass for a result.
    int reason = -1;
    loader().addItem("gone", "", fileUrl(root / "missing.txt"), std::nullopt,
                     [&](const std::string& id, const Asset& v) {
                         calls.push_back({id, v, false, ""});
                         // The reason has to be read in here. Once the callbacks are done the id
                         // is released and getFailureReason gives 0, as the check after the pump
                         // shows.
                         reason = loader().getFailureReason(id);
                     });
    ASSERT_TRUE(pumpUntil([&] { return !calls.empty(); }));
    EXPECT_TRUE(calls[0].value.isNull());
    EXPECT_EQ(reason, RemoteFileLoader::kFailDownload);
    EXPECT_EQ(loader().getFailureReason("gone"), 0) << "released afterwards";
    EXPECT_TRUE(log.contains("WARNING #LDR02"));
}

// The extension is unknown, so the item has type 0. queueItem and getItemNow throw before they
// register the callback, which the empty callbacks() confirms; addItem takes the same kind of name
// and falls back to binary.
TEST_F(RemoteTest, TypeZeroIsRefusedByQueueAndGetItemNowButLoadsAsBinaryThroughAddItem) {
    auto item = loader().createItem("z", "file.unknownext", std::nullopt);
    EXPECT_THROW(loader().queueItem(item, record("q")), std::invalid_argument);
    EXPECT_THROW(loader().getItemNow(item, record("n")), std::invalid_argument);
    EXPECT_TRUE(item->callbacks().empty());
    auto file = writeFile("blob.unknownext", std::string("\x01\x02\x03", 3));
    loader().addItem("z2", "", fileUrl(file), std::nullopt, record("a"));
    ASSERT_TRUE(pumpUntil([&] { return !calls.empty(); }));
    // asBytes() must be tested before the next line dereferences it: an asset of another kind
    // would yield null there.
    ASSERT_TRUE(calls[0].value.asBytes());
    EXPECT_EQ(calls[0].value.asBytes()->length(), 3u);
    EXPECT_TRUE(log.contains("RemoteFileLoader unknown file type, defaulting to binary."));
}

TEST_F(RemoteTest, ARequestWhoseQueryCannotBeReadThrowsAndLeavesNothingBehind) {
    auto file = writeFile("q.txt", "q");
    // %zz is no valid percent escape, since z is not a hex digit. The error is thrown straight out
    // of addItem and does not arrive through the callback.
    EXPECT_THROW(loader().addItem("q", "", fileUrl(file) + "?a=%zz", std::nullopt, record("escape")),
                 std::invalid_argument);
    // A boolean among the request variables is refused too, but with runtime_error where the bad
    // escape gives invalid_argument.
    rt::Value flag = rt::Value::object();
    flag["on"] = rt::Value(true);
    EXPECT_THROW(loader().addItem("q", "", fileUrl(file) + "?x=1", flag, record("flag")), std::runtime_error);
    // Building the item with the bad query succeeds; the query is judged only when the item is
    // queued or loaded.
    auto queued = loader().createItem("q", fileUrl(file) + "?a=%zz", std::nullopt);
    EXPECT_THROW(loader().queueItem(queued, record("queued")), std::invalid_argument);
    EXPECT_THROW(loader().getItemNow(queued, record("now")), std::invalid_argument);
    EXPECT_TRUE(queued->callbacks().empty());
    EXPECT_EQ(loader().getBatch(), 0) << "no batch was started for them";

    // The id is free: a good request later is delivered to its own callback only.
    loader().addItem("q", "", fileUrl(file), std::nullopt, record("good"));
    ASSERT_TRUE(pumpUntil([&] { return !calls.empty(); }));
    // The extra turns give a leftover callback from the refused requests (escape, flag, queued or
    // now) time to show itself before the count is checked.
    pumpTurns(10);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tag, "good");
    EXPECT_EQ(text(calls[0].value), "q");
}

// A queued item stays put however long the runtime turns; getBatch is what starts it, and it
// returns a positive batch id.
TEST_F(RemoteTest, QueuedItemsWaitForGetBatch) {
    auto file = writeFile("q.txt", "queued");
    auto item = loader().createItem("q", fileUrl(file), std::nullopt);
    loader().queueItem(item, record("q"));
    pumpTurns(20);
    EXPECT_TRUE(calls.empty());
    int completes = 0;
    const int id = loader().getBatch(nullptr, [&] { completes++; });
    EXPECT_GT(id, 0);
    ASSERT_TRUE(pumpUntil([&] { return completes == 1; }));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(text(calls[0].value), "queued");
    // With nothing queued, getBatch returns 0 and calls the completion function before it returns:
    // completes goes from 1 to 2 without a pump.
    EXPECT_EQ(loader().getBatch(nullptr, [&] { completes++; }), 0);
    EXPECT_EQ(completes, 2);
}

TEST_F(RemoteTest, AClosedLoadNeverCallsBack) {
    auto file = writeFile("c.txt", "x");
    loader().addItem("c", "", fileUrl(file), std::nullopt, record("c"));
    // Closed before the first pump, so the load cannot have delivered yet. The callback is dropped
    // altogether, not called with a null value as after a failure.
    loader().close("c");
    pumpTurns(30);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.contains("LDR12"));
}

TEST_F(RemoteTest, CancellingABatchAbandonsItsLoads) {
    auto file = writeFile("c.txt", "x");
    loader().queueItem(loader().createItem("c", fileUrl(file), std::nullopt), record("c"));
    int completes = 0;
    const int id = loader().getBatch(nullptr, [&] { completes++; });
    // Neither the item's callback nor the batch's completion function may run after this, and the
    // manager must no longer list the batch as active.
    loader().cancelBatch(id);
    pumpTurns(30);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(LoaderManager::getManager(nullptr).activeBatches().empty());
}

TEST_F(RemoteTest, FailurePatternsTakeEffectOnlyUnderTheDebugConsole) {
    // Each pattern is a regular expression judged by where its first match
    // in the id begins.
    struct Case {
        const char* what;
        bool console;  // host parameter "debugConsole"
        // A null pointer means that the matching fail function is not called at all in that case.
        const char *prefix, *suffix, *contains;
        bool fails;
    } cases[] = {
        {"without the console no pattern is kept", false, "", "", "card", false},
        {"a prefix matching at the start", true, "card", nullptr, nullptr, true},
        {"a prefix matching later", true, "7", nullptr, nullptr, false},
        {"a suffix matching at the end", true, nullptr, "_7", nullptr, true},
        {"a suffix matching earlier", true, nullptr, "card", nullptr, false},
        {"contains, anywhere", true, nullptr, nullptr, "d_", true},
        {"a regular expression", true, "c.r", nullptr, nullptr, true},
        {"a broken expression matches nothing", true, "(", nullptr, nullptr, false},
    };
    auto file = writeFile("card.txt", "fine");
    // With the id card_7, the prefix card matches at 0 and fails the load, while 7 is first found
    // at 5 and lets it through. The suffix _7 begins at 4 and reaches the end, whereas card begins
    // at 0 and stops short of it. The pattern c.r matches car at 0, and d_ is found at 3, which is
    // enough for contains.
    for (const auto& c : cases) {
        // Patterns from one case must not reach the next, so each case drops the application,
        // starts a new run and clears the records before making its own application.
        app.reset();
        newRun();
        calls.clear();
        log.lines.clear();
        app = makeApp();
        // Set before the patterns are given, because without the console they are not kept.
        app->m_console = c.console;
        if (c.prefix) loader().failPrefix(c.prefix);
        if (c.suffix) loader().failSuffix(c.suffix);
        if (c.contains) loader().failContains(c.contains);
        loader().addItem("card_7", "", fileUrl(file), std::nullopt, record("c"));
        ASSERT_TRUE(pumpUntil([&] { return !calls.empty(); })) << c.what;
        // The file exists and would load, so a null value here can only come from the pattern. To
        // the callback a forced failure looks like a real one.
        EXPECT_EQ(calls[0].value.isNull(), c.fails) << c.what;
        EXPECT_EQ(log.contains("RemoteFileLoader debug failing card_7"), c.fails) << c.what;
    }
}

TEST_F(RemoteTest, AVersionGivenToAddItemBecomesVarsVer) {
    svctest::HttpTestServer server;
    server.route("/v.txt", [](const svctest::HttpRequest&) { return svctest::HttpResponse{200, {}, "v"}; });
    // The second argument is the version. With no variables given it goes out as ver=3; in the
    // second request vars.ver is 4 and wins over the 3, with a warning.
    loader().addItem("v1", "3", server.url("/v.txt"), std::nullopt, record("a"));
    rt::Value vars = rt::Value::object();
    vars["ver"] = rt::Value("4");
    loader().addItem("v2", "3", server.url("/v.txt"), vars, record("b"));
    ASSERT_TRUE(pumpUntil([&] { return calls.size() == 2; }));
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    // Two ids mean two independent loads whose requests may reach the server in either order, so
    // they are compared as a set.
    std::set<std::string> queries{reqs[0].query, reqs[1].query};
    EXPECT_EQ(queries, (std::set<std::string>{"ver=3", "ver=4"}));
    EXPECT_TRUE(log.contains("WARNING: The version parameter and vars.ver don't match, using vars.ver."));
}

TEST_F(RemoteTest, ADownloadThatStallsAfterItsFirstBytesFailsWithTheTimeout) {
    // The URL loader's own stall limit would end this load first; here the
    // batch's time-out is under test.
    struct SlowStallLimit {
        SlowStallLimit() { rt::UrlLoader::setLowSpeedLimit(1, 120000); }
        // Runs on leaving the test by whatever route, a failed ASSERT included, so the changed
        // limit does not carry over to later tests.
        ~SlowStallLimit() { rt::UrlLoader::setLowSpeedLimit(0, 0); }
    } slowStallLimit;
    svctest::HttpTestServer server;
    server.route("/slow.txt", [](const svctest::HttpRequest&) {
        // Of the 4000 bytes only the first 100 are sent; the rest waits until openGate() is
        // called.
        svctest::HttpResponse r{200, {}, std::string(4000, 'a')};
        r.mode = svctest::HttpResponse::Mode::Gated;
        r.cutAt = 100;
        return r;
    });
    int reason = -1;
    loader().addItem("slow", "", server.url("/slow.txt"), std::nullopt, [&](const std::string& id, const Asset& v) {
        calls.push_back({id, v, false, ""});
        reason = loader().getFailureReason(id);
    });
    auto& manager = LoaderManager::getManager(nullptr);
    // The clock may move only when the download is under way, so the wait asks for a ready batch
    // with one load left and a loader among the ready ones. The emptiness test comes first because
    // batches[0] is read after it.
    ASSERT_TRUE(pumpUntil([&] {
        auto batches = manager.activeBatches();
        return !batches.empty() && batches[0]->isBatchReady() && batches[0]->loadersRemaining() == 1 &&
               !batches[0]->readyLoaders().empty();
    }));
    // Moves the runtime's clock by 60.1 seconds in one step, with no real waiting. The callback
    // runs within this call, which is why the next line asserts without pumping.
    runtime->advance(60100);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].value.isNull());
    EXPECT_EQ(reason, RemoteFileLoader::kFailDownload);
    EXPECT_TRUE(log.contains("LDR07"));
    // The server still holds back the rest of the response; the gate is opened so that nothing is
    // left waiting when the server is destroyed.
    server.openGate();
}

TEST_F(RemoteTest, ADownloadThatTricklesFailsThoughEveryByteIsAPing) {
    // A byte every 5 ms of real time while the runtime's clock moves a
    // second a turn: every byte pushes the batch's time-out back, so it is
    // the URL loader's low-speed limit (100 bytes a second over 30 s) that
    // ends the load, long before the trickle would.
    svctest::HttpTestServer server;
    server.route("/trickle.txt", [](const svctest::HttpRequest&) {
        // At 5 ms a byte this body would take 500 seconds of real time, so the load cannot finish
        // by itself during the test.
        svctest::HttpResponse r{200, {}, std::string(100000, 't')};
        r.mode = svctest::HttpResponse::Mode::Trickled;
        return r;
    });
    int reason = -1;
    loader().addItem("trickle", "", server.url("/trickle.txt"), std::nullopt,
                     [&](const std::string& id, const Asset& v) {
                         calls.push_back({id, v, false, ""});
                         reason = loader().getFailureReason(id);
                     });
    // At most 45 seconds on the runtime's clock, enough to pass the 30-second window, and the loop
    // stops at the first answer. Each turn also waits about a millisecond of real time so that
    // bytes can arrive: some 30 turns bring only a handful, where the limit asks for 3000.
    for (int second = 0; second < 45 && calls.empty(); ++second) {
        runtime->advance(1000);
        ::poll(nullptr, 0, 1);
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].value.isNull());
    EXPECT_EQ(reason, RemoteFileLoader::kFailDownload);
}

TEST_F(RemoteTest, ErrorReportsAreOffUnlessSwitchedOnAndNeverCarryTheTicket) {
    svctest::HttpTestServer server;
    server.route("/API/clients/errors/", [](const svctest::HttpRequest&) { return svctest::HttpResponse{200, {}, ""}; });
    app = makeApp();
    app->m_ticket = "SECRET123";
    app->m_gameTrustLoginKey = "TRUSTKEY9";
    // Both values are put into the query of a URL that will fail, so a warning that quotes the URL
    // has something to remove.
    const std::string missing = server.url("/missing.txt?ticket=SECRET123&key=TRUSTKEY9");
    loader().addItem("m1", "", missing, std::nullopt, record("1"));
    ASSERT_TRUE(pumpUntil([&] { return calls.size() == 1; }));
    // A report would be a request of its own, possibly sent after the callback, so it gets some
    // turns to appear before the count is taken.
    pumpTurns(20);
    EXPECT_EQ(server.requests().size(), 1u) << "only the load itself: no report while off";

    // The switch as built: with a report host set, a warning is posted.
    RemoteFileLoader::setReportHost(server.url(""));
    // The name given here comes back as the game field of the posted report.
    loader().setLogging("hogpile");
    loader().addItem("m2", "", missing, std::nullopt, record("2"));
    ASSERT_TRUE(pumpUntil([&] { return calls.size() == 2; }));
    // The callback alone is not enough to go on, since the report may reach the server later; this
    // waits until its path is among the requests.
    ASSERT_TRUE(pumpUntil([&] {
        for (auto& r : server.requests())
            if (r.path == "/API/clients/errors/") return true;
        return false;
    }));
    for (auto& r : server.requests())
        if (r.path == "/API/clients/errors/") {
            EXPECT_EQ(r.method, "POST");
            EXPECT_NE(r.body.find("game=hogpile"), std::string::npos);
            EXPECT_NE(r.body.find("message=WARNING"), std::string::npos);
            EXPECT_EQ(r.body.find("SECRET123"), std::string::npos) << r.body;
            EXPECT_EQ(r.body.find("TRUSTKEY9"), std::string::npos) << r.body;
        }
    // The report host is set through a static function and so is not tied to this test. It is put
    // back because the server it names ends here.
    RemoteFileLoader::setReportHost("");
}

TEST_F(RemoteTest, ASecondConstructionIsRefused) {
    // Called only to make sure that the instance exists before a second one is attempted.
    loader();
    try {
        RemoteFileLoader again(nullptr);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "You must use RemoteFileLoader.create() instead of new RemoteFileLoader()");
    }
    // A null application changes nothing once the instance exists: create() still hands back the
    // same object.
    EXPECT_EQ(RemoteFileLoader::create(nullptr).get(), &loader());
}

TEST_F(RemoteTest, TheApplicationsFileLoaderIsTheSingleInstance) {
    RemoteFileLoader::installAsAppFileLoader();  // as the entry point does
    app = makeApp();
    // m_fileLoader is called like a function and gives the loader the application uses. The
    // addresses are compared, so an equal but separate loader would fail.
    auto viaApp = app->m_fileLoader();
    ASSERT_TRUE(viaApp);
    EXPECT_EQ(viaApp.get(), &loader());
}

TEST_F(RemoteTest, XmlIsParsedWithoutExpandingEntities) {
    // The document declares an entity x that stands for EXPANDED and uses it as its only text; a
    // parser that substitutes entities would put that word into the root element.
    auto file = writeFile("e.xml", "<!DOCTYPE r [<!ENTITY x \"EXPANDED\">]><r>&x;</r>");
    loader().addItem("e", "", fileUrl(file), std::nullopt, record("e"));
    ASSERT_TRUE(pumpUntil([&] { return !calls.empty(); }));
    // A parser may also refuse such a document, in which case there is no XML to inspect. Only the
    // expanded word in the text counts as a failure.
    if (auto doc = calls[0].value.asXml()) {
        EXPECT_EQ(std::string(doc->document_element().text().get()).find("EXPANDED"), std::string::npos);
    }
}

}  // namespace
