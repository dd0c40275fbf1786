// The art path: symbol lookup, readiness, art loaders with the progress
// display, and the progress pings between linked loaders and applications.
#include <gtest/gtest.h>

#include "FakeOuterLoader.h"
#include "MKitTestSupport.h"
#include "mKit/mBitmap.h"
#include "mKit/mFlipbook.h"
#include "platform/pixels/PixelBuffer.h"

using namespace mkittest;

namespace {

// Loads nothing by itself: it keeps the application's callbacks so that the test decides when
// progress and completion happen.
class FakeArtLoader : public ArtLoader {
public:
    std::string url;
    std::function<void(std::shared_ptr<rt::DisplayObject>)> done;
    std::function<void(int, int)> progress;
    std::shared_ptr<rt::Container> root;
    std::map<std::string, SymbolClass> classes;
    int disposed = 0;

    // An unknown name gives an empty SymbolClass, which tests as false.
    SymbolClass getClass(const std::string& name) override {
        auto it = classes.find(name);
        return it == classes.end() ? SymbolClass{} : it->second;
    }
    std::shared_ptr<rt::DisplayObject> content() const override { return root; }
    void dispose() override { disposed++; }
    // The file arrived (or failed, with no root).
    void finish(bool ok) {
        // The root is set before done runs, so content() already answers with it inside the
        // callback. On failure root is left as it was and done gets null.
        if (ok) root = std::make_shared<rt::Sprite>();
        done(ok ? root : nullptr);
    }
};

// Hands out fake loaders in request order, so loaders[0] belongs to the first file asked for. The
// list holds strong references, which lets a test look at a loader after the application has
// dropped it.
class ArtApp : public RecordingApp {
public:
    std::vector<std::shared_ptr<FakeArtLoader>> loaders;
    int starts = 0;
    std::shared_ptr<ArtLoader> createArtLoader(const std::string& url,
                                               std::function<void(std::shared_ptr<rt::DisplayObject>)> done,
                                               std::function<void(int, int)> progress) override {
        auto l = std::make_shared<FakeArtLoader>();
        l->url = url;
        l->done = std::move(done);
        l->progress = std::move(progress);
        loaders.push_back(l);
        return l;
    }
    void start() override {
        starts++;
        mApp::start();
    }
    // The doInit of RecordingApp just takes notes. Going straight to the base version brings back
    // the real path to start(), which the tests below need; the hook is therefore missing from
    // calls.
    void doInit() override { mApp::doInit(); }
    using mApp::areResourcesReady;
    using mApp::getArtLoader;
    using mApp::getUrl;
    using mApp::loadArtFile;
};

}  // namespace

namespace pkg {
// Sits in a named namespace, outside the anonymous one, so that its qualified name has a package
// part to strip.
class Demo : public ArtApp {};
}  // namespace pkg

namespace {

class mAppArtTest : public FrameworkTest {
protected:
    // Launched applications leave the stage while the runtime and the log capture of the fixture
    // still exist.
    void TearDown() override { stage().removeChildren(); }
};

TEST_F(mAppArtTest, DefaultDoInitStartsAtOnceWithAWarning) {
    auto app = mApp::launch<ArtApp>(stage());
    rt::HostParameters p;
    p.set("traceLevel", "5");
    // Set before the clock moves, because start-up runs during the advance below.
    rt::HostParameters::setCurrent(p);
    runtime->advance(1);
    EXPECT_EQ(app->starts, 1);
    EXPECT_TRUE(app->m_started);
    EXPECT_TRUE(log.contains("WARNING No override for mApp.start(). "));
}

TEST_F(mAppArtTest, TheMainArtFileIsNamedAfterTheClassWithoutItsPackage) {
    auto app = std::make_shared<pkg::Demo>();
    EXPECT_FALSE(app->loadArtFile());
    ASSERT_EQ(app->loaders.size(), 1u);
    // With no name set, the file name is built from the class: pkg::Demo loses pkg and gains
    // Art.reel.
    EXPECT_EQ(app->loaders[0]->url, "DemoArt.reel");
    EXPECT_EQ(app->m_artFileName, "DemoArt.reel");
    // The main file is tracked under the fixed key artLoaded, not under its own name.
    EXPECT_FALSE(app->m_resource.at("artLoaded"));
    EXPECT_EQ(app->getArtLoader("DemoArt.reel"), app->loaders[0]);
    EXPECT_EQ(app->getArtLoader("Other.reel"), nullptr);
}

TEST_F(mAppArtTest, StartWaitsForTheArtAndRunsOnce) {
    auto app = std::make_shared<ArtApp>();
    app->m_traceLevel = 5;
    app->m_artFileName = "main.reel";
    app->loadArtFile();
    // This file is tracked under its own name beside artLoaded, so start has two files to wait
    // for.
    app->loadArtFile("extra.reel");
    app->doInit();
    EXPECT_EQ(app->starts, 0);
    EXPECT_TRUE(log.contains("INFO Waiting for resource: artLoaded "));
    app->loaders[0]->finish(true);
    EXPECT_EQ(app->starts, 0);
    app->loaders[1]->finish(false);
    EXPECT_TRUE(log.contains("WARNING Failed to load art file extra.reel "));
    EXPECT_EQ(app->starts, 1) << "a failed load still counts as ready";
    // Marking a finished resource again still answers true, since everything is ready, but it must
    // not run start a second time.
    EXPECT_TRUE(app->onResourceReady("extra.reel"));
    EXPECT_TRUE(log.contains("WARNING Resource marked ready again: extra.reel "));
    EXPECT_EQ(app->starts, 1);
}

TEST_F(mAppArtTest, AnUnknownNameOnlyRechecksAndAFileThatIsNoResourceDoesNotHoldStartBack) {
    auto app = std::make_shared<ArtApp>();
    // The last argument keeps the file out of the resource table, so start can run although this
    // loader is not finished in the test.
    app->loadArtFile("side.reel", false, false);
    EXPECT_FALSE(app->m_resource.count("side.reel"));
    EXPECT_FALSE(app->onResourceReady("whatever"));
    EXPECT_EQ(app->starts, 0);
    // No doInit ran in this test, so initialized is the one resource still open. Marking it runs
    // start from inside this call.
    EXPECT_TRUE(app->onResourceReady("initialized"));
    EXPECT_EQ(app->starts, 1);
}

TEST_F(mAppArtTest, TheProgressDisplayRunsUntilEveryFileLoaded) {
    auto app = mApp::launch<ArtApp>(stage());
    auto loader = std::make_shared<FakeOuterLoader>();
    app->setLoader(loader);
    loader->calls.clear();
    runtime->advance(100);
    app->loadArtFile("a.reel", true);
    app->loadArtFile("b.reel", true);
    EXPECT_EQ(loader->calls, (std::vector<std::string>{"setStatusLoadingPercent(0)", "showWait(true)"}))
        << "one display for both files";
    loader->calls.clear();
    runtime->advance(50);
    app->loaders[0]->progress(30, 100);
    ASSERT_EQ(loader->count("setProgress("), 1);
    // Compares the amounts alone and leaves the elapsed time and the range open.
    EXPECT_EQ(loader->calls[0].rfind("setProgress(30,100,", 0), 0u);
    app->loaders[0]->finish(true);
    // One of two files is done, so the display must stay up; the second completion hides it, once.
    EXPECT_EQ(loader->count("showWait(false)"), 0);
    app->loaders[1]->finish(true);
    EXPECT_EQ(loader->count("showWait(false)"), 1);
    loader->calls.clear();
    app->loaders[1]->progress(1, 2);
    EXPECT_TRUE(loader->calls.empty()) << "the display has ended";
}

TEST_F(mAppArtTest, GetUrlFindsTheLoaderOfARoot) {
    auto app = std::make_shared<ArtApp>();
    app->loadArtFile("a.reel", false, false);
    app->loadArtFile("b.reel", false, false);
    // The search compares content() with the given pointer, so null matches a loader that has no
    // content yet.
    EXPECT_EQ(app->getUrl(nullptr), "a.reel") << "the first without content";
    app->loaders[0]->root = std::make_shared<rt::Sprite>();
    EXPECT_EQ(app->getUrl(app->loaders[0]->root.get()), "a.reel");
    EXPECT_EQ(app->getUrl(nullptr), "b.reel");
    rt::Sprite stranger;
    EXPECT_EQ(app->getUrl(&stranger), "");
}

TEST_F(mAppArtTest, ClassesComeFromTheOwnCodeThenTheArtMovies) {
    auto app = std::make_shared<ArtApp>();
    mApp::registerClass("Splash", {"Splash", [] { return std::make_shared<rt::MovieClip>(); }, nullptr});
    app->loadArtFile("a.reel", false, false);
    auto& art = *app->loaders[0];
    art.classes["Card"] = {"Card", [] {
                               auto c = std::make_shared<rt::MovieClip>();
                               c->setName("made");
                               return c;
                           },
                           nullptr};
    // The art movie offers the same name but without a factory, so a usable newObject shows that
    // the registered class won.
    art.classes["Splash"] = {"Splash", nullptr, nullptr};
    art.classes["Pic"] = {"Pic", nullptr, [](int, int) { return rt::PixelBuffer::create(4, 3); }};
    EXPECT_TRUE(app->getClass("Splash").newObject) << "own code first";
    EXPECT_TRUE(app->getClass("Card"));
    EXPECT_FALSE(app->getClass("Nothing"));
    // Nothing named Card is placed in a movie; the clip comes from the factory, recognisable by
    // the name it sets.
    EXPECT_EQ(app->getMC("Card")->name(), "made");
    art.root = std::make_shared<rt::Sprite>();
    auto placed = std::make_shared<rt::MovieClip>();
    placed->setName("placed_mc");
    art.root->addChild(placed);
    // No class has this name, so the lookup goes on to the children of the art root and returns
    // the very object placed there.
    EXPECT_EQ(app->getMC("placed_mc"), placed);
    EXPECT_EQ(app->getMC("missing"), nullptr);
    // Pic has a pixel factory as its third member. Card has none, hence the null for it below.
    auto bmp = app->getBitmap("Pic");
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(app->getBitmap("Card"), nullptr);
    auto clip = app->getClip("Card");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getId(), 0);
    EXPECT_EQ(app->getClip("missing"), nullptr);
}

TEST_F(mAppArtTest, CleanupDisposesTheArtLoaders) {
    auto app = std::make_shared<ArtApp>();
    app->loadArtFile("a.reel", false, false);
    app->cleanupApp();
    // The application forgets the loader, while the test's own list keeps it alive for this check.
    EXPECT_EQ(app->loaders[0]->disposed, 1);
    EXPECT_EQ(app->getArtLoader("a.reel"), nullptr);
}

// ---------------------------------------------------------------- pings

TEST_F(mAppArtTest, APingFromAChildReachesTheParentOnceAndDoesNotEchoBack) {
    auto parent = std::make_shared<ArtApp>();
    auto child = std::make_shared<ArtApp>();
    int parentPings = 0, childPings = 0;
    parent->setFileLoaderProgress([&] { parentPings++; });
    child->setFileLoaderProgress([&] { childPings++; });
    // Both directions are linked, so a ping that was passed back to its sender would show in
    // childPings.
    child->m_setParentLoader(parent);
    parent->addChildLoader(child);
    child->fileLoaderMadeProgress();
    EXPECT_EQ(parentPings, 1);
    EXPECT_EQ(childPings, 0);
    // Started from the parent, the ping goes down to the child, which does not send it up again.
    parent->fileLoaderMadeProgress();
    EXPECT_EQ(childPings, 1);
    EXPECT_EQ(parentPings, 1) << "the sender does not run its own ping function";
}

TEST_F(mAppArtTest, TheOuterLoaderGetsPingsUntilItFails) {
    auto app = mApp::launch<ArtApp>(stage());
    auto loader = std::make_shared<FakeOuterLoader>();
    app->setLoader(loader);
    app->fileLoaderMadeProgress();
    EXPECT_EQ(loader->pings, 1);
    // The fake counts before it throws, so the failing ping still raises the total to 2; the call
    // after it must not arrive.
    loader->throwOnPing = true;
    app->fileLoaderMadeProgress();
    EXPECT_EQ(loader->pings, 2);
    app->fileLoaderMadeProgress();
    EXPECT_EQ(loader->pings, 2) << "a parent whose ping fails is forgotten";
}

TEST_F(mAppArtTest, ChildrenAreHeldWeaklyAndCanBeRemoved) {
    auto parent = std::make_shared<ArtApp>();
    int pings = 0;
    {
        auto child = std::make_shared<ArtApp>();
        child->setFileLoaderProgress([&] { pings++; });
        parent->addChildLoader(child);
        parent->fileLoaderMadeProgress();
        EXPECT_EQ(pings, 1);
        parent->removeChildLoader(child.get());
        parent->fileLoaderMadeProgress();
        EXPECT_EQ(pings, 1);
        // Linked again so that the end of the block tests expiry and not removal: the local
        // variable is the one strong reference to the child.
        parent->addChildLoader(child);
    }
    parent->fileLoaderMadeProgress();  // the child is gone: nothing happens
    EXPECT_EQ(pings, 1);
}

}  // namespace
