// The particle engine on the manual clock: the order of a frame's work, the
// physics the reveal relies on, the half-open dead rectangle, the draw
// matrix, the callbacks, disposal and the guards against NaN and zero.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "farm/particles/Particles.h"
#include "mKit/mApp.h"
#include "mKit/mCompLayer.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "support/SequenceRandom.h"

namespace {

class TestApp : public mApp {};

class ParticlesTest : public ::testing::Test {
protected:
    rt::Context context;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    std::shared_ptr<TestApp> app;

    void SetUp() override {
        app = mApp::launch<TestApp>(runtime.stage());
        runtime.advance(50);
        ASSERT_TRUE(app->display);
    }
    std::shared_ptr<Particles> make() {
        auto p = mSprite::make<Particles>(app.get());
        app->display->addChild(p);
        return p;
    }
    // A white square bitmap template.
    static std::shared_ptr<rt::Bitmap> square(int side) {
        return std::make_shared<rt::Bitmap>(rt::PixelBuffer::create(side, side, true, 0xFFFFFFFF));
    }
    static std::shared_ptr<ParticleParams> at(double x, double y) {
        auto pp = std::make_shared<ParticleParams>();
        pp->x = x;
        pp->y = y;
        return pp;
    }
};

TEST_F(ParticlesTest, EmptyListCallsAllDeadOnceWithoutCountingTheFrame) {
    auto p = make();
    int allDead = 0, frameCalls = 0;
    p->setAllDeadCallback([&](Particles&) { ++allDead; });
    p->setupCallback([&](Particles&, int) { ++frameCalls; });
    runtime.stepFrames(3);
    EXPECT_EQ(allDead, 1);
    EXPECT_EQ(frameCalls, 0);
    EXPECT_EQ(p->frameCount(), 0);
    p->dispose();
}

TEST_F(ParticlesTest, TheRevealsParticleRisesSevenAFrameAndDiesByScaleOrFade) {
    auto p = make();
    auto tmpl = square(100);
    auto rising = at(200, 300);
    rising->friction = 0;
    rising->gravity = -7;
    rising->xVelocity = 5;
    rising->yVelocity = 0.1;
    rising->growerX = rising->growerY = 0.95;
    rising->scaleX = rising->scaleY = 0.25;
    p->addParticle(tmpl, rising);
    for (int f = 1; f <= 62; ++f) {
        runtime.stepFrames(1);
        ASSERT_EQ(p->numParticles(), 1) << "frame " << f;
        EXPECT_DOUBLE_EQ(rising->x, 200);
        EXPECT_NEAR(rising->y, 300 - 7.0 * f, 1e-9);
    }
    runtime.stepFrames(1);  // the 63rd update takes the scale below 0.01
    EXPECT_EQ(p->numParticles(), 0);

    auto fading = at(10, 10);
    fading->fade = 0.97;
    p->addParticle(tmpl, fading);
    runtime.stepFrames(98);
    EXPECT_EQ(p->numParticles(), 1);
    runtime.stepFrames(1);
    EXPECT_EQ(p->numParticles(), 0) << "alpha " << fading->alpha;

    auto negative = at(10, 10);
    negative->scaleX = -1;
    p->addParticle(tmpl, negative);
    runtime.stepFrames(1);
    EXPECT_EQ(p->numParticles(), 0);
    p->dispose();
}

TEST_F(ParticlesTest, DeadRectangleHoldsLeftAndTopAndDropsRightAndBottom) {
    auto p = make();
    p->setDeadRect(rt::Rect{0, 0, 100, 50});
    auto tmpl = square(8);
    struct Case {
        double x, y;
        bool lives;
    };
    const Case cases[] = {{0, 0, true}, {99.5, 49.5, true}, {100, 10, false}, {10, 50, false}, {-0.01, 10, false}};
    std::vector<std::shared_ptr<ParticleParams>> params;
    for (const Case& c : cases) {
        params.push_back(at(c.x, c.y));
        p->addParticle(tmpl, params.back());
    }
    int removed = -1;
    p->setupCallback([&](Particles&, int n) { removed = n; });
    runtime.stepFrames(1);
    EXPECT_EQ(p->numParticles(), 2);
    EXPECT_EQ(removed, 3);
    // The survivors keep their order.
    EXPECT_EQ(&p->particles()[0].pp(), params[0].get());
    EXPECT_EQ(&p->particles()[1].pp(), params[1].get());
    p->dispose();
}

TEST_F(ParticlesTest, MatrixIsOffsetThenRotateThenScaleThenTranslate) {
    ParticleParams pp;
    pp.rotation = M_PI / 2;
    pp.scaleX = 2;
    pp.scaleY = 1;
    pp.x = 10;
    pp.y = 20;
    const rt::Matrix m = pp.buildMatrix(4, 2, 3, 5, false);
    // The template's top-left corner (0, 0): moved by (-2, -1), turned a
    // quarter clockwise to (1, -2), stretched along x to (2, -2), then moved
    // by (10 - 3, 20 - 5).
    const rt::Point corner = m.apply({0, 0});
    EXPECT_NEAR(corner.x, 9, 1e-9);
    EXPECT_NEAR(corner.y, 13, 1e-9);
    const rt::Point centre = m.apply({2, 1});
    EXPECT_NEAR(centre.x, 7, 1e-9);
    EXPECT_NEAR(centre.y, 15, 1e-9);
    // Centre-registered: no offset; unrotated, unscaled: a pure move.
    ParticleParams plain;
    plain.x = 4;
    EXPECT_EQ(plain.buildMatrix(4, 2, 0, 0, true), rt::Matrix::translation(4, 0));
}

TEST_F(ParticlesTest, DrawsIntoTheOffscreenBitmapAndClearsWhenTheLastDies) {
    auto p = make();
    auto pp = at(20, 30);
    pp->dieAfterFrames = 2;
    p->addParticle(square(4), pp);  // a bitmap: centred on its position
    int calls = 0, allDead = 0;
    p->setupCallback([&](Particles&, int) { ++calls; });
    runtime.stepFrames(1);
    EXPECT_EQ(p->offscreen()->getPixel32(19, 29) >> 24, 0xFFu);
    EXPECT_EQ(p->offscreen()->getPixel32(17, 27) >> 24, 0u);
    runtime.stepFrames(1);
    EXPECT_EQ(p->numParticles(), 1);
    p->setAllDeadCallback([&](Particles&) { ++allDead; });
    runtime.stepFrames(1);  // the third update passes the limit: drawn, then gone
    EXPECT_EQ(p->numParticles(), 0);
    EXPECT_EQ(p->offscreen()->getColorBoundsRect(0xFFFFFFFF, 0, false).empty(), true);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(p->frameCount(), 3);
    EXPECT_EQ(allDead, 0);
    runtime.stepFrames(2);
    EXPECT_EQ(allDead, 1);
    EXPECT_EQ(calls, 3);
    p->dispose();
}

// Each frame shows this frame's stamps and nothing of the last: two sparks
// far apart (erased stamp by stamp) and a close pair (erased by their box),
// moving, scaled and faded, leave no trail; the drawn pixels are exactly
// those of a bitmap into which the same frame alone was drawn.
TEST_F(ParticlesTest, EachFrameShowsItsOwnStampsAndNoTrail) {
    for (double apart : {600.0, 10.0}) {
        SCOPED_TRACE(apart);
        auto p = make();
        auto spark = square(9);
        std::vector<std::shared_ptr<ParticleParams>> mine;
        for (int k = 0; k < 2; ++k) {
            auto pp = at(40 + k * apart, 200);
            pp->xVelocity = 17;
            pp->yVelocity = -11;
            pp->growerX = pp->growerY = 0.97;
            pp->fade = 0.96;
            p->addParticle(spark, pp);
            mine.push_back(pp);
        }
        for (int frame = 1; frame <= 6; ++frame) {
            runtime.stepFrames(1);
            // A new system that draws just this frame's sparks once.
            auto once = mSprite::make<Particles>(app.get());
            for (auto& pp : mine) {
                auto copy = std::make_shared<ParticleParams>(*pp);
                // step() updates before drawing: go back one update.
                copy->x -= copy->xVelocity;
                copy->y -= copy->yVelocity;
                copy->scaleX /= copy->growerX;
                copy->scaleY /= copy->growerY;
                copy->alpha /= copy->fade;
                copy->frameCount -= 1;
                once->addParticle(spark, copy);
            }
            once->step();
            const auto& a = *p->offscreen();
            const auto& b = *once->offscreen();
            int differ = 0, drawn = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    differ += a.getPixel32(x, y) != b.getPixel32(x, y);
                    drawn += (a.getPixel32(x, y) >> 24) != 0;
                }
            EXPECT_EQ(differ, 0) << "frame " << frame;
            EXPECT_GT(drawn, 20) << "frame " << frame;
            once->dispose();
        }
        p->dispose();
    }
}

TEST_F(ParticlesTest, CallbackEveryThirdFrameThatHadParticlesAndMayAddMore) {
    auto p = make();
    auto tmpl = square(8);
    std::vector<int> callFrames;
    int frame = 0;
    p->setupCallback(
        [&](Particles& sys, int) {
            callFrames.push_back(frame);
            sys.addParticle(tmpl, at(1, 1));
        },
        3);
    runtime.stepFrames(2);  // no particles: these frames do not count
    frame = 2;
    p->addParticle(tmpl, at(1, 1));
    for (int i = 0; i < 6; ++i) {
        ++frame;
        runtime.stepFrames(1);
    }
    EXPECT_EQ(callFrames, (std::vector<int>{5, 8}));
    EXPECT_EQ(p->numParticles(), 3);
    p->dispose();
}

TEST_F(ParticlesTest, DisposeStopsTheUpdateAndKeepsTheList) {
    auto p = make();
    auto pp = at(5, 5);
    pp->yVelocity = 1;
    p->addParticle(square(8), pp);
    runtime.stepFrames(1);
    p->dispose();
    EXPECT_FALSE(p->running());
    EXPECT_EQ(p->parent(), nullptr);
    runtime.stepFrames(3);
    EXPECT_DOUBLE_EQ(pp->y, 6);
    EXPECT_EQ(p->numParticles(), 1);
    p->killAllParticles();
    EXPECT_EQ(p->numParticles(), 0);
}

TEST_F(ParticlesTest, NoNaNAndNoDivisionByZero) {
    ParticleParams pp;
    pp.xVelocity = 3;
    pp.yVelocity = -2;
    pp.setVelocityForScale(0, false);
    EXPECT_DOUBLE_EQ(pp.xVelocity, 3);
    EXPECT_DOUBLE_EQ(pp.yVelocity, -2);
    pp.setVelocityForScale(2, false);
    EXPECT_DOUBLE_EQ(pp.xVelocity, 1.5);
    pp.setVelocityForScale(2, true);
    EXPECT_DOUBLE_EQ(pp.xVelocity, 3);

    pp.baseColor = ParticleParams::Rgb{255, 0, 0};
    pp.fadeToColor = ParticleParams::Rgb{0, 0, 255};
    pp.fadeColorFrames = 0;
    const auto ct = pp.buildColorTrans();
    ASSERT_TRUE(ct);
    EXPECT_DOUBLE_EQ(ct->redOffset, -255);
    EXPECT_DOUBLE_EQ(ct->blueOffset, 0);

    SequenceRandom rnd({0}, {0.5});
    ParticleParams colours;
    colours.setupColorsFromString("FF0000-0000FF", rnd);
    colours.frameCount = 20;
    const auto half = colours.buildColorTrans();
    EXPECT_DOUBLE_EQ(half->redOffset, -127.5);
    EXPECT_DOUBLE_EQ(half->greenOffset, -255);
    EXPECT_DOUBLE_EQ(half->blueOffset, -127.5);
    colours.frameCount = 40;
    EXPECT_DOUBLE_EQ(colours.buildColorTrans()->blueOffset, 0);

    ParticleParams same;
    same.setInitialScale(1, 1, rnd);
    EXPECT_DOUBLE_EQ(same.scaleX, 1);

    // A particle whose numbers went bad dies instead of drawing garbage.
    Particle nan(square(8), std::make_shared<ParticleParams>());
    nan.pp().x = std::nan("");
    EXPECT_TRUE(nan.isDead(rt::Rect{0, 0, 10, 10}));
    nan.pp().x = 1;
    nan.pp().alpha = std::nan("");
    EXPECT_TRUE(nan.isDead());
    // A template of no size dies at once rather than dividing by it.
    Particle empty(nullptr, nullptr);
    EXPECT_TRUE(empty.isDead());
}

TEST_F(ParticlesTest, SpawnPointsOnTheShapeFromItsBottom) {
    auto holder = std::make_shared<rt::Sprite>();
    app->display->addChild(holder);
    auto shape = std::make_shared<rt::Shape>();
    // A box 40 wide and 60 high whose lower half is empty.
    shape->graphics().beginFill(0xFFFFFF);
    shape->graphics().drawRect(0, 0, 40, 30);
    shape->graphics().endFill();
    shape->graphics().beginFill(0xFFFFFF, 0);
    shape->graphics().drawRect(0, 59, 1, 1);
    shape->graphics().endFill();
    shape->setPosition(100, 200);
    holder->addChild(shape);
    SequenceRandom rnd({0}, {0.5});
    const rt::Point pt = ParticleParams::generatePoint(*shape, ParticleParams::kPointStartBottom, rnd);
    EXPECT_DOUBLE_EQ(pt.x, 120);
    EXPECT_GE(pt.y, 200 + 30 - 3);
    EXPECT_LE(pt.y, 200 + 30);
    EXPECT_EQ(ParticleParams::generatePoint(*shape, 7, rnd), (rt::Point{0, 0}));
    // An emitter of no size finds nothing, without a NaN.
    auto none = std::make_shared<rt::Shape>();
    holder->addChild(none);
    EXPECT_EQ(ParticleParams::generatePoint(*none, ParticleParams::kPointStartBottom, rnd), (rt::Point{0, 0}));
    EXPECT_EQ(ParticleParams::generatePoint(*none, ParticleParams::kPointContains, rnd), (rt::Point{0, 0}));
    // A picture of no size still flattens into a bitmap.
    auto flat = Particles::flattenParticle(*none);
    ASSERT_TRUE(flat);
    EXPECT_GE(flat->width(), 1);
}

}  // namespace
