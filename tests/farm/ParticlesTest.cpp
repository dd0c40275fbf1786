// The particle engine on the manual clock: the order of a frame's work, the
// physics the reveal relies on, the half-open dead rectangle, the draw
// matrix, the callbacks, disposal and the guards against NaN and zero.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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
#include "platform/render/Renderer.h"
#include "support/SequenceRandom.h"

namespace {

// The stamp drawing written out plainly, one channel at a time, to hold the
// fast blit to: an unturned bitmap stamp is its template resampled
// bilinearly to the nearest 1/32 of its scale (up to 2), put at the nearest
// whole pixel with its alpha (in 256ths) and laid over the target
// (premultiplied "over", in 256ths); a scale beyond 2 or under 1/64 is
// resampled in place; a turned or mirrored stamp goes through cairo and a
// tinted one through the renderer.
namespace reference {

using Px = std::array<uint32_t, 4>;  // premultiplied bytes, low to high

struct Surface {
    uint32_t* data;
    int width, height, stride;
    explicit Surface(const rt::PixelBuffer& b)
        : data(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b.surface()))),
          width(b.width()),
          height(b.height()),
          stride(cairo_image_surface_get_stride(b.surface()) / 4) {
        cairo_surface_flush(b.surface());
    }
    Px at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
        const uint32_t v = data[y * stride + x];
        return {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24};
    }
    void put(int x, int y, const Px& p) { data[y * stride + x] = p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24; }
};

Px scaled(const Px& p, uint32_t f) { return {p[0] * f >> 8, p[1] * f >> 8, p[2] * f >> 8, p[3] * f >> 8}; }

void over(Surface& dst, int x, int y, const Px& p) {
    const Px d = scaled(dst.at(x, y), 256 - p[3]);
    dst.put(x, y, {p[0] + d[0], p[1] + d[1], p[2] + d[2], p[3] + d[3]});
}

// The source scaled by (sx, sy) with its top-left at (tx, ty), bilinear.
void resample(Surface& dst, const Surface& src, double sx, double sy, double tx, double ty, uint32_t a256) {
    const int x0 = std::max(0, int(std::floor(tx))), y0 = std::max(0, int(std::floor(ty)));
    const int x1 = std::min(dst.width, int(std::ceil(tx + src.width * sx)));
    const int y1 = std::min(dst.height, int(std::ceil(ty + src.height * sy)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double fx = (x + 0.5 - tx) / sx - 0.5, fy = (y + 0.5 - ty) / sy - 0.5;
            const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
            const uint32_t wx = uint32_t((fx - ix) * 256), wy = uint32_t((fy - iy) * 256);
            Px out;
            for (int c = 0; c < 4; ++c) {
                const uint32_t top = (src.at(ix, iy)[c] * (256 - wx) + src.at(ix + 1, iy)[c] * wx) >> 8;
                const uint32_t bottom = (src.at(ix, iy + 1)[c] * (256 - wx) + src.at(ix + 1, iy + 1)[c] * wx) >> 8;
                out[c] = (top * (256 - wy) + bottom * wy) >> 8;
            }
            over(dst, x, y, scaled(out, a256));
        }
}

// One particle drawn as the engine draws it, into a bitmap at (ox, oy).
void draw(rt::PixelBuffer& target, const Particle& particle, double ox, double oy) {
    ParticleParams& p = particle.pp();
    const auto* bitmap = dynamic_cast<const rt::Bitmap*>(particle.templ().get());
    ASSERT_TRUE(bitmap && bitmap->bitmapData());
    const rt::PixelBuffer& source = *bitmap->bitmapData();
    const rt::Matrix m = p.buildMatrix(source.width(), source.height(), ox, oy, false);
    const std::optional<rt::ColorTransform> ct = p.buildColorTrans();
    const double alpha = std::clamp(ct ? ct->alphaMultiplier : 1.0, 0.0, 1.0);
    const uint32_t a256 = uint32_t(std::lround(alpha * 256));
    if (ct && ct->affectsColour()) {
        rt::drawDisplayObject(target, *particle.templ(), m, &*ct, true);
        return;
    }
    Surface dst(target);
    if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        const int qx = int(std::lround(m.a * 32)), qy = int(std::lround(m.d * 32));
        if (qx < 1 || qy < 1 || qx > 64 || qy > 64) {
            resample(dst, Surface(source), m.a, m.d, m.tx, m.ty, a256);
        } else {
            const double ex = qx / 32.0, ey = qy / 32.0;
            auto picture = rt::PixelBuffer::create(std::max(1, int(std::ceil(source.width() * ex))),
                                                   std::max(1, int(std::ceil(source.height() * ey))), true, 0);
            Surface pic(*picture);
            resample(pic, Surface(source), ex, ey, 0, 0, 256);
            const int tx = int(std::lround(m.tx)), ty = int(std::lround(m.ty));
            for (int y = std::max(0, ty); y < std::min(dst.height, ty + pic.height); ++y)
                for (int x = std::max(0, tx); x < std::min(dst.width, tx + pic.width); ++x)
                    over(dst, x, y, scaled(pic.at(x - tx, y - ty), a256));
        }
        cairo_surface_mark_dirty(target.surface());
        return;
    }
    cairo_t* cr = cairo_create(target.surface());
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr, &cm);
    cairo_set_source_surface(cr, source.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(cr, alpha);
    cairo_destroy(cr);
    cairo_surface_flush(target.surface());
}

}  // namespace reference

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

// Seeded showers of sparks against the plain drawing above, frame after
// frame: random scales (some shrinking away), alphas, overlaps, stamps
// clipped at every border of an off-screen rectangle that does not start at
// the origin. Once with picture stamps alone (laid down band by band), once
// with some past the pictures' scales, turned, mirrored or tinted among
// them (drawn in their turn), on a bitmap wide enough for stamps wider than
// 256 pixels. Each frame's bitmap must equal the frame drawn alone, pixel
// for pixel.
TEST_F(ParticlesTest, StampsMatchThePlainDrawingPixelForPixel) {
    // A soft round spark, an odd-sized hard-edged one with a hole and a wide one.
    auto spark = std::make_shared<rt::Bitmap>(rt::PixelBuffer::create(24, 24, true, 0));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const double d = std::hypot(x - 11.5, y - 11.5) / 12;
            if (d < 1) spark->bitmapData()->setPixel32(x, y, (uint32_t(255 * (1 - d)) << 24) | 0xFFF0A0);
        }
    auto chip = std::make_shared<rt::Bitmap>(rt::PixelBuffer::create(7, 5, true, 0xC040A0FF));
    chip->bitmapData()->setPixel32(3, 2, 0);
    auto wide = std::make_shared<rt::Bitmap>(rt::PixelBuffer::create(150, 9, true, 0x80FF8040));
    const std::shared_ptr<rt::Bitmap> templates[] = {spark, spark, spark, chip, wide};
    for (const bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "mixed" : "pictures");
        auto p = make();
        const rt::Rect area{30, 20, mixed ? 420.0 : 200.0, 150};
        p->changeOffscreenBitmapRect(area);
        const int w = int(area.width), h = int(area.height);
        mRandom rnd;
        rnd.reSeedRand(mixed ? 99 : 1234);
        for (int i = 0; i < 600; ++i) {
            auto pp = std::make_shared<ParticleParams>();
            pp->x = area.x - 40 + rnd.nextNumber() * (w + 80);
            pp->y = area.y - 40 + rnd.nextNumber() * (h + 80);
            const double kind = rnd.nextNumber();
            pp->scaleX = pp->scaleY = 0.04 + rnd.nextNumber() * 1.2;
            if (mixed && kind < 0.05) pp->scaleX = pp->scaleY = 2 + rnd.nextNumber();
            if (kind > 0.9) pp->scaleY *= 0.5 + rnd.nextNumber();
            pp->alpha = rnd.nextNumber() * 1.3;
            pp->dieAlpha = 0;
            pp->fade = rnd.nextNumber() < 0.5 ? 1 : 0.9;
            pp->growerX = pp->growerY = rnd.nextNumber() < 0.5 ? 1 : 1.03;
            pp->xVelocity = rnd.nextNumber() * 6 - 3;
            pp->yVelocity = rnd.nextNumber() * 6 - 3;
            const double look = rnd.nextNumber();
            if (mixed && look < 0.04) pp->rotation = rnd.nextNumber() * 6;
            else if (mixed && look < 0.06) pp->scaleX = -pp->scaleX;
            else if (mixed && look < 0.08) pp->baseColor = ParticleParams::Rgb{255, 120, 0};
            p->addParticle(templates[rnd.nextInt(5)], pp);
        }
        for (int frame = 1; frame <= 4; ++frame) {
            SCOPED_TRACE(frame);
            const std::vector<Particle> before = p->particles();
            p->step();
            auto expected = rt::PixelBuffer::create(w, h, true, 0);
            for (const Particle& particle : before) reference::draw(*expected, particle, area.x, area.y);
            const reference::Surface a(*p->offscreen()), b(*expected);
            int differ = 0, drawn = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    differ += a.data[y * a.stride + x] != b.data[y * b.stride + x];
                    drawn += b.data[y * b.stride + x] != 0;
                }
            EXPECT_EQ(differ, 0);
            EXPECT_GT(drawn, 2000);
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
