// The disk cache: the index in the local store, files named so that no id
// can leave the cache folder, the download check (CRC header, size), the
// version match, retries after failed cached reads and decodings, purging.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <pugixml.hpp>
#include <regex>
#include <sstream>

#include "CachePeerFiles.h"
#include "HttpTestServer.h"
#include "ResourcesTestSupport.h"
#include "platform/core/Bitmap.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/services/SharedObject.h"
#include "platform/services/Xml.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"
#include "tools/miscutil/crc32.h"

// Tests RemoteFileLoader's disk cache against a loopback web server by comparing three records
// that must agree: the requests the server saw, the files in the cache folder, and the index text
// in the local store. The usual path is to serve a body, fetch it, restart so that a new loader
// reads the saved index, and fetch it again. An unchanged request count then proves that the
// second answer came from disk. One test runs both rounds in a separate program, so that only the
// folders can carry anything from one to the other.
extern char** environ;

namespace {

// exitCode stays -1 when the pipe or the start fails or the child dies by a signal, so a test
// expecting 0 notices each of these.
struct PeerRun {
    int exitCode = -1;
    std::vector<std::string> lines;
};

// Runs the cache peer program once over the test's folders and waits for
// it to end; its lines come back through a pipe.
PeerRun runCachePeer(const std::filesystem::path& root, const std::string& base) {
    PeerRun run;
    int out[2];
    if (::pipe(out) != 0) return run;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output becomes the pipe's write end. Its stderr stays the test's own,
    // so error messages never mix with the compared lines.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // The argument array needs writable char pointers, so these named copies own the text until
    // the spawn call has returned. Their order is the peer's ROOT, APP_ID, BASE_URL, and the
    // shared app id makes the peer use the same local store as the test.
    std::string rootText = root.string(), appId = rt::AppFolders::appId(), baseText = base;
    char* argv[] = {const_cast<char*>(CACHE_PEER), rootText.data(), appId.data(), baseText.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number directly, 0 meaning that the child started. pid is
    // meaningful only in that case, so the read loop and the wait below both check it.
    const int spawned = ::posix_spawn(&pid, CACHE_PEER, &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    std::string text;
    char buf[4096];
    // read reports the end only when no write end is open, which is why the parent has closed its
    // own copy first. The pipe is drained before waitpid because a child blocked on a full pipe
    // would never exit.
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    std::istringstream lines(text);
    // Splitting at newlines gives one entry per file as long as no served text holds a newline
    // itself.
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    return run;
}

// Eight digits, padded with zeros: a checksum of 0xab gives "000000ab", or "000000AB" with upper
// set. Tests use both forms to show that the check accepts either case.
std::string crcHex(const std::string& body, bool upper) {
    char buf[16];
    std::snprintf(buf, sizeof buf, upper ? "%08X" : "%08x",
                  crc32().getCRC(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    return buf;
}

class CacheTest : public restest::ResourcesTest {
protected:
    // Asks for the current loader on each call. A reference kept across restart() would belong to
    // the previous run.
    RemoteFileLoader& loader() { return *RemoteFileLoader::create(nullptr); }
    // A new run: the services are made again and read the index.
    void restart() {
        // The loader is created at once because its creation reads the index and does any
        // clearing, which the tests look at straight afterwards.
        newRun();
        loader();
    }
    // Reads the store directly rather than through the loader, so it shows what was really saved.
    // Without a saved index it returns an empty string.
    std::string indexText() {
        auto so = rt::SharedObject::getLocal(rt::AppFolders::appId() + ".applocalcache");
        const rt::Value* v = so->data().get("dataString");
        return v ? v->asString() : std::string();
    }
    // Plants an index for the next loader to read. Tests therefore call it before their first
    // loader() or follow it with restart().
    void setIndexText(const std::string& text) {
        auto so = rt::SharedObject::getLocal(rt::AppFolders::appId() + ".applocalcache");
        so->data()["dataString"] = rt::Value(text);
        so->flush();
    }
    // Parsing undoes the XML escapes, so these are the ids as the callers gave them, in document
    // order. An index that does not parse gives an empty list, just like an empty index.
    std::vector<std::string> indexIds() {
        std::vector<std::string> ids;
        auto parsed = rt::xml::parse(indexText());
        if (parsed)
            for (auto e : parsed.doc->document_element().children("cachedItem")) ids.push_back(e.attribute("id").value());
        return ids;
    }
    // Searches subfolders too, so a file written deeper than intended is still found. The
    // existence check is needed because the iterator throws on a missing folder.
    std::vector<std::filesystem::path> cacheFiles() {
        std::vector<std::filesystem::path> out;
        if (std::filesystem::exists(RemoteFileLoader::cacheFolder()))
            for (auto& e : std::filesystem::recursive_directory_iterator(RemoteFileLoader::cacheFolder()))
                if (e.is_regular_file()) out.push_back(e.path());
        return out;
    }
    // reason starts at -1 so that a callback that never ran cannot pass for success, which is 0.
    struct Got {
        bool done = false;
        Asset value;
        int reason = -1;
    };
    // addItem with the cache, waited for.
    Got fetch(const std::string& id, const std::string& url, RemoteFileLoader::Vars vars = std::nullopt,
              unsigned type = 0) {
        // The callback writes into this local by reference, so the function has to pump until it
        // has run. If the pump gives up, the failure is reported with the id and the result comes
        // back with done still false.
        Got got;
        loader().addItem(id, "", url, std::move(vars), [&](const std::string& i, const Asset& v) {
            got.done = true;
            got.value = v;
            got.reason = loader().getFailureReason(i);
        }, true, type);
        EXPECT_TRUE(pumpUntil([&] { return got.done; })) << id;
        return got;
    }
    // Compares the path without its query, so "/t.txt?ver=5" and a retry with a cacheBreak
    // parameter both count for "/t.txt".
    int requestsTo(const std::string& path) {
        int n = 0;
        for (auto& r : server.requests())
            if (r.path == path) n++;
        return n;
    }
    // The handler keeps its own copies of body and headers, since it answers requests long after
    // this call has returned.
    void serve(const std::string& path, std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
        server.route(path, [body, headers](const svctest::HttpRequest&) {
            return svctest::HttpResponse{200, headers, body};
        });
    }

    // Test fixtures are built anew for each test, so request counts start from zero.
    svctest::HttpTestServer server;
};

TEST_F(CacheTest, AFirstStartWithoutAnIndexClearsTheFoldersAndSavesAnEmptyOne) {
    // Both leftovers are planted before the first loader() call, because creating the loader is
    // what clears them.
    std::filesystem::create_directories(rt::AppFolders::storage() / "appLocalCache");
    rt::files::writeFile(RemoteFileLoader::cacheFolder() / "stale.bin", "x");
    loader();
    EXPECT_EQ(indexText(), "<appLocalCache ver='2'></appLocalCache>");
    EXPECT_FALSE(std::filesystem::exists(rt::AppFolders::storage() / "appLocalCache"));
    EXPECT_TRUE(cacheFiles().empty());
}

TEST_F(CacheTest, ADownloadIsWrittenAndTheNextRunReadsItFromDisk) {
    serve("/t.txt", "cached text");
    // No vars are passed, so the ver='5' expected in the index below can only come from the
    // address's query.
    auto first = fetch("t", server.url("/t.txt?ver=5"));
    EXPECT_EQ(*first.value.asText(), "cached text");
    EXPECT_EQ(first.reason, 0);
    // Has to stop the test on failure, since the pattern below takes the first file's name.
    ASSERT_EQ(cacheFiles().size(), 1u);
    // The index document, piece by piece: no white space, one empty element per entry.
    const std::regex entry("<appLocalCache ver='2'><cachedItem id='t' ver='5' file='" +
                           cacheFiles()[0].filename().string() + "' fileType='1' date='[0-9]+'/></appLocalCache>");
    EXPECT_TRUE(std::regex_match(indexText(), entry)) << indexText();
    EXPECT_TRUE(loader().itemIsCached("t"));
    ASSERT_TRUE(loader().getLocalPath("t"));

    restart();
    auto second = fetch("t", server.url("/t.txt?ver=5"));
    EXPECT_EQ(*second.value.asText(), "cached text");
    EXPECT_EQ(requestsTo("/t.txt"), 1) << "the second run read the disk";
}

TEST_F(CacheTest, TheIndexAndFilesOfOneRunAreReadBackByTheNextProgram) {
    const std::string text = "IDS_TITLE=Hogpile", odd = "odd but cached", json = "{\"quota\":12}";
    std::string blob;
    // The values wrap at 256: i = 37 gives 259, stored as 3. As 7 is odd, the first 256 steps
    // yield every byte value, zero included, so handling the blob as text would show.
    for (int i = 0; i < 300; ++i) blob += static_cast<char>(i * 7);
    auto png = rt::PixelBuffer::create(4, 3)->encodePng();
    serve("/lang/hp.en.txt", text, {{"X-Orvane-Crc32b", crcHex(text, false)}});
    serve("/art/badge.png", std::string(png.begin(), png.end()));
    // This header has a "0x" prefix and upper-case digits while the text file's has neither, and
    // both must pass the check. The peer prints its own checksum in lower case, hence the other
    // form in the expected line.
    serve("/data/blob.bin", blob, {{"X-Orvane-Crc32b", "0x" + crcHex(blob, true)}});
    serve("/cfg.json", json);
    serve("/lang/odd.txt", odd);
    const auto& files = cachepeer::files();
    // The peer prints its results by position in files(), not by arrival, so the lines can be
    // compared in a fixed order.
    const std::vector<std::string> expected = {
        files[0].id + "\ttext:" + text + "\treason 0\tin cache",
        files[1].id + "\tpicture:4x3\treason 0\tin cache",
        files[2].id + "\tbytes:300:" + crcHex(blob, false) + "\treason 0\tin cache",
        files[3].id + "\tjson:object\treason 0\tin cache",
        files[4].id + "\ttext:" + odd + "\treason 0\tin cache",
    };

    const PeerRun first = runCachePeer(root, server.url(""));
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.lines, expected);
    ASSERT_EQ(server.requests().size(), files.size()) << "the first run downloads each file once";
    for (auto& r : server.requests()) {
        if (r.path == "/lang/hp.en.txt") {
            EXPECT_EQ(r.query, "ver=3");
        }
    }

    // What the first run left: one file per id inside the cache folder, and
    // an index that names every id exactly (the hostile one included).
    EXPECT_EQ(cacheFiles().size(), files.size());
    const auto folder = std::filesystem::weakly_canonical(RemoteFileLoader::cacheFolder());
    for (auto& f : cacheFiles()) EXPECT_EQ(std::filesystem::weakly_canonical(f).parent_path(), folder) << f;
    auto ids = indexIds();
    std::vector<std::string> wanted;
    for (auto& f : files) wanted.push_back(f.id);
    std::sort(ids.begin(), ids.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(ids, wanted);
    EXPECT_NE(indexText().find("ver='3'"), std::string::npos) << indexText();

    const PeerRun second = runCachePeer(root, server.url(""));
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.lines, expected);
    // The server's list covers both runs, so a total still equal to the number of files means that
    // the second run asked for nothing.
    EXPECT_EQ(server.requests().size(), files.size()) << "the second run read every file from the disk";
}

TEST_F(CacheTest, AnEntryWhoseFileWasDeletedIsDownloadedAgain) {
    serve("/t.txt", "text");
    fetch("t", server.url("/t.txt"));
    restart();
    ASSERT_TRUE(loader().getLocalPath("t"));
    // Deleted after the restart has read the index, so the loader still holds an entry for a file
    // that is gone when the fetch begins.
    std::filesystem::remove(*loader().getLocalPath("t"));
    auto got = fetch("t", server.url("/t.txt"));
    EXPECT_EQ(*got.value.asText(), "text");
    EXPECT_EQ(got.reason, 0);
    EXPECT_EQ(requestsTo("/t.txt"), 2);
    EXPECT_TRUE(log.contains("------ File not found in cache t"));
    // A missing file is an ordinary miss: it is logged and downloaded again, but not reported as a
    // loader warning.
    EXPECT_FALSE(log.contains("WARNING #LDR"));
    EXPECT_TRUE(loader().getLocalPath("t")) << "written again";
}

TEST_F(CacheTest, AnIndexOfAnotherVersionPurgesEverything) {
    serve("/t.txt", "x");
    fetch("t", server.url("/t.txt"));
    ASSERT_EQ(cacheFiles().size(), 1u);
    std::string text = indexText();
    // The root element comes first in the text, so the first match is the index's own version and
    // not an entry's. The 7 is the length of ver='2'.
    text.replace(text.find("ver='2'"), 7, "ver='1'");
    setIndexText(text);
    restart();
    EXPECT_TRUE(cacheFiles().empty());
    EXPECT_FALSE(loader().itemIsCached("t"));
    EXPECT_TRUE(log.contains("RemoteFileLoader cache index of version 1; the cache is cleared"));

    // An index that does not parse is said so, and cleared the same way.
    fetch("t", server.url("/t.txt"));
    // The text breaks off inside an element. The fetch before it put a file back, so there is
    // again something to clear.
    setIndexText("<appLocalCache ver='2'><cachedItem id='t'");
    restart();
    EXPECT_TRUE(cacheFiles().empty());
    EXPECT_TRUE(log.contains("RemoteFileLoader cache index does not parse; the cache is cleared"));
    EXPECT_EQ(indexText(), "<appLocalCache ver='2'></appLocalCache>");
}

TEST_F(CacheTest, HostileIdsStayInsideTheCacheAndCannotBreakTheIndex) {
    serve("/h.txt", "h");
    const std::vector<std::string> ids = {"../../outside", "/etc/hogpile-test", "a'b<c&d\"e",
                                          "x' file='../../evil' y='", "sub/dir/name", "..", "tab\there"};
    // All ids share one address, so only the id can keep their files and entries apart.
    for (auto& id : ids) {
        auto got = fetch(id, server.url("/h.txt"));
        EXPECT_EQ(got.reason, 0) << id;
    }
    const auto folder = std::filesystem::weakly_canonical(RemoteFileLoader::cacheFolder());
    for (auto& f : cacheFiles()) {
        const auto p = std::filesystem::weakly_canonical(f);
        // The parent must be the cache folder itself, so even "sub/dir/name" may not create a
        // subfolder.
        EXPECT_EQ(p.parent_path(), folder) << f;
    }
    EXPECT_FALSE(std::filesystem::exists(root / "outside.txt"));
    EXPECT_FALSE(std::filesystem::exists(root / "evil"));
    auto stored = indexIds();
    std::sort(stored.begin(), stored.end());
    auto expected = ids;
    std::sort(expected.begin(), expected.end());
    // The ids must survive the XML round trip exactly. The tab is the subtle one: a parser may
    // turn a raw tab in an attribute into a space, so it has to be written escaped.
    EXPECT_EQ(stored, expected);

    restart();
    for (auto& id : ids) EXPECT_TRUE(loader().itemIsCached(id)) << id;
    auto got = fetch("x' file='../../evil' y='", server.url("/h.txt"));
    EXPECT_EQ(*got.value.asText(), "h");
    // One download per id, seven in all; the fetch after the restart added none.
    EXPECT_EQ(requestsTo("/h.txt"), static_cast<int>(ids.size()));
}

TEST_F(CacheTest, AnIndexEntryNamingAFileOutsideTheCacheIsDropped) {
    // The file really exists, so the entry can only be refused for where it points, not because
    // nothing is there.
    rt::files::writeFile(root / "outside.txt", "secret");
    setIndexText("<appLocalCache ver='2'><cachedItem id='o' ver='' file='../../outside.txt' fileType='1' "
                 "date='1'/></appLocalCache>");
    loader();
    EXPECT_FALSE(loader().itemIsCached("o"));
    EXPECT_FALSE(loader().getLocalPath("o"));
    EXPECT_TRUE(indexIds().empty()) << "the index was saved without it";
    EXPECT_TRUE(log.contains("RemoteFileLoader cache index: entry o names no cache file"));
    // Dropping the entry must not delete the file it named.
    EXPECT_TRUE(std::filesystem::exists(root / "outside.txt"));
}

TEST_F(CacheTest, ACacheFolderThatIsALinkIsNeverUsedAndAPurgeRemovesTheLinkOnly) {
    // The cache folder replaced by a link to a folder outside the
    // application's folders, holding a file of a cache file's name that the
    // index names.
    const auto outside = root / "elsewhere";
    // The name is the one the loader itself would give this id, so the entry is well formed and
    // only the link is left as a reason to refuse it.
    const std::string name = RemoteFileLoader::cacheFileName("t", "txt");
    rt::files::writeFile(outside / name, "not the cache's");
    rt::files::writeFile(outside / "keep.txt", "keep");
    const auto folder = RemoteFileLoader::cacheFolder().parent_path();  // without the trailing slash
    // A link cannot be created where something already exists, so the real folder has to go first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory_symlink(outside, folder);
    setIndexText("<appLocalCache ver='2'><cachedItem id='t' ver='' file='" + name +
                 "' fileType='1' date='1'/></appLocalCache>");
    restart();
    EXPECT_FALSE(loader().itemIsCached("t"));
    EXPECT_FALSE(loader().getLocalPath("t"));
    loader().purge("t", true);
    EXPECT_EQ(rt::files::readText(outside / name), "not the cache's");

    // A first start (no index) purges the cache: the link goes, the folder
    // it named keeps everything, and downloads go to a real folder again.
    setIndexText("");
    restart();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder)));
    EXPECT_EQ(rt::files::readText(outside / "keep.txt"), "keep");
    EXPECT_EQ(rt::files::readText(outside / name), "not the cache's");
    serve("/t.txt", "from the web");
    auto got = fetch("t", server.url("/t.txt"));
    EXPECT_EQ(*got.value.asText(), "from the web");
    EXPECT_EQ(got.reason, 0);
    // symlink_status does not follow links. A plain is_directory would also be true for a link to
    // a folder and prove nothing here.
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(folder)));
    EXPECT_EQ(rt::files::readText(outside / name), "not the cache's");
}

TEST_F(CacheTest, TheDownloadCheckByCrcHeaderAndBySize) {
    const std::string body = "payload bytes";
    serve("/good.bin", body, {{"X-Orvane-Crc32b", crcHex(body, true)}});
    serve("/bad.bin", body, {{"X-Orvane-Crc32b", "0xdeadbeef"}});
    // A wrong checksum under the lower-case header name is expected to pass: the loader looks for
    // the name in its exact spelling, so this body counts as having no checksum.
    serve("/othercase.bin", body, {{"x-orvane-crc32b", "0xdeadbeef"}});
    struct Case {
        const char* id;
        const char* path;
        int reason;
        bool cached;
    } cases[] = {{"good", "/good.bin", 0, true}, {"bad", "/bad.bin", RemoteFileLoader::kFailBadCRC, false},
                 {"othercase", "/othercase.bin", 0, true}};
    for (auto& c : cases) {
        auto got = fetch(c.id, server.url(c.path), std::nullopt, RemoteFileLoader::kFileTypeBinary);
        EXPECT_EQ(got.reason, c.reason) << c.id;
        // A refused download hands over no value and leaves no entry, so one flag serves both
        // expectations.
        EXPECT_EQ(got.value.isNull(), !c.cached) << c.id;
        EXPECT_EQ(loader().itemIsCached(c.id), c.cached) << c.id;
    }
    EXPECT_TRUE(log.contains("       BAD crc!"));

    // Without a header, an expected size that differs fails with code 4.
    serve("/sized.bin", body);
    auto item = loader().createItem("sized", server.url("/sized.bin"), std::nullopt);
    item->setUseCache(true);
    // The body is 13 bytes long, so an expected size of 3 cannot match.
    item->setSize(3);
    Got got;
    loader().getItemNow(item, [&](const std::string& id, const Asset& v) {
        got.done = true;
        got.value = v;
        got.reason = loader().getFailureReason(id);
    });
    ASSERT_TRUE(pumpUntil([&] { return got.done; }));
    EXPECT_EQ(got.reason, RemoteFileLoader::kFailBadFileSize);
    EXPECT_TRUE(got.value.isNull());
}

TEST_F(CacheTest, ANewVersionIsDownloadedAgainAndReplacesTheEntry) {
    serve("/v.txt", "data");
    rt::Value v2 = rt::Value::object();
    // Here the version travels in the request's vars instead of being written into the address.
    v2["ver"] = rt::Value("2");
    fetch("v", server.url("/v.txt"), v2);
    restart();
    EXPECT_TRUE(loader().itemIsCached("v", std::string("2")));
    rt::Value v3 = rt::Value::object();
    v3["ver"] = rt::Value("3");
    fetch("v", server.url("/v.txt"), v3);
    EXPECT_EQ(requestsTo("/v.txt"), 2);
    EXPECT_NE(indexText().find("ver='3'"), std::string::npos);
    EXPECT_TRUE(loader().itemIsCached("v"));
    // Asking with another version is not a mere query, since it removes the entry's file. It must
    // come after the check without a version, which accepts whichever version is stored.
    EXPECT_FALSE(loader().itemIsCached("v", std::string("9"))) << "another version deletes the file";
    EXPECT_FALSE(loader().getLocalPath("v"));
}

TEST_F(CacheTest, AFailedCachedReadIsFetchedAgainWithACacheBreak) {
    serve("/d.xml", "<r>fine</r>");
    fetch("d", server.url("/d.xml"));
    restart();
    ASSERT_TRUE(loader().getLocalPath("d"));
    // The file is present but its element is never closed, so the read succeeds and the XML
    // parsing fails, unlike the case of a deleted file.
    rt::files::writeFile(*loader().getLocalPath("d"), "<r>broken");
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    auto got = fetch("d", server.url("/d.xml"));
    ASSERT_TRUE(got.value.asXml());
    EXPECT_STREQ(got.value.asXml()->document_element().text().get(), "fine");
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    const auto at = reqs[1].query.find("cacheBreak=");
    ASSERT_NE(at, std::string::npos);
    // 11 is the length of "cacheBreak=". The value is a clock reading in milliseconds, and the
    // first four of its 13 digits change only once in 10^9 ms, about eleven and a half days, so
    // the time the fetch takes does not matter.
    EXPECT_EQ(reqs[1].query.substr(at + 11, 4), std::to_string(before).substr(0, 4));
}

TEST_F(CacheTest, ACachedPictureThatDoesNotDecodeIsFetchedAgainFromTheWeb) {
    auto pixels = rt::PixelBuffer::create(3, 2);
    auto png = pixels->encodePng();
    const std::string good(png.begin(), png.end());
    // Held by shared pointer so that copies of the handler keep a single count.
    auto served = std::make_shared<std::atomic<int>>(0);
    server.route("/p.png", [good, served](const svctest::HttpRequest&) {
        // The count is read before it is raised: request one sees 0 and gets the bad text, every
        // later one gets the picture.
        return svctest::HttpResponse{200, {}, (*served)++ == 0 ? std::string("not a picture") : good};
    });
    auto got = fetch("p", server.url("/p.png"));
    auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(got.value.asDisplay());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->bitmapData()->width(), 3);
    EXPECT_EQ(requestsTo("/p.png"), 2);
}

TEST_F(CacheTest, PurgesByIdPrefixAndUnusedMarks) {
    serve("/f.txt", "f");
    for (auto id : {"ads/1", "ads/2", "ads/3", "other"}) fetch(id, server.url("/f.txt"));
    loader().purgeBeginUnused("ads/");
    // This check is also a step of the test: asking for ads/2 counts as using it and takes away
    // its unused mark. ads/1 and ads/3 keep theirs, and the finishing call removes them.
    EXPECT_TRUE(loader().itemIsCached("ads/2"));
    loader().purgeFinishUnused();
    EXPECT_FALSE(loader().itemIsCached("ads/1"));
    EXPECT_TRUE(loader().itemIsCached("ads/2"));
    // The marks were settled by the first call, so a second one without a new begin only logs the
    // warning and ads/2 remains for the prefix purge.
    loader().purgeFinishUnused();
    EXPECT_TRUE(log.contains("WARNING: You must call purgeBeginUnused before purgeFinishedUnused!"));
    loader().purgeMultiple("ads/");
    EXPECT_EQ(indexIds(), std::vector<std::string>{"other"});
    EXPECT_EQ(cacheFiles().size(), 1u);
    // setCacheAge returns the age it replaces: first the default, then the 1000 set here.
    EXPECT_EQ(loader().setCacheAge(1000), RemoteFileLoader::kDefaultCacheAge);
    EXPECT_EQ(loader().setCacheAge(5), 1000);
    loader().purgeAll();
    EXPECT_TRUE(cacheFiles().empty());
}

TEST_F(CacheTest, LocalAndSecureRequestsAreNeverCached) {
    auto file = writeFile("local.txt", "l");
    auto got = fetch("local", fileUrl(file));
    EXPECT_EQ(*got.value.asText(), "l");
    EXPECT_TRUE(cacheFiles().empty());
    // This item is never fetched, so its address needs no route; only its flags are looked at.
    auto item = loader().createItem("s", server.url("/x.png"), std::nullopt);
    item->setUseCache(true);
    EXPECT_TRUE(item->getUseCache());
    // Marking the item secure overrides the cache flag that was set and confirmed just before.
    item->setSecure(true);
    EXPECT_FALSE(item->getUseCache());
}

}  // namespace
