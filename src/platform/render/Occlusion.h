#pragma once
// Internal to rt_render: what opaque drawings hide. Before a frame is drawn
// onto the target, the tree is gone through from the front: each drawing
// that copies opaque pixels one for one (ContentPaint) covers its opaque
// rectangle for everything drawn before it. A subtree or a drawing wholly
// under such covers is not drawn; an exact drawing partly under them is
// clipped to the parts that show; the stage colour fills only what no cover
// fills. Every pixel comes out as without it: an opaque pixel composited
// over anything is itself, and nothing drawn onto the target reads the
// target beyond the pixel it writes.
#include <vector>

#include "platform/render/Painter.h"

namespace rt::render {

// The union of cover rectangles, in the target's device pixels.
class Covers {
public:
    void add(const IRect& r);
    bool empty() const { return rects_.empty(); }
    // r lies wholly under the covers.
    bool hides(const IRect& r) const;
    // At most `most` rectangles within r that hold every pixel of r the
    // covers leave showing (none when they hide it all): covers that would
    // cut it into more pieces are not taken away.
    void shown(const IRect& r, std::vector<IRect>& out, size_t most) const;

private:
    std::vector<IRect> rects_;
    IRect bounds_;  // of all of them
};

// Goes through the tree drawn by paintNode(env, root, device, {}, true)
// onto the target from the front, marking in the records (for env.frame)
// the subtrees and drawings that covers hide or partly hide, and leaves
// in `covers` all the covers found. env is the target's, with records.
void findCovered(const PaintEnv& env, const DisplayObject& root, Covers& covers);

}  // namespace rt::render
