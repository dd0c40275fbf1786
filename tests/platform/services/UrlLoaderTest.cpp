/*
 * Drives a URL loader against local HTTP, FTP and TLS servers and temporary files, and checks
 * which events it dispatches, in what order and with what data. A typical test sets a route,
 * attaches a Recorder, calls load(), pumps the runtime until an ending event is recorded, and then
 * inspects both the recorder and the loader. The servers answer on their own threads, whereas
 * events arrive only while the runtime is pumped. Body cap, speed and time limits and certificate
 * authorities are static settings of the loader class, so a test that changes them must put them
 * back.
 */
#include <gtest/gtest.h>
#include <zlib.h>
#include <poll.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FtpTestServer.h"
#include "HttpTestServer.h"
#include "TlsTestServer.h"
#include "Pump.h"
#include "platform/core/Runtime.h"
#include "platform/services/AppFolders.h"
#include "platform/services/UrlLoader.h"

using namespace rt;
using svctest::HttpRequest;
using svctest::HttpResponse;
using svctest::pumpUntil;

namespace {

// Everything a loader dispatched, in order.
struct Recorder {
    // One flat record for the different event classes; fields that an event does not carry keep
    // their defaults.
    struct Entry {
        std::string type;
        int status = 0;
        std::vector<std::pair<std::string, std::string>> headers;
        bool redirected = false;
        double loaded = 0, total = 0;
        std::string text;
    };
    std::vector<Entry> events;

    // The listeners hold this, so a Recorder must not be moved or copied while its loader can
    // dispatch. It is attached before load() so that nothing is missed.
    explicit Recorder(UrlLoader& loader) {
        for (const char* type : {ev::HTTP_RESPONSE_STATUS, ev::PROGRESS, ev::COMPLETE, ev::IO_ERROR,
                                 ev::SECURITY_ERROR}) {
            loader.addEventListener(type, [this](Event& e) {
                Entry en;
                en.type = e.type();
                // The casts are tried independently, not as alternatives, so an event fills the
                // fields of each class it matches.
                if (auto* s = dynamic_cast<HttpStatusEvent*>(&e)) {
                    en.status = s->status;
                    en.headers = s->headers;
                    en.redirected = s->redirected;
                }
                if (auto* p = dynamic_cast<ProgressEvent*>(&e)) {
                    en.loaded = p->bytesLoaded;
                    en.total = p->bytesTotal;
                }
                if (auto* t = dynamic_cast<TextEvent*>(&e)) en.text = t->text;
                events.push_back(en);
            });
        }
    }
    // A load ends in COMPLETE, IO_ERROR or SECURITY_ERROR; status and progress events do not count
    // as an end.
    bool ended() const {
        for (const auto& e : events)
            if (e.type == ev::COMPLETE || e.type == ev::IO_ERROR || e.type == ev::SECURITY_ERROR) return true;
        return false;
    }
    int count(const std::string& type) const {
        int n = 0;
        for (const auto& e : events) n += e.type == type;
        return n;
    }
    // Returns null if there is no such event. The pointer goes into the vector, so it is valid
    // only until the next event is recorded.
    const Entry* first(const std::string& type) const {
        for (const auto& e : events)
            if (e.type == type) return &e;
        return nullptr;
    }
    // Collapses runs of the same type, because the number of PROGRESS events depends on how the
    // data arrives: status, progress, progress, complete becomes status, progress, complete.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (out.empty() || out.back() != e.type) out.push_back(e.type);
        return out;
    }
};

// Eight hex digits padded with zeros, so a checksum of 0x1a2b gives "00001a2b".
std::string crcHex(const std::string& body) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08lx",
                  crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return buf;
}

class UrlLoaderTest : public ::testing::Test {
protected:
    // The clock stands still unless a test moves it, so limits measured in runtime time do not
    // depend on how fast the machine is.
    Runtime runtime{std::make_unique<ManualClock>()};
    svctest::HttpTestServer server;
    // Waits for an ending of either kind, so a true result means only that the load is over; the
    // tests check separately how it ended.
    bool run(UrlLoader&, Recorder& r) { return pumpUntil(runtime, [&] { return r.ended(); }); }
};

}  // namespace

TEST_F(UrlLoaderTest, StatusAndHeadersArriveBeforeTheBodyThenComplete) {
    const std::string body = "farm data\n" + std::string(5000, 'x');
    server.route("/file.txt", [&](const HttpRequest&) {
        HttpResponse r;
        // Two headers whose names differ only in case, with different values: a look-up that
        // ignored case would return the same value for both.
        r.headers = {{"X-Orvane-Crc32b", crcHex(body)}, {"x-orvane-crc32b", "not-this-one"}};
        r.body = body;
        return r;
    });
    UrlLoader loader;
    Recorder rec(loader);
    loader.load(server.url("/file.txt"));
    EXPECT_TRUE(rec.events.empty()) << "nothing may be dispatched inside load()";
    ASSERT_TRUE(run(loader, rec));

    const std::vector<std::string> order = {ev::HTTP_RESPONSE_STATUS, ev::PROGRESS, ev::COMPLETE};
    EXPECT_EQ(rec.kinds(), order);
    const auto* status = rec.first(ev::HTTP_RESPONSE_STATUS);
    EXPECT_EQ(status->status, 200);
    // Header names keep their case; a look-up by exact name finds the first.
    HttpStatusEvent probe(ev::HTTP_RESPONSE_STATUS, 200);
    probe.headers = status->headers;
    ASSERT_NE(probe.header("X-Orvane-Crc32b"), nullptr);
    EXPECT_EQ(*probe.header("X-Orvane-Crc32b"), crcHex(body));
    EXPECT_EQ(*probe.header("x-orvane-crc32b"), "not-this-one");
    EXPECT_EQ(loader.text(), body);
    EXPECT_EQ(loader.status(), 200);
    EXPECT_EQ(loader.bytesLoaded(), body.size());
    // COMPLETE is the last event, so the one before it is the final PROGRESS, which must already
    // report the whole body of 5010 bytes as both loaded and total.
    EXPECT_EQ(rec.events[rec.events.size() - 2].loaded, static_cast<double>(body.size()));
    EXPECT_EQ(rec.events[rec.events.size() - 2].total, static_cast<double>(body.size()));
}

TEST_F(UrlLoaderTest, ErrorStatusesEndInIoErrorAfterTheStatus) {
    struct Case {
        int status;
        bool completes;
    };
    // 204 and 304 are replies without a body in HTTP and count as success here, while 404 and 500
    // fail. In each case the status event comes first, so a listener learns the code even when the
    // load fails.
    for (Case c : {Case{404, false}, Case{500, false}, Case{204, true}, Case{304, true}}) {
        SCOPED_TRACE(c.status);
        // The same path is routed anew on each pass; c is captured by value, so the handler does
        // not depend on the loop variable.
        server.route("/s", [c](const HttpRequest&) {
            HttpResponse r;
            r.status = c.status;
            r.body = "status page";
            return r;
        });
        UrlLoader loader;
        Recorder rec(loader);
        loader.load(server.url("/s"));
        ASSERT_TRUE(run(loader, rec));
        ASSERT_FALSE(rec.events.empty());
        EXPECT_EQ(rec.events.front().type, ev::HTTP_RESPONSE_STATUS);
        EXPECT_EQ(rec.events.front().status, c.status);
        EXPECT_EQ(rec.count(ev::COMPLETE), c.completes ? 1 : 0);
        EXPECT_EQ(rec.count(ev::IO_ERROR), c.completes ? 0 : 1);
        if (!c.completes) {
            EXPECT_EQ(rec.first(ev::IO_ERROR)->text.rfind("Error #2032:", 0), 0u);
        }
    }
}

TEST_F(UrlLoaderTest, VariablesGoIntoTheQueryForGetAndTheBodyForPost) {
    server.route("/echo", [](const HttpRequest& q) {
        HttpResponse r;
        r.body = q.method + "|" + q.query + "|" + q.body + "|" + q.header("content-type");
        return r;
    });
    UrlVariables vars;
    vars.add("name", "Ellie Mae");
    // The value holds non-ASCII bytes as well as & and =. Unless those two were escaped as %26 and
    // %3D, the receiver would see an extra variable named co.
    vars.add("pig", "\xC3\xA9t\xC3\xA9&co=1");

    // The address already has a query, so the variables must be joined to it with & and not with a
    // second question mark.
    UrlRequest get(server.url("/echo?ver=2"));
    get.data = vars;
    UrlLoader a;
    Recorder ra(a);
    a.load(get);
    ASSERT_TRUE(run(a, ra));
    // The two empty fields at the end show that a GET carries neither a body nor a content type.
    EXPECT_EQ(a.text(), "GET|ver=2&name=Ellie%20Mae&pig=%C3%A9t%C3%A9%26co%3D1||");

    // No content type is set here, so the form type in the expected reply must come from the
    // loader, chosen because the data is a set of variables.
    UrlRequest post(server.url("/echo"));
    post.method = "POST";
    post.data = vars;
    UrlLoader b;
    Recorder rb(b);
    b.load(post);
    ASSERT_TRUE(run(b, rb));
    EXPECT_EQ(b.text(), "POST||name=Ellie%20Mae&pig=%C3%A9t%C3%A9%26co%3D1|application/x-www-form-urlencoded");

    // String data is sent byte for byte, with the type given by the caller and no form encoding.
    UrlRequest raw(server.url("/echo"));
    raw.method = "POST";
    raw.data = std::string("<xml/>");
    raw.contentType = "text/xml";
    UrlLoader c;
    Recorder rc(c);
    c.load(raw);
    ASSERT_TRUE(run(c, rc));
    EXPECT_EQ(c.text(), "POST||<xml/>|text/xml");
}

TEST_F(UrlLoaderTest, DataFormats) {
    server.route("/vars", [](const HttpRequest&) {
        HttpResponse r;
        // Covers the decoding rules in one body: %20 and + both become a space, and a name without
        // = gets an empty value.
        r.body = "a=1&b=hello%20world&c=x+y&flag";
        return r;
    });
    server.route("/badvars", [](const HttpRequest&) {
        HttpResponse r;
        r.body = "a=%zz";
        return r;
    });
    server.route("/bin", [](const HttpRequest&) {
        HttpResponse r;
        // The explicit length is needed because the data starts with a zero byte; without it the
        // string would be empty.
        r.body = std::string("\0\x01\xff\0", 4);
        return r;
    });
    server.route("/bom", [](const HttpRequest&) {
        HttpResponse r;
        // The first three bytes are the UTF-8 byte order mark, which the text result must not
        // contain.
        r.body = "\xEF\xBB\xBFhello";
        return r;
    });

    UrlLoader vars;
    vars.dataFormat = DataFormat::Variables;
    Recorder rv(vars);
    vars.load(server.url("/vars"));
    ASSERT_TRUE(run(vars, rv));
    EXPECT_EQ(vars.variables().get("a"), "1");
    EXPECT_EQ(vars.variables().get("b"), "hello world");
    EXPECT_EQ(vars.variables().get("c"), "x y");
    EXPECT_EQ(vars.variables().get("flag"), "");

    // The transfer itself succeeds; it is the malformed escape %zz that turns the load into an
    // IO_ERROR, with a different error number from that of a failed stream, and without a
    // COMPLETE.
    UrlLoader bad;
    bad.dataFormat = DataFormat::Variables;
    Recorder rbad(bad);
    bad.load(server.url("/badvars"));
    ASSERT_TRUE(run(bad, rbad));
    EXPECT_EQ(rbad.count(ev::COMPLETE), 0);
    ASSERT_EQ(rbad.count(ev::IO_ERROR), 1);
    EXPECT_EQ(rbad.first(ev::IO_ERROR)->text.rfind("Error #2101:", 0), 0u);

    UrlLoader bin;
    bin.dataFormat = DataFormat::Binary;
    Recorder rbin(bin);
    bin.load(server.url("/bin"));
    ASSERT_TRUE(run(bin, rbin));
    // Compared as raw bytes, since zero bytes and 0xff would show damage from any treatment as
    // text.
    EXPECT_EQ(bin.bytes().bytes(), (std::vector<std::uint8_t>{0, 1, 0xff, 0}));

    UrlLoader bom;
    Recorder rbom(bom);
    bom.load(server.url("/bom"));
    ASSERT_TRUE(run(bom, rbom));
    EXPECT_EQ(bom.text(), "hello");
}

TEST_F(UrlLoaderTest, SlowBodyReportsProgressBeforeItCompletes) {
    const std::string body(200000, 's');
    server.route("/slow", [&](const HttpRequest&) {
        HttpResponse r;
        r.body = body;
        // The server sends the first 1000 bytes and holds the rest until openGate(), so the middle
        // of the load can be examined without depending on timing.
        r.mode = HttpResponse::Mode::Gated;
        r.cutAt = 1000;
        return r;
    });
    UrlLoader loader;
    Recorder rec(loader);
    loader.load(server.url("/slow"));
    // Exactly 1000 bytes can be there, as the gate is still shut, while bytesTotal() already gives
    // the full 200000.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return loader.bytesLoaded() >= 1000; }));
    EXPECT_EQ(loader.bytesLoaded(), 1000u);
    EXPECT_EQ(loader.bytesTotal(), body.size());
    ASSERT_EQ(loader.receivedSoFar().size(), 1000u) << "the first part can be used while the rest loads";
    EXPECT_EQ(std::string(loader.receivedSoFar().begin(), loader.receivedSoFar().end()), body.substr(0, 1000));
    EXPECT_FALSE(rec.ended());
    EXPECT_EQ(rec.events.front().type, ev::HTTP_RESPONSE_STATUS);

    server.openGate();
    ASSERT_TRUE(run(loader, rec));
    EXPECT_EQ(rec.count(ev::COMPLETE), 1);
    EXPECT_EQ(loader.text(), body);
    EXPECT_EQ(loader.receivedSoFar().size(), body.size());
    // Progress only grows, and ends at the whole body.
    double last = 0;
    for (const auto& e : rec.events)
        if (e.type == ev::PROGRESS) {
            EXPECT_GE(e.loaded, last);
            last = e.loaded;
        }
    EXPECT_EQ(last, static_cast<double>(body.size()));
}

TEST_F(UrlLoaderTest, CloseCancelsTheLoad) {
    server.route("/slow", [](const HttpRequest&) {
        HttpResponse r;
        r.body = std::string(50000, 'c');
        r.mode = HttpResponse::Mode::Gated;
        r.cutAt = 10;
        return r;
    });
    UrlLoader loader;
    Recorder rec(loader);
    loader.load(server.url("/slow"));
    ASSERT_TRUE(pumpUntil(runtime, [&] { return rec.count(ev::PROGRESS) > 0; }));
    // Taken right before close(), so that any event dispatched afterwards changes the count.
    const std::size_t before = rec.events.size();
    loader.close();
    EXPECT_FALSE(loader.loading());
    server.openGate();
    // Waiting until the server has finished makes the check meaningful: whatever the cancelled
    // load could still receive has been sent before the extra turns run.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return server.responsesFinished() >= 1; }));
    svctest::pumpTurns(runtime, 20);
    EXPECT_EQ(rec.events.size(), before);

    // A listener may close the loader from inside an event: nothing follows.
    server.route("/whole", [](const HttpRequest&) {
        HttpResponse r;
        r.body = "abc";
        return r;
    });
    UrlLoader second;
    Recorder rec2(second);
    // Registered after the recorder's own listener, and the recorder is expected to have noted the
    // status by the time the loader is closed. The PROGRESS and COMPLETE that would follow must
    // not come.
    second.addEventListener(ev::HTTP_RESPONSE_STATUS, [&](Event&) { second.close(); });
    second.load(server.url("/whole"));
    // The count covers the server's whole life, so the response to the first load is the first of
    // the two.
    ASSERT_TRUE(pumpUntil(runtime, [&] { return server.responsesFinished() >= 2; }));
    svctest::pumpTurns(runtime, 20);
    ASSERT_EQ(rec2.events.size(), 1u);
    EXPECT_EQ(rec2.events[0].type, ev::HTTP_RESPONSE_STATUS);
}

TEST_F(UrlLoaderTest, TruncatedBrokenAndRefusedTransfersEndInIoError) {
    server.route("/truncated", [](const HttpRequest&) {
        HttpResponse r;
        // The response is 100 bytes long but cut after 50, so the loader has to notice that the
        // body ended early rather than complete with half of it.
        r.body = std::string(100, 't');
        r.mode = HttpResponse::Mode::Truncated;
        r.cutAt = 50;
        return r;
    });
    server.route("/broken", [](const HttpRequest&) {
        HttpResponse r;
        r.mode = HttpResponse::Mode::Broken;
        return r;
    });
    // A port with nobody behind it.
    svctest::HttpTestServer* gone = new svctest::HttpTestServer();
    const std::string refused = gone->url("/x");
    delete gone;

    for (const std::string& url : {server.url("/truncated"), server.url("/broken"), refused}) {
        SCOPED_TRACE(url);
        UrlLoader loader;
        Recorder rec(loader);
        loader.load(url);
        ASSERT_TRUE(run(loader, rec));
        EXPECT_EQ(rec.count(ev::COMPLETE), 0);
        ASSERT_EQ(rec.count(ev::IO_ERROR), 1);
        // The message must begin with the address as it was requested; the cause that may follow
        // is left open.
        EXPECT_EQ(rec.first(ev::IO_ERROR)->text.rfind("Error #2032: Stream Error. URL: " + url, 0), 0u);
    }
}

TEST_F(UrlLoaderTest, ABodyOverTheCapEndsInIoError) {
    server.route("/big", [](const HttpRequest&) {
        HttpResponse r;
        r.body = std::string(200000, 'b');
        return r;
    });
    // The cap is static and applies to later loads as well. The body is twice as large, so the
    // load must break off partway.
    UrlLoader::setMaxBodyBytes(100000);
    UrlLoader loader;
    Recorder rec(loader);
    loader.load(server.url("/big"));
    ASSERT_TRUE(run(loader, rec));
    UrlLoader::setMaxBodyBytes(0);
    EXPECT_EQ(rec.count(ev::COMPLETE), 0);
    ASSERT_EQ(rec.count(ev::IO_ERROR), 1);
    EXPECT_NE(rec.first(ev::IO_ERROR)->text.find("larger than 100000 bytes"), std::string::npos)
        << rec.first(ev::IO_ERROR)->text;
    // What was kept before the failure must not exceed the cap either, so the check is made while
    // receiving and not just at the end.
    EXPECT_LE(loader.receivedSoFar().size(), 100000u);

    // Back at the default, the same body loads.
    UrlLoader again;
    Recorder whole(again);
    again.dataFormat = DataFormat::Binary;
    again.load(server.url("/big"));
    ASSERT_TRUE(run(again, whole));
    ASSERT_EQ(whole.count(ev::COMPLETE), 1);
    EXPECT_EQ(again.bytes().length(), 200000u);
}

// Only the final response is reported: the status is 200 and not 302, the redirected flag is set,
// and the first header is one from the second reply.
TEST_F(UrlLoaderTest, RedirectsAreFollowed) {
    server.route("/old", [&](const HttpRequest&) {
        HttpResponse r;
        r.status = 302;
        r.headers = {{"Location", server.url("/new")}};
        return r;
    });
    server.route("/new", [](const HttpRequest&) {
        HttpResponse r;
        r.headers = {{"X-Where", "new"}};
        r.body = "moved here";
        return r;
    });
    UrlLoader loader;
    Recorder rec(loader);
    loader.load(server.url("/old"));
    ASSERT_TRUE(run(loader, rec));
    const auto* status = rec.first(ev::HTTP_RESPONSE_STATUS);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->status, 200);
    EXPECT_TRUE(status->redirected);
    EXPECT_EQ(status->headers.front().first, "X-Where");
    EXPECT_EQ(loader.text(), "moved here");
}

TEST_F(UrlLoaderTest, LocalFilesAndPathsInsideTheInstallFolder) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders; leftovers under the same name are removed first.
    const fs::path root = fs::temp_directory_path() / ("rt-loader-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "install" / "lang");
    { std::FILE* f = std::fopen((root / "install" / "lang" / "hp en.txt").c_str(), "w"); std::fputs("greeting=hi", f); std::fclose(f); }
    { std::FILE* f = std::fopen((root / "secret.txt").c_str(), "w"); std::fputs("secret", f); std::fclose(f); }
    // Addresses without a scheme are now looked up below root/install. secret.txt lies one level
    // above, so it exists but is outside the folder.
    AppFolders::setInstall(root / "install");

    struct Case {
        std::string url;
        bool completes;
    };
    // The first two cases need the query dropped, and the first also needs %20 decoded to find "hp
    // en.txt". The last two climb out: lang/../../ goes from lang to install and then to root. As
    // the file is really there, their failure comes from the refusal and not from a missing file.
    const std::vector<Case> cases = {
        {"lang/hp%20en.txt?ver=1", true},
        {"file://" + (root / "install" / "lang" / "hp en.txt").string() + "?ver=2", true},
        {"lang/missing.txt", false},
        {"../secret.txt", false},
        {"lang/../../secret.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        UrlLoader loader;
        Recorder rec(loader);
        loader.load(c.url);
        ASSERT_TRUE(run(loader, rec));
        EXPECT_EQ(rec.count(ev::COMPLETE), c.completes ? 1 : 0);
        if (c.completes) {
            EXPECT_EQ(loader.text(), "greeting=hi");
            ASSERT_NE(rec.first(ev::HTTP_RESPONSE_STATUS), nullptr);
            // A local file has no HTTP status, yet the status event is still dispatched, with 0.
            EXPECT_EQ(rec.first(ev::HTTP_RESPONSE_STATUS)->status, 0);
        } else {
            EXPECT_EQ(rec.count(ev::IO_ERROR), 1);
            EXPECT_EQ(loader.text().find("secret"), std::string::npos);
        }
    }
    // The install folder is a setting outside the fixture, so it is reset before the folder it
    // points to is deleted.
    AppFolders::resetOverrides();
    fs::remove_all(root);
}

TEST_F(UrlLoaderTest, SchemesOtherThanTheLoadableOnesAreASecurityError) {
    for (const char* url : {"gopher://example.invalid/", "javascript:alert(1)", "dict://127.0.0.1/x"}) {
        SCOPED_TRACE(url);
        UrlLoader loader;
        Recorder rec(loader);
        loader.load(url);
        // A refused scheme is treated like any other load: load() neither throws nor dispatches,
        // and the error comes on a later turn.
        EXPECT_TRUE(rec.events.empty());
        ASSERT_TRUE(run(loader, rec));
        // It is the only event, with no status before it, as no transfer took place.
        ASSERT_EQ(rec.events.size(), 1u);
        EXPECT_EQ(rec.events[0].type, ev::SECURITY_ERROR);
        EXPECT_EQ(rec.events[0].text.rfind("Error #2048:", 0), 0u);
    }
}

TEST_F(UrlLoaderTest, AReplyThatIsNoHttpIsAnIoErrorWhileARefusedRedirectIsASecurityError) {
    // Garbage from a server is a broken stream, whatever libcurl calls it;
    // only a redirect to a scheme the load may not follow is refused by policy.
    for (const char* reply : {"garbage\r\n\r\n", "HTTP/7 200 OK\r\n\r\nbody", "\x16\x03\x01 not http"}) {
        server.route("/garbage", [reply](const HttpRequest&) {
            HttpResponse r;
            // With raw set, the body is the entire reply, and no status line or headers are put
            // before it.
            r.raw = true;
            r.body = reply;
            return r;
        });
        // PrintToString escapes the control bytes, so the trace stays readable.
        SCOPED_TRACE(testing::PrintToString(std::string(reply)));
        UrlLoader loader;
        Recorder rec(loader);
        loader.load(server.url("/garbage"));
        ASSERT_TRUE(run(loader, rec));
        EXPECT_EQ(rec.count(ev::SECURITY_ERROR), 0);
        ASSERT_EQ(rec.count(ev::IO_ERROR), 1);
        EXPECT_EQ(rec.first(ev::IO_ERROR)->text.rfind("Error #2032: Stream Error. URL: " + server.url("/garbage"), 0),
                  0u);
    }
    // ftp can be loaded when asked for directly, yet a redirect from HTTP to it is refused, just
    // like file and gopher. The rule therefore depends on how the address was reached and not on
    // the scheme alone.
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        server.route("/away", [target](const HttpRequest&) {
            HttpResponse r;
            r.status = 302;
            r.headers = {{"Location", target}};
            return r;
        });
        SCOPED_TRACE(target);
        UrlLoader loader;
        Recorder rec(loader);
        loader.load(server.url("/away"));
        ASSERT_TRUE(run(loader, rec));
        EXPECT_EQ(rec.count(ev::IO_ERROR), 0);
        ASSERT_EQ(rec.count(ev::SECURITY_ERROR), 1);
        EXPECT_EQ(rec.first(ev::SECURITY_ERROR)->text.rfind("Error #2048:", 0), 0u);
    }
}

// Small limits for one test, the defaults again after it.
struct LoadLimitsForTest {
    LoadLimitsForTest(std::uint64_t bytesPerSecond, std::int64_t windowMs, std::int64_t timeLimitMs = 0) {
        UrlLoader::setLowSpeedLimit(bytesPerSecond, windowMs);
        UrlLoader::setTimeLimit(timeLimitMs);
    }
    ~LoadLimitsForTest() {
        UrlLoader::setLowSpeedLimit(0, 0);
        UrlLoader::setTimeLimit(0);
    }
};

TEST_F(UrlLoaderTest, ALoadThatStallsOrTricklesEndsInIoError) {
    // The limits run on the runtime's clock: the test moves it 100 ms a
    // turn while the real server (on its thread) stalls or sends a byte
    // every 5 ms of real time, far below 100 bytes a runtime second.
    LoadLimitsForTest limits(100, 2000);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\nConnection: close\r\n\r\n";
    struct Case {
        const char* name;
        HttpResponse response;
    };
    // For a raw reply the body includes the head, so cutAt counts from the first byte of the
    // status line; otherwise it counts within the body of 4000 bytes.
    auto make = [&](HttpResponse::Mode mode, bool raw, std::size_t cutAt) {
        HttpResponse r;
        r.mode = mode;
        r.raw = raw;
        r.body = raw ? head + std::string(4000, 'r') : std::string(4000, 'r');
        r.cutAt = cutAt;
        return r;
    };
    // The cut at 20 falls inside the headers: the status line with its line end takes 17 bytes, so
    // only "Con" of Content-Length follows. The cut at 100 comes after complete headers.
    const Case cases[] = {
        {"accepts and says nothing", make(HttpResponse::Mode::Gated, true, 0)},
        {"stalls in the headers", make(HttpResponse::Mode::Gated, true, 20)},
        {"stalls in the body", make(HttpResponse::Mode::Gated, false, 100)},
        {"trickles", make(HttpResponse::Mode::Trickled, false, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a server of its own, as the gated ones are never opened and stay stalled
        // until they are destroyed.
        svctest::HttpTestServer stalling;
        stalling.route("/stall", [&](const HttpRequest&) { return c.response; });
        UrlLoader loader;
        Recorder rec(loader);
        const std::int64_t start = runtime.now();
        loader.load(stalling.url("/stall"));
        // At most 100 turns of 100 ms, which is 10000 ms of runtime or five times the window. The
        // 1 ms wait gives the server's thread real time to run.
        for (int turn = 0; turn < 100 && !rec.ended(); ++turn) {
            runtime.advance(100);
            ::poll(nullptr, 0, 1);
        }
        ASSERT_TRUE(rec.ended());
        EXPECT_EQ(rec.count(ev::COMPLETE), 0);
        ASSERT_EQ(rec.count(ev::IO_ERROR), 1);
        EXPECT_EQ(rec.first(ev::IO_ERROR)->text,
                  "Error #2032: Stream Error. URL: " + stalling.url("/stall") + " (fewer than 200 bytes in 2000 ms)");
        EXPECT_GE(runtime.now() - start, 2000) << "a load is given its whole window";
        EXPECT_FALSE(loader.loading());
    }
}

TEST_F(UrlLoaderTest, APauseShorterThanTheWindowIsNoStallButEveryLoadHasAnEnd) {
    // Here a total limit of 3000 ms applies as well as the 2000 ms window, so the pause below has
    // to stay under both.
    LoadLimitsForTest limits(100, 2000, 3000);
    server.route("/pause", [](const HttpRequest&) {
        HttpResponse r;
        r.body = std::string(4000, 'p');
        r.mode = HttpResponse::Mode::Gated;
        r.cutAt = 1000;
        return r;
    });
    UrlLoader paused;
    Recorder rp(paused);
    paused.load(server.url("/pause"));
    ASSERT_TRUE(pumpUntil(runtime, [&] { return paused.receivedSoFar().size() >= 1000; }));
    // Moves the clock in one step to just short of the window. The load must survive this even
    // though not a single byte came in during the pause.
    runtime.advance(1900);
    EXPECT_FALSE(rp.ended());
    server.openGate();
    ASSERT_TRUE(run(paused, rp));
    ASSERT_EQ(rp.count(ev::COMPLETE), 1) << (rp.first(ev::IO_ERROR) ? rp.first(ev::IO_ERROR)->text : "");
    EXPECT_EQ(paused.text().size(), 4000u);

    // A load that keeps moving fast enough still ends at the time limit.
    server.route("/endless", [](const HttpRequest&) {
        HttpResponse r;
        r.body = std::string(1000000, 'e');
        r.mode = HttpResponse::Mode::Trickled;
        // No pause between the pieces, so data keeps coming and the speed limit has no reason to
        // act.
        r.trickleMs = 0;
        return r;
    });
    // Replaces the limits set above while that object still exists; both destructors set the
    // defaults, so their order does not matter. The window of 100000 ms is far longer than the
    // 3000 ms limit, so only the latter can end this load.
    LoadLimitsForTest loose(1, 100000, 3000);
    UrlLoader endless;
    Recorder re(endless);
    const std::int64_t start = runtime.now();
    endless.load(server.url("/endless"));
    for (int turn = 0; turn < 100 && !re.ended(); ++turn) {
        runtime.advance(100);
        ::poll(nullptr, 0, 1);
    }
    ASSERT_EQ(re.count(ev::IO_ERROR), 1);
    EXPECT_EQ(re.first(ev::IO_ERROR)->text,
              "Error #2032: Stream Error. URL: " + server.url("/endless") + " (still loading after 3000 ms)");
    EXPECT_GE(runtime.now() - start, 3000);
    // Proves that the load was moving and was not ended as a stall.
    EXPECT_GT(endless.receivedSoFar().size(), 0u);
}

TEST(UrlVariablesTest, EncodeAndDecode) {
    // Mixes the forms a query can take: an escaped = inside a value, an empty value, a name
    // without =, and + for a space.
    UrlVariables v("a=1&b=x%3Dy&c=&d&e=%C3%A9+f");
    EXPECT_EQ(v.size(), 5u);
    EXPECT_EQ(v.get("b"), "x=y");
    EXPECT_EQ(v.get("c"), "");
    EXPECT_EQ(v.get("d"), "");
    EXPECT_EQ(v.get("e"), "\xC3\xA9 f");
    // A missing name gives no value at all, which callers can tell apart from the empty value of c
    // or d.
    EXPECT_FALSE(v.get("z").has_value());
    v.set("a", "two words");
    // The output is normalised: the changed variable keeps its place, d gains its =, and the space
    // that came in as + goes out as %20. Parsing the result again gives an equal object.
    EXPECT_EQ(v.toString(), "a=two%20words&b=x%3Dy&c=&d=&e=%C3%A9%20f");
    EXPECT_EQ(UrlVariables(v.toString()), v);

    // The escapes are cut off after no digit, cut off after one digit, or not hexadecimal; the
    // last case has an empty name.
    for (const char* bad : {"a=%", "a=%4", "a=%zz", "=1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(UrlVariables{bad}, std::invalid_argument);
    }
    // Letters, digits and the marks -_.!~*'() stay as they are, and the rest is escaped, including
    // / and ?, so a value cannot alter the structure of an address.
    EXPECT_EQ(urlEncodeComponent("-_.!~*'()az09 /?"), "-_.!~*'()az09%20%2F%3F");
}

TEST_F(UrlLoaderTest, FtpDownloads) {
    const std::string ad = "cross promotion list\n" + std::string(3000, 'f');
    svctest::FtpTestServer ftp({{"/promo/ads.xml", ad}});

    UrlLoader loader;
    loader.dataFormat = DataFormat::Binary;
    Recorder rec(loader);
    loader.load(ftp.url("/promo/ads.xml"));
    ASSERT_TRUE(run(loader, rec));
    ASSERT_EQ(rec.count(ev::COMPLETE), 1) << (rec.first(ev::IO_ERROR) ? rec.first(ev::IO_ERROR)->text : "");
    EXPECT_EQ(loader.bytes().toString(), ad);
    // FTP loads still send the status event so that listeners see the same order as for HTTP, but
    // with status 0 and no headers.
    EXPECT_EQ(rec.first(ev::HTTP_RESPONSE_STATUS)->status, 0) << "only HTTP has a status";
    EXPECT_TRUE(rec.first(ev::HTTP_RESPONSE_STATUS)->headers.empty());

    UrlLoader missing;
    Recorder rm(missing);
    missing.load(ftp.url("/promo/none.xml"));
    ASSERT_TRUE(run(missing, rm));
    EXPECT_EQ(rm.count(ev::COMPLETE), 0);
    ASSERT_EQ(rm.count(ev::IO_ERROR), 1);
    EXPECT_EQ(rm.first(ev::IO_ERROR)->text.rfind("Error #2032:", 0), 0u);
}

TEST_F(UrlLoaderTest, HttpsPeersMustBeTrusted) {
    svctest::TlsTestServer tls("secure farm list");

    UrlLoader untrusted;
    Recorder ru(untrusted);
    // The certificate is self-signed and not yet known as an authority, so the load must fail as a
    // SECURITY_ERROR and not as an ordinary stream error.
    untrusted.load(tls.url("/list.txt"));
    ASSERT_TRUE(run(untrusted, ru));
    EXPECT_EQ(ru.count(ev::COMPLETE), 0);
    ASSERT_EQ(ru.count(ev::SECURITY_ERROR), 1);
    EXPECT_EQ(ru.first(ev::SECURITY_ERROR)->text.rfind("Error #2048:", 0), 0u);

    // The setting is static, so it covers loaders created later. The certificate is its own
    // issuer, which is why naming it as the authority is enough for the same server to be
    // accepted.
    UrlLoader::setCertificateAuthorities(tls.certificateFile());
    UrlLoader trusted;
    Recorder rt(trusted);
    trusted.load(tls.url("/list.txt"));
    ASSERT_TRUE(run(trusted, rt));
    UrlLoader::setCertificateAuthorities("");
    ASSERT_EQ(rt.count(ev::COMPLETE), 1) << (rt.first(ev::IO_ERROR) ? rt.first(ev::IO_ERROR)->text : "");
    EXPECT_EQ(trusted.text(), "secure farm list");
    EXPECT_EQ(rt.first(ev::HTTP_RESPONSE_STATUS)->status, 200);
}
