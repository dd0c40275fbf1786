#pragma once
// The display tree: every visible thing is a DisplayObject held by
// shared_ptr in its parent's child list; parents are plain back pointers
// that the container clears when a child leaves.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Filters.h"
#include "platform/core/Geometry.h"
#include "platform/pixels/CairoTypes.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {

class Container;
class Stage;
class InteractiveObject;
class Runtime;

// What content drawing gets: a cairo context whose matrix maps the object's
// local coordinates to device pixels.
struct RenderContext {
    cairo_t* cr = nullptr;
    double deviceScale = 1.0;  // device pixels per stage pixel (for rasterised art)
    // Device pixels of the picture being made (0: unknown): rasterised art
    // needs no more resolution than can be shown.
    int viewWidth = 0, viewHeight = 0;
    // The renderer's drawing: content may clip its paint to the pixels it
    // can change (an exact saving, worth its cost in a renderer's frames).
    bool clipToPainted = false;
};

// What a renderer can know of a drawing's paint before making it, so as to
// skip what an opaque drawing above it covers.
struct ContentPaint {
    // Pixels copied one for one (placed on whole device pixels, unscaled,
    // not resampled): each device pixel comes out the same under any clip.
    bool exact = false;
    // Device pixels that the paint, composited over anything at full alpha
    // and with no colour change, leaves fully opaque. Exact paints only.
    IRect opaque;
};

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    // --- identity ---
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // The qualified class name, for traces and class tests. Art instances
    // carry their symbol's class name; code classes their C++ name.
    virtual std::string className() const;
    void setClassName(std::string n) { className_ = std::move(n); }

    // --- tree ---
    Container* parent() const { return parent_; }
    Stage* stage() const;          // null when not on the stage
    DisplayObject* root() const;   // topmost ancestor
    bool isOnStage() const { return stage() != nullptr; }
    // True when this is o or an ancestor of o.
    bool contains(const DisplayObject* o) const;
    std::shared_ptr<DisplayObject> self() { return shared_from_this(); }

    // --- transform ---
    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y);
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double s) { setScaleX(s); setScaleY(s); }
    double rotation() const { return rotation_; }
    void setRotation(double deg);  // normalised to -180..180
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    // Width and height of the bounds in the parent's coordinates; setting one
    // scales (objects with a box of their own, like text fields, resize it).
    double width() const;
    double height() const;
    virtual void setWidth(double w);
    virtual void setHeight(double h);
    Matrix matrix() const;
    // Decomposes into x, y, scale and rotation; a skew the matrix carries is
    // kept (as the angle between the axes), so matrix() gives m back.
    void setMatrix(const Matrix& m);
    Matrix concatenatedMatrix() const;  // local -> stage

    // --- appearance ---
    const ColorTransform& colorTransform() const { return colour_; }
    void setColorTransform(const ColorTransform& c);
    ColorTransform concatenatedColorTransform() const;
    BlendMode blendMode() const { return blend_; }
    void setBlendMode(BlendMode m);
    const FilterList& filters() const { return filters_; }
    void setFilters(FilterList f);
    // Any display object can mask this one; only its shape counts.
    std::shared_ptr<DisplayObject> mask() const { return mask_.lock(); }
    void setMask(const std::shared_ptr<DisplayObject>& m);
    bool isMask() const { return maskOwners_ > 0; }
    const std::optional<Rect>& scrollRect() const { return scrollRect_; }
    void setScrollRect(std::optional<Rect> r);
    bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool c) { cacheAsBitmap_ = c; }

    // --- dynamic properties (art clips carry integer values such as mAppzVal) ---
    bool hasInt(const std::string& key) const { return ints_.count(key) > 0; }
    int getInt(const std::string& key, int fallback = 0) const;
    void setInt(const std::string& key, int v) { ints_[key] = v; }

    // --- geometry ---
    // Bounds of this object and its descendants in `space`'s coordinates
    // (null = this object's own parent's; pass this for local bounds).
    Rect getBounds(const DisplayObject* space) const;
    Rect localBounds() const;  // in own coordinates
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;
    // Hit test at a stage point: by bounds, or by the drawn shape.
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
    bool hitTestObject(const DisplayObject& other) const;

    // --- events: capture, target and bubble phases along the parent chain ---
    bool dispatchEvent(Event& e) override;

    // --- rendering and hit testing hooks for subclasses ---
    virtual Rect contentBounds() const { return {}; }
    virtual void renderContent(RenderContext&) const {}
    // What renderContent would paint under `toDevice` (local coordinates to
    // device pixels) with ctx's scale and view: unknown unless a drawing says.
    virtual ContentPaint contentPaint(const RenderContext&, const Matrix& /*toDevice*/) const { return {}; }
    virtual bool hitContent(double, double) const { return false; }
    // Children drawn after the content, in order (containers, button states).
    virtual void collectRenderChildren(std::vector<DisplayObject*>&) const {}
    virtual bool isInteractive() const { return false; }
    virtual bool isContainer() const { return false; }
    // Timeline work, called once per frame by the runtime for objects on stage.
    virtual void advanceFrame() {}

    // --- change tracking for the renderer ---
    // Bumped on any change to this object or anything below it.
    uint64_t subtreeVersion() const { return subtreeVersion_; }
    uint64_t ownVersion() const { return ownVersion_; }
    // Bumped only by invalidate(): the object's own drawing changed (not a
    // property, not a child), so a renderer can tell moving from redrawing.
    uint64_t contentVersion() const { return contentVersion_; }
    // Content changed (a subclass redrew); marks the object and its ancestors.
    void invalidate();
    // Opaque renderer cache slot, owned by the renderer.
    std::shared_ptr<void>& renderCache() const { return renderCache_; }

    // For the containers and the stage.
    void setParentInternal(Container* p) { parent_ = p; }
    void notifyAddedToStage();
    void notifyRemovedFromStage();

protected:
    void onListenerAdded(const std::string& type) override;
    void onListenerRemoved(const std::string& type) override;
    // Called after this object enters or leaves the stage (before events).
    virtual void onStageChanged(bool /*onStage*/) {}

private:
    friend class Container;
    void touch();  // property change
    bool hitTestLocal(Point local, bool shapeFlag) const;

    std::string name_;
    std::string className_;
    Container* parent_ = nullptr;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    double skew_ = 0;  // degrees the y axis turns beyond the rotation (set by setMatrix)
    bool visible_ = true;
    bool cacheAsBitmap_ = false;
    ColorTransform colour_;
    BlendMode blend_ = BlendMode::Normal;
    FilterList filters_;
    std::weak_ptr<DisplayObject> mask_;
    int maskOwners_ = 0;
    std::optional<Rect> scrollRect_;
    std::map<std::string, int> ints_;
    uint64_t ownVersion_ = 0;
    uint64_t subtreeVersion_ = 0;
    uint64_t contentVersion_ = 0;
    mutable std::shared_ptr<void> renderCache_;
    std::vector<std::string> broadcastTypes_;
    // The runtime whose broadcast lists hold this object (see Runtime::handle).
    std::weak_ptr<Runtime*> broadcastRuntime_;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

// Objects that take mouse and keyboard events.
class InteractiveObject : public DisplayObject {
public:
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool e) { mouseEnabled_ = e; }
    bool doubleClickEnabled() const { return doubleClickEnabled_; }
    void setDoubleClickEnabled(bool e) { doubleClickEnabled_ = e; }
    bool tabEnabled() const { return tabEnabled_; }
    void setTabEnabled(bool e) { tabEnabled_ = e; }
    bool isInteractive() const override { return true; }
    // Whether a press gives this object the keyboard focus (input text fields).
    virtual bool takesFocusOnPress() const { return false; }
    // Whether the pointer over this object shows a hand.
    virtual bool wantsHandCursor() const { return false; }
    // The object's soft keyboard request; nothing to do on the desktop.
    bool needsSoftKeyboard() const { return softKeyboard_; }
    void setNeedsSoftKeyboard(bool n) { softKeyboard_ = n; }
    bool requestSoftKeyboard() { return false; }

private:
    bool mouseEnabled_ = true;
    bool doubleClickEnabled_ = false;
    bool tabEnabled_ = false;
    bool softKeyboard_ = false;
};

// Readable C++ class name of an object ("rt::MovieClip", "mButton").
std::string demangledName(const std::type_info& t);

// Monotonic counter shared by all change tracking.
uint64_t nextDisplayVersion();

}  // namespace rt
