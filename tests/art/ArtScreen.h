#pragma once
// A headless stage of a given size over a plain backdrop, for the art tests
// that lay symbols out and look at the pixels: add or place symbols, draw
// one frame. Whatever it added leaves the stage with it.
#include <memory>
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"

class ArtScreen {
public:
    ArtScreen(rt::Runtime& runtime, int w, int h, uint32_t backdrop) : runtime_(runtime), host_(runtime, w, h) {
        runtime_.stage().setStageSize(w, h);
        auto fill = std::make_shared<rt::Sprite>();
        fill->graphics().beginFill(backdrop);
        fill->graphics().drawRect(0, 0, w, h);
        fill->graphics().endFill();
        add(fill);
    }
    ~ArtScreen() {
        for (auto& c : placed_) runtime_.stage().removeChild(c.get());
    }
    ArtScreen(const ArtScreen&) = delete;
    ArtScreen& operator=(const ArtScreen&) = delete;

    void add(const rt::DisplayObjectPtr& o, double x = 0, double y = 0) {
        o->setX(x);
        o->setY(y);
        runtime_.stage().addChild(o);
        placed_.push_back(o);
    }
    // A new instance of the symbol at (x, y) and the given scale; false
    // when the movie lacks it.
    bool place(rt::ArtMovie& movie, const std::string& name, double x, double y, double scale) {
        auto clip = movie.createClip(name);
        if (!clip) return false;
        clip->setScale(scale);
        add(clip, x, y);
        return true;
    }
    rt::PixelBuffer& draw() {
        host_.frames(1);
        return host_.render();
    }

private:
    rt::Runtime& runtime_;
    rt::HeadlessHost host_;
    std::vector<rt::DisplayObjectPtr> placed_;
};
