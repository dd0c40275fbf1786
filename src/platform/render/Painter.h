#pragma once
// Internal to rt_render: the drawing of one subtree into a cairo context in
// device space, and the per-object state the Renderer keeps between frames.
#include <cairo.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/DisplayObject.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"

namespace rt::render {

// The bytes that a renderer's cached pictures hold, against its budget.
// Shared by the pictures, which may outlive their renderer in the records.
struct PictureMeter {
    uint64_t limit = 0;
    uint64_t used = 0;
    bool fits(uint64_t bytes) const { return bytes <= limit && used <= limit - bytes; }
};

// A picture of a subtree in device pixels, kept between frames.
struct CachedPicture {
    CachedPicture() = default;
    CachedPicture(const CachedPicture&) = delete;
    CachedPicture& operator=(const CachedPicture&) = delete;
    ~CachedPicture() { if (meter) meter->used -= bytes; }
    std::shared_ptr<PictureMeter> meter;  // charged with `bytes` while this lives
    uint64_t bytes = 0;

    SurfacePtr surface;
    IRect rect;                  // where it was drawn, in the device frame it was drawn in
    Matrix device;               // the object's device matrix when drawn
    uint64_t innerVersion = 0;   // the record's innerVersion when drawn
    ColorTransform colour;       // colour transform drawn into it (static pictures)
    // Group pictures keep the picture before their colour transform too.
    SurfacePtr coloured;
    ColorTransform colouredWith;
    bool hasColoured = false;
};

struct ChildRef {
    const DisplayObject* ptr = nullptr;
    std::weak_ptr<DisplayObject> weak;
    uint64_t version = 0;  // subtreeVersion seen
    IRect bounds;          // device bounds then
};

// What an object looked like at the last frame, for change detection.
struct Props {
    bool visible = true, isMask = false, cacheAsBitmap = false;
    double alpha = 1;
    ColorTransform colour;
    BlendMode blend = BlendMode::Normal;
    FilterList filters;
    const DisplayObject* mask = nullptr;
    std::optional<Rect> scrollRect;
    bool operator==(const Props&) const = default;
};

struct NodeRecord {
    uint64_t owner = 0;           // the renderer these belong to
    uint64_t subtreeVersion = 0;  // seen at the last walk
    uint64_t contentVersion = 0;
    uint64_t bitmapVersion = 0;
    Matrix device;                // local -> device at the last walk
    Props props;
    IRect bounds;                 // whole subtree on the device (empty when not drawn)
    IRect content;                // own content on the device
    std::vector<ChildRef> kids;
    uint64_t maskVersion = 0;     // the mask's subtreeVersion seen
    Matrix maskRel;               // mask local -> object local seen
    // Bumped when anything but the object's own placement changed; keys the
    // cached pictures, so a subtree that only moves keeps its picture.
    uint64_t innerVersion = 0;
    uint64_t innerChangedFrame = 0;
    uint64_t placeChangedFrame = 0;  // last scale, rotation or subpixel change
    bool isolated = true;         // no blend below needs what lies under this subtree
    bool toldOverBudget = false;  // the log heard that its filters alone pass the frame's budget
    // What opaque drawings drawn later hide, worked out for frame
    // `coveredFrame` (see Occlusion.h): all of the subtree, its own
    // content, or (an exact drawing) the parts of its content that show.
    uint64_t coveredFrame = 0;
    bool hidden = false, contentHidden = false;
    std::vector<IRect> contentShows;
    std::unique_ptr<CachedPicture> picture;
};

// Where and how a subtree is drawn.
struct PaintEnv {
    cairo_t* cr = nullptr;       // device space, identity matrix between objects
    IRect view;                  // the whole target (the stage on the device)
    // What can show on the surface drawn into: the device rectangle it
    // covers, less the scroll clips of the ancestors. Pictures of groups cover no more than this
    // and their filters' reach.
    IRect visible;
    // Where the surface drawn into sits in the target's device pixels.
    int originX = 0, originY = 0;
    double scale = 1;            // device pixels per stage pixel (filter sizes)
    bool smoothing = false;      // force smoothing of bitmaps
    RenderStats* stats = nullptr;
    // With a renderer: the frame's filter budget, and the device rectangles
    // of filtered objects it put off to the next frame.
    struct FilterBudget {
        uint64_t limit = 0, spent = 0;
        uint64_t degraded = 0;       // groups drawn stale or unfiltered so far
        std::vector<IRect> putOff;   // in the target's device pixels
    };
    FilterBudget* budget = nullptr;
    std::shared_ptr<PictureMeter> meter;  // null: pictures are not kept
    // With a renderer: records for culling and cached pictures.
    uint64_t owner = 0;
    bool caching = false;
    uint64_t frame = 0;
    bool buildingPicture = false;      // inside a cached picture: make no new static ones
    // Drawing a mask's shape: masks met inside it are ignored, which also
    // ends mask cycles (a masks b, b masks a) and a mask that holds its
    // own masked object.
    bool drawingMask = false;
    // Drawing straight onto an opaque target: erase and alpha blends, which
    // would punch holes in it, only work inside a group (a layer).
    bool opaqueTarget = false;
    const std::vector<IRect>* cull = nullptr;  // skip subtrees whose recorded bounds miss these
    // Drawing straight onto a renderer's target, where what opaque drawings
    // cover is known (the records of frame `frame` say it).
    bool onTarget = false;
};

// A cairo context for drawing the tree onto surf, with the renderer's
// curve tolerance (the same everywhere, so that a piece drawn into a
// picture matches the same piece drawn in place).
cairo_t* makeContext(cairo_surface_t* surf);

// The record of obj for renderer `owner`, or null.
NodeRecord* recordOf(const DisplayObject& obj, uint64_t owner);
// The record of obj for `owner`, made (or taken over) if needed; fresh is
// set when it was made now.
NodeRecord& ensureRecord(const DisplayObject& obj, uint64_t owner, bool& fresh);

// The object's own colour transform with its alpha folded in.
ColorTransform ownColour(const DisplayObject& obj);
// Device rectangle (rounded out, one pixel of antialiasing margin) of a
// device-space rectangle.
IRect outerRect(const Rect& r);
IRect unite(const IRect& a, const IRect& b);
IRect grow(const IRect& r, int by);
bool intersects(const IRect& a, const IRect& b);
// Device bounds of a subtree, computed afresh (filters and scroll clips included).
IRect subtreeBounds(const DisplayObject& obj, const Matrix& device, double scale, bool ignoreOwn = false);
// Where the object's content and children are drawn: device with the scroll offset.
Matrix contentMatrix(const DisplayObject& obj, const Matrix& device);
// Matrix of the mask's local space in obj's local space.
Matrix maskRelative(const DisplayObject& obj, const DisplayObject& mask);
// The mask that applies to obj: null for none, for obj itself and for an
// ancestor of obj (which cannot mask what it holds).
std::shared_ptr<DisplayObject> usableMask(const DisplayObject& obj);

// Whether obj is drawn alone into a picture: filters, a mask, cacheAsBitmap, a blend.
bool needsGroup(const PaintEnv& env, const DisplayObject& obj, BlendMode blend);
// Nothing can show: every drawn alpha ends at 0.
bool invisibleColour(const ColorTransform& c);
// Whether bounds meet the rectangles this pass redraws (all of them without a cull list).
bool meetsCull(const PaintEnv& env, const IRect& bounds);

// Draws obj (placed by parentDevice * obj.matrix()) under the inherited
// colour transform. With ignoreOwn the object's own placement, visibility,
// colour, alpha and blend mode are not used (parentDevice places it).
void paintNode(PaintEnv& env, const DisplayObject& obj, const Matrix& parentDevice,
               const ColorTransform& inherited, bool ignoreOwn = false);

}  // namespace rt::render
