#pragma once
// Stats: the frame-rate and memory monitor, 70 px wide. The full form shows
// once a second the frames counted against the target frame rate, the
// memory in use and its peak, and the application's tracked objects, each
// as a point of a scrolling graph, and every frame the time since the last
// one. The simple form shows only the frame count, coloured by how close it
// comes to the target, with a bar. A click on the lower half lowers the
// target frame rate by one, on the upper half raises it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Geometry.h"
#include "platform/core/Sprite.h"

class mApp;
namespace rt {
class PixelBuffer;
class StyleSheet;
class TextField;
}  // namespace rt

class Stats : public rt::Sprite {
public:
    static constexpr unsigned WIDTH = 70;

    explicit Stats(bool simple = false, mApp* app = nullptr);
    ~Stats() override;

    // "#" and the colour in lower-case hexadecimal without leading zeros.
    static std::string hex2css(uint32_t colour);

    // What the panel shows now (for tests and the overlay).
    std::string fpsLine() const { return simple ? txt : fpsText; }
    const std::string& msLine() const { return msText; }
    const std::string& memLine() const { return memText; }
    const std::string& memMaxLine() const { return memMaxText; }
    const std::string& mSprLine() const { return mSprText; }
    double memory() const { return mem; }
    double memoryPeak() const { return mem_max; }
    uint32_t stateColour() const { return stateColour_; }
    const std::shared_ptr<rt::PixelBuffer>& graphBitmap() const { return graph; }
    const std::shared_ptr<rt::TextField>& textField() const { return text; }
    bool isSimple() const { return simple; }
    unsigned panelHeight() const { return statsHeight; }

    struct Colors {
        uint32_t bg = 0x000033;
        uint32_t fps = 0xFFFF00;
        uint32_t ms = 0x00FF00;
        uint32_t mem = 0x00FFFF;
        uint32_t mspr = 0x99FF99;
        uint32_t memmax = 0xFF0070;
    };

protected:
    void onShow();
    void onHide();
    void onFrame();
    void onClick(rt::Event& e);
    void sample(double targetRate);
    void drawBand();
    void refreshText();
    void setSimpleColour(uint32_t colour);
    double targetFrameRate() const;
    void setTargetFrameRate(double fps);
    std::string fullMarkup() const;

    unsigned statsHeight = 120;
    unsigned graphHeight = 50;
    unsigned textHeight = 70;
    std::string txt;
    std::string fpsText = "FPS:", msText = "MS:", memText = "MEM:", memMaxText = "MAX:", mSprText = "mSpr:";
    std::shared_ptr<rt::TextField> text;
    std::shared_ptr<rt::StyleSheet> style;
    unsigned timer = 0;
    unsigned fps = 0;
    unsigned ms = 0;
    unsigned ms_prev = 0;
    double mem = 0;
    double mem_max = 0;
    std::shared_ptr<rt::PixelBuffer> graph;
    rt::Rect rectangle;
    unsigned fps_graph = 0, mem_graph = 0, mem_max_graph = 0;
    bool simple = false;
    mApp* app = nullptr;
    Colors colors;

private:
    rt::Subscription frameListener_, clickListener_;
    uint32_t stateColour_ = 0x00FF00;
};
