// The art loader: class spaces, instances built on their first frame,
// timelines, bitmaps and sounds, unloading.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>

#include "ArtTestUtil.h"
#include "platform/art/ArtMovie.h"
#include "platform/art/ArtText.h"
#include "platform/art/PictureBudget.h"
#include "platform/art/VectorArt.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"

using namespace arttest;
using rt::ArtMovie;
namespace fs = std::filesystem;

namespace {

// Shares the compiled bytes of the test movie in two editions among the tests, while each test
// loads its own ArtMovie from them. Unloading a movie in one test therefore leaves the others
// alone.
class ArtMovieTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the source is compiled twice in total and
    // not twice per test.
    static void SetUpTestSuite() {
        standard_ = std::make_unique<rt::art::Bytes>(compileFile(sourcePath("art/test/test.xml"), "standard"));
        large_ = std::make_unique<rt::art::Bytes>(compileFile(sourcePath("art/test/test.xml"), "large"));
    }
    static void TearDownTestSuite() {
        standard_.reset();
        large_.reset();
    }
    // Reports a failed load but still returns null, since ASSERT cannot be used in a function with
    // a result. Callers that go on to use the movie assert on it themselves.
    std::shared_ptr<ArtMovie> load(const rt::art::Bytes& b, const std::string& label = "reeltest.reel") {
        std::string err;
        auto m = ArtMovie::load(b.data(), b.size(), label, &err);
        EXPECT_TRUE(m) << err;
        return m;
    }
    // Null until SetUpTestSuite has run. Tests must only read the bytes, as the later tests load
    // from the same ones.
    static inline std::unique_ptr<rt::art::Bytes> standard_;
    static inline std::unique_ptr<rt::art::Bytes> large_;
    // Built anew for each test along with the fixture object. Time comes from a manual clock, so
    // frames pass when a test calls stepFrames and not with real time.
    rt::Runtime runtime_{std::make_unique<rt::ManualClock>()};
};

// Follows a dotted path such as "caption_mc.button_txt" from the parent. Gives null for a null
// parent or one that is no container, so a test can check the result alone.
rt::DisplayObjectPtr child(const rt::DisplayObjectPtr& parent, const std::string& path) {
    auto c = std::dynamic_pointer_cast<rt::Container>(parent);
    return c ? c->getChildByPath(path) : nullptr;
}

}  // namespace

TEST_F(ArtMovieTest, ReportsTheAuthoredStageAndExportedNames) {
    auto m = load(*standard_);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->width(), 760);
    EXPECT_EQ(m->height(), 540);
    EXPECT_EQ(m->frameRate(), 24);
    EXPECT_EQ(m->edition(), "standard");
    EXPECT_EQ(m->rootClass(), "TestRoot");
    auto l = load(*large_);
    EXPECT_EQ(l->width(), 1024);
    EXPECT_EQ(l->edition(), "large");
    // Names of several kinds, among them clips, a drawing (star), a bitmap (prtSpark) and a sound
    // (sndClick): hasDefinition answers alike for them.
    for (const char* n : {"TestButton", "TimelineClip", "star", "prtSpark", "sndClick", "cardQh", "signDE"})
        EXPECT_TRUE(m->hasDefinition(n)) << n;
    // Symbols that are only placed, and names that do not exist, give null.
    for (const char* n : {"onFace", "maskOval", "__holder", "TestRoot", "nothing", ""}) {
        // TestRoot is refused here although rootClass() reports it: the root is not an exported
        // definition and is built through createRoot() below.
        EXPECT_FALSE(m->hasDefinition(n)) << n;
        EXPECT_FALSE(m->getClass(n)) << n;
        EXPECT_FALSE(m->create(n)) << n;
    }
    // The name exists in these three calls but is of another kind, and the typed creators answer
    // that with null, not with an object of the wrong type.
    EXPECT_FALSE(m->createClip("star"));        // a drawing, not a clip
    EXPECT_FALSE(m->createBitmapData("star"));  // not a bitmap
    EXPECT_FALSE(m->soundBytes("prtSpark"));
    auto root = m->createRoot();
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->getChildByName("timeline_mc"));
    auto names = m->definitionNames();
    // An exported name must be listed once, or a caller that builds each name in the list would
    // build it twice.
    EXPECT_EQ(std::count(names.begin(), names.end(), "TestButton"), 1);
}

TEST_F(ArtMovieTest, AButtonIsBuiltWithAllItsStateChildren) {
    auto m = load(*standard_);
    auto b = m->createClip("TestButton");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->className(), "TestButton");
    EXPECT_EQ(b->currentFrame(), 1);
    // The children for all states exist at once from frame 1, so code can look any of them up
    // without moving the playhead.
    for (const char* s : {"nor", "ovr", "sel", "dis", "norOn_mc", "ovrOn", "selOn", "disOn_mc", "caption_mc"})
        EXPECT_TRUE(b->getChildByName(s)) << s;
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::VectorArt>(b->getChildByName("nor")));
    auto on = std::dynamic_pointer_cast<rt::MovieClip>(b->getChildByName("norOn_mc"));
    ASSERT_TRUE(on);
    // The nested clip has been built together with its parent, down to its own children.
    EXPECT_TRUE(on->getChildByName("lamp_mc"));
    EXPECT_NE(on->className(), "onFace") << "an unexported symbol has no class name of its own";
    // Placement values.
    EXPECT_EQ(b->getChildByName("sel")->y(), -19);
    EXPECT_EQ(b->getChildByName("selOn")->y(), 1);
    // The caption field, its key, its place in the caption clip.
    auto caption = child(b, "caption_mc.button_txt");
    ASSERT_TRUE(caption);
    EXPECT_EQ(rt::artTextKey(*caption), "IDS_PDOK_MBTN");
    EXPECT_EQ(caption->x(), -60);
    // Children are in layer order, bottom first.
    EXPECT_EQ(b->getChildIndex(b->getChildByName("nor").get()), 0);
    // The nine children take indices 0 to 8, so 8 is the top: the caption is drawn over the state
    // children.
    EXPECT_EQ(b->getChildIndex(b->getChildByName("caption_mc").get()), 8);
}

TEST_F(ArtMovieTest, DescribesSymbolsWithoutBuildingThem) {
    auto m = load(*standard_);
    auto t = m->describe("TimelineClip");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, rt::art::SymbolKind::Clip);
    EXPECT_EQ(t->frames, 20);
    ASSERT_EQ(t->labels.size(), 3u);
    // Labels come with their frames. The third and last of them sits on the clip's final frame,
    // 20.
    EXPECT_EQ(t->labels[2], (rt::FrameLabel{"labE", 20}));
    std::vector<std::string> names;
    // Joining name and first frame lets one comparison check the set, the order and the frames.
    // star_mc is removed on frame 18 and placed again on 19, yet it is listed once, under its
    // first frame.
    for (const auto& c : t->children) names.push_back(c.name + "@" + std::to_string(c.firstFrame));
    EXPECT_EQ(names, (std::vector<std::string>{"bg_mc@1", "star_mc@1", "mask_mc@1", "spark@5"}));
    EXPECT_EQ(t->children[3].kind, rt::art::SymbolKind::Bitmap);
    auto b = m->describe("TestButton");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->role, rt::art::ClipRole::Button);
    EXPECT_EQ(b->children.size(), 9u);
    EXPECT_EQ(m->describe("sndClick")->kind, rt::art::SymbolKind::Sound);
    // An unexported symbol cannot be described by name, just as it cannot be created by name.
    EXPECT_FALSE(m->describe("onFace"));
    EXPECT_EQ(m->liveClipCount(), 0u) << "describing builds nothing";
}

TEST_F(ArtMovieTest, HoldersAndFreeTextNames) {
    auto m = load(*standard_);
    auto s = m->createClip("StillClip");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->isPlaying()) << "autoplay off";
    EXPECT_EQ(s->totalFrames(), 3);
    // Instance names must come through letter for letter, whatever their form: digits, a leading
    // underscore, or a word like Null.
    for (const char* n : {"play_mBtn", "county1mBtn", "node_mc", "volNull_mc", "h1", "_txt", "Null_mc"})
        EXPECT_TRUE(s->getChildByName(n)) << n;
    auto holder = std::dynamic_pointer_cast<rt::MovieClip>(s->getChildByName("node_mc"));
    ASSERT_TRUE(holder);
    // A holder is a real clip without children that carries its placement, here x 380, so code has
    // a positioned place to put things in.
    EXPECT_EQ(holder->numChildren(), 0);
    EXPECT_EQ(holder->x(), 380);
    auto empty = m->createClip("EmptyHolder");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->numChildren(), 0);
    // Three levels: a nest, its body, the body's button.
    auto nest = m->createClip("dlgNest");
    ASSERT_TRUE(child(nest, "winDlg_mc.ok_mBtn.nor"));
}

TEST_F(ArtMovieTest, TimelineInterpolatesBetweenKeys) {
    auto m = load(*standard_);
    auto clip = m->createClip("TimelineClip");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->totalFrames(), 20);
    ASSERT_EQ(clip->currentLabels().size(), 3u);
    EXPECT_EQ(clip->frameOfLabel("labMid"), 10);
    // This pointer is kept for the whole test: it is compared with the child found on later
    // frames, and keeping it alive means that a new child cannot reuse its address.
    auto star = clip->getChildByName("star_mc");
    ASSERT_TRUE(star);
    EXPECT_EQ(star->alpha(), 0);
    // The fields rm and ro are the red multiplier and red offset of the colour transform. The
    // value in scale is compared with scaleX.
    struct Expect {
        int frame;
        double x, y, alpha, rotation, scale, rm, ro;
    };
    // Frames 1..11: linear from (0,0) to (100,50); 11..15 eased out to x 200.
    const Expect table[] = {
        {1, 0, 0, 0, 0, 1, 1, 0},
        {6, 50, 25, 0.5, 45, 1.5, 0.75, 50},
        {11, 100, 50, 1, 90, 2, 0.5, 100},
        {13, 175, 50, 1, 90, 2, 0.5, 100},  // t = 0.5 eased by 100 -> 0.75
        {15, 200, 50, 1, 90, 2, 0.5, 100},
        {17, 200, 50, 1, 90, 2, 0.5, 100},
    };
    // Frame 6 is 5 of the 10 steps from key 1 to key 11, so t is 0.5: x is 50, rotation 45 and
    // scale 1 + 0.5 * (2 - 1) = 1.5. Frame 13 is 2 of the 4 steps from 11 to 15; its t of 0.5 is
    // eased to 0.75, so x is 100 + 0.75 * 100 = 175. From 15 to 17 the key holds.
    for (const Expect& e : table) {
        clip->gotoAndStop(e.frame);
        auto s = clip->getChildByName("star_mc");
        ASSERT_TRUE(s) << e.frame;
        // Keys change the properties of one object and do not replace it, so a reference taken by
        // code on frame 1 is still the shown child on frame 17.
        EXPECT_EQ(s, star) << "the same child from key to key, frame " << e.frame;
        EXPECT_NEAR(s->x(), e.x, 1e-9) << e.frame;
        EXPECT_NEAR(s->y(), e.y, 1e-9) << e.frame;
        EXPECT_NEAR(s->alpha(), e.alpha, 1e-9) << e.frame;
        EXPECT_NEAR(s->rotation(), e.rotation, 1e-9) << e.frame;
        EXPECT_NEAR(s->scaleX(), e.scale, 1e-9) << e.frame;
        EXPECT_NEAR(s->colorTransform().redMultiplier, e.rm, 1e-9) << e.frame;
        EXPECT_NEAR(s->colorTransform().redOffset, e.ro, 1e-9) << e.frame;
    }
    // An empty key removes the child; a new key brings a new one.
    clip->gotoAndStop(18);
    EXPECT_FALSE(clip->getChildByName("star_mc"));
    clip->gotoAndStop(19);
    auto again = clip->getChildByName("star_mc");
    ASSERT_TRUE(again);
    // Frame 18 ended the life of the first child on the timeline, so the key on 19 may not bring
    // it back with whatever state it had.
    EXPECT_NE(again, star);
    EXPECT_EQ(again->blendMode(), rt::BlendMode::Multiply);
    // A tint of half strength keeps half of the source colour (multiplier 0.5) and adds half of
    // the tint's red: 0xE8 is 232, so the offset is 116.
    EXPECT_NEAR(again->colorTransform().redOffset, 0xE8 * 0.5, 1e-9);
    EXPECT_NEAR(again->colorTransform().redMultiplier, 0.5, 1e-9);
    // Going back rebuilds the earlier state.
    clip->gotoAndStop("labA");
    // What a frame shows must not depend on the way there: coming back from 19, the child exists
    // again with the x of the first key.
    ASSERT_TRUE(clip->getChildByName("star_mc"));
    EXPECT_EQ(clip->getChildByName("star_mc")->x(), 0);
}

TEST_F(ArtMovieTest, ChildrenComeAndGoWithTheirKeysWithFiltersMasksAndBlends) {
    auto m = load(*standard_);
    auto clip = m->createClip("TimelineClip");
    // Its layer has no key before frame 5, so nothing stands in for the child until then.
    EXPECT_FALSE(clip->getChildByName("spark"));
    clip->gotoAndStop(5);
    auto spark = clip->getChildByName("spark");
    ASSERT_TRUE(spark);
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::Bitmap>(spark));
    EXPECT_EQ(spark->blendMode(), rt::BlendMode::Add);
    // The order of the filters is part of the result, as each works on the output of the one
    // before. Here the glow comes first and the blur second.
    ASSERT_EQ(spark->filters().size(), 2u);
    EXPECT_TRUE(std::holds_alternative<rt::GlowFilter>(spark->filters()[0]));
    EXPECT_EQ(std::get<rt::GlowFilter>(spark->filters()[0]).color, 0xFFD23Fu);
    // std::get throws if the variant holds another filter type, which also fails the test.
    EXPECT_EQ(std::get<rt::BlurFilter>(spark->filters()[1]).blurY, 3);
    // It sits above the other layers' children.
    EXPECT_EQ(clip->getChildIndex(spark.get()), clip->numChildren() - 1);
    clip->gotoAndStop(8);
    // The bitmap has gone by frame 8 while the children of the other layers stay.
    EXPECT_FALSE(clip->getChildByName("spark"));
    // The shadow of the back layer, the mask of the mover layer.
    auto bg = clip->getChildByName("bg_mc");
    ASSERT_EQ(bg->filters().size(), 1u);
    EXPECT_NEAR(std::get<rt::DropShadowFilter>(bg->filters()[0]).alpha, 0.3, 1e-9);
    auto star = clip->getChildByName("star_mc");
    auto mask = clip->getChildByName("mask_mc");
    ASSERT_TRUE(star && mask);
    // The mask is the very child shown as mask_mc, not a copy of it, so moving that child moves
    // the mask.
    EXPECT_EQ(star->mask(), mask);
    EXPECT_TRUE(mask->isMask());
}

TEST_F(ArtMovieTest, PlayingStopsAtAStopFrameAndCodeChangesSurvive) {
    auto m = load(*standard_);
    auto clip = m->createClip("TimelineClip");
    // The runtime steps what is on its stage, so the clip has to be added before stepFrames can
    // move it.
    runtime_.stage().addChild(clip);
    EXPECT_TRUE(clip->isPlaying());
    // Frame 1 is current when the clip is created, so four steps lead to frame 5.
    runtime_.stepFrames(4);
    EXPECT_EQ(clip->currentFrame(), 5);
    // A child placed by code stays through frame changes.
    auto mine = std::make_shared<rt::Sprite>();
    mine->setName("mine");
    clip->addChild(mine);
    // Code hides a timeline child whose key does not change: it stays hidden.
    clip->gotoAndStop(15);
    // The key set on frame 15 still holds on 16, so moving there has nothing to apply and must not
    // reset what code has changed.
    clip->getChildByName("star_mc")->setVisible(false);
    clip->gotoAndPlay(16);
    EXPECT_FALSE(clip->getChildByName("star_mc")->visible());
    // Four steps lead from 16 to 20. The six left over show a real stop: a clip that went on
    // playing would wrap round and end on frame 6.
    runtime_.stepFrames(10);
    EXPECT_EQ(clip->currentFrame(), 20);
    EXPECT_FALSE(clip->isPlaying());
    // The walk has crossed frame 18, where the timeline removes a child of its own. A child it did
    // not place must not be swept out with it.
    EXPECT_TRUE(clip->getChildByName("mine"));
    // The shaped nest eases in towards its rest pose and stops there.
    auto nest = m->createClip("dlgNest");
    runtime_.stage().addChild(nest);
    // Fetched once and read after later steps, which relies on the timeline keeping the same
    // object from key to key.
    auto body = nest->getChildByName("winDlg_mc");
    EXPECT_NEAR(body->scaleY(), 0.2, 1e-9);
    runtime_.stepFrames(1);
    // One step of the five between frames 1 and 6 is t = 0.2. The scale runs from 0.2 to 1, so the
    // eased fraction is multiplied by 0.8 and added to 0.2.
    double t = rt::art::easeFraction(0.2, -50);
    EXPECT_NEAR(body->scaleY(), 0.2 + 0.8 * t, 1e-9);
    // More steps than the clip has frames left: it has to rest on frame 6 with the full scale and
    // not start over.
    runtime_.stepFrames(10);
    EXPECT_EQ(nest->currentFrame(), 6);
    EXPECT_NEAR(body->scaleY(), 1, 1e-9);
}

TEST_F(ArtMovieTest, StopFramesNeedNotBeListedInOrder) {
    // A movie written by another tool, with its stops in no order.
    const std::string manifest =
        "<reel version=\"1\" width=\"760\" height=\"540\" fps=\"24\">"
        "<clip name=\"c\" export=\"1\" frames=\"10\" stops=\"8 3 8\"/></reel>";
    // The container is written directly from a manifest, without the art compiler, so the stops
    // reach the loader in exactly this order and with 8 listed twice.
    rt::art::Entries e = {{rt::art::kManifestName, rt::art::Bytes(manifest.begin(), manifest.end())}};
    rt::art::Bytes zip;
    ASSERT_TRUE(rt::art::writeContainer(e, zip, nullptr));
    auto m = load(zip, "stops.reel");
    ASSERT_TRUE(m);
    auto clip = m->createClip("c");
    runtime_.stage().addChild(clip);
    // Five steps would lead to frame 6 if the stop on 3 were missed because 8 is listed before it.
    runtime_.stepFrames(5);
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_FALSE(clip->isPlaying());
    // Playing on from a stop frame must leave it and not stop there again at once. Of the nine
    // steps five lead from 3 to 8; without that stop the clip would pass its tenth frame and wrap.
    clip->play();
    runtime_.stepFrames(9);
    EXPECT_EQ(clip->currentFrame(), 8);
}

TEST_F(ArtMovieTest, ClassesTellTheirInstancesApartAcrossMovies) {
    // The two movies get their own value for who, so the same clip source yields a child named
    // a_mc in one and b_mc in the other. That child shows which movie an instance was built from.
    const std::string body = "<clip name=\"Shared\" export=\"true\"><place sym=\"box\" name=\"${who}_mc\"/></clip>";
    auto a = load(compileText("<var name=\"who\" value=\"a\"/>" + body), "a.reel");
    auto b = load(compileText("<var name=\"who\" value=\"b\"/>" + body), "b.reel");
    ASSERT_TRUE(a && b);
    auto ca = a->getClass("Shared");
    auto cb = b->getClass("Shared");
    ASSERT_TRUE(ca && cb);
    auto ia = ca->create();
    auto ib = cb->create();
    EXPECT_TRUE(child(ia, "a_mc"));
    EXPECT_TRUE(child(ib, "b_mc"));
    EXPECT_FALSE(child(ia, "b_mc"));
    EXPECT_EQ(ia->className(), "Shared");
    EXPECT_EQ(ib->className(), "Shared");
    EXPECT_TRUE(ca->isInstance(*ia));
    // Both instances report the class name "Shared", so isInstance has to go by the class itself
    // and cannot compare names.
    EXPECT_FALSE(ca->isInstance(*ib)) << "same name, other class space";
    EXPECT_FALSE(cb->isInstance(*ia));
    EXPECT_FALSE(ca->isInstance(*child(ia, "a_mc")));
    // Unloading one leaves the other whole.
    a->unload();
    EXPECT_FALSE(a->hasDefinition("Shared"));
    // The class handle was taken before the unload and is still valid to call, but it builds
    // nothing any more.
    EXPECT_FALSE(ca->create());
    EXPECT_TRUE(b->hasDefinition("Shared"));
    EXPECT_TRUE(cb->create());
}

TEST_F(ArtMovieTest, UnloadStopsTimelinesAndSoundsButDroppingKeepsThemPlaying) {
    auto m = load(*standard_);
    auto clip = m->createClip("TimelineClip");
    // This clip is never put on the stage. Unloading has to stop it all the same, so the movie
    // must know its clips without going through the display list.
    auto nest = m->createClip("dlgNest");
    runtime_.stage().addChild(clip);
    runtime_.stepFrames(2);
    EXPECT_EQ(clip->currentFrame(), 3);
    // At least the two clips made here. Clips nested in them may count as well, so the exact
    // number is left open.
    EXPECT_GE(m->liveClipCount(), 2u);
    int stopped = 0;
    // These stand for the owners of playing sounds. A hook runs while its owner lives, and
    // registering it does not keep the owner alive, as the reset of gone shows.
    auto channel = std::make_shared<int>(0);
    auto gone = std::make_shared<int>(0);
    m->addStopHook(channel, [&] { ++stopped; });
    // Adding 100 makes a wrong call unmistakable: stopped would be 101 instead of 1.
    m->addStopHook(gone, [&] { stopped += 100; });
    gone.reset();
    m->unload();
    EXPECT_FALSE(m->isLoaded());
    EXPECT_EQ(stopped, 1) << "live sounds stop, finished ones are skipped";
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_FALSE(nest->isPlaying());
    EXPECT_FALSE(m->create("TestButton"));
    EXPECT_FALSE(m->createBitmapData("prtSpark"));
    EXPECT_FALSE(m->soundBytes("sndClick"));
    // Frozen: moving the playhead by hand no longer builds frames.
    clip->gotoAndStop(5);
    // Frame 5 normally brings the spark, so its absence shows that the clip no longer builds from
    // the unloaded movie.
    EXPECT_FALSE(clip->getChildByName("spark"));
    // A hook added after unloading runs at once.
    m->addStopHook(channel, [&] { ++stopped; });
    // A sound that starts after the unload would otherwise have nothing left to stop it, so its
    // hook is run straight away: 1 becomes 2.
    EXPECT_EQ(stopped, 2);

    // A movie that is only dropped leaves its instances alive and playing.
    auto other = load(*standard_);
    auto still = other->createClip("TimelineClip");
    // Unlike unload(), this gives up the handle alone. The clip must itself keep what its later
    // frames need: the spark of frame 5 is built after this point.
    other.reset();
    runtime_.stage().addChild(still);
    runtime_.stepFrames(4);
    EXPECT_EQ(still->currentFrame(), 5);
    EXPECT_TRUE(still->getChildByName("spark"));
}

TEST_F(ArtMovieTest, BitmapClassesAndSounds) {
    auto m = load(*standard_);
    auto a = m->createBitmapData("prtSpark");
    auto b = m->createBitmapData("prtSpark");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width(), 16);
    EXPECT_EQ(a->height(), 16);
    // getPixel32 gives alpha in the top byte: the middle of the spark is nearly opaque and its
    // corner fully clear.
    EXPECT_GT(a->getPixel32(8, 8) >> 24, 0xC0u);
    EXPECT_EQ(a->getPixel32(0, 0) >> 24, 0u);
    // Painting one copy black must leave the other as decoded, or code that draws into its bitmap
    // would change what later callers get.
    a->fillRect({0, 0, 16, 16}, 0xFF000000);
    EXPECT_NE(b->getPixel32(8, 8), a->getPixel32(8, 8)) << "each call gives its own copy";
    auto jpg = m->createBitmapData("tentPhoto");
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg->width(), 32);
    EXPECT_EQ(jpg->height(), 24);
    auto bmp = m->createBitmap("prtStreak");
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->className(), "prtStreak");
    EXPECT_FALSE(bmp->smoothing());
    ASSERT_TRUE(bmp->bitmapData());
    EXPECT_EQ(bmp->bitmapData()->width(), 32);
    auto snd = m->soundBytes("sndClick");
    ASSERT_TRUE(snd);
    // The usual WAV header is 44 bytes long, so more than that means there are samples behind it.
    ASSERT_GT(snd->size(), 44u);
    EXPECT_EQ(std::string(snd->begin(), snd->begin() + 4), "RIFF");
    // A sound is not a display object, so create() has nothing to give although the name is
    // exported.
    EXPECT_FALSE(m->create("sndClick"));
    // In the large edition a shared PNG has the pixels of its scale and is
    // shown at 1; a JPEG keeps its pixels and is shown at the scale.
    auto large = load(*large_);
    auto bigSpark = large->createBitmapData("prtSpark");
    ASSERT_TRUE(bigSpark);
    EXPECT_EQ(bigSpark->width(), 22);  // 16 * 1024 / 760, rounded
    // The enlarged picture is sampled at its own middle, 11 of 22, and again at the corner: it
    // must be rescaled, not padded.
    EXPECT_GT(bigSpark->getPixel32(11, 11) >> 24, 0xC0u);
    EXPECT_EQ(bigSpark->getPixel32(0, 0) >> 24, 0u);
    auto clip = large->createClip("TimelineClip");
    clip->gotoAndStop(5);
    // The pixels already carry the scale of the edition. Applying it once more on the timeline
    // would show the spark too large.
    EXPECT_NEAR(clip->getChildByName("spark")->scaleX(), 1, 1e-9);
    EXPECT_EQ(large->createBitmapData("tentPhoto")->width(), 32);
    auto photo = large->createBitmap("tentPhoto");
    EXPECT_EQ(photo->bitmapData()->width(), 32);
}

TEST_F(ArtMovieTest, DecodedPicturesStayWithinTheMoviesBudget) {
    // The movie is a temporary that goes at the end of this statement. The picture outlives it and
    // is used for its size.
    auto spark = load(*standard_)->createBitmapData("prtSpark");
    ASSERT_TRUE(spark);
    rt::art::Limits limits;
    // Four bytes per pixel: 16 * 16 * 4 = 1024. The streak is 32 pixels wide and no longer fits
    // beside the spark.
    limits.maxPictureBytes = 4ull * spark->width() * spark->height();  // room for the spark alone
    LogCapture log;
    std::string err;
    // Loading succeeds in spite of the small budget, since pictures are charged when they are
    // decoded and not when the movie is read.
    auto m = ArtMovie::load(standard_->data(), standard_->size(), "budget.reel", &err, limits);
    ASSERT_TRUE(m) << err;
    EXPECT_TRUE(m->createBitmapData("prtSpark"));
    EXPECT_FALSE(m->createBitmapData("prtStreak"));
    EXPECT_TRUE(log.contains("Art movie budget.reel: symbol \"prtStreak\": its "));
    EXPECT_TRUE(log.contains("budget for pictures"));
    EXPECT_TRUE(m->createBitmapData("prtSpark")) << "a picture already decoded stays";
}

namespace {
// A container of the manifest and the given entries.
rt::art::Bytes containerOf(const std::string& manifest, rt::art::Entries entries) {
    // The entries are taken by value, so adding the manifest leaves the caller's set alone. A
    // manifest already in them would be replaced.
    entries[rt::art::kManifestName] = rt::art::Bytes(manifest.begin(), manifest.end());
    rt::art::Bytes zip;
    EXPECT_TRUE(rt::art::writeContainer(entries, zip, nullptr));
    return zip;
}

// Makes symbols s0, s1 and so on that differ in name and scale but share one source. The scales
// run from 0.5 in steps of 1/64, so s1 has 0.515625; a cache that keyed its entries by scale would
// hold many copies and be found out.
std::string symbolsOver(const char* element, const std::string& src, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::string("<") + element + " name=\"s" + std::to_string(i) + "\" export=\"1\" src=\"" + src +
               "\" scale=\"" + std::to_string(0.5 + i / 64.0) + "\"/>";
    return out;
}
}  // namespace

TEST_F(ArtMovieTest, OnePictureBehindManySymbolsIsDecodedOnceAndCountedOnce) {
    auto png = rt::PixelBuffer::create(64, 32, true, 0xFF3366FFu)->encodePng();
    const std::string manifest = "<reel version=\"1\" width=\"760\" height=\"540\" fps=\"24\">" +
                                 symbolsOver("bitmap", "img/p.png", 32) + "</reel>";
    auto zip = containerOf(manifest, {{"img/p.png", png}});
    rt::art::Limits limits;
    // The limit is exact, so even a second decoded copy of the picture would be refused.
    limits.maxPictureBytes = rt::PictureBudget::bytesFor(64, 32);  // room for one copy only
    LogCapture log;
    std::string err;
    auto m = ArtMovie::load(zip.data(), zip.size(), "shared.reel", &err, limits);
    ASSERT_TRUE(m) << err;
    auto first = m->createBitmap("s0");
    ASSERT_TRUE(first && first->bitmapData());
    for (int i = 1; i < 32; ++i) {
        auto b = m->createBitmap("s" + std::to_string(i));
        ASSERT_TRUE(b && b->bitmapData()) << i;
        // The pointers are compared, not the pixels. createBitmap shares the decoded buffer,
        // whereas createBitmapData hands out a copy per call.
        EXPECT_EQ(b->bitmapData(), first->bitmapData()) << "one decoded picture per asset entry";
    }
    EXPECT_FALSE(log.contains("budget")) << "the shared picture counts once";

    // The budget is checked on the header's size, before decoding: a PNG
    // that claims a size over it is refused for that, not for its broken data.
    auto header = rt::PixelBuffer::create(4096, 4096, true, 0)->encodePng();
    // The PNG signature and its header chunk take 33 bytes. Forty keep the claimed size readable
    // and cut away the picture data.
    header.resize(40);
    auto big = containerOf("<reel version=\"1\" width=\"760\" height=\"540\" fps=\"24\">" +
                               symbolsOver("bitmap", "img/big.png", 1) + "</reel>",
                           {{"img/big.png", header}});
    auto mb = ArtMovie::load(big.data(), big.size(), "big.reel", &err, limits);
    ASSERT_TRUE(mb) << err;
    EXPECT_FALSE(mb->createBitmapData("s0"));
    // 4096 * 4096 pixels of 4 bytes are 67108864. This number in the log shows that the refusal
    // came from the budget check and not from the decoder.
    EXPECT_TRUE(log.contains("Art movie big.reel: symbol \"s0\": its 67108864 decoded bytes would pass"));
}

TEST_F(ArtMovieTest, DrawingsRasteriseOncePerScaleAndHitWherePainted) {
    auto m = load(*standard_);
    auto s1 = std::dynamic_pointer_cast<rt::VectorArt>(m->create("star"));
    auto s2 = std::dynamic_pointer_cast<rt::VectorArt>(m->create("star"));
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s1->document(), s2->document()) << "one parsed document per asset";
    EXPECT_EQ(s1->contentBounds(), (rt::Rect{-20, -20, 40, 40}));
    // The target is as large as the star's bounds. Shifting by 20 puts the bounds, which start at
    // -20, exactly onto it.
    auto target = rt::PixelBuffer::create(40, 40, true, 0);
    rt::CairoPtr cr(cairo_create(target->surface()));
    cairo_translate(cr.get(), 20, 20);
    rt::RenderContext ctx{cr.get(), 1.0};
    s1->renderContent(ctx);
    s2->renderContent(ctx);
    // cairo may hold back drawing, so its surface is flushed before the pixels are read directly.
    cairo_surface_flush(target->surface());
    target->markDirty();
    // Two objects were drawn at the same scale, and the raster belongs to the shared document, so
    // the second one finds it there.
    EXPECT_EQ(s1->document()->cachedRasters(), 1u);
    EXPECT_EQ(target->getPixel32(20, 20) & 0xFFFFFF, 0xFFD23Fu) << "the palette's sun inside the star";
    EXPECT_EQ(target->getPixel32(1, 38) >> 24, 0u) << "nothing outside it";
    EXPECT_TRUE(s1->hitContent(0, 0));
    // This point lies within the bounds of -20 to 20 but beside the painted star, so testing the
    // bounds alone would wrongly hit. The next one lies outside the bounds.
    EXPECT_FALSE(s1->hitContent(-19, 18));
    EXPECT_FALSE(s1->hitContent(30, 0));
    rt::RenderContext hiDpi{cr.get(), 2.0};
    cairo_scale(cr.get(), 2, 2);  // the device scale places what is drawn
    s1->renderContent(hiDpi);
    // A device scale of 2 needs finer pixels, so a second raster joins the first one.
    EXPECT_EQ(s1->document()->cachedRasters(), 2u);
    // The large edition's drawing is bigger by its scale.
    auto big = std::dynamic_pointer_cast<rt::VectorArt>(load(*large_)->create("star"));
    // The bounds grow from 40 to about 53.9 units: the scale belongs to the drawing, and code sees
    // the larger size without scaling anything itself.
    EXPECT_NEAR(big->contentBounds().width, 40 * 1024.0 / 760, 1e-6);
}

TEST_F(ArtMovieTest, DrawingsShareOneDocumentAndRastersFollowWhatIsShown) {
    // Many symbols over one drawing that claims 20000 x 20000 units, each
    // shown at 1 %: one parse, small rasters, all inside the movie's budget.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\">"
                            "<rect width=\"20000\" height=\"20000\" fill=\"#00FF00\"/></svg>";
    auto zip = containerOf("<reel version=\"1\" width=\"200\" height=\"200\" fps=\"24\">" +
                               symbolsOver("drawing", "svg/big.svg", 16) + "</reel>",
                           {{"svg/big.svg", rt::art::Bytes(svg.begin(), svg.end())}});
    auto m = load(zip, "big.reel");
    ASSERT_TRUE(m);
    auto target = rt::PixelBuffer::create(200, 200, true, 0);
    rt::CairoPtr cr(cairo_create(target->surface()));
    cairo_scale(cr.get(), 0.01, 0.01);
    // The last two values give the size of the view in pixels, by which the size of a raster can
    // be held down.
    rt::RenderContext ctx{cr.get(), 1.0, 200, 200};
    std::shared_ptr<const rt::SvgDocument> doc;
    std::vector<rt::DisplayObjectPtr> shown;
    for (int i = 0; i < 16; ++i) {
        auto d = std::dynamic_pointer_cast<rt::VectorArt>(m->create("s" + std::to_string(i)));
        ASSERT_TRUE(d);
        if (!doc) doc = d->document();
        EXPECT_EQ(d->document(), doc) << "one parse per asset entry, symbol " << i;
        d->renderContent(ctx);
        shown.push_back(d);
    }
    ASSERT_TRUE(doc);
    // Shown at 0.5 % to 0.73 % of 20000 units: one raster of 2^-7 per unit.
    EXPECT_EQ(doc->cachedRasters(), 1u);
    // The symbols are shown at 0.005 to about 0.0073 pixels per unit. The next power of two above
    // both is 2^-7 = 0.0078125, and 20000 units at that scale make 156.25 pixels, rounded up to
    // 157.
    EXPECT_LE(doc->cachedPixels(), 157u * 157u);
    cairo_surface_flush(target->surface());
    target->markDirty();
    // The smallest symbol covers 100 by 100 pixels, so the point at 50, 50 lies inside each of the
    // sixteen.
    EXPECT_EQ(target->getPixel32(50, 50), 0xFF00FF00u) << "and it is drawn";

    // Shown whole, a raster is held to about what the view can show.
    auto whole = std::dynamic_pointer_cast<rt::VectorArt>(m->create("s0"));
    // A second context on the same target, without the 0.01 scaling. At scale 0.5 the drawing
    // would now be 10000 pixels wide, though the view is given as 100 by 100.
    rt::CairoPtr plain(cairo_create(target->surface()));
    rt::RenderContext small{plain.get(), 1.0, 100, 100};
    whole->renderContent(small);
    // The earlier raster stays cached, so its pixels are added to what the view allows. The one
    // percent leaves room for rounding the sides.
    EXPECT_LE(doc->cachedPixels(), 157u * 157u + rt::SvgDocument::rasterPixelsFor(100, 100) * 1.01);

    // Rasters count in the movie's picture budget: past it they are not
    // drawn, and the log says so once.
    rt::art::Limits limits;
    // Room for 100 * 100 pixels, while the raster wanted at this size has up to 157 * 157.
    limits.maxPictureBytes = rt::PictureBudget::bytesFor(100, 100);
    LogCapture log;
    std::string err;
    auto tight = ArtMovie::load(zip.data(), zip.size(), "tight.reel", &err, limits);
    ASSERT_TRUE(tight) << err;
    for (int i = 0; i < 4; ++i) {
        auto d = std::dynamic_pointer_cast<rt::VectorArt>(tight->create("s" + std::to_string(i)));
        ASSERT_TRUE(d);
        d->renderContent(ctx);
        EXPECT_EQ(d->document()->cachedPixels(), 0u);
    }
    // Four objects asked for the raster in vain, but the message belongs to the drawing and
    // appears once. Otherwise it would come back with each painted frame.
    EXPECT_EQ(log.count("Art movie tight.reel: drawing svg/big.svg: a raster of"), 1);
    EXPECT_TRUE(log.contains("budget for pictures"));
}

TEST(VectorArt, RasterMemoryIsBounded) {
    // A drawing that claims a huge size is drawn at a resolution within the
    // pixel cap, and shown at its full size.
    const std::string big = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\">"
                            "<rect width=\"20000\" height=\"20000\" fill=\"#00FF00\"/></svg>";
    std::string err;
    auto doc = rt::SvgDocument::parse(reinterpret_cast<const uint8_t*>(big.data()), big.size(), &err);
    ASSERT_TRUE(doc) << err;
    // Asking for full resolution would mean 400 million pixels. The result tells in its scale
    // field what was really drawn, and callers have to paint by that value.
    auto r = doc->raster(1.0);
    ASSERT_TRUE(r.pixels);
    EXPECT_LE(double(r.pixels->width()) * r.pixels->height(), rt::SvgDocument::kMaxRasterPixels * 1.01);
    // Below a quarter, the side of the raster is under 5000 pixels.
    EXPECT_LT(r.scale, 0.25);
    EXPECT_EQ(r.pixels->getPixel32(r.pixels->width() / 2, r.pixels->height() / 2), 0xFF00FF00u);
    // Scaled by 0.001 the 20000 units come to 20, just the size of the target. If the reduced
    // raster were painted without making up for its lower scale, the drawing would come out too
    // small.
    rt::VectorArt art(doc, 0.001, 0, 0);
    auto target = rt::PixelBuffer::create(20, 20, true, 0);
    rt::CairoPtr cr(cairo_create(target->surface()));
    rt::RenderContext ctx{cr.get(), 1.0};
    art.renderContent(ctx);
    cairo_surface_flush(target->surface());
    target->markDirty();
    EXPECT_EQ(target->getPixel32(10, 10), 0xFF00FF00u) << "20 x 20 units at scale 0.001";
    // Many device scales (a window being resized) keep only a few rasters.
    for (double ds : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0}) {
        rt::RenderContext c{cr.get(), ds};
        art.renderContent(c);
    }
    // The loop asked for six device scales. The cache has to drop older rasters, or dragging a
    // window edge would fill the memory.
    EXPECT_LE(doc->cachedRasters(), rt::SvgDocument::kMaxCachedScales);
    // Junk is refused with a reason.
    const std::string junk = "<svg";
    EXPECT_FALSE(rt::SvgDocument::parse(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), &err));
    EXPECT_NE(err.find("broken SVG"), std::string::npos);
    const std::string sizeless = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    // This text is well-formed XML, so it gets past the parser and is refused for lacking any
    // size.
    EXPECT_FALSE(rt::SvgDocument::parse(reinterpret_cast<const uint8_t*>(sizeless.data()), sizeless.size(), &err));
}

TEST(VectorArt, ADrawingShownSmallIsResampledOncePerPlacementAndLooksAsPaintedDirectly) {
    // Below three quarters of its raster, a drawing's resampling is kept
    // per linear part and sub-pixel phase and painted at whole-pixel shifts:
    // the pixels are those of the raster painted straight through cairo.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"90\">"
                            "<circle cx=\"60\" cy=\"45\" r=\"40\" fill=\"#3C8D2F\" stroke=\"#12330E\" "
                            "stroke-width=\"3\"/><path d=\"M0 0 L120 90\" stroke=\"#FF0000\"/></svg>";
    std::string err;
    auto doc = rt::SvgDocument::parse(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), &err);
    ASSERT_TRUE(doc) << err;
    rt::VectorArt art(doc, 1, 0, 0);
    struct Case {
        double x, y, scale, rotation;
        size_t placements;  // kept after this one
    };
    const Case cases[] = {
        {3, 5, 0.6, 0, 1},
        {150, 7, 0.6, 0, 1},        // a whole-pixel shift: the same resampling
        {20.25, 90.5, 0.6, 0, 2},   // another phase
        {150, 100, 0.55, 30, 2},    // rotated: another linear part, the oldest goes
        {60, 10, 0.9, 0, 2},        // above three quarters: painted directly
    };
    auto shown = rt::PixelBuffer::create(300, 200, true, 0);
    auto direct = rt::PixelBuffer::create(300, 200, true, 0);
    // The cases share one document and their order matters, because the number of kept resamplings
    // carries over. It goes 1, 1, 2, 2, 2: the second case reuses the first one's, the fourth
    // pushes out the oldest, and the fifth adds none.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // Both sides are placed by the same steps in the same order, so a difference in the pixels
        // can only come from how the raster was painted.
        auto place = [&](cairo_t* cr) {
            cairo_translate(cr, c.x, c.y);
            cairo_rotate(cr, c.rotation * M_PI / 180);
            cairo_scale(cr, c.scale, c.scale);
        };
        {
            rt::CairoPtr cr(cairo_create(shown->surface()));
            place(cr.get());
            rt::RenderContext ctx{cr.get(), 1.0};
            art.renderContent(ctx);
        }
        {
            rt::CairoPtr cr(cairo_create(direct->surface()));
            place(cr.get());
            // Both 0.6 and 0.55 lie above one half, so the next raster step that is large enough
            // is the full one at 1.0.
            const auto r = doc->raster(1.0);  // what a drawing at scale 1 shown below it uses
            ASSERT_TRUE(r.pixels);
            cairo_set_source_surface(cr.get(), r.pixels->surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
            cairo_paint(cr.get());
        }
        EXPECT_EQ(doc->cachedPlacements(), c.placements);
    }
    // Premultiplied samples, as cairo left them: the two differ by no more
    // than rounding (pixman's fixed-point sample positions move a little
    // with the translation; a stray edge sample may differ by two steps).
    int worst = 0;
    // The raw bytes are compared below, so drawing still pending in cairo has to be finished
    // first.
    for (auto* b : {shown.get(), direct.get()}) cairo_surface_flush(b->surface());
    for (int y = 0; y < 200; ++y) {
        const uint8_t* a = cairo_image_surface_get_data(shown->surface()) +
                           y * cairo_image_surface_get_stride(shown->surface());
        const uint8_t* b = cairo_image_surface_get_data(direct->surface()) +
                           y * cairo_image_surface_get_stride(direct->surface());
        // Four bytes per pixel, 300 pixels per row; the rows are found by the stride, which may be
        // longer. The samples are widened to int so that the difference can be negative.
        for (int i = 0; i < 300 * 4; ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    EXPECT_LE(worst, 2);
    for (auto* b : {shown.get(), direct.get()}) b->markDirty();
    // Two blank pictures would also agree. The first case shows 120 by 90 units at 0.6, which is
    // 72 by 54 pixels, so its middle lies 36 and 27 from its corner.
    EXPECT_NE(shown->getPixel32(3 + 36, 5 + 27), 0u) << "and something was drawn";
}

TEST(VectorArt, AnEditionsRastersStepDownFromItsOwnScale) {
    // Cards are shown at a fixed fraction of their drawing (0.217, 0.46 on
    // dual art) in editions drawn at 1, 1.35 or 1.10: on each edition's own
    // ladder (its scale over powers of two) the raster lies just above what
    // is shown and is painted straight, with no resampling kept.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"277\" height=\"388\">"
                            "<rect x=\"2\" y=\"2\" width=\"273\" height=\"384\" rx=\"26\" fill=\"#FFFFFF\" "
                            "stroke=\"#9A9A9A\" stroke-width=\"4\"/></svg>";
    // The field base is the scale whose halvings form the ladder of the document, drawing the
    // scale of the VectorArt, shownAt the scale of the context, and raster the step that must be
    // chosen.
    struct Case {
        const char* what;
        double base, drawing, shownAt, raster;
        size_t placements;
    };
    const double large = 1024.0 / 760, dual = 838.0 / 760;
    const Case cases[] = {
        {"standard card", 1, 1, 0.217, 0.25, 0},
        {"large card", large, large, 0.217, large / 4, 0},
        {"dual card", dual, dual, 0.46, dual / 2, 0},
        {"a large drawing on the standard ladder", 1, large, 0.217, 0.5, 1},
        {"shown above the drawing: full resolution", large, large, 1.5, large, 0},
    };
    // A standard card needs 0.217, and the lowest step not below it is 0.25; as 0.217 / 0.25 is
    // 0.87, above three quarters, it is painted straight. The large drawing on the standard ladder
    // needs 1.347 * 0.217 = 0.292, so it takes 0.5, and at a ratio of 0.58 a resampling is kept.
    // The last case would need about 2.02 but gets no more than its own full scale.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        // A new document per case, so both cache counts start from zero.
        auto doc = rt::SvgDocument::parse(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), &err, nullptr,
                                          "card", c.base);
        ASSERT_TRUE(doc) << err;
        rt::VectorArt art(doc, c.drawing, 0, 0);
        auto target = rt::PixelBuffer::create(600, 700, true, 0);
        rt::CairoPtr cr(cairo_create(target->surface()));
        // The fractional offset shows that a sub-pixel position alone does not cause a resampling
        // to be kept.
        cairo_translate(cr.get(), 3.25, 4.5);
        cairo_scale(cr.get(), c.shownAt, c.shownAt);
        rt::RenderContext ctx{cr.get(), 1.0};
        art.renderContent(ctx);
        EXPECT_EQ(doc->cachedRasters(), 1u);
        EXPECT_EQ(doc->cachedPlacements(), c.placements);
        // Asking for the expected step is the check: had another step been drawn, this call would
        // add a second raster and the count would be 2.
        doc->raster(c.raster);  // the one drawn: found in the cache
        EXPECT_EQ(doc->cachedRasters(), 1u) << "drawn at " << c.raster;
        cairo_surface_flush(target->surface());
        target->markDirty();
        // 138 and 194 are about half of 277 and 388, taken through the same scales and offset as
        // the drawing.
        const int midX = static_cast<int>(3.25 + 138 * c.drawing * c.shownAt);
        const int midY = static_cast<int>(4.5 + 194 * c.drawing * c.shownAt);
        EXPECT_EQ(target->getPixel32(midX, midY), 0xFFFFFFFFu) << "the card's white middle";
    }
}

TEST(VectorArt, DrawingsReadNothingOutsideTheirBytes) {
    // A red picture on disk, and the same bytes inside the drawing.
    const fs::path dir = fs::temp_directory_path() / ("art-ext-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs at the same time from sharing or deleting each
    // other's directory.
    fs::create_directories(dir);
    const fs::path png = dir / "red.png";
    auto red = rt::PixelBuffer::create(8, 8, true, 0xFFFF0000u);
    ASSERT_EQ(cairo_surface_write_to_png(red->surface(), png.c_str()), CAIRO_STATUS_SUCCESS);
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    // The positive control: an image element with embedded bytes has to draw, which shows that the
    // blank results come from the outside reference and not from image elements in general. The
    // text is copied here, so the GLib buffer can be freed right after.
    const std::string dataUri = std::string("data:image/png;base64,") + b64;
    g_free(b64);
    // The stream is a temporary, so the file is written out and closed by the end of this
    // statement, before a drawing refers to it.
    std::ofstream(dir / "shape.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                                        "<rect id='r' width='8' height='8' fill='#FF0000'/></svg>";

    // Tells whether the middle pixel of the 8 by 8 drawing has any opacity. A drawing that is
    // refused counts as not drawn, so the cases below hold whether the parser rejects the
    // reference or skips it.
    auto drawn = [](const std::string& body) {
        const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                                " xmlns:xi='http://www.w3.org/2001/XInclude' width='8' height='8'>" + body + "</svg>";
        std::string err;
        auto doc = rt::SvgDocument::parse(reinterpret_cast<const uint8_t*>(svg.data()), svg.size(), &err);
        if (!doc) return false;
        auto r = doc->raster(1.0);
        return r.pixels && (r.pixels->getPixel32(4, 4) >> 24) != 0;
    };
    const std::string abs = png.string(), shape = (dir / "shape.svg").string();
    struct Case {
        const char* what;
        std::string body;
    };
    // The targets all exist on disk except for red.png as a relative path, which has no directory
    // given to start from. A reference that was followed would paint the middle red.
    const Case outside[] = {
        {"absolute path", "<image width='8' height='8' href='" + abs + "'/>"},
        {"file URL", "<image width='8' height='8' xlink:href='file://" + abs + "'/>"},
        {"relative path", "<image width='8' height='8' href='red.png'/>"},
        {"used from another file", "<use href='file://" + shape + "#r'/>"},
        {"XInclude", "<xi:include href='file://" + shape + "' parse='xml'/>"},
    };
    LogCapture quiet;
    for (const Case& c : outside) EXPECT_FALSE(drawn(c.body)) << c.what;
    // An entity needs a document type before the root element, so this text cannot go through
    // drawn(), which writes the root itself.
    const std::string entity = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY e SYSTEM 'file://" + shape +
                               "'>]><svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>&e;</svg>";
    std::string err;
    auto doc = rt::SvgDocument::parse(reinterpret_cast<const uint8_t*>(entity.data()), entity.size(), &err);
    // Refusing the text and drawing nothing are both accepted.
    if (doc) {
        auto r = doc->raster(1.0);
        EXPECT_FALSE(r.pixels && (r.pixels->getPixel32(4, 4) >> 24) != 0) << "external entity";
    }
    // The same picture carried inside the drawing is shown.
    EXPECT_TRUE(drawn("<image width='8' height='8' href='" + dataUri + "'/>"));
    fs::remove_all(dir);
}

TEST_F(ArtMovieTest, ABrokenAssetIsReportedOnceAndDrawsNothing) {
    // A container whose manifest is sound but whose SVG and pictures are
    // junk: one of them a real JPEG whose header claims 60000 x 60000 pixels.
    const std::string manifest =
        "<reel version=\"1\" width=\"760\" height=\"540\" fps=\"24\">"
        "<drawing name=\"d\" export=\"1\" src=\"svg/d.svg\"/>"
        "<bitmap name=\"p\" export=\"1\" src=\"img/p.png\"/>"
        "<bitmap name=\"j\" export=\"1\" src=\"img/j.jpg\"/></reel>";
    std::ifstream tent(sourcePath("art/test/assets/tent.jpg"), std::ios::binary);
    rt::art::Bytes jpeg((std::istreambuf_iterator<char>(tent)), std::istreambuf_iterator<char>());
    bool forged = false;
    // Starts behind the two-byte start marker. In a frame header the marker is followed by two
    // bytes of length and one of precision, so the height is at i + 5 and the width at i + 7, high
    // byte first. The bound keeps i + 8 inside the data. C0 marks a baseline frame and C2 a
    // progressive one.
    for (size_t i = 2; i + 9 < jpeg.size() && !forged; ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {  // start of frame
            jpeg[i + 5] = jpeg[i + 7] = 0xEA;  // height and width 0xEA60 = 60000
            jpeg[i + 6] = jpeg[i + 8] = 0x60;
            forged = true;
        }
    // Without a changed header the picture would decode normally, and the size check at the end
    // would not be tested.
    ASSERT_TRUE(forged);
    rt::art::Entries e = {{rt::art::kManifestName, rt::art::Bytes(manifest.begin(), manifest.end())},
                          {"svg/d.svg", {'<', 's', 'v', 'g'}},
                          {"img/p.png", {0x89, 'P', 'N', 'G', 1, 2, 3}},
                          {"img/j.jpg", jpeg}};
    rt::art::Bytes zip;
    ASSERT_TRUE(rt::art::writeContainer(e, zip, nullptr));
    LogCapture log;
    // The load succeeds because the manifest is sound and each asset is present; broken assets
    // show up when a symbol is first used.
    auto m = load(zip, "junk.reel");
    ASSERT_TRUE(m);
    auto d1 = m->create("d");
    auto d2 = m->create("d");
    ASSERT_TRUE(d1 && d2);
    // A broken drawing still yields an object, with empty bounds, so a clip that places it can be
    // built and its other children shown.
    EXPECT_TRUE(d1->contentBounds().isEmpty());
    EXPECT_FALSE(m->createBitmapData("p"));
    auto bmp = m->createBitmap("p");
    ASSERT_TRUE(bmp);
    // The two calls differ on purpose in what they give: createBitmapData has no picture and
    // returns null, while createBitmap returns a usable object without one.
    EXPECT_FALSE(bmp->bitmapData());
    int svgLines = 0;
    // Adds 1 for each line that names the symbol. Two objects were created from it, yet the reason
    // may be logged once.
    for (const auto& l : log.lines) svgLines += l.find("symbol \"d\"") != std::string::npos;
    EXPECT_EQ(svgLines, 1);
    EXPECT_TRUE(log.contains("Art movie junk.reel: symbol \"p\""));
    EXPECT_FALSE(m->createBitmapData("j"));
    // The size in the message is the forged one, so it was read from the header, and the symbol is
    // refused for it.
    EXPECT_TRUE(log.contains("Art movie junk.reel: symbol \"j\": JPEG: unsupported size 60000x60000"));
}

TEST_F(ArtMovieTest, TheProgramsOwnMovie) {
    // Compiles the real source of the program's movie, so an error in that art or a renamed symbol
    // or child shows up here.
    auto m = load(compileFile(sourcePath("art/program/program.xml")), "program.reel");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->width(), 760);
    auto splash = m->createBitmapData("splash");
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->width(), 320);
    auto close = m->createClip("adClosePH");
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->getChildByName("nor") && close->getChildByName("ovr") && close->getChildByName("sel"));
    // The bounds are taken in the clip's own coordinates, where the origin is 0, so its right edge
    // may reach past the origin by less than one unit.
    EXPECT_LT(close->getBounds(close.get()).right(), 1) << "drawn left of its origin";
    auto timer = m->createClip("adTimer");
    ASSERT_TRUE(timer && timer->getChildByName("timer_txt"));
    auto bg = m->createClip("adBG");
    ASSERT_TRUE(bg && bg->getChildByName("node_mc"));
}
