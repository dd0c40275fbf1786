// The application's start-up sequence, platform detection, outer-loader
// entry points, object tracking and teardown.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeOuterLoader.h"
#include "MKitTestSupport.h"
#include "mKit/mCompLayer.h"
#include "mKit/mSprite.h"
#include "platform/services/NativeApplication.h"

using namespace mkittest;

// The file loader is another module's; a stand-in class is enough to see
// the application make and replace one.
class StandInFileLoader : public AppFileLoader {
public:
    // These answers only satisfy the interface. The tests compare identity and id and do not load
    // anything through this class.
    void close(const std::string&) override {}
    std::string getURL(const std::string&) const override { return {}; }
    bool itemIsCached(const std::string&, std::optional<std::string>) override { return false; }
    std::optional<std::string> getLocalPath(const std::string&) const override { return std::nullopt; }
    // Carries the number of the factory call that made the object, so a test can tell a first
    // loader from its replacement. It stays 0 for one made by hand.
    int id = 0;
};

namespace {

// The tests move a simulated clock with runtime->advance, in milliseconds, and then read the hook
// names that RecordingApp collected in calls. Settings that start-up reads, such as host
// parameters, must be in place before the first tick, while platform detection reads Capabilities
// already during construction.
class mAppStartupTest : public FrameworkTest {};

// A subclass whose constructor work must be done before start-up runs.
class LateCtorApp : public RecordingApp {
public:
    // Runs after the base constructor. Had start-up run in there, C++ would not have dispatched to
    // the doInit below, and ctorDoneAtInit would have stayed false.
    LateCtorApp() { ctorDone = true; }
    void doInit() override {
        RecordingApp::doInit();
        ctorDoneAtInit = ctorDone;
    }
    bool ctorDone = false;
    bool ctorDoneAtInit = false;
};

TEST_F(mAppStartupTest, StartsOnFirstTickAfterTheSubclassConstructorWithHooksInOrderOnce) {
    auto app = mApp::launch<LateCtorApp>(stage());
    EXPECT_TRUE(app->calls.empty()) << "nothing runs inside the construction";
    runtime->advance(1);
    ASSERT_EQ(app->count("doInit"), 1);
    EXPECT_TRUE(app->ctorDoneAtInit);
    // This order is a contract for subclasses: parameters are available in doPreVisibleInit, and
    // both steps are finished when doInit runs.
    const std::vector<std::string> order = {"appReady", "readParameters", "doPreVisibleInit", "doInit"};
    EXPECT_EQ(app->calls, order);
    runtime->advance(1000);
    EXPECT_EQ(app->calls, order) << "later ticks run nothing";
    EXPECT_DOUBLE_EQ(app->doInitAt, 1);
}

TEST_F(mAppStartupTest, WithoutStageAtConstructionTheLoadTimerTicksEvery500msUntilTheStageIsThere) {
    // Made without launch, so there is no stage during construction and start-up depends on the
    // repeating load timer.
    auto app = std::make_shared<RecordingApp>();
    // Set by hand because no parameters have been read yet, and the warnings checked below need a
    // level that lets them through.
    app->m_traceLevel = mApp::kTraceVerbose;
    // One millisecond short of the first load tick. The ticks then fall at 500, 1000 and 1500: the
    // first two find no stage, and the third, after addChild, starts the application.
    runtime->advance(499);
    EXPECT_FALSE(log.contains("stage was null"));
    runtime->advance(1);
    EXPECT_EQ(log.count("WARNING: couldn't call preInit from timer callback because stage was null."), 1);
    runtime->advance(500);
    EXPECT_EQ(log.count("because stage was null"), 2);
    EXPECT_TRUE(app->calls.empty());
    stage().addChild(app);
    runtime->advance(500);
    EXPECT_EQ(app->count("doInit"), 1);
    EXPECT_EQ(log.count("WARNING WARNING: preInit called from timer callback. "), 1);
    // Four more periods of the load timer, none of which may start the application again.
    runtime->advance(2000);
    EXPECT_EQ(app->count("doInit"), 1);
    stage().removeChild(app.get());
}

TEST_F(mAppStartupTest, ReadyCheckRetriesEvery100msWithNoLoadTickInBetween) {
    auto app = mApp::launch<RecordingApp>(stage());
    // appReady refuses three times. It is asked at 1, 101, 201 and 301 ms, and the fourth answer
    // lets start-up go on, which gives the 301 and the four calls checked below.
    app->readyAnswersFalse = 3;
    app->m_traceLevel = mApp::kTraceVerbose;
    runtime->advance(1);
    EXPECT_EQ(app->count("doInit"), 0);
    EXPECT_EQ(log.count("preInit called from timer callback"), 1);
    // Brings the clock to 300, one millisecond before the third retry.
    runtime->advance(299);
    EXPECT_EQ(app->count("doInit"), 0);
    runtime->advance(1);
    EXPECT_EQ(app->count("doInit"), 1);
    EXPECT_DOUBLE_EQ(app->doInitAt, 301);
    EXPECT_EQ(app->appReadyCalls, 4);
    EXPECT_EQ(log.count("preInit called from timer callback"), 1) << "no load tick while retrying";
    runtime->advance(1000);
    EXPECT_EQ(app->count("doInit"), 1);
    EXPECT_EQ(app->appReadyCalls, 4);
}

TEST_F(mAppStartupTest, SetLoadingDoneThenSetLoaderRunsEachStepOnce) {
    auto app = mApp::launch<RecordingApp>(stage());
    auto loader = std::make_shared<FakeOuterLoader>();
    // Runs start-up only as far as doPreVisibleInit. doInit is held back until setLoader, so an
    // outer loader can announce that loading is done and start the movie later.
    app->setLoadingDone(loader);
    EXPECT_EQ(app->count("readParameters"), 1);
    EXPECT_EQ(app->count("doPreVisibleInit"), 1);
    EXPECT_EQ(app->count("doInit"), 0);
    EXPECT_EQ(loader->count("addChildLoader"), 1);
    ASSERT_EQ(loader->children.size(), 1u);
    // The loader keeps its children as weak references, so being listed there does not keep the
    // application alive.
    EXPECT_EQ(loader->children[0].lock(), app);
    EXPECT_EQ(app->loader(), loader);
    // Long enough for four load ticks. None of them may finish start-up, since from setLoadingDone
    // on that is up to the loader.
    runtime->advance(2000);
    EXPECT_EQ(app->count("doInit"), 0) << "load ticks in between do nothing";
    app->setLoader(loader);
    EXPECT_EQ(app->count("readParameters"), 1);
    EXPECT_EQ(app->count("doPreVisibleInit"), 1);
    EXPECT_EQ(app->count("doInit"), 1);
    // Both calls are repeated after start-up is complete. Each step remembers that it has run, so
    // the counts stay at one.
    app->setLoader(loader);
    app->setLoadingDone(loader);
    EXPECT_EQ(app->count("readParameters"), 1);
    EXPECT_EQ(app->count("doPreVisibleInit"), 1);
    EXPECT_EQ(app->count("doInit"), 1);
}

TEST_F(mAppStartupTest, EveryOrderOfTheLoaderCallsRunsEachStepAtMostOnce) {
    using Step = std::function<void(mApp&, const std::shared_ptr<OuterLoader>&)>;
    const Step done = [](mApp& a, const std::shared_ptr<OuterLoader>& l) { a.setLoadingDone(l); };
    const Step set = [](mApp& a, const std::shared_ptr<OuterLoader>& l) { a.setLoader(l); };
    // Includes each call alone, both orders and repeats, because the application cannot rely on
    // how a loader sequences its calls.
    const std::vector<std::vector<Step>> orders = {
        {set}, {done}, {set, done}, {done, set}, {set, set, done}, {done, done, set, done}};
    for (auto& order : orders) {
        auto app = mApp::launch<RecordingApp>(stage());
        auto loader = std::make_shared<FakeOuterLoader>();
        for (auto& step : order) {
            step(*app, loader);
            // Gives a pending first tick the chance to run between the calls, which is where a
            // step could be run twice.
            runtime->advance(5);
        }
        EXPECT_LE(app->count("readParameters"), 1);
        EXPECT_EQ(app->count("doPreVisibleInit"), 1);
        // An upper bound, because an order with setLoadingDone alone never reaches doInit. For the
        // same reason the order check below first tests that doInit is there.
        EXPECT_LE(app->count("doInit"), 1);
        auto pre = std::find(app->calls.begin(), app->calls.end(), "doPreVisibleInit");
        auto init = std::find(app->calls.begin(), app->calls.end(), "doInit");
        if (init != app->calls.end()) {
            EXPECT_LT(pre, init);
        }
        // Takes this application off the shared stage so that it does not take part in the next
        // round.
        stage().removeChild(app.get());
    }
}

TEST_F(mAppStartupTest, SetLoaderAloneStartsTheApplicationAndALoaderWithoutAddChildLoaderIsNotLinked) {
    auto app = mApp::launch<RecordingApp>(stage());
    auto loader = std::make_shared<FakeOuterLoader>();
    // Models a loader that does not offer addChildLoader. The application must still start, but it
    // gets no parent loader.
    loader->withAddChildLoader = false;
    app->setLoader(loader);
    EXPECT_EQ(app->count("doInit"), 1);
    EXPECT_EQ(loader->count("addChildLoader"), 0);
    // Progress is passed on only to a parent loader, and that link is made together with
    // addChildLoader. Calling setLoader alone does not earn the pings.
    app->fileLoaderMadeProgress();
    EXPECT_EQ(loader->pings, 0) << "not the parent loader";
}

TEST_F(mAppStartupTest, ALoaderCallMadeBeforeTheStageTakesEffectOnArrival) {
    auto app = std::make_shared<RecordingApp>();
    auto loader = std::make_shared<FakeOuterLoader>();
    // Without a stage both calls are only remembered; the empty call list below shows that no hook
    // ran.
    app->setLoadingDone(loader);
    app->setLoader(loader);
    EXPECT_TRUE(app->calls.empty());
    // Arrival on the stage replays the remembered calls inside addChild itself, so the checks
    // follow without a tick.
    stage().addChild(app);
    EXPECT_EQ(app->count("readParameters"), 1);
    EXPECT_EQ(app->count("doPreVisibleInit"), 1);
    EXPECT_EQ(app->count("doInit"), 1);
    // The link to the loader is made once per entry point and not guarded like the start-up steps,
    // so a loader has to accept the same child twice.
    EXPECT_EQ(loader->count("addChildLoader"), 2) << "each entry point links";
    runtime->advance(1000);
    EXPECT_EQ(app->count("doInit"), 1);
}

TEST_F(mAppStartupTest, PassLoaderToReelHandsTheOuterLoaderOn) {
    auto app = mApp::launch<RecordingApp>(stage());
    // Created without a stage on purpose, so that the handed-on loader has to wait.
    auto other = std::make_shared<RecordingApp>();
    app->passLoaderToReel(*other);
    EXPECT_EQ(other->loader(), nullptr) << "nothing without an outer loader";
    auto loader = std::make_shared<FakeOuterLoader>();
    app->setLoader(loader);
    app->passLoaderToReel(*other);
    EXPECT_EQ(other->loader(), nullptr) << "it takes effect once the movie is on the stage";
    // Arrival makes the waiting loader current and starts the second movie at once, just as a
    // direct setLoader call before the stage would.
    stage().addChild(other);
    EXPECT_EQ(other->loader(), loader);
    EXPECT_EQ(other->count("doInit"), 1);
}

TEST_F(mAppStartupTest, VersionTextGivesTheFourNumbersInOrder) {
    // Set before the application is made, because the text is taken apart during construction. The
    // word before the blank is the system; the numbers follow in the order 11, 2, 202, 235. The
    // second one lands in ver_majorRevision and only the third in ver_minorVersion, which is easy
    // to swap.
    rt::Capabilities::current().version = "WIN 11,2,202,235";
    auto app = std::make_shared<RecordingApp>();
    EXPECT_EQ(app->ver_osType, "WIN");
    EXPECT_EQ(app->ver_majorVersion, 11);
    EXPECT_EQ(app->ver_majorRevision, 2);
    EXPECT_EQ(app->ver_minorVersion, 202);
    EXPECT_EQ(app->ver_minorRevision, 235);
}

TEST_F(mAppStartupTest, ThisDesktopIsALinuxDesktopApplicationOnARecentRuntime) {
    auto app = std::make_shared<RecordingApp>();
    // The flags below depend on this player type, so it is checked first; a different value would
    // explain all the failures that follow.
    EXPECT_EQ(rt::Capabilities::current().playerType, "Desktop");
    EXPECT_TRUE(app->isDesktop);
    EXPECT_TRUE(app->isApp);
    EXPECT_TRUE(app->isLinux);
    EXPECT_FALSE(app->isMacOS);
    EXPECT_FALSE(app->isMobile);
    EXPECT_FALSE(app->isAndroid);
    EXPECT_FALSE(app->isIOS);
    EXPECT_FALSE(app->isMonolithic);
    EXPECT_GE(app->ver_majorVersion, 10);
}

TEST_F(mAppStartupTest, AndroidProfilesAreMobileAndNotDesktop) {
    for (auto p : {rt::DeviceProfile::AndroidPhone, rt::DeviceProfile::AndroidTablet, rt::DeviceProfile::DualScreen}) {
        // Replaces the process-wide capabilities before each construction, since the flags are
        // worked out once per application.
        rt::Capabilities::current() = rt::Capabilities::forProfile(p);
        auto app = std::make_shared<RecordingApp>();
        EXPECT_TRUE(app->isAndroid);
        EXPECT_TRUE(app->isMobile);
        EXPECT_FALSE(app->isApp);
        EXPECT_FALSE(app->isDesktop);
        EXPECT_FALSE(app->isLinux) << "the Linux check is only for desktops";
        EXPECT_FALSE(app->isMonolithic);
    }
}

TEST_F(mAppStartupTest, IosProfilesAreMobileAndMonolithic) {
    // isMonolithic is what separates these profiles from the Android ones above; both kinds are
    // mobile and not desktop.
    for (auto p : {rt::DeviceProfile::IPhone, rt::DeviceProfile::IPad}) {
        rt::Capabilities::current() = rt::Capabilities::forProfile(p);
        auto app = std::make_shared<RecordingApp>();
        EXPECT_TRUE(app->isIOS);
        EXPECT_TRUE(app->isMobile);
        EXPECT_TRUE(app->isMonolithic);
        EXPECT_FALSE(app->isDesktop);
    }
    // "iPhone" in the system name alone is enough.
    rt::Capabilities::current() = rt::Capabilities::forProfile(rt::DeviceProfile::Desktop);
    // An unrelated manufacturer on top of the desktop profile leaves the system name as the only
    // hint of iOS.
    rt::Capabilities::current().manufacturer = "Someone";
    rt::Capabilities::current().os = "iPhone OS 12";
    auto app = std::make_shared<RecordingApp>();
    EXPECT_TRUE(app->isIOS);
    EXPECT_TRUE(app->isMonolithic);
}

TEST_F(mAppStartupTest, MacSystemNameGivesAMacDesktop) {
    // Only the manufacturer and system name change. The player type stays, so the desktop flags
    // remain set and just the system flag moves from Linux to Mac.
    rt::Capabilities::current().manufacturer = "Adobe Macintosh";
    rt::Capabilities::current().os = "Mac OS 10.13";
    auto app = std::make_shared<RecordingApp>();
    EXPECT_TRUE(app->isMacOS);
    EXPECT_TRUE(app->isApp);
    EXPECT_TRUE(app->isDesktop);
    EXPECT_FALSE(app->isLinux);
}

TEST_F(mAppStartupTest, AnotherPlayerTypeLeavesEveryFlagFalse) {
    // The system name is left alone, yet isLinux is false too: without a known player type the
    // finer checks are not reached.
    rt::Capabilities::current().playerType = "PlugIn";
    auto app = std::make_shared<RecordingApp>();
    for (bool f : {app->isAndroid, app->isIOS, app->isMonolithic, app->isApp, app->isDesktop, app->isMobile,
                   app->isLinux, app->isMacOS})
        EXPECT_FALSE(f);
}

TEST_F(mAppStartupTest, ScreenSizeIsTurnedToLandscape) {
    // Portrait values, with the height larger than the width. They are swapped, so screenWidth is
    // the longer side: 750 x 1334 becomes 1334 x 750.
    rt::Capabilities::current().screenResolutionX = 750;
    rt::Capabilities::current().screenResolutionY = 1334;
    auto app = std::make_shared<RecordingApp>();
    EXPECT_EQ(app->screenWidth, 1334);
    EXPECT_EQ(app->screenHeight, 750);
}

TEST_F(mAppStartupTest, NoScaleStageGivesTheDesignSizeAndRootLayerOfTheStage) {
    stage().setScaleMode(rt::ScaleMode::NoScale);
    // Under NoScale one design unit is one stage pixel, so start-up copies the stage size into
    // DWIDTH and DHEIGHT and gives the root layer the same size.
    stage().setStageSize(1024, 768);
    auto app = mApp::launch<RecordingApp>(stage());
    runtime->advance(1);
    EXPECT_EQ(app->DWIDTH, 1024);
    EXPECT_EQ(app->DHEIGHT, 768);
    ASSERT_NE(app->display, nullptr);
    EXPECT_EQ(app->display->getWidth(), 1024);
    EXPECT_EQ(app->display->getHeight(), 768);
    EXPECT_EQ(app->display->parent(), app.get());
}

TEST_F(mAppStartupTest, OtherScaleModesTakeTheAuthoredSize) {
    stage().setScaleMode(rt::ScaleMode::ShowAll);
    stage().setStageSize(1024, 768);
    auto app = mApp::launch<RecordingApp>(stage());
    // Must come before the first tick, when the design size is fixed. The stage's 1024 x 768 is
    // ignored because this scale mode stretches the authored area to fit.
    app->setAuthoredSize(760, 540);
    runtime->advance(1);
    EXPECT_EQ(app->DWIDTH, 760);
    EXPECT_EQ(app->DHEIGHT, 540);
}

TEST_F(mAppStartupTest, StageResizeUnderNoScaleFollowsTheStageAndCallsTheHook) {
    struct App : RecordingApp {
        int resized = 0;
        void stageResized(rt::Event&) override { resized++; }
    };
    stage().setScaleMode(rt::ScaleMode::NoScale);
    stage().setStageSize(800, 600);
    auto app = mApp::launch<App>(stage());
    runtime->advance(1);
    // The change reaches the application during this call, so the new size and the hook count can
    // be checked without advancing the clock.
    stage().setStageSize(900, 700);
    EXPECT_EQ(app->DWIDTH, 900);
    EXPECT_EQ(app->DHEIGHT, 700);
    EXPECT_EQ(app->resized, 1);
    // From here a resize only changes the scaling. The design size keeps 900 x 700 and the hook is
    // not called, so the count stays at 1.
    stage().setScaleMode(rt::ScaleMode::ShowAll);
    stage().setStageSize(1000, 800);
    EXPECT_EQ(app->DWIDTH, 900) << "show-all leaves the design size";
    EXPECT_EQ(app->resized, 1);
}

// ---------------------------------------------------------------- tracking

class Plain : public DisposeIFace {
public:
    // Records whether teardown called it. The class is neither a timer nor a sprite, which makes
    // it the case that the default objCleanup does not know.
    void dispose() override { disposed = true; }
    bool disposed = false;
};

// An entry whose cleanup removes itself and an older entry.
class Cascade : public mTimer {
public:
    Cascade(mApp* app, DisposeIFace* other)
        : mTimer(1000, true, SimpleCallback([](double) {}), nullptr), app_(app), other_(other) {}
    void dispose() override {}
    mApp* app_;
    DisposeIFace* other_;
};

TEST_F(mAppStartupTest, TeardownCleansUpWhatIsLeftInTheTrackingList) {
    auto app = mApp::launch<RecordingApp>(stage());
    rt::HostParameters p;
    // Tracking is off until readParameters has seen this, so the table is set before the tick that
    // follows.
    p.set("trackObjects", "true");
    p.set("traceLevel", "5");
    rt::HostParameters::setCurrent(p);
    runtime->advance(1);
    ASSERT_TRUE(app->m_trackObjects);
    int ticks = 0;
    // Not given the application, so it is not tracked by itself and is added by hand below. The
    // list holds plain pointers, and a tracked object has to outlive its entry.
    mTimer timer(100, true, mTimer::SimpleCallback([&](double) { ticks++; }), nullptr);
    Plain plain;
    ASSERT_NE(app->display, nullptr);
    EXPECT_EQ(app->getTrackObjectsLength(), 1u) << "the root layer is a tracked sprite";
    // Enters the tracking list by being made with the application, unlike the timer and the plain
    // object. Together with the root layer that gives the four entries counted below.
    auto sprite = mSprite::make<mSprite>(7, app.get());
    sprite->setParent(app->display.get());
    app->addObjectToTrack(&timer);
    app->addObjectToTrack(&plain);
    EXPECT_EQ(app->getTrackObjectsLength(), 4u);
    app->dispose();
    EXPECT_EQ(app->display, nullptr);
    // Of the four entries the root layer took itself out while it was being disposed. The sprite,
    // the timer and the plain object remain, and each is reported once.
    EXPECT_EQ(log.count("WARNING Object left in track array: "), 3) << "the root layer left by itself";
    EXPECT_TRUE(log.contains("Object left in track array: mSprite "));
    EXPECT_TRUE(log.contains(": Do not know how to cleanup: "));
    EXPECT_TRUE(sprite->isDisposed());
    // An object of an unknown kind is reported but not disposed. Its entry is dropped all the
    // same, so the list ends up empty.
    EXPECT_FALSE(plain.disposed);
    EXPECT_EQ(app->getTrackObjectsLength(), 0u);
    // A running timer would have ticked five times in this span.
    runtime->advance(500);
    EXPECT_EQ(ticks, 0) << "the timer was cancelled";
}

TEST_F(mAppStartupTest, TeardownSkipsEntriesThatAnEarlierCleanupRemoved) {
    struct App : RecordingApp {
        // Replaces the real cleanup with a record of the visits. On reaching first it also takes
        // second out, as happens when disposing one object disposes another that it owns.
        void objCleanup(DisposeIFace* o) override {
            cleaned.push_back(o);
            if (o == first) removeObjectFromTrack(second);  // disposing one entry removes another
            removeObjectFromTrack(o);
        }
        DisposeIFace* first = nullptr;
        DisposeIFace* second = nullptr;
        std::vector<DisposeIFace*> cleaned;
    };
    auto app = mApp::launch<App>(stage());
    rt::HostParameters p;
    p.set("trackObjects", "1");
    rt::HostParameters::setCurrent(p);
    runtime->advance(1);
    Plain a, b, c;
    app->addObjectToTrack(&a);
    app->addObjectToTrack(&b);
    app->addObjectToTrack(&c);
    // The walk goes from the newest entry to the oldest, so c comes first and removes b before its
    // turn. Then a is visited, giving c and a in the record. A walk over a stale copy of the list
    // would have handed out b, which in real use may already be gone.
    app->first = &c;
    app->second = &b;
    app->dispose();
    ASSERT_EQ(app->cleaned.size(), 2u);
    EXPECT_EQ(app->cleaned[0], &c);
    EXPECT_EQ(app->cleaned[1], &a);
    EXPECT_EQ(app->getTrackObjectsLength(), 0u);
}

TEST_F(mAppStartupTest, AnErrorInCleanupIsTracedAndTheWalkGoesOn) {
    struct App : RecordingApp {
        // Does not remove the entry itself, so the walk has to advance on its own instead of
        // waiting for the list to shrink.
        void objCleanup(DisposeIFace* o) override {
            cleaned++;
            if (o == bad) throw std::runtime_error("boom");
        }
        DisposeIFace* bad = nullptr;
        int cleaned = 0;
    };
    auto app = mApp::launch<App>(stage());
    rt::HostParameters p;
    p.set("trackObjects", "true");
    rt::HostParameters::setCurrent(p);
    runtime->advance(1);
    Plain a, b;
    app->addObjectToTrack(&a);
    app->addObjectToTrack(&b);
    // b was added last and is cleaned up first. The failure therefore happens before a is reached,
    // and the count of two proves that the walk continued.
    app->bad = &b;
    app->dispose();
    EXPECT_EQ(app->cleaned, 2);
    EXPECT_TRUE(log.contains("Error in objCleanup: boom"));
}

TEST_F(mAppStartupTest, RemovingAnUntrackedObjectTracesAndWithTrackingOffDoesNothing) {
    auto app = mApp::launch<RecordingApp>(stage());
    Plain a, never;
    app->m_traceLevel = 5;
    // No tick has run and no parameter was given, so tracking is still off and the call is
    // ignored.
    app->addObjectToTrack(&a);
    EXPECT_EQ(app->getTrackObjectsLength(), 0u) << "tracking off: nothing tracked";
    // With tracking off even an unknown object is passed over silently. The same call is a traced
    // mistake once tracking is on, as shown below.
    app->removeObjectFromTrack(&never);
    EXPECT_FALSE(log.contains("Cannot remove object"));
    app->m_trackObjects = true;
    app->addObjectToTrack(&a);
    app->removeObjectFromTrack(&never);
    EXPECT_TRUE(log.contains(": Cannot remove object from tracking array: "));
    EXPECT_EQ(app->getTrackObjectsLength(), 1u);
    // Another way to take an entry out, with the same effect on the list as removeObjectFromTrack.
    app->forgetTrackedObject(&a);
    EXPECT_EQ(app->getTrackObjectsLength(), 0u);
}

TEST_F(mAppStartupTest, ObjectsMadeBeforeTheParametersAreReadAreNotTracked) {
    rt::HostParameters p;
    p.set("trackObjects", "true");
    rt::HostParameters::setCurrent(p);
    auto app = mApp::launch<RecordingApp>(stage());
    Plain early;
    // Dropped, not queued: switching tracking on later does not bring it back. Teardown will not
    // report objects made this early.
    app->addObjectToTrack(&early);
    runtime->advance(1);
    ASSERT_TRUE(app->m_trackObjects);
    EXPECT_EQ(app->getTrackObjectsLength(), 1u) << "only the root layer, made after the parameters";
    // The list stores interface pointers. The cast compares like with like, since the interface
    // part of an object may lie at a different address than the object itself.
    EXPECT_EQ(app->m_trackObjectArr[0], static_cast<DisposeIFace*>(app->display.get()));
}

// ---------------------------------------------------------------- misc

TEST_F(mAppStartupTest, ProfileTracesTheClockAndTheDifference) {
    auto app = mApp::launch<RecordingApp>(stage());
    app->m_traceLevel = 5;
    runtime->advance(40);
    // The number in brackets is the time since the previous reading: 40 - 0 = 40 here and 65 - 40
    // = 25 for the second call.
    app->Profile("a");
    runtime->advance(25);
    app->Profile("b");
    EXPECT_TRUE(log.contains(": =-=-=- a at 40 (40) ")) << "the previous reading is 0 at first";
    EXPECT_TRUE(log.contains(": =-=-=- b at 65 (25) "));
}

TEST_F(mAppStartupTest, ContextMenuItemsCallOnMenuItemAndOpeningTheMenuIsADeactivation) {
    struct App : RecordingApp {
        std::vector<std::string> items;
        int outs = 0;
        void onMenuItem(const std::string& c) override { items.push_back(c); }
        void onMouseOut() override { outs++; }
    };
    auto app = mApp::launch<App>(stage());
    // The menu is only created during start-up, so this item is dropped and not added later; the
    // empty list below confirms it.
    app->addContextMenuItem("before");  // no menu yet: nothing
    runtime->advance(1);
    auto& menu = stage().contextMenu();
    EXPECT_TRUE(menu.builtInItemsHidden);
    EXPECT_TRUE(menu.customItems.empty());
    app->addContextMenuItem("About");
    ASSERT_EQ(menu.customItems.size(), 1u);
    EXPECT_EQ(menu.customItems[0].caption, "About");
    EXPECT_FALSE(menu.customItems[0].separatorBefore);
    EXPECT_TRUE(menu.customItems[0].enabled);
    EXPECT_TRUE(menu.customItems[0].visible);
    menu.select(0);
    EXPECT_EQ(app->items, std::vector<std::string>{"About"});
    // While the menu is open the application no longer gets the mouse, so opening it is treated as
    // the pointer leaving and ends in onMouseOut.
    menu.notifyOpened();
    EXPECT_EQ(app->outs, 1);
    // After teardown the same two actions are repeated. The counts must stay at 1, because a
    // listener left on the stage's menu would still call into this application.
    app->cleanupApp();
    menu.select(0);
    menu.notifyOpened();
    EXPECT_EQ(app->items.size(), 1u) << "listeners removed at teardown";
    EXPECT_EQ(app->outs, 1);
}

TEST_F(mAppStartupTest, DefaultOnMenuItemWarns) {
    auto app = mApp::launch<RecordingApp>(stage());
    runtime->advance(1);
    app->m_traceLevel = 5;
    app->addContextMenuItem("Help");
    stage().contextMenu().select(0);
    EXPECT_TRUE(log.contains("WARNING Context menu item 'Help' was selected, but not handled. "));
}

TEST_F(mAppStartupTest, AFailingContextMenuIsTracedAndStartUpGoesOn) {
    struct App : RecordingApp {
        // Stands for a platform where the menu cannot be made. The error is caught during
        // start-up, so doInit still runs.
        rt::ContextMenu* createContextMenu() override { throw std::runtime_error("no menu here"); }
    };
    rt::HostParameters p;
    p.set("traceLevel", "2");
    rt::HostParameters::setCurrent(p);
    auto app = mApp::launch<App>(stage());
    runtime->advance(1);
    EXPECT_EQ(app->count("doInit"), 1);
    EXPECT_TRUE(log.contains("ERROR Unable to create the context menu"));
    EXPECT_TRUE(log.contains("runtime versions"));
    // After the failure there is no menu to add to, and the call does nothing, just as it does
    // before start-up.
    app->addContextMenuItem("x");
    EXPECT_TRUE(stage().contextMenu().customItems.empty());
}

TEST_F(mAppStartupTest, AnApplicationDestroyedWithoutTeardownLeavesNoListenersBehind) {
    {
        // The block ends the life of the application: removeChild drops the stage's hold and the
        // closing brace the last reference. Neither dispose nor cleanupApp is called, so the
        // destructor alone has to remove the listeners.
        auto app = mApp::launch<RecordingApp>(stage());
        runtime->advance(1);
        app->addContextMenuItem("Item");
        // Makes sure that a listener was there to begin with; otherwise the checks after the block
        // would pass without proving anything.
        ASSERT_TRUE(stage().hasEventListener(rt::ev::KEY_DOWN));
        stage().removeChild(app.get());
    }
    for (const char* type : {rt::ev::RESIZE, rt::ev::DEACTIVATE, rt::ev::KEY_DOWN, rt::ev::KEY_UP,
                             rt::ev::MOUSE_MOVE, rt::ev::MOUSE_UP, rt::ev::MOUSE_DOWN, rt::ev::MOUSE_LEAVE})
        EXPECT_FALSE(stage().hasEventListener(type)) << type;
    EXPECT_FALSE(stage().contextMenu().hasEventListener(rt::ev::MENU_SELECT));
    // An item may stay in the menu, but its callback must be empty, since it would otherwise lead
    // to the destroyed application.
    for (auto& item : stage().contextMenu().customItems) EXPECT_FALSE(item.onSelect) << item.caption;
    // Nothing is left that would reach the gone application.
    stage().inputKeyDown(65, 'a');
    // Raises real events as well as checking the listener tables. A forgotten handler would run
    // here on a destroyed object, which a memory checker or a crash would reveal.
    stage().inputMouseDown(1, 1);
    stage().setStageSize(300, 200);
    rt::Event deactivate(rt::ev::DEACTIVATE);
    runtime->broadcast(deactivate);
    stage().contextMenu().notifyOpened();
    stage().contextMenu().select(0);
    runtime->stepFrames(2);
}

TEST_F(mAppStartupTest, ActivityFlag) {
    auto app = std::make_shared<RecordingApp>();
    // An application counts as active from construction on; no stage or start-up is needed for the
    // flag.
    EXPECT_TRUE(app->isActive());
    app->suspend();
    EXPECT_FALSE(app->isActive());
    app->resume();
    EXPECT_TRUE(app->isActive());
}

TEST_F(mAppStartupTest, InvokeBringsTheWindowToTheFront) {
    auto app = mApp::launch<RecordingApp>(stage());
    int fronts = 0;
    stage().window().onOrderToFront = [&] { fronts++; };
    // Sent without a tick first, so the listener has to be in place as soon as launch returns.
    rt::NativeApplication::instance().notifyInvoked({"a"});
    EXPECT_GE(fronts, 1);
    // The callback refers to the local counter, which ends with this test while the window may be
    // used again, so it is taken off here.
    stage().window().onOrderToFront = nullptr;
}

TEST_F(mAppStartupTest, ADestroyedApplicationNoLongerHearsInvoke) {
    auto& native = rt::NativeApplication::instance();
    // The native application object is shared by the whole process and may have other listeners.
    // The test therefore compares with the state found here instead of expecting none.
    const bool before = native.hasEventListener(rt::ev::INVOKE);
    {
        auto app = mApp::launch<RecordingApp>(stage());
        ASSERT_TRUE(native.hasEventListener(rt::ev::INVOKE));
        stage().removeChild(app.get());
    }
    EXPECT_EQ(native.hasEventListener(rt::ev::INVOKE), before);
    native.notifyInvoked({"a"});  // reaches nothing that is gone
}

TEST_F(mAppStartupTest, FileLoaderIsMadeOnFirstReadAndReplaced) {
    int made = 0;
    // The factory belongs to the class, not to one application, and is asked only when a loader is
    // first read. Counting its calls shows when that happens.
    mApp::setFileLoaderFactory([&](mApp&) {
        made++;
        auto l = std::make_shared<StandInFileLoader>();
        l->id = made;
        return l;
    });
    auto app = std::make_shared<RecordingApp>();
    auto first = app->m_fileLoader();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app->m_fileLoader(), first);
    EXPECT_EQ(made, 1);
    // Setting null means "make a new one on the next read", not "have none", so m_fileLoader()
    // does not return null afterwards.
    app->set_m_fileLoader(nullptr);
    EXPECT_EQ(std::static_pointer_cast<StandInFileLoader>(app->m_fileLoader())->id, 2)
        << "the next read asks again";
    auto mine = std::make_shared<StandInFileLoader>();
    // A loader set from outside is returned as it is, without a call to the factory.
    app->set_m_fileLoader(mine);
    EXPECT_EQ(app->m_fileLoader(), mine);
}

TEST_F(mAppStartupTest, DebugConsoleSwitchesOnTheFileLoadersFailureInjection) {
    rt::HostParameters p;
    p.set("debugConsole", "true");
    rt::HostParameters::setCurrent(p);
    auto app = mApp::launch<RecordingApp>(stage());
    runtime->advance(1);
    EXPECT_TRUE(app->m_console);
    EXPECT_TRUE(app->fileLoaderFailureInjection());
    // Empties the table so that debugConsole is gone for the next application. That one is also
    // read before any tick, so failure injection must be off from construction on.
    rt::HostParameters::setCurrent({});
    EXPECT_FALSE(mApp::launch<RecordingApp>(stage())->fileLoaderFailureInjection());
}

}  // namespace
