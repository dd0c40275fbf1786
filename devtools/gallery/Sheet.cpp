/*
 * Draws the plain background and the captions of a gallery picture, and renders a finished sprite
 * to a PNG. A caller can take a sheet from blankSheet, add its content and sheetText fields as
 * children, then hand it to saveSheet, which puts it on the runtime's stage only for the length of
 * the call.
 */
#include "gallery/Sheet.h"

#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"

namespace gallery {

std::shared_ptr<rt::Sprite> blankSheet(int width, int height, int stripHeight) {
    auto sheet = std::make_shared<rt::Sprite>();
    sheet->graphics().beginFill(kPaper);
    sheet->graphics().drawRect(0, 0, width, height);
    sheet->graphics().endFill();
    sheet->graphics().beginFill(kHeader);
    sheet->graphics().drawRect(0, 0, width, stripHeight);
    sheet->graphics().endFill();
    return sheet;
}

std::shared_ptr<rt::TextField> sheetText(const std::string& text, double size, uint32_t color, double width,
                                         bool bold, bool centred) {
    auto t = std::make_shared<rt::TextField>();
    rt::TextFormat f("Liberation Sans", size, color);
    f.bold = bold;
    if (centred) f.align = rt::TextAlign::Center;
    t->setDefaultTextFormat(f);
    t->setWidth(width);
    t->setHeight(size + 8);
    t->setText(text);
    return t;
}

bool saveSheet(rt::Runtime& runtime, const std::shared_ptr<rt::Sprite>& sheet, int width, int height,
               const std::string& path) {
    rt::HeadlessHost host(runtime, width, height);
    rt::Stage& stage = runtime.stage();
    stage.setStageSize(width, height);
    stage.addChild(sheet);
    const bool ok = host.render().savePng(path);
    // The stage belongs to the runtime and outlives this call; a sheet left on it would show up in
    // the next picture.
    stage.removeChild(sheet.get());
    return ok;
}

}  // namespace gallery
