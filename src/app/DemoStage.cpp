/*
 * Builds the demo's card table in code and wires it to the mouse, the keyboard, a timer and the
 * frame event. The helpers draw single pieces such as cards, pig, panels and button, and
 * buildDemoStage() places them, later ones on top. The parts that change live in one DemoState:
 * event handlers mostly set flags or positions in it, and animate() carries out returns and turns
 * on each frame. The frame listener owns that state and the other handlers hold plain pointers to
 * it, so it must stay registered as long as they can run. Labels may be null in a build without
 * text.
 */
#include "app/DemoStage.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/DemoText.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/SimpleButton.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HostOptions.h"
#include "platform/services/AppFolders.h"

namespace demo {

namespace {

using rt::DisplayObjectPtr;
using rt::Sprite;
using rt::SpritePtr;

// The palette of the game's art.
constexpr uint32_t kSkyLight = 0x8FD3F4, kSkyDeep = 0x5BB8E8;
constexpr uint32_t kFeltLight = 0x3E8E3E, kFelt = 0x2F6B1A;
constexpr uint32_t kStraw = 0xF2C46D, kWood = 0xC98B3C, kWoodDark = 0x8A5A2B;
constexpr uint32_t kRed = 0xE8453C, kWhite = 0xFFFFFF, kYellow = 0xFFD23F;
constexpr uint32_t kPig = 0xF7B5C0, kPigMid = 0xE98A9A, kPigShadow = 0xC9657A;
constexpr uint32_t kInk = 0x3B2A1A;
constexpr uint32_t kCardRed = 0xD32F2F, kCardBlack = 0x212121;

// Cards are drawn around their centre, so x runs from -30 to 30 and y from -42 to 42; turning and
// scaling then happen about the middle.
constexpr double kCardW = 60, kCardH = 84;

uint32_t shade(uint32_t rgb, double f) {  // f > 0 lightens, f < 0 darkens
    // Each channel is worked out alone and returned at its own bit position, so the three can be
    // joined with OR. A channel of 232 becomes 234 at f = 0.1 (232 + 23 * 0.1) and 209 at f = -0.1
    // (232 * 0.9).
    auto ch = [&](int shift) {
        double c = (rgb >> shift) & 0xFF;
        c = f >= 0 ? c + (255 - c) * f : c * (1 + f);
        return static_cast<uint32_t>(std::lround(std::clamp(c, 0.0, 255.0))) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

rt::DropShadowFilter softShadow(double distance = 4, double blur = 4, double alpha = 0.3) {
    rt::DropShadowFilter f;
    f.distance = distance;
    f.blurX = f.blurY = blur;
    f.alpha = alpha;
    return f;
}

void place(rt::Container& parent, const DisplayObjectPtr& child, double x, double y) {
    if (!child) return;  // a label in a build without text
    child->setPosition(x, y);
    parent.addChild(child);
}

// --- suits ---------------------------------------------------------------

enum class Suit { Hearts, Diamonds, Spades, Clubs };

bool isRed(Suit s) { return s == Suit::Hearts || s == Suit::Diamonds; }

// A suit pip of half-size s centred on (x, y).
void drawPip(rt::Graphics& g, Suit suit, double x, double y, double s) {
    const uint32_t c = isRed(suit) ? kCardRed : kCardBlack;
    // The shapes below use units of s: with s = 15 and a centre of (0, 2), the point (0, -1) lands
    // at (0, -13).
    auto P = [&](double px, double py) { return rt::Point{x + px * s, y + py * s}; };
    auto move = [&](double px, double py) { auto p = P(px, py); g.moveTo(p.x, p.y); };
    auto line = [&](double px, double py) { auto p = P(px, py); g.lineTo(p.x, p.y); };
    auto curve = [&](double cx, double cy, double px, double py) {
        auto k = P(cx, cy);
        auto p = P(px, py);
        g.curveTo(k.x, k.y, p.x, p.y);
    };
    // Replaces the line style the caller left set, such as the grey card border from makeFace().
    g.lineStyle(0);
    switch (suit) {
        case Suit::Diamonds:
            g.beginFill(c);
            move(0, -1); line(0.75, 0); line(0, 1); line(-0.75, 0); line(0, -1);
            g.endFill();
            break;
        case Suit::Hearts:
            g.beginFill(c);
            move(0, 0.85);
            curve(-1.15, 0.05, -0.6, -0.6);
            curve(-0.25, -0.95, 0, -0.45);
            curve(0.25, -0.95, 0.6, -0.6);
            curve(1.15, 0.05, 0, 0.85);
            g.endFill();
            break;
        case Suit::Spades:
            g.beginFill(c);
            move(0, -0.95);
            curve(1.15, -0.1, 0.6, 0.4);
            curve(0.25, 0.7, 0, 0.3);
            curve(-0.25, 0.7, -0.6, 0.4);
            curve(-1.15, -0.1, 0, -0.95);
            g.endFill();
            // The stem is a fill of its own that overlaps the leaf, so the two are painted over
            // each other instead of forming one path.
            g.beginFill(c);
            move(0, 0.2); line(0.3, 0.95); line(-0.3, 0.95); line(0, 0.2);
            g.endFill();
            break;
        case Suit::Clubs:
            for (auto [cx, cy] : {std::pair{0.0, -0.45}, {-0.42, 0.12}, {0.42, 0.12}}) {
                g.beginFill(c);
                auto p = P(cx, cy);
                // P() scales only positions, so the radius has to be multiplied by s here.
                g.drawCircle(p.x, p.y, 0.36 * s);
                g.endFill();
            }
            g.beginFill(c);
            move(0, 0); line(0.3, 0.95); line(-0.3, 0.95); line(0, 0);
            g.endFill();
            break;
    }
}

// --- cards ---------------------------------------------------------------

struct Card {
    SpritePtr sprite;  // origin at the card's centre
    SpritePtr face, back;
    // The resting position in the table's coordinates, which animate() steers back to after a
    // deal.
    rt::Point home;
    // Changes halfway through a turn, not when the turn is requested.
    bool faceUp = true;
    // Set by dealAll() and cleared on arrival or when the card is picked up.
    bool returning = false;
    int flipFrame = 0;  // > 0 while turning over
};

SpritePtr makeFace(const std::string& rank, Suit suit) {
    auto face = std::make_shared<Sprite>();
    auto& g = face->graphics();
    g.lineStyle(1, 0xBDBDBD);
    g.beginFill(kWhite);
    g.drawRoundRect(-kCardW / 2, -kCardH / 2, kCardW, kCardH, 12);
    g.endFill();
    drawPip(g, suit, 0, 2, 15);
    // The corner pips mirror each other through the card's centre, at (-21, -16) and (21, 16).
    drawPip(g, suit, -kCardW / 2 + 9, -kCardH / 2 + 26, 5);
    drawPip(g, suit, kCardW / 2 - 9, kCardH / 2 - 26, 5);
    LabelStyle style;
    style.font = "Liberation Sans";
    style.size = 14;
    style.bold = true;
    style.colour = isRed(suit) ? kCardRed : kCardBlack;
    place(*face, makeLabel(rank, style), -kCardW / 2 + 3, -kCardH / 2 + 1);
    // Needs its own null check because the label is rotated before place() sees it.
    if (auto bottom = makeLabel(rank, style)) {
        // The bottom corner reads upside down, as on a real card.
        bottom->setRotation(180);
        // Half a turn makes the label extend left and up from its origin, so it is anchored at
        // (27, 41), opposite the top one at (-27, -41).
        place(*face, bottom, kCardW / 2 - 3, kCardH / 2 - 1);
    }
    return face;
}

SpritePtr makeBack() {
    auto back = std::make_shared<Sprite>();
    auto& g = back->graphics();
    g.lineStyle(1, 0xBDBDBD);
    g.beginFill(0xFFF3D6);
    g.drawRoundRect(-kCardW / 2, -kCardH / 2, kCardW, kCardH, 12);
    g.endFill();
    g.lineStyle(0);
    // The inner field is 48 by 72, which cells of 6 divide into 8 columns and 12 rows.
    const double x0 = -kCardW / 2 + 6, y0 = -kCardH / 2 + 6, w = kCardW - 12, h = kCardH - 12;
    g.beginFill(kWhite);
    g.drawRect(x0, y0, w, h);
    g.endFill();
    const double cell = 6;
    for (int row = 0; row * cell < h; ++row)
        for (int col = 0; col * cell < w; ++col) {
            // Squares with an odd sum stay white, which gives the chequered pattern.
            if ((row + col) % 2) continue;
            g.beginFill(kCardRed);
            // Cuts the last row and column to the field if the card size stops being a multiple of
            // the cell. At the present size nothing is cut.
            g.drawRect(x0 + col * cell, y0 + row * cell, std::min(cell, w - col * cell), std::min(cell, h - row * cell));
            g.endFill();
        }
    return back;
}

Card makeCard(const std::string& rank, Suit suit, bool faceUp) {
    Card c;
    c.sprite = std::make_shared<Sprite>();
    c.sprite->setButtonMode(true);
    c.face = makeFace(rank, suit);
    c.back = makeBack();
    // Both sides stay attached for the card's whole life, and a turn only swaps which one is
    // visible. The caller still has to set home.
    c.sprite->addChild(c.back);
    c.sprite->addChild(c.face);
    c.faceUp = faceUp;
    c.face->setVisible(faceUp);
    c.back->setVisible(!faceUp);
    // The same shadow as the resting look in setDragLook(); change them together, or a card will
    // look different after its first drag.
    c.sprite->setFilters({softShadow(2, 4, 0.3)});
    return c;
}

// --- the pig: a clip whose timeline is made in code ----------------------

// A hop: up and down over 16 frames, then a squash on landing.
class HopTimeline final : public rt::Timeline {
public:
    int totalFrames() const override { return 24; }
    const std::vector<rt::FrameLabel>& labels() const override { return labels_; }
    // Sets the whole pose from the frame number alone and remembers nothing, so frames may be
    // visited in any order, jumps to a label included.
    void constructFrame(rt::MovieClip& clip, int frame) override {
        auto pig = clip.getChildByName("pig");
        auto shadow = clip.getChildByName("shadow");
        if (!pig || !shadow) return;
        double height = 0, sx = 1, sy = 1;
        if (frame <= 16) {
            // Frames count from 1, so the arc is 0 at frames 1 and 16 and peaks near 45.7 at
            // frames 8 and 9.
            height = std::sin(M_PI * (frame - 1) / 15.0) * 46;
        } else {
            const double k = (frame - 17) / 7.0;  // 0 .. 1 back to rest
            // Zero at both frame 17 and frame 24, so the squash joins the hop without a jump. At
            // frame 20 it is about 0.14, which makes the pig some 11% wider and 14% lower.
            const double squash = std::sin(M_PI * (1 - k)) * 0.14;
            sx = 1 + squash * 0.8;
            sy = 1 - squash;
        }
        // y grows downwards, so a hop is a negative y.
        pig->setY(-height);
        pig->setScaleX(sx);
        pig->setScaleY(sy);
        // The shadow narrows and fades with height: near the peak its width scale is about 0.67
        // and its alpha about 0.20.
        shadow->setScaleX(1 - height / 140);
        shadow->setAlpha(0.35 - height / 300);
    }

private:
    // The second label must match the frame where constructFrame() switches from hop to squash.
    std::vector<rt::FrameLabel> labels_{{"hop", 1}, {"land", 17}};
};

SpritePtr makePig() {
    auto pig = std::make_shared<Sprite>();
    // HopTimeline finds the pig by this name; with another name the clip would stand still.
    pig->setName("pig");
    auto& g = pig->graphics();
    g.lineStyle(2, kPigShadow);
    // legs
    for (double x : {-30.0, -14.0, 10.0, 24.0}) {
        // The feet end at y = 0, the sprite's origin, so the landing squash presses the pig
        // towards the ground instead of lifting its feet.
        g.beginFill(kPigMid);
        g.drawRoundRect(x, -16, 10, 16, 6);
        g.endFill();
    }
    // tail
    g.moveTo(-40, -40);
    // An open stroke drawn before the body, whose ellipse then covers the point where the tail
    // starts.
    g.curveTo(-56, -50, -50, -34);
    g.curveTo(-44, -24, -56, -26);
    // body
    g.beginFill(kPig);
    g.drawEllipse(-44, -62, 84, 54);
    g.endFill();
    // ears, behind the head
    g.beginFill(kPigMid);
    g.moveTo(22, -80); g.lineTo(28, -98); g.lineTo(38, -82); g.lineTo(22, -80);
    g.endFill();
    g.beginFill(kPigMid);
    g.moveTo(40, -84); g.lineTo(50, -100); g.lineTo(56, -80); g.lineTo(40, -84);
    g.endFill();
    // head
    g.beginFill(kPig);
    g.drawCircle(36, -66, 22);
    g.endFill();
    // snout
    g.beginFill(kPigMid);
    g.drawEllipse(44, -66, 22, 16);
    g.endFill();
    g.lineStyle(0);
    g.beginFill(kPigShadow);
    g.drawCircle(51, -58, 2.2);
    g.drawCircle(59, -58, 2.2);
    g.endFill();
    // eyes
    g.beginFill(kInk);
    g.drawCircle(34, -72, 3);
    g.drawCircle(46, -74, 3);
    g.endFill();
    // cheek
    g.beginFill(kPigShadow, 0.35);
    g.drawCircle(28, -58, 5);
    g.endFill();
    return pig;
}

rt::MovieClipPtr makePigClip() {
    auto clip = std::make_shared<rt::MovieClip>();
    auto shadow = std::make_shared<rt::Shape>();
    shadow->setName("shadow");
    shadow->graphics().beginFill(0x000000);
    shadow->graphics().drawEllipse(-46, -7, 92, 14);
    shadow->graphics().endFill();
    rt::BlurFilter blur;
    blur.blurX = blur.blurY = 6;
    shadow->setFilters({blur});
    // The shadow goes in first so that it lies under the pig, and both children exist before the
    // timeline that looks them up is attached.
    clip->addChild(shadow);
    clip->addChild(makePig());
    clip->setTimeline(std::make_shared<HopTimeline>());
    return clip;
}

// --- panels, sign, button ------------------------------------------------

SpritePtr makePanel(double w, double h, uint32_t fill, uint32_t outline) {
    // Unlike a card, a panel has its origin at the top left corner, so contents are placed by
    // their distance from that corner.
    auto p = std::make_shared<Sprite>();
    auto& g = p->graphics();
    g.lineStyle(3, outline);
    g.beginFill(fill);
    g.drawRoundRect(0, 0, w, h, 24);
    g.endFill();
    g.lineStyle(0);
    g.beginFill(kWhite, 0.25);  // the lighter band at the top
    g.drawRoundRect(6, 4, w - 12, 10, 10);
    g.endFill();
    p->setFilters({softShadow()});
    return p;
}

// dy shifts the pill and its text together; makeButton() uses it to sink the pressed look by one
// pixel.
SpritePtr makePill(double w, double h, uint32_t fill, const std::string& text, double dy) {
    auto s = std::make_shared<Sprite>();
    auto& g = s->graphics();
    g.lineStyle(2, kWoodDark);
    g.beginFill(fill);
    g.drawRoundRect(0, dy, w, h, h);
    g.endFill();
    LabelStyle style;
    style.size = 18;
    style.bold = true;
    style.colour = kWhite;
    style.centred = true;
    if (auto label = makeLabel(text, style)) {
        label->setFilters({softShadow(1, 2, 0.33)});
        // Takes 24 as the height of the text: a pill 44 high puts the label 10 below its top.
        place(*s, label, 0, dy + (h - 24) / 2);
        // The width is known only once the label exists, so x is corrected afterwards: text 40
        // wide on a pill of 130 starts at 45.
        label->setX((w - label->width()) / 2);
    }
    return s;
}

std::shared_ptr<rt::SimpleButton> makeButton(const std::string& text, double w, double h) {
    // The hit shape is separate from the three looks and stays at y = 0, so the lowered pressed
    // look does not move the area that takes the click.
    auto hit = std::make_shared<Sprite>();
    hit->graphics().beginFill(0);
    hit->graphics().drawRoundRect(0, 0, w, h, h);
    hit->graphics().endFill();
    return std::make_shared<rt::SimpleButton>(makePill(w, h, kRed, text, 0), makePill(w, h, shade(kRed, 0.1), text, 0),
                                              makePill(w, h, shade(kRed, -0.1), text, 1), hit);
}

SpritePtr makeScenery() {
    auto s = std::make_shared<Sprite>();
    // The backdrop covers the whole stage; without this it could become the target of presses
    // meant for nothing in particular.
    s->setMouseEnabled(false);
    auto& g = s->graphics();
    // The gradient box is only 120 high although the rectangle fills the stage, so the change of
    // colour happens in the strip of sky above the table.
    g.beginLinearGradientFill(kSkyLight, 1, kSkyDeep, 1, {0, 0, 760, 120}, 90);
    g.drawRect(0, 0, 760, 540);
    g.endFill();
    // the wooden rim and the felt of the table
    g.lineStyle(3, shade(kWoodDark, -0.2));
    g.beginFill(kWoodDark);
    g.drawRoundRect(16, 92, 728, 436, 36);
    g.endFill();
    g.lineStyle(2, kWood);
    g.beginLinearGradientFill(kFeltLight, 1, kFelt, 1, {30, 106, 700, 408}, 90);
    g.drawRoundRect(30, 106, 700, 408, 26);
    g.endFill();
    // bunting across the sky
    g.lineStyle(2, kWoodDark);
    g.moveTo(0, 10);
    g.curveTo(380, 70, 760, 10);
    g.lineStyle(0);
    const uint32_t flags[] = {kRed, kYellow, kWhite};
    for (int i = 0; i < 19; ++i) {
        // Each flag hangs at the middle of one of 19 equal steps of t, so none sits on an end of
        // the string.
        const double t = (i + 0.5) / 19;
        // The same quadratic curve as the string above, with points (0, 10), (380, 70) and (760,
        // 10); change both together or the flags leave the string. The middle flag, i = 9, has t =
        // 0.5 and hangs at (380, 40).
        const double x = (1 - t) * (1 - t) * 0 + 2 * (1 - t) * t * 380 + t * t * 760;
        const double y = (1 - t) * (1 - t) * 10 + 2 * (1 - t) * t * 70 + t * t * 10;
        g.beginFill(flags[i % 3]);
        g.moveTo(x - 8, y);
        g.lineTo(x + 8, y);
        g.lineTo(x, y + 18);
        g.lineTo(x - 8, y);
        g.endFill();
    }
    return s;
}

// --- the program's own art ---------------------------------------------------

// program.reel lives beside the binary (build tree and install folder alike).
// Without it the demo runs on with a log line and leaves its art out.
std::shared_ptr<rt::ArtMovie> loadProgramArt() {
    const auto path = rt::AppFolders::install() / "program.reel";
    auto bytes = rt::files::readFile(path);
    if (!bytes) {
        // A missing file is not fatal: the caller tests the returned pointer and builds the table
        // without the clock.
        rt::Log::line("demo: the program's art movie is missing (" + path.string() + "); the clock is left out");
        return nullptr;
    }
    return rt::ArtMovie::load(bytes->data(), bytes->size(), path.string());
}

// --- the whole stage -------------------------------------------------------

struct DemoState {
    rt::Stage* stage = nullptr;
    SpritePtr table;
    // Its elements are pointed to by dragging and by the press handlers, so it must not grow or be
    // reordered once those are set up.
    std::vector<Card> cards;
    // Null when no card is held; otherwise points into cards.
    Card* dragging = nullptr;
    // grab is the pointer's offset from the held card's origin, downAt the stage position of the
    // press.
    rt::Point grab, downAt;
    DisplayObjectPtr pointerLabel, keyLabel, greeting;
    DisplayObjectPtr nameField;
    std::shared_ptr<rt::SimpleButton> deal;
    int pulse = 0;
    // The round clock: a clip from the program's art, its text counted down
    // by an interval timer.
    std::shared_ptr<rt::ArtMovie> programArt;
    // Stays null when the art or its text child is missing.
    DisplayObjectPtr clockText;
    std::unique_ptr<rt::IntervalTimer> clockTimer;
    int secondsLeft = 30;
};

// Keeps the number and the shown text in step. dealAll() calls this even without a clock, so
// setLabelText() has to accept a null pointer.
void setClock(DemoState& s, int seconds) {
    s.secondsLeft = seconds;
    setLabelText(s.clockText.get(), std::to_string(seconds));
}

void setDragLook(Card& c, bool lifted) {
    c.sprite->setFilters({lifted ? softShadow(8, 12, 0.35) : softShadow(2, 4, 0.3)});
    c.sprite->setScale(lifted ? 1.06 : 1.0);
}

void startFlip(Card& c) {
    // A card already turning is left alone, so repeated requests neither restart nor queue a turn.
    if (c.flipFrame == 0) c.flipFrame = 1;
}

void dealAll(DemoState& s) {
    // Only marks the cards; animate() moves them over the next frames. Which side is up does not
    // change.
    for (Card& c : s.cards) c.returning = true;
    setClock(s, 30);
}

// One frame of the cards' motion: returning home with an ease, turning over.
void animate(DemoState& s) {
    for (Card& c : s.cards) {
        // A held card keeps its flag but is not pulled from the pointer, so a deal during a drag
        // takes effect on release.
        if (c.returning && &c != s.dragging) {
            const double dx = c.home.x - c.sprite->x(), dy = c.home.y - c.sprite->y();
            // The ease covers 30% of the remaining way per frame and would not arrive by itself,
            // so the last half pixel is a jump. From 100 px away it takes 15 steps and lands on
            // the next frame.
            if (std::hypot(dx, dy) < 0.5) {
                c.sprite->setPosition(c.home.x, c.home.y);
                c.returning = false;
            } else {
                c.sprite->setPosition(c.sprite->x() + dx * 0.3, c.sprite->y() + dy * 0.3);
            }
        }
        if (c.flipFrame > 0) {
            constexpr int kFlipFrames = 8;
            // The sides swap at frame 4 of 8, when the cosine below is 0 and the card is seen
            // edge-on, so the change is hidden.
            if (c.flipFrame == kFlipFrames / 2) {
                c.faceUp = !c.faceUp;
                c.face->setVisible(c.faceUp);
                c.back->setVisible(!c.faceUp);
            }
            const double k = static_cast<double>(c.flipFrame) / kFlipFrames;
            // The width follows |cos|: about 0.71 at frame 2, the floor of 0.02 at frame 4, and 1
            // again at frame 8. The floor keeps the scale from reaching zero.
            c.sprite->setScaleX(std::max(0.02, std::fabs(std::cos(M_PI * k))));
            if (++c.flipFrame > kFlipFrames) {
                c.flipFrame = 0;
                // A turn leaves scaleY alone, so copying it restores the right width: 1.06 for a
                // lifted card, 1 for a resting one.
                c.sprite->setScaleX(c.sprite->scaleY());
            }
        }
    }
    // The deal button breathes: its glow swells and fades.
    rt::GlowFilter glow;
    glow.color = kYellow;
    glow.blurX = glow.blurY = 14;
    // The strength swings between 0.8 and 2.4. One breath takes about 35 frames, a little over a
    // second at 30 frames a second.
    glow.strength = 1.6 + 0.8 * std::sin(s.pulse++ * 0.18);
    glow.alpha = 0.9;
    s.deal->setFilters({glow});
}

}  // namespace

// Call once for a stage. The order of the steps matters: the cards must all exist before handlers
// take their addresses, and the button before the first frame calls animate().
void buildDemoStage(rt::Runtime& runtime, const rt::HostOptions& options) {
    rt::Stage& stage = runtime.stage();
    stage.setStageSize(760, 540);
    stage.setScaleMode(rt::ScaleMode::ShowAll);
    stage.setColor(kFelt);
    stage.setFrameRate(30);
    stage.window().title = "Hogpile";

    // Handlers capture the raw pointer because the state itself owns objects that carry them, such
    // as the button; a shared pointer there would form a cycle that is never freed.
    auto state = std::make_shared<DemoState>();
    DemoState& s = *state;
    s.stage = &stage;

    stage.addChild(makeScenery());

    // The painted sign with the title.
    auto sign = makePanel(300, 58, kStraw, kWoodDark);
    place(stage, sign, 230, 24);
    LabelStyle title;
    title.font = "DejaVu Sans";
    title.size = 28;
    title.bold = true;
    title.colour = kInk;
    if (auto t = makeLabel("Hogpile", title)) {
        place(*sign, t, 0, 10);
        t->setX((300 - t->width()) / 2);
    }

    // Panels: the pointer and the last key; the pig's name.
    LabelStyle body;
    body.size = 14;
    auto info = makePanel(256, 70, 0xFFF6E0, kWood);
    place(stage, info, 48, 432);
    s.pointerLabel = makeLabel("Pointer: -, -", body);
    s.keyLabel = makeLabel("Key: none", body);
    place(*info, s.pointerLabel, 14, 12);
    place(*info, s.keyLabel, 14, 38);

    auto namePanel = makePanel(256, 118, 0xFFF6E0, kWood);
    place(stage, namePanel, 48, 296);
    place(*namePanel, makeLabel("Name your pig:", body), 14, 12);
    LabelStyle small = body;
    small.size = 12;
    place(*namePanel, makeLabel("Drag the cards; click the back to turn it.", small), 14, 88);

    // The table with the cards.
    s.table = std::make_shared<Sprite>();
    // Added after the panels and before the pig and the button, so a dragged card passes over the
    // former and under the latter.
    stage.addChild(s.table);
    const struct { const char* rank; Suit suit; bool up; } hand[] = {
        {"A", Suit::Hearts, true}, {"K", Suit::Spades, true}, {"7", Suit::Diamonds, true},
        {"Q", Suit::Clubs, true}, {"9", Suit::Hearts, false},
    };
    for (int i = 0; i < 5; ++i) {
        Card c = makeCard(hand[i].rank, hand[i].suit, hand[i].up);
        // The homes run from x = 110 to 422 in steps of 78, and the tilt below fans the cards from
        // -6 to 6 degrees.
        c.home = {110.0 + i * 78, 176};
        c.sprite->setPosition(c.home.x, c.home.y);
        c.sprite->setRotation((i - 2) * 3.0);
        s.table->addChild(c.sprite);
        s.cards.push_back(std::move(c));
    }

    // The round clock from the program's art counts down once a second and
    // starts again at 30 on a deal.
    s.programArt = loadProgramArt();
    // Covers both a missing movie and a movie without this clip; either way the clock, its caption
    // and the timer are skipped.
    if (auto clock = s.programArt ? s.programArt->createClip("adTimer") : nullptr) {
        clock->setScale(1.5);
        place(*s.table, clock, 716, 130);
        s.clockText = clock->getChildByName("timer_txt");
        LabelStyle caption;
        caption.size = 13;
        caption.bold = true;
        caption.colour = kWhite;
        if (auto label = makeLabel("Round clock", caption)) {
            place(*s.table, label, 0, 236);
            label->setX(648 - label->width() / 2);
        }
        s.clockTimer = std::make_unique<rt::IntervalTimer>(1000);
        // Counts from 30, so the first tick shows 29; 0 stays for one tick before 30 returns. The
        // plain pointer holds because the timer belongs to the state and goes with it.
        s.clockTimer->onTick = [st = state.get()] { setClock(*st, st->secondsLeft > 0 ? st->secondsLeft - 1 : 30); };
        s.clockTimer->start();
    }

    // The pig hops in its corner; its greeting follows the name field.
    auto pig = makePigClip();
    place(stage, pig, 620, 470);
    LabelStyle hello;
    hello.size = 16;
    hello.bold = true;
    hello.colour = kWhite;
    s.greeting = makeLabel("Hello, Petunia!", hello);
    if (s.greeting) {
        s.greeting->setFilters({softShadow(1, 2, 0.33)});
        place(stage, s.greeting, 560, 320);
    }
    // Runs when the field reports its text; an empty name falls back to the default greeting.
    s.nameField = makeInputField(226, body, 20, [st = state.get()](const std::string& name) {
        setLabelText(st->greeting.get(), "Hello, " + (name.empty() ? std::string("Petunia") : name) + "!");
    });
    place(*namePanel, s.nameField, 14, 44);

    // The deal button.
    s.deal = makeButton("Deal", 130, 44);
    place(stage, s.deal, 400, 452);
    s.deal->addEventListener(rt::ev::CLICK, [st = state.get()](rt::Event&) { dealAll(*st); });

    // Dragging: a press on a card lifts it, the stage follows the pointer.
    for (Card& c : s.cards) {
        // These pointers go into vector elements, which is why this loop runs only after the last
        // push_back.
        Card* card = &c;
        c.sprite->addEventListener(rt::ev::MOUSE_DOWN, [st = state.get(), card](rt::Event& e) {
            auto& m = static_cast<rt::MouseEvent&>(e);
            st->dragging = card;
            // Cancels a return in progress; otherwise the card would slide home after its release.
            card->returning = false;
            // Subtracting the card's position from stage coordinates works because the table sits
            // unmoved and unscaled at the stage's origin. A press at (200, 190) on a card at (188,
            // 176) gives (12, 14), and the move handler subtracts that again so the card does not
            // jump to the pointer.
            st->grab = {m.stageX - card->sprite->x(), m.stageY - card->sprite->y()};
            st->downAt = {m.stageX, m.stageY};
            // Changes only the drawing order; the order in cards stays, so cards.back() below is
            // still the last card dealt.
            st->table->bringToFront(card->sprite.get());
            setDragLook(*card, true);
        });
    }
    auto endDrag = [st = state.get()](double x, double y) {
        Card* c = st->dragging;
        // Releases without a held card end here, since the stage reports every one of them.
        if (!c) return;
        st->dragging = nullptr;
        setDragLook(*c, false);
        // A release less than 4 px from the press counts as a click, whatever the path between. A
        // click turns up any face-down card, but only the last card of the hand can be turned face
        // down again this way.
        if (std::hypot(x - st->downAt.x, y - st->downAt.y) < 4 && c->flipFrame == 0 &&
            (!c->faceUp || c == &st->cards.back()))
            startFlip(*c);
    };
    // Listens on the stage rather than the card, so a fast pointer that leaves the card still
    // drags it.
    stage.addEventListener(rt::ev::MOUSE_MOVE, [st = state.get()](rt::Event& e) {
        auto& m = static_cast<rt::MouseEvent&>(e);
        setLabelText(st->pointerLabel.get(), "Pointer: " + std::to_string(std::lround(m.stageX)) + ", " +
                                                 std::to_string(std::lround(m.stageY)));
        if (st->dragging) st->dragging->sprite->setPosition(m.stageX - st->grab.x, m.stageY - st->grab.y);
    });
    stage.addEventListener(rt::ev::MOUSE_UP, [endDrag](rt::Event& e) {
        auto& m = static_cast<rt::MouseEvent&>(e);
        endDrag(m.stageX, m.stageY);
    });
    stage.addEventListener(rt::ev::MOUSE_LEAVE, [endDrag, st = state.get()](rt::Event&) {
        endDrag(st->downAt.x + 100, st->downAt.y);  // leaving never turns a card
    });
    stage.addEventListener(rt::ev::KEY_DOWN, [st = state.get()](rt::Event& e) {
        auto& k = static_cast<rt::KeyboardEvent&>(e);
        std::string text = "Key: " + std::to_string(k.keyCode);
        // Only printable ASCII is shown as a character; other keys appear by code alone.
        if (k.charCode >= 32 && k.charCode < 127) text += " '" + std::string(1, static_cast<char>(k.charCode)) + "'";
        setLabelText(st->keyLabel.get(), text);
        // While the name field has focus, a space belongs to the name and must not deal. Testing
        // the field first matters in a build without text, where a null focus would equal the null
        // field and block the key.
        const bool typing = st->nameField && st->stage->focus() == st->nameField.get();
        if (k.keyCode == rt::vk::SPACE && !typing) dealAll(*st);
    });
    // The right-click menu.
    auto& menu = stage.contextMenu();
    menu.hideBuiltInItems();
    menu.customItems.push_back({"Deal again", false, true, true, [st = state.get()] { dealAll(*st); }});
    menu.customItems.push_back({"Turn every card", false, true, true, [st = state.get()] {
        for (Card& c : st->cards) startFlip(c);
    }});
    // A plain caption with no action attached.
    menu.customItems.push_back({"Hogpile demo table", true, false, true, nullptr});

    // The state lives as long as the frame listener that drives it.
    stage.addEventListener(rt::ev::ENTER_FRAME, [state](rt::Event&) { animate(*state); });

    // On a touch device the key panel says why no keys arrive.
    if (options.profile != rt::DeviceProfile::Desktop && s.keyLabel)
        setLabelText(s.keyLabel.get(), "Key: none (touch device)");
}

}  // namespace demo
