// The art movie loader with movies built by reelc, loaded through the real
// remote file loader from the install folder and from a loopback HTTP
// server: symbols by class name, failures as a null root, class domains,
// the bytes mode, request ids and the cache, autoRelease and dispose,
// linked root applications, and the application's art path.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "assetLoader/AssetLoader.h"
#include "assetLoader/LoaderManager.h"
#include "assetLoader/loader/ClassDomain.h"
#include "assetLoader/loader/ContentLoader.h"
#include "assetLoader/loader/NimbrelLoader.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/media/Sound.h"
#include "platform/services/HttpTestServer.h"
#include "tools/reelloader/LoaderFixture.h"
#include "tools/reelloader/ReelLoader.h"
#include "tools/soundBox/SoundBox.h"

namespace {

using Root = std::shared_ptr<rt::DisplayObject>;

// A file that cannot be opened gives an empty string, not an error, because readBytes does not
// check its stream. A wrong RES_TEST_ART_DIR therefore shows up later, as a movie that fails to
// load.
std::string movieBytes(const std::string& name) {
    return restest::readBytes(std::string(RES_TEST_ART_DIR) + "/" + name);
}

// Gives null for a null object, for one that is not a container and for a missing name, so a test
// can check one result for all three. The pointer owns nothing; the parent has to stay alive while
// it is used.
rt::DisplayObject* child(const Root& o, const std::string& name) {
    auto* c = dynamic_cast<rt::Container*>(o.get());
    return c ? c->getChildByName(name).get() : nullptr;
}

// Starts every test with a running application and two movies in the install folder, so
// "art/loadertest.reel" and "art/farmtest.reel" resolve as relative URLs.
class ReelLoaderTest : public restest::LoaderTest {
protected:
    ReelLoaderTest() {
        startApp();
        writeFile("art/loadertest.reel", movieBytes("loadertest.reel"));
        // This movie also defines pigBadge, but with a farm_mc child where the other has
        // ribbon_mc. The domain test tells the two classes apart by that child.
        writeFile("art/farmtest.reel", movieBytes("farmtest.reel"));
    }

    // Loads and waits for the completion; the root it got.
    Root load(std::unique_ptr<ReelLoader>& loader, const std::string& url, bool autoRelease, bool currentDomain = false,
              bool asBytes = false) {
        // The completion writes to these locals by reference, which is why the helper pumps the
        // loop before it returns and hands back only the root.
        bool done = false;
        Root got;
        // The new loader is built before the assignment destroys the one that `loader` held. A
        // test that reuses a variable should dispose the old loader first if it counts what that
        // one registered.
        loader = std::make_unique<ReelLoader>(
            app.get(), url,
            [&](Root root) {
                got = root;
                done = true;
            },
            nullptr, autoRelease, currentDomain, asBytes);
        // Callers use their loader variable inside the completion, and it is assigned only after
        // the constructor returns. A synchronous completion would find it still empty.
        EXPECT_FALSE(done) << "never inside the constructor";
        EXPECT_TRUE(pumpUntil([&] { return done; })) << url;
        return got;
    }
};

// Follows one movie through its whole life: root, symbol lookups by kind, sounds, then dispose.
// autoRelease is off, so the lookups still answer after the completion has returned.
TEST_F(ReelLoaderTest, LoadsAMovieAndCreatesItsSymbolsByName) {
    std::unique_ptr<ReelLoader> art;
    Root root = load(art, "art/loadertest.reel?ver=2", false);
    ASSERT_TRUE(root);
    EXPECT_NE(child(root, "badge_mc"), nullptr) << "the root clip with its named children";
    EXPECT_EQ(art->getContent(), root);
    EXPECT_EQ(art->content(), root);
    EXPECT_FALSE(art->isReady()) << "an art loader is never ready";
    // The loader keeps the URL as it was given, query included; the id without the query is a
    // separate value, tested in RequestIds.
    EXPECT_EQ(art->url(), "art/loadertest.reel?ver=2");
    EXPECT_EQ(art->width(), 760);
    EXPECT_EQ(art->height(), 540);

    EXPECT_TRUE(art->hasClass("pigBadge"));
    EXPECT_FALSE(art->hasClass("ghost"));
    // badge is held while the next instance is made, so the comparison below is between two live
    // objects and cannot be fooled by a reused address.
    auto badge = art->getFlipbook("pigBadge");
    ASSERT_TRUE(badge);
    EXPECT_NE(child(badge, "name_txt"), nullptr);
    EXPECT_NE(child(badge, "ribbon_mc"), nullptr);
    EXPECT_NE(art->getFlipbook("pigBadge"), badge) << "each call a new instance";
    EXPECT_EQ(art->getFlipbook("ghost"), nullptr);

    SymbolClass pic = art->getClass("badgePic");
    // The class handle carries a factory for its kind of symbol. It has to be checked first,
    // because calling an empty std::function throws.
    ASSERT_TRUE(pic.newBitmapData);
    // The 0, 0 passed here does not set the size: the picture comes back at its own 4 by 3 pixels.
    auto pixels = pic.newBitmapData(0, 0);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), 4);
    EXPECT_EQ(pixels->height(), 3);
    // Rows count from 0, so (0, 2) is the leftmost pixel of the last of the three rows. A decoder
    // that flipped the rows would read another one.
    EXPECT_EQ(pixels->getPixel32(0, 2), 0xFF3C3CC8u);
    EXPECT_FALSE(art->getClass("sndOink")) << "a sound is not a display class";
    EXPECT_FALSE(art->getClass("ghost"));

    // The movie's sound classes reach the sound player by name.
    ASSERT_TRUE(art->movie());
    // The sound player takes the movie itself, not the loader, since getClass gives nothing for a
    // sound class.
    auto oink = SoundBox::loadSoundReel("sndOink", art->movie().get());
    ASSERT_TRUE(oink);
    // The length is in milliseconds, with 1 ms allowed for rounding to whole samples.
    EXPECT_NEAR(oink->length(), 250, 1);
    EXPECT_EQ(SoundBox::loadSoundReel("pigBadge", art->movie().get()), nullptr);

    // Keeps the movie alive past the dispose, so that its loaded state can still be asked for
    // below.
    auto movie = art->movie();
    art->dispose();
    EXPECT_FALSE(art->hasClass("pigBadge"));
    EXPECT_FALSE(art->getClass("pigBadge"));
    EXPECT_EQ(art->getContent(), nullptr);
    EXPECT_EQ(art->width(), 0);
    EXPECT_FALSE(movie->isLoaded()) << "without autoRelease, dispose unloads the movie";
}

// The loader is built with its default arguments, under which it disposes itself once the
// completion returns. Whatever a caller wants from it has to be taken inside the completion.
TEST_F(ReelLoaderTest, WithAutoReleaseLookupsAnswerOnlyInsideTheCompletion) {
    bool done = false, classInside = false;
    Root kept;
    std::unique_ptr<ReelLoader> art;
    art = std::make_unique<ReelLoader>(app.get(), "art/loadertest.reel", [&](Root root) {
        // Using `art` here relies on the completion running after the constructor has returned and
        // the assignment is done.
        classInside = static_cast<bool>(art->getClass("pigBadge"));
        kept = root;
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_TRUE(classInside);
    EXPECT_FALSE(art->getClass("pigBadge")) << "disposed right after the completion";
    EXPECT_FALSE(art->hasClass("pigBadge"));
    // The root is shared, so the dispose drops the loader's hold on it but not this one.
    ASSERT_TRUE(kept);
    EXPECT_NE(child(kept, "badge_mc"), nullptr) << "the movie lives on in what the completion kept";
}

// With the default autoRelease the loader still has its own dispose to do after the completion. It
// must notice that the completion destroyed it and touch none of its members.
TEST_F(ReelLoaderTest, ALoaderDestroyedByItsCompletionIsLeftAlone) {
    bool done = false;
    std::unique_ptr<ReelLoader> art;
    art = std::make_unique<ReelLoader>(app.get(), "art/loadertest.reel", [&](Root) {
        // Destroys the loader while its own delivery is still on the call stack.
        art.reset();
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(art, nullptr);
}

// Crosses two failures, a file that is absent and one that cannot be decoded, with both load
// modes. All four have to end in a completion with a null root, or a caller would wait forever.
TEST_F(ReelLoaderTest, FailedLoadsGiveANullRoot) {
    // The space after \x04 matters: a hex escape takes in as many hex digits as follow it, and the
    // space ends it.
    writeFile("art/broken.reel", "PK\x03\x04 this is not an art movie");
    struct Case {
        const char* url;
        bool asBytes;
    } cases[] = {
        {"art/missing.reel", false},
        {"art/broken.reel", false},
        {"art/missing.reel", true},
        {"art/broken.reel", true},
    };
    for (const auto& c : cases) {
        // Starts the count afresh, so the check for exactly one "null content" line is about this
        // case alone.
        log.lines.clear();
        std::unique_ptr<ReelLoader> art;
        Root root = load(art, c.url, false, false, c.asBytes);
        // load has already checked that the completion came, so null here means a reported failure
        // and not a missing answer.
        EXPECT_EQ(root, nullptr) << c.url << (c.asBytes ? " (bytes)" : "");
        EXPECT_FALSE(art->hasClass("pigBadge")) << c.url;
        EXPECT_FALSE(art->getClass("pigBadge")) << c.url;
        EXPECT_EQ(art->getContent(), nullptr) << c.url;
        // The log line is checked for the ordinary mode only; the test says nothing of what the
        // bytes mode logs.
        if (!c.asBytes) {
            EXPECT_EQ(log.exactly("!!!!!! null content"), 1) << c.url;
        }
    }
}

// A null application means there is no file loader to ask. The failure must still arrive from the
// loop, as the other failures do, so callers need no special case.
TEST_F(ReelLoaderTest, WithoutAFileLoaderTheCompletionHearsOfTheFailureLater) {
    bool done = false;
    // Starts as a real object, so the null seen at the end must have been written by the
    // completion.
    Root got = std::make_shared<rt::MovieClip>();
    ReelLoader art(nullptr, "art/loadertest.reel", [&](Root r) {
        got = r;
        done = true;
    });
    EXPECT_FALSE(done);
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(log.exactly("ReelLoader: no file loader for art/loadertest.reel"), 1);
}

// In this mode the file's bytes are decoded after loading, so the name does not matter: a movie
// named .bin loads like the .reel it was copied from.
TEST_F(ReelLoaderTest, TheBytesModeDecodesMoviesAsDataOnly) {
    writeFile("art/loadertest.bin", movieBytes("loadertest.reel"));
    // A valid picture, not a damaged file: the load fails because of the kind of content, not
    // because of its bytes.
    writeFile("art/picture.bin", restest::readBytes(std::string(HOGPILE_SOURCE_DIR) + "/tests/tools/reelloader/art/badge.png"));

    std::unique_ptr<ReelLoader> art;
    Root root = load(art, "art/loadertest.bin", false, false, true);
    ASSERT_TRUE(root);
    EXPECT_NE(child(root, "badge_mc"), nullptr);
    EXPECT_TRUE(art->hasClass("pigBadge"));
    EXPECT_NE(art->getFlipbook("pigBadge"), nullptr);

    std::unique_ptr<ReelLoader> picture;
    EXPECT_EQ(load(picture, "art/picture.bin", false, false, true), nullptr) << "a picture is not an art clip";
}

// Both movies define pigBadge. In separate domains each loader finds its own; in the program's
// domain the lookups of one loader also see the classes of the other.
TEST_F(ReelLoaderTest, EachMovieHasItsOwnClassesUnlessItJoinsTheProgramDomain) {
    std::unique_ptr<ReelLoader> main, farm;
    ASSERT_TRUE(load(main, "art/loadertest.reel", false, false));
    ASSERT_TRUE(load(farm, "art/farmtest.reel", false, false));
    auto mainBadge = main->getFlipbook("pigBadge");
    auto farmBadge = farm->getFlipbook("pigBadge");
    ASSERT_TRUE(mainBadge && farmBadge);
    EXPECT_NE(child(mainBadge, "ribbon_mc"), nullptr);
    EXPECT_NE(child(farmBadge, "farm_mc"), nullptr);
    // farmOnly comes from the farm movie, so finding it through `main` would mean that the domains
    // leak into each other.
    EXPECT_FALSE(main->hasClass("farmOnly"));
    main->dispose();
    farm->dispose();

    // The program's domain is shared by the whole process and may already hold movies, so the test
    // compares against this count and not against zero.
    const size_t before = ClassDomain::program()->movieCount();
    ASSERT_TRUE(load(main, "art/loadertest.reel", false, true));
    ASSERT_TRUE(load(farm, "art/farmtest.reel", false, true));
    EXPECT_EQ(ClassDomain::program()->movieCount(), before + 2);
    EXPECT_TRUE(main->hasClass("farmOnly")) << "both movies' classes are in the program's domain";
    main->dispose();
    farm->dispose();
    // Classes left behind here would stay visible to later loads that join the same domain.
    EXPECT_EQ(ClassDomain::program()->movieCount(), before) << "dispose takes the classes out again";
}

TEST_F(ReelLoaderTest, RequestIds) {
    struct Case {
        const char* url;
        const char* webHost;
        const char* id;
    } cases[] = {
        {"http://fair.test/a/main.reel?ver=3", "http://fair.test/", "a/main.reel"},
        {"https://other.test/a/main.reel?ver=3", "http://fair.test/", "https://other.test/a/main.reel"},
        {"http://fair.test/", "http://fair.test/", "fair.test/"},  // not longer than the host: the scheme goes
        {"https://fair.test/a/main.reel?x", "", "fair.test/a/main.reel"},
        {"HTTP://fair.test/m.reel", "", "fair.test/m.reel"},
        {"ftp://files.test/m.reel", "", "files.test/m.reel"},
        {"http://", "", "http://"},  // nothing after the scheme
        {"art/main.reel?ver=1", "", "art/main.reel"},
        {"art/main.reel?ver=1", "http://fair.test/", "art/main.reel"},
        {"file:///x/m.reel", "", "file:///x/m.reel"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReelLoader::requestId(c.url, c.webHost), c.id) << c.url << " / " << c.webHost;
}

// Checks that the id and the version together form the cache key: the id comes from the path below
// the web host, the version from the "ver" parameter.
TEST_F(ReelLoaderTest, AnAbsoluteWebUrlIsCachedUnderItsIdAndARelativeOneIsNot) {
    svctest::HttpTestServer server;
    const std::string bytes = movieBytes("loadertest.reel");
    server.route("/a/main.reel", [&](const svctest::HttpRequest&) {
        svctest::HttpResponse r;
        r.headers = {{"Content-Type", "application/octet-stream"}};
        r.body = bytes;
        return r;
    });
    // Ends in a slash, so "a/main.reel" can be appended directly and is exactly what remains when
    // the host is taken off again.
    const std::string webHost = server.url("/");
    // Has to be set before the loader is made, because the request is filed under its id during
    // construction, as the getURL check below shows.
    app->m_webHost = webHost;

    auto loader = app->m_fileLoader();
    std::unique_ptr<ReelLoader> art;
    bool done = false;
    Root root;
    art = std::make_unique<ReelLoader>(app.get(), webHost + "a/main.reel?ver=7", [&](Root r) {
        root = r;
        done = true;
    }, nullptr, false, false);
    // Asked before the loop runs, so it sees the request while it is still pending.
    EXPECT_NE(loader->getURL("a/main.reel"), "") << "requested under the id without the web host";
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    ASSERT_TRUE(root);
    EXPECT_TRUE(art->hasClass("pigBadge"));
    // An assertion that ends the test, because the next line reads the first request.
    ASSERT_EQ(server.requests().size(), 1u);
    // The version is left out of the id but still sent to the server.
    EXPECT_EQ(server.requests()[0].query, "ver=7");
    EXPECT_TRUE(loader->itemIsCached("a/main.reel", "7"));

    // The same version again comes from the cache: no second request.
    std::unique_ptr<ReelLoader> again;
    ASSERT_TRUE(load(again, webHost + "a/main.reel?ver=7", false, false));
    EXPECT_TRUE(again->hasClass("pigBadge"));
    // Still one request in total, so the second loader was served without the network.
    EXPECT_EQ(server.requests().size(), 1u);

    // A relative URL asks for the cache but is never cached.
    std::unique_ptr<ReelLoader> local;
    ASSERT_TRUE(load(local, "art/loadertest.reel?ver=7", false, false));
    EXPECT_FALSE(loader->itemIsCached("art/loadertest.reel"));
    EXPECT_EQ(loader->getLocalPath("art/loadertest.reel"), std::nullopt);
}

// Exposes the root processing, to hand it a root that is an application.
class RootProcessingLoader : public ReelLoader {
public:
    using ReelLoader::ReelLoader;
    using ReelLoader::processFile;
};

// A movie whose root is itself an application is linked to the loading one, so progress reported
// to the parent reaches the child. The link has to exist before the completion runs and must end
// with dispose.
TEST_F(ReelLoaderTest, ARootApplicationIsLinkedBeforeTheCompletionAndUnlinkedByDispose) {
    auto child = std::make_shared<restest::TestApp>();
    int pings = 0;
    child->setFileLoaderProgress([&] { pings++; });

    // Stays at -1 if the completion is never given the child, which tells that apart from a
    // completion that saw no ping.
    int pingsInCompletion = -1;
    // The URL names no file, so the loader's own load ends with a null root, which the completion
    // ignores. autoRelease is off because a dispose after the completion would cut the link before
    // the second ping.
    RootProcessingLoader art(app.get(), "art/none.reel", [&](Root root) {
        if (root != child) return;
        app->fileLoaderMadeProgress();  // reaches the linked child
        pingsInCompletion = pings;
    }, nullptr, false);
    // Lets the failed load finish first, so that its delivery cannot mix with the one made by hand
    // below.
    ASSERT_TRUE(pumpUntil([&] { return log.count("!!!!!! null content") > 0; }));

    art.processFile(child);
    EXPECT_EQ(pingsInCompletion, 1) << "linked before the completion ran";
    app->fileLoaderMadeProgress();
    EXPECT_EQ(pings, 2);
    art.dispose();
    app->fileLoaderMadeProgress();
    EXPECT_EQ(pings, 2) << "unlinked by dispose";
}

// The old name still works: it logs a warning and then does what dispose does. The blank at the
// end of the message is part of the exact match.
TEST_F(ReelLoaderTest, ReleaseWarnsAndDisposes) {
    std::unique_ptr<ReelLoader> art;
    ASSERT_TRUE(load(art, "art/loadertest.reel", false));
    art->release();
    EXPECT_EQ(log.exactly("WARNING ReelLoader.release deprecated, use dispose. "), 1);
    EXPECT_FALSE(art->hasClass("pigBadge"));
}

// Calling stopLoad before the loop has run changes nothing for the caller: the completion still
// comes, with a real root. To be rid of the loader's content, use dispose.
TEST_F(ReelLoaderTest, StopLoadDoesNotCancelTheRequest) {
    bool done = false;
    Root got;
    ReelLoader art(app.get(), "art/loadertest.reel", [&](Root r) {
        got = r;
        done = true;
    }, nullptr, false);
    art.stopLoad();
    ASSERT_TRUE(pumpUntil([&] { return done; })) << "its completion still arrives";
    EXPECT_TRUE(got);
}

// With m_handleErrors set, an exception from the completion is reported through the application's
// reportError, which TestApp overrides to record the text, and does not escape from the loop.
TEST_F(ReelLoaderTest, AnErrorInTheCompletionGoesToTheApplicationsErrorHook) {
    app->m_handleErrors = true;
    bool called = false;
    ReelLoader art(app.get(), "art/loadertest.reel", [&](Root) {
        // Set before the throw, since nothing after it would run.
        called = true;
        throw std::runtime_error("completion broke");
    }, nullptr, false);
    ASSERT_TRUE(pumpUntil([&] { return called; }));
    ASSERT_GE(app->reported.size(), 1u);
    // Looks for the message inside the text, because the report may wrap it in more words.
    EXPECT_NE(app->reported[0].find("completion broke"), std::string::npos);
}

TEST_F(ReelLoaderTest, TheProgressFunctionHearsOfTheBatch) {
    std::vector<std::pair<unsigned, unsigned>> progress;
    bool done = false;
    ReelLoader art(app.get(), "art/loadertest.reel", [&](Root) { done = true; },
                   [&](unsigned loaded, unsigned total) { progress.emplace_back(loaded, total); }, false);
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    ASSERT_FALSE(progress.empty());
    for (auto& [loaded, total] : progress) EXPECT_LE(loaded, total);
    // The last report has to count the whole file, so a progress bar driven by it reaches its end.
    EXPECT_EQ(progress.back().first, static_cast<unsigned>(movieBytes("loadertest.reel").size()));
}

// The application makes its own art loader here. install has to come first, so that the
// application knows which loader to make for its art file name.
TEST_F(ReelLoaderTest, TheApplicationsArtPathLoadsThroughIt) {
    ReelLoader::install();
    app->m_artFileName = "art/loadertest.reel";
    app->loadArtFileForTest();
    // The loader can be fetched by its URL at once, while the movie is still loading; the class
    // lookup below answers only later, so it is polled.
    auto art = app->getReelLoader<ReelLoader>("art/loadertest.reel");
    ASSERT_TRUE(art);
    ASSERT_TRUE(pumpUntil([&] { return static_cast<bool>(app->getClass("pigBadge")); }));
    EXPECT_TRUE(app->getMC("pigBadge"));
}

// The batch's own class loading, on the same movies: requests for one
// movie share one load and each gets its own delivery.
TEST_F(ReelLoaderTest, ClassRequestsForOneMovieShareALoadAndEachIsDelivered) {
    auto batch = LoaderManager::getManager(app.get()).createBatch();
    struct Got {
        bool done = false;
        Asset asset, raw;
    } instance, definition, ghost;
    // Builds a delivery function for one Got. Capturing the reference parameter by reference binds
    // to the caller's object, so it stays valid after this lambda returns; the Got objects must
    // outlive the batch's deliveries.
    auto into = [](Got& g) {
        return [&g](const Asset& a, const Asset& raw) {
            g.done = true;
            g.asset = a;
            g.raw = raw;
        };
    };
    // The counter is static and other loads raise it too, so the test measures how far it moves
    // from here.
    const unsigned before = NimbrelLoader::idCount;
    auto first = batch->loadClass("art/loadertest.reel", "pigBadge", into(instance));
    // The "?v=2" does not make this a different movie: the call returns the same value as the
    // first, so the query plays no part in the sharing.
    EXPECT_EQ(batch->loadClassDefinition("art/loadertest.reel?v=2", "badgePic", into(definition)), first);
    EXPECT_EQ(batch->loadClass("art/loadertest.reel", "ghost", into(ghost)), first);
    EXPECT_EQ(NimbrelLoader::idCount, before + 1) << "one load for the three";
    // The requests are gathered first and fetched together. The load was already created when the
    // first was added, as the counter shows.
    LoaderManager::getManager(app.get()).fetchBatch(batch);
    ASSERT_TRUE(pumpUntil([&] { return instance.done && definition.done && ghost.done; }));

    auto badge = instance.asset.asDisplay();
    ASSERT_TRUE(badge) << "a new instance of the class";
    EXPECT_NE(child(badge, "name_txt"), nullptr);
    ASSERT_TRUE(definition.asset.asClass()) << "the class itself";
    EXPECT_EQ(definition.asset.asClass()->kind(), rt::art::SymbolKind::Bitmap);
    // A missing class is still delivered, with a null asset and one warning, so a caller waiting
    // for it is not left hanging.
    EXPECT_TRUE(ghost.asset.isNull());
    EXPECT_EQ(log.count("WARNING #LDR04: AssetLoader could not find Class \"ghost\" in file art/loadertest.reel\n"), 1);
    ASSERT_TRUE(instance.raw.asLoader()) << "the raw form is the movie's display-content loader";
    // Even the request whose class was not found gets the raw loader, and it is the same one, not
    // a copy.
    EXPECT_EQ(instance.raw, ghost.raw);
}

}  // namespace
