/*
 * Counts frames and, a little over once a second, turns the count and the memory figures into text
 * and new graph pixels. onShow creates the bitmap and starts the listeners, and onHide drops both,
 * so frames are counted only while the panel is on the stage. onFrame drives the rest: it calls
 * sample when the second is over, then renews the text. The simple and the full form share this
 * path but fill different strings and draw different graphs.
 */
#include "tools/stats/Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mKit/mApp.h"
#include "mKit/mTimer.h"
#include "platform/base/NumberText.h"
#include "platform/core/Capabilities.h"
#include "platform/core/InputEvents.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextField.h"
#include "tools/stats/PanelKit.h"

namespace {
constexpr uint32_t kRed = 0xFF0000, kYellow = 0xFFFF00, kGreen = 0x00FF00;

// The style sheet's colour: the value hex2css writes, in all six digits so
// that a short form such as "#ff00" cannot be taken for a three- or six-digit
// colour.
std::string sheetColour(uint32_t colour) {
    // Room for "#", six digits and the terminator; the mask keeps higher bits from adding digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(colour & 0xFFFFFF));
    return buf;
}
}  // namespace

Stats::Stats(bool s, mApp* a) : simple(s), app(a) {
    mem_max = 0;
    if (simple) {
        statsHeight = 40;
        graphHeight = 15;
        textHeight = 15;
    }
    text = std::make_shared<rt::TextField>();
    text->setSize(WIDTH, simple ? 20 : 70);
    text->setCondenseWhite(true);
    text->setSelectable(false);
    text->setMouseEnabled(false);
    text->setMultiline(true);
    style = std::make_shared<rt::StyleSheet>();
    if (simple) {
        setSimpleColour(kGreen);
    } else {
        style->setStyle("xml", {{"font-size", "11px"}, {"font-family", "_sans"}, {"leading", "-2"}});
        // The names must match the tags that fullMarkup writes, or a line loses its colour. The
        // block display puts each one on its own line.
        const std::pair<const char*, uint32_t> lines[] = {
            {"fps", colors.fps}, {"ms", colors.ms}, {"mem", colors.mem}, {"mSpr", colors.mspr}, {"memMax", colors.memmax}};
        for (const auto& [tag, colour] : lines)
            style->setStyle(tag, {{"color", sheetColour(colour)}, {"display", "block"}});
    }
    text->setStyleSheet(style);
    // The rightmost column of the bitmap, which sample wipes after each scroll: x 69, 1 wide and,
    // in the full form, 120 - 50 = 70 high.
    rectangle = rt::Rect{WIDTH - 1.0, 0, 1, double(statsHeight - graphHeight)};
    addEventListener(rt::ev::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) onShow();
    });
    addEventListener(rt::ev::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) onHide();
    });
}

Stats::~Stats() = default;

// Unlike sheetColour it does not pad: 0x00FF00 gives "#ff00" here and "#00ff00" there.
std::string Stats::hex2css(uint32_t colour) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%x", static_cast<unsigned>(colour));
    return buf;
}

void Stats::setSimpleColour(uint32_t colour) {
    stateColour_ = colour;
    // The sheet reads "#ff00" as one hexadecimal number, which is green.
    style->setStyle("p", {{"font-size", "11px"}, {"color", sheetColour(colour)}});
}

// Gives 0 without a stage; sample checks for that before it divides.
double Stats::targetFrameRate() const {
    rt::Stage* s = statskit::stageOf(this);
    return s ? s->frameRate() : 0;
}

void Stats::setTargetFrameRate(double rate) {
    if (rt::Stage* s = statskit::stageOf(this)) s->setFrameRate(rate);
}

void Stats::onShow() {
    auto& g = graphics();
    g.clear();
    g.beginFill(colors.bg);
    g.drawRect(0, 0, WIDTH, statsHeight);
    g.endFill();
    addChild(text);
    // A new bitmap at each showing, so the graph starts empty again, while the memory peak carries
    // on.
    graph = rt::PixelBuffer::create(WIDTH, statsHeight - graphHeight, false, 0xFF000000 | colors.bg);
    graph->fillRect(graph->rect(), 0xFF000000 | colors.bg);
    drawBand();
    // The checks keep a second onShow from adding another listener; two frame listeners would
    // count every frame twice.
    if (!clickListener_)
        clickListener_ = listen(rt::ev::CLICK, [this](rt::Event& e) { onClick(e); });
    if (!frameListener_) frameListener_ = listen(rt::ev::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
}

// Drawn once per showing; after that sample changes only the bitmap's pixels.
void Stats::drawBand() {
    auto& g = graphics();
    g.beginBitmapFill(graph, rt::Matrix::compose(0, textHeight, 1, 1, 0), false, false);
    if (simple) g.drawRect(0, 25, WIDTH, graphHeight - 3.0);
    else g.drawRect(0, textHeight, WIDTH, graphHeight);
    g.endFill();
}

void Stats::onHide() {
    graphics().clear();
    removeChildren();
    graph.reset();
    clickListener_.release();
    frameListener_.release();
}

std::string Stats::fullMarkup() const {
    return "<xml><fps>" + fpsText + "</fps><ms>" + msText + "</ms><mem>" + memText + "</mem><memMax>" + memMaxText +
           "</memMax><mSpr>" + mSprText + "</mSpr></xml>";
}

void Stats::refreshText() { text->setHtmlText(simple ? "<p>" + txt + "</p>" : fullMarkup()); }

// The order matters: sample needs the full count before it is reset, and the previous frame's time
// in ms before that is overwritten. The current frame is counted afterwards and so belongs to the
// new second.
void Stats::onFrame() {
    timer = static_cast<unsigned>(mTimer::getCurTime());
    // Compared as double because an unsigned subtraction would wrap during the first second: at
    // 400 the result is -600, not a huge number.
    if (static_cast<double>(timer) - 1000 > ms_prev) {
        ms_prev = timer;
        sample(targetFrameRate());
        fps = 0;
    }
    if (!simple) msText = "MS: " + std::to_string(timer - ms);
    ms = timer;
    ++fps;
    refreshText();
    invalidate();
}

// Takes the finished second's count in fps. The simple form sets its line, colour and bar and
// returns; the full form also measures memory and adds one column to the graph.
void Stats::sample(double target) {
    const std::string counted = "FPS: " + std::to_string(fps) + " / " + rt::numberText(target);
    if (simple) {
        txt = counted;
        uint32_t colour = kGreen;
        // With a target of 60, fewer than 48 frames show red, fewer than 54 yellow and the rest
        // green.
        if (fps < 0.8 * target) colour = kRed;
        else if (fps < 0.9 * target) colour = kYellow;
        setSimpleColour(colour);
        if (graph) {
            graph->fillRect(graph->rect(), 0xFF000000 | colors.bg);
            // The bar's length is the share of the target, at most 70, less 6 for the margins: 50
            // of 60 frames give 58.3 - 6, so 52 pixels. A very low count comes out at zero or less
            // and draws no bar.
            const int w = static_cast<int>(std::min(70.0, target > 0 ? 70.0 * fps / target : 70.0) - 6);
            if (w > 0) graph->fillRect(rt::IRect{3, 0, w, int(statsHeight - graphHeight) - 3}, 0xFF000000 | colour);
        }
        return;
    }
    // Scaling by 1000 around the rounding keeps three decimals.
    mem = std::round(static_cast<double>(rt::Capabilities::memoryInUse()) * 0.000000954 * 1000) / 1000;
    mem_max = std::max(mem_max, mem);
    fpsText = counted;
    memText = "MEM: " + rt::numberText(mem);
    memMaxText = "MAX: " + rt::numberText(mem_max);
    mSprText = app ? "mSpr: " + std::to_string(app->getTrackObjectsLength()) : "";
    const double gh = statsHeight - graphHeight;  // the bitmap's rows
    // Meeting the target fills the full height and more is capped: 30 of 60 frames on 70 rows give
    // 35.
    fps_graph = static_cast<unsigned>(std::min(gh, target > 0 ? fps / target * gh : gh));
    // The fourth root squeezes a wide range into few rows: 50 gives the root of 250000, about
    // 22.4, less 2, so 20. Small values fall below zero and are held at 0, since converting a
    // negative double to unsigned is undefined.
    auto memPoint = [gh](double m) {
        const double v = std::min(gh, std::pow(std::max(0.0, m * 5000), 0.25)) - 2;
        return v < 0 ? 0u : static_cast<unsigned>(v);
    };
    mem_graph = memPoint(mem);
    mem_max_graph = memPoint(mem_max);
    if (!graph) return;
    // Moves the history one pixel left. The last column is then wiped, or the old points would
    // remain beside the new ones.
    graph->scroll(-1, 0);
    graph->fillRect(rt::IRect{int(rectangle.x), int(rectangle.y), int(rectangle.width), int(rectangle.height)},
                    0xFF000000 | colors.bg);
    const int x = WIDTH - 1;
    // Rows count from the top, so a value is taken from the height. Value 0 gives row 70, just
    // outside the bitmap, and is not drawn.
    auto plot = [&](double value, uint32_t colour) {
        const int row = static_cast<int>(gh - value);
        if (row >= 0 && row < graph->height()) graph->setPixel32(x, row, 0xFF000000 | colour);
    };
    plot(fps_graph, colors.fps);
    // One row for every 2 ms: a 16 ms frame gives 8, so row 62, and a frame over 140 ms lies above
    // the top and is left out.
    plot(std::floor((timer - ms) / 2.0), colors.ms);
    plot(mem_graph, colors.mem);
    // Drawn last, so the peak's colour covers the current memory point where both share a row.
    plot(mem_max_graph, colors.memmax);
}

// On the full panel, 120 high, a click at y 90 gives 0.75 and lowers the rate; the exact middle
// still raises it.
void Stats::onClick(rt::Event& e) {
    auto* m = dynamic_cast<rt::MouseEvent*>(&e);
    if (!m) return;
    const rt::Point local = globalToLocal(rt::Point{m->stageX, m->stageY});
    const double target = targetFrameRate();
    setTargetFrameRate(local.y / statsHeight > 0.5 ? target - 1 : target + 1);
    // The rate is read back from the stage, so the line shows what is really set. The count is
    // that of the second still running, and the next sample replaces it.
    const std::string line = "FPS: " + std::to_string(fps) + " / " + rt::numberText(targetFrameRate());
    if (simple) txt = line;
    else fpsText = line;
    refreshText();
}
