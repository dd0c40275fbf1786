#pragma once
// The stage's right-click menu, drawn by the host over the stage in output
// pixels: the visible custom items, separators, disabled items in grey.
// While it is open it takes the pointer and Escape; picking an enabled
// item closes it and selects the item (its callback and menuItemSelect).
#include <string>
#include <vector>

#include "platform/pixels/PixelBuffer.h"

namespace rt {

class Stage;

class ContextMenuOverlay {
public:
    explicit ContextMenuOverlay(Stage& stage) : stage_(stage) {}

    bool isOpen() const { return open_; }
    // Opens at an output point, kept inside the output. Nothing opens (and
    // false comes back) when the menu has no visible items.
    bool openAt(double ox, double oy, int outputW, int outputH);
    void close();

    // Pointer and keys in output pixels while open. Each returns true when
    // the menu took the input (then the stage does not see it).
    bool pointerMove(double ox, double oy);
    bool pointerDown(double ox, double oy);
    bool pointerUp(double ox, double oy);
    bool keyDown(unsigned keyCode);

    // Where the menu is drawn (empty when closed) and whether its look
    // changed since the last paint (opened, closed, highlight moved).
    IRect bounds() const { return open_ ? box_ : IRect{}; }
    bool dirty() const { return dirty_; }
    void paint(PixelBuffer& out);

    // The custom item index under an output point, or -1.
    int itemAt(double ox, double oy) const;

private:
    struct Row {
        int item;  // index into the menu's custom items
        std::string caption;
        bool enabled;
        bool separatorBefore;
        IRect rect;  // output pixels
    };
    void pick(int row);

    Stage& stage_;
    bool open_ = false;
    bool dirty_ = false;
    bool pressedInside_ = false;
    IRect box_;
    std::vector<Row> rows_;
    int highlight_ = -1;  // row
};

}  // namespace rt
