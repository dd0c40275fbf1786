#pragma once
// mSprite: the base display object of every class of the system that draws
// itself. On top of the runtime's sprite it adds a layer id, an optional
// bitmap cell (whole or cut by a source rectangle), a logical size that is
// independent of what is drawn, a background colour, an integer priority by
// which siblings are stacked (higher in front), alignment anchors, mouse
// hooks that stand aside while anyone holds the application's mouse
// capture, a live-point test that lets presses fall through fully
// transparent cell pixels, key hooks for the keyboard focus holder, a
// delayed hover tip, and dispose.
//
// Framework sprites are held by shared_ptr. Create them with
// mSprite::make<T>(...) (or the class's own create()): classes that take an
// art clip's place on the screen (buttons, clip wrappers) can only put
// themselves into the clip's parent once a shared_ptr to them exists. A
// sprite made with plain std::make_shared catches up on the runtime's next
// loop turn (or when it is first added to a parent).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mKit/mDimension.h"
#include "mKit/mSpriteIFace.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Event.h"
#include "platform/core/Geometry.h"
#include "platform/core/InputEvents.h"
#include "platform/core/Sprite.h"
#include "mKit/DisposeIFace.h"

class mApp;
class mBitmap;
class mTimer;

class mSprite : public rt::Sprite, public mSpriteIFace, public DisposeIFace {
public:
    // Alignment anchors: the low two bits are the horizontal part (0 left,
    // 1 centre, 2 right), the next two the vertical part (0 top, 1 middle,
    // 2 bottom).
    static constexpr int TOPLEFT = 0;
    static constexpr int TOPCENTER = 1;
    static constexpr int TOPRIGHT = 2;
    static constexpr int MIDDLELEFT = 4;
    static constexpr int CENTER = 5;
    static constexpr int MIDDLERIGHT = 6;
    static constexpr int BOTTOMLEFT = 8;
    static constexpr int BOTTOMCENTER = 9;
    static constexpr int BOTTOMRIGHT = 10;

    // The dynamic property by which art clips placed directly in a sprite
    // take part in the stacking order.
    static constexpr const char* kZValKey = "mAppzVal";

    using ClickCallback = std::function<bool(int layerId, mSprite* sprite)>;

    // Makes a framework sprite of class T and lets it finish what needs a
    // shared_ptr to itself (taking an art clip's place).
    template <class T, class... A>
    static std::shared_ptr<T> make(A&&... args) {
        auto p = std::make_shared<T>(std::forward<A>(args)...);
        static_cast<mSprite*>(p.get())->runAfterConstruct();
        return p;
    }

    mSprite(int id, std::shared_ptr<mBitmap> cell, std::optional<rt::Rect> sourceRect, mApp* app,
            bool acceptTransparentPixels = false);
    // A sprite without a cell.
    mSprite(int id, mApp* app) : mSprite(id, nullptr, std::nullopt, app) {}
    ~mSprite() override;
    mSprite(const mSprite&) = delete;
    mSprite& operator=(const mSprite&) = delete;

    // ------------------------------------------------------------ lifetime
    // Inserts this sprite into obj's parent at obj's index (just behind it);
    // with takePosition it takes obj's position and obj moves to (0, 0).
    virtual void useOutsideMApp(const rt::DisplayObjectPtr& obj, bool takePosition = false);
    // Removes the five mouse listeners (and those on hooked objects).
    virtual void removeEventListeners();
    void dispose() override;
    bool isDisposed() const { return disposed_; }

    // ------------------------------------------------------------ mouse hooks
    // Stage coordinates; true stops the event before enclosing sprites and
    // the application's routing see it.
    virtual void onMouseOverChange(bool over);
    virtual void onMouseOverChangeNoFocus(bool over);
    // The live-point test: false on a fully transparent pixel of the cell.
    virtual bool isPointLive(int stageX, int stageY, bool emptyIsLive = true);
    // The runtime's hit test against the shapes this sprite draws.
    virtual bool checkHit(int stageX, int stageY);
    void onCaptureLost() override;
    virtual void setClickCallBack(ClickCallback fn);
    virtual bool hasClickCallBack() const;
    bool onLButtonDown(int stageX, int stageY) override;
    bool onLButtonUp(int stageX, int stageY) override;
    bool onMoveMouse(int stageX, int stageY) override;
    bool onLDrag(int stageX, int stageY) override;

    // ------------------------------------------------------------ content
    // Sets the layer id, cell and source rectangle and builds the cell's
    // children. Adds children and removes none.
    virtual void init(int id, std::shared_ptr<mBitmap> cell, std::optional<rt::Rect> sourceRect);
    virtual void removeClip();
    virtual void setClipRect(const rt::Rect& rect);
    // The clip mask's size; (0, 0) with a warning when no clip is set.
    virtual mDimension getClipSize();
    // Logical size; both return the previous value.
    virtual int setWidth(int w);
    virtual int setHeight(int h);
    virtual int getWidth();
    virtual int getHeight();
    // The parent when it is a framework sprite, else null.
    virtual mSprite* getParent() const;
    virtual void setParent(mSprite* parent);
    virtual void setBitmap(std::shared_ptr<mBitmap> cell, std::optional<rt::Rect> sourceRect);
    virtual std::shared_ptr<mBitmap> getBitmap() const { return bitmap; }

    // ------------------------------------------------------------ position
    // Numbers are cut to whole pixels (toward zero).
    virtual void setPosition(rt::Point p) { setPositionXY(trunc(p.x), trunc(p.y)); }
    virtual void setPosition(double x, double y) { setPositionXY(trunc(x), trunc(y)); }
    virtual void setPosition(rt::Point p, int anchor) { setPositionAlign(trunc(p.x), trunc(p.y), anchor); }
    virtual void setPosition(double x, double y, int anchor) { setPositionAlign(trunc(x), trunc(y), anchor); }
    virtual void setPositionXY(int x, int y);
    virtual void setPositionAlign(int x, int y, int anchor);
    virtual void setVisible(bool v);
    virtual bool getVisible() const { return visible(); }
    virtual mDimension getSize();
    virtual void setBgColor(uint32_t colour, double alpha = 1);
    virtual void setPriority(int z);
    virtual int getPriority() const { return zVal; }
    // The position, or with an anchor the position of that anchor of the
    // logical size (unscaled; may hold fractions).
    virtual rt::Point getPosition(int anchor = TOPLEFT);
    virtual int getId() const { return layerid; }
    virtual void setId(int id) { layerid = id; }
    // Stage coordinates to this sprite's own and back.
    virtual rt::Point displayToLayer(rt::Point p) const { return globalToLocal(p); }
    virtual rt::Point layerToDisplay(rt::Point p) const { return localToGlobal(p); }
    // (x, y, logical width, logical height).
    virtual rt::Rect getBounds2();
    // Writes z into the clip's mAppzVal and restacks it among the children.
    virtual void setChildPriority(const rt::DisplayObjectPtr& clip, int z);
    // Restacks one child: behind every sibling of equal or higher priority,
    // in front of every one of lower priority.
    virtual void adjustZ(rt::DisplayObject* child, int z);

    // ------------------------------------------------------------ keys
    virtual bool onKeyChar(const std::string& ch);
    virtual bool onCtrlKey(const std::string& ch);
    virtual bool onAltKey(const std::string& ch);
    virtual bool onKeyPress(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event);
    virtual bool onKeyRelease(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event);

    // ------------------------------------------------------------ hover tip
    virtual void setHoverText(const std::string& text, uint32_t textColour = 0xFF000000,
                              uint32_t outline = 0xFF000000, uint32_t fill = 0xFFFFC800);
    virtual void setHoverImage(std::shared_ptr<mSprite> tip);
    virtual void setHoverAlign(int anchor) { hoverAlign = anchor; }
    std::shared_ptr<mSprite> getHoverImage() const { return hoverSpr; }

    // The display object's name; clip wrappers and buttons answer their clip's.
    virtual std::string fullName() const { return name(); }

    // True when the pointer is over the sprite.
    bool isMouseOver = false;

    // The hover-tip delay in ms.
    static constexpr int kHoverDelayMs = 1200;

protected:
    friend class mApp;

    // Called by make() once the shared_ptr exists. Runs the work that
    // whenOwned() held back; overrides call the base version.
    virtual void afterConstruct();
    // Children cannot be added while the sprite is being constructed (the
    // display tree hands its events a shared_ptr of every parent): work
    // that adds children runs now when a shared_ptr exists, else in
    // afterConstruct, or at the latest when the sprite is first added to a
    // parent.
    void whenOwned(std::function<void()> fn);

    virtual mApp* getApp() const { return app; }

    // Listeners, registered on this sprite (and by subclasses on objects of
    // their own through hookObject).
    virtual void myMouseOver(rt::Event& e);
    virtual void myMouseOverAux(rt::MouseEvent& e);
    virtual void myMouseOut(rt::Event& e);
    virtual void myMouseDown(rt::Event& e);
    virtual void myMouseUp(rt::Event& e);
    virtual void myMouseUpInternal(rt::MouseEvent& e);
    virtual void myMouseMove(rt::Event& e);
    virtual void myMouseMoveInternal(rt::MouseEvent& e);

    // Makes pointer events on obj run this sprite's listeners. An object
    // inside this sprite already reaches them as its events travel up, so
    // the hook only acts while obj lies outside the sprite.
    void hookObject(const rt::DisplayObjectPtr& obj);
    void unhookObject(const rt::DisplayObject* obj);

    virtual void setClipSize(unsigned w, unsigned h);
    virtual void setZVal(int z) { zVal = z; }
    virtual void startHover();
    virtual void stopHover();

    // Runs fn inside the application's error wrapper when error handling is on.
    void guardedListener(rt::Event& e, const std::function<void(rt::Event&)>& fn);

    static int trunc(double v) { return static_cast<int>(v); }

    // ------------------------------------------------------------ fields
    int layerid = 0;
    std::shared_ptr<mBitmap> bitmap;
    std::shared_ptr<rt::Bitmap> bitmapWrapper;
    std::shared_ptr<rt::Sprite> childWrapper;
    std::optional<rt::Rect> bmbounds;
    std::shared_ptr<rt::Sprite> theMask;
    int zVal = 0;
    mApp* app = nullptr;
    bool acceptTransparentPixels = false;
    ClickCallback clickCB;
    std::unique_ptr<mTimer> hoverTimer;
    std::shared_ptr<mSprite> hoverSpr;
    int hoverAlign = -1;
    std::shared_ptr<rt::Shape> bg;
    uint32_t bgClr = 0;
    int theSetWidth = 0;
    int theSetHeight = 0;
    std::shared_ptr<rt::Sprite> clipMask;

private:
    enum class Kind { Down, Up, Move, Over, Out };
    void myMouseDownInternal(rt::MouseEvent& e);
    void buildCell();
    // Step 1 of press, release and move: a dead point hands the event to
    // the sprite the application finds there. True when it was handed on
    // (or dropped), so this sprite's hooks must not run.
    bool passDeadPoint(rt::MouseEvent& e, Kind kind);
    void dispatchKind(rt::Event& e, Kind kind);
    void hoverDelayEnded();
    void placeHoverTip();
    void drawBackground(double alpha);
    void addSelfListeners();

    void runPending();
    void runAfterConstruct();
    bool afterConstructDone_ = false;
    rt::LifeToken life_;
    std::vector<std::function<void()>> pending_;
    rt::Subscription addedListener_;
    std::vector<rt::Subscription> selfListeners_;
    struct Hook {
        const rt::DisplayObject* raw = nullptr;
        std::vector<rt::Subscription> listeners;
    };
    std::vector<Hook> hooks_;
    bool disposed_ = false;
    // Expires with the application, so a late destructor leaves it alone.
    std::weak_ptr<rt::DisplayObject> appAlive_;
};

using mSpritePtr = std::shared_ptr<mSprite>;
