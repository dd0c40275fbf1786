/*
 * Ties a Runtime to one SDL window. The constructor opens the window, sizes the view and texture,
 * and registers the input pump and the renderer with the runtime; the destructor takes these
 * callbacks back. Events go through handle(), which offers pointer and key input to the context
 * menu before the stage and maps window points to output pixels and then to stage coordinates.
 * Frames go the other way: present() renders the view, copies the changed rectangles into the
 * texture and shows it. The needsPresent_ flag links the two, since a resize or an exposed window
 * needs a new picture even when the stage has not changed.
 */
#include "platform/host/WindowHost.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Capabilities.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HostEvents.h"
#include "platform/host/SdlKeys.h"
#include "platform/media/Sound.h"

namespace rt {

namespace {
// Wheel notches as the runtime counts them (lines scrolled per notch).
constexpr int kLinesPerNotch = 3;
// A finger that lifts within this many stage pixels of where it went down taps.
constexpr double kTapSlop = 12;
}  // namespace

namespace {

// Whether SDL lists any audio output. On a machine without a sound card,
// opening ALSA's default device fills stderr with the library's own
// complaints, so a machine that lists none is not asked to open one.
bool anyAudioOutput() {
    // SDL can list devices only while the audio subsystem is up, so it is started for the count
    // and released again.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return true;  // the open attempt logs why
    const int outputs = SDL_GetNumAudioDevices(0);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return outputs != 0;  // -1: the driver cannot tell, so try
}

// The result ends up in audioOpen_, which tells the destructor whether there is a device to give
// up.
bool openAudio() {
    if (!anyAudioOutput()) {
        Log::line("audio: no audio output on this machine; sound stays silent");
        return false;
    }
    return SoundMixer::openAudioDevice();
}

}  // namespace

// Held as a member declared before the window, renderer, texture and cursors, so SDL video starts
// before they are made and quits after they are destroyed. The hints are set before the subsystem
// starts and before there is a window. The first lets the click that focuses the window also count
// as a click; the second stops SDL from asking an X11 compositor to step aside.
WindowHost::SdlVideo::SdlVideo() {
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw HostError(std::string("cannot start SDL video: ") + SDL_GetError());
}

WindowHost::SdlVideo::~SdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

WindowHost::WindowHost(Runtime& rt, WindowHostOptions options, std::unique_ptr<FrameRenderer> renderer)
    : rt_(rt), options_(std::move(options)), view_(rt.stage(), std::move(renderer)), hooks_(rt) {
    Stage& stage = rt.stage();
    // These are window points, not output pixels: with high-dpi allowed, the renderer's output can
    // be larger.
    const int w = options_.width > 0 ? options_.width : static_cast<int>(stage.stageWidth());
    const int h = options_.height > 0 ? options_.height : static_cast<int>(stage.stageHeight());
    // A title the stage already has wins over the one in the options.
    if (stage.window().title.empty()) stage.window().title = options_.title;
    shownTitle_ = stage.window().title;
    window_.reset(SDL_CreateWindow(shownTitle_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) throw HostError(std::string("cannot open a window: ") + SDL_GetError());
    // No vsync: the runtime paces its own frames and must not block in present.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    // The first attempt leaves the choice of driver to SDL; the software renderer is the fallback
    // before giving up.
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) throw HostError(std::string("cannot draw into the window: ") + SDL_GetError());
    arrow_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
    hand_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));

    // These callbacks capture this, so they are set only after the last throw above: when a
    // constructor throws, its destructor does not run and could not clear them.
    stage.onDisplayStateRequest = [this](DisplayState s) { requestDisplayState(static_cast<int>(s)); };
    stage.window().onOrderToFront = [this] { SDL_RaiseWindow(window_.get()); };
    stage.window().closed = false;
    // SDL reports a negative index on failure; the first display stands in then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_.get()));
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        stage.setFullScreenSize(mode.w, mode.h);
        // On the desktop the capability report tells of the real screen; a
        // device profile keeps the device's.
        Capabilities& caps = Capabilities::current();
        if (caps.profile == DeviceProfile::Desktop) {
            caps.screenResolutionX = mode.w;
            caps.screenResolutionY = mode.h;
            float ddpi = 0;
            // The DPI already in the report stays when SDL cannot tell or answers 0.
            if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) caps.screenDPI = ddpi;
        }
    }
    // Gives the view its size and creates the texture before the first frame can ask for either.
    outputResized();
    SDL_StartTextInput();

    rt.setInputPump([this] { pumpEvents(); });
    rt.setRenderer([this] { present(); });
    // Without a device the mixer says so once in the log and stays on the
    // null output, so the game runs on in silence.
    if (options_.audio) audioOpen_ = openAudio();
}

// The runtime is only referenced and can outlive the host, so every callback that captures this is
// cleared before the members go. The members then fall in reverse order of declaration: texture,
// renderer, window, and SDL video after them.
WindowHost::~WindowHost() {
    rt_.setInputPump(nullptr);
    rt_.setRenderer(nullptr);
    Stage& stage = rt_.stage();
    stage.onDisplayStateRequest = nullptr;
    stage.window().onOrderToFront = nullptr;
    SDL_StopTextInput();
    // The device goes with the window; sound keeps its time on the null output.
    if (audioOpen_) SoundMixer::useNullOutput();
}

uint32_t WindowHost::windowId() const { return SDL_GetWindowID(window_.get()); }

void WindowHost::run() { rt_.run(); }

// Scales by the ratio of output size to window size: in a window 400 points wide with an 800 pixel
// output, x = 100 becomes 200. If the output size is unknown the ratio is 1, and max() keeps a
// zero-sized window from dividing by zero.
Point WindowHost::windowToOutput(double wx, double wy) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    if (SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh) != 0) { ow = ww; oh = wh; }
    return {wx * ow / std::max(1, ww), wy * oh / std::max(1, wh)};
}

Point WindowHost::stagePoint(double wx, double wy) const {
    Point o = windowToOutput(wx, wy);
    return view_.toStage(o.x, o.y);
}

// Brings view, texture and the stage's window bounds in line with the real window. Runs at
// construction, after size and move events, and after a change of display state.
void WindowHost::outputResized() {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh) != 0 || ow <= 0 || oh <= 0)
        SDL_GetWindowSize(window_.get(), &ow, &oh);
    view_.setOutputSize(ow, oh);
    // Read back from the view, so that the texture matches the size the view reports.
    ow = view_.outputWidth();
    oh = view_.outputHeight();
    int tw = 0, th = 0;
    // A mere move keeps the size, and with it the texture and the picture in it.
    if (!texture_ || SDL_QueryTexture(texture_.get(), nullptr, nullptr, &tw, &th) != 0 || tw != ow || th != oh) {
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, ow, oh));
        // Without a texture present() skips upload and drawing, but the loop goes on.
        if (!texture_) Log::line(std::string("window host: no texture: ") + SDL_GetError());
    }
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_.get(), &x, &y);
    SDL_GetWindowSize(window_.get(), &w, &h);
    // Bounds are in window units, unlike the output pixels above.
    rt_.stage().window().setBounds({double(x), double(y), double(w), double(h)});
    needsPresent_ = true;
}

// Called ahead of the stage input it belongs to, so the stage has the current modifiers when that
// input arrives. Each KMOD mask covers the left and the right key.
void WindowHost::updateModifiers(uint16_t mod) {
    rt_.stage().setModifiers((mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0);
}

// The window changes first and the stage is told only on success, so a refused request leaves the
// stage in its old state. Each state but Normal uses desktop full screen, which keeps the
// display's video mode.
void WindowHost::requestDisplayState(int state) {
    const auto s = static_cast<DisplayState>(state);
    const Uint32 flag = s == DisplayState::Normal ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_.get(), flag) != 0) {
        Log::line(std::string("window host: full screen refused: ") + SDL_GetError());
        return;
    }
    rt_.stage().applyDisplayState(s);
    outputResized();
}

// 0 means an unknown finger; real ids start at 1.
int WindowHost::touchId(SDL_FingerID f) {
    auto it = fingers_.find(f);
    return it == fingers_.end() ? 0 : it->second.id;
}

void WindowHost::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        guarded("window event", [&] { handle(e); });
        // Events still queued after a quit request are left unread.
        if (rt_.quitRequested()) break;
    }
    // Once for the whole batch, as several events may have changed what the pointer should look
    // like.
    updateCursor();
}

void WindowHost::handle(const SDL_Event& e) {
    Stage& stage = rt_.stage();
    switch (e.type) {
        case SDL_QUIT:
            hostExit(rt_);
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e.window);
            break;
        case SDL_MOUSEMOTION: {
            Point o = windowToOutput(e.motion.x, e.motion.y);
            // The menu works in output pixels and the stage in stage coordinates, hence the two
            // conversions. What the menu takes never reaches the stage.
            if (view_.menu().pointerMove(o.x, o.y)) break;
            updateModifiers(static_cast<uint16_t>(SDL_GetModState()));
            Point p = stagePoint(e.motion.x, e.motion.y);
            stage.inputMouseMove(p.x, p.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Other buttons map to 0 and are dropped.
            int button = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
            if (!button) break;
            Point o = windowToOutput(e.button.x, e.button.y);
            ContextMenuOverlay& menu = view_.menu();
            if (e.type == SDL_MOUSEBUTTONDOWN ? menu.pointerDown(o.x, o.y) : menu.pointerUp(o.x, o.y)) break;
            updateModifiers(static_cast<uint16_t>(SDL_GetModState()));
            Point p = stagePoint(e.button.x, e.button.y);
            // While the left button is held the pointer stays ours outside
            // the window too, so that a drag ends where the button comes up.
            if (button == 1) SDL_CaptureMouse(e.type == SDL_MOUSEBUTTONDOWN ? SDL_TRUE : SDL_FALSE);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                stage.inputMouseDown(p.x, p.y, button);
            } else {
                stage.inputMouseUp(p.x, p.y, button);
                // The right button's release opens the stage's menu, when it has items.
                if (button == 2) menu.openAt(o.x, o.y, view_.outputWidth(), view_.outputHeight());
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (view_.menu().isOpen()) break;
            updateModifiers(static_cast<uint16_t>(SDL_GetModState()));
            int notches = e.wheel.y;
            // SDL marks a reversed scroll direction instead of undoing it. One notch of 1 gives 3
            // lines, a flipped one -3.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // The wheel acts where the stage last saw the pointer.
            if (notches) stage.inputMouseWheel(stage.mouseX(), stage.mouseY(), notches * kLinesPerNotch);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Taken from the event itself, and before the mapping check, so that a key without a
            // mapping still updates the modifiers.
            updateModifiers(e.key.keysym.mod);
            MappedKey k = mapSdlKey(e.key.keysym);
            if (!k.keyCode) break;
            if (view_.menu().isOpen()) {  // the open menu has the keyboard
                if (e.type == SDL_KEYDOWN) view_.menu().keyDown(k.keyCode);
                break;
            }
            if (e.type == SDL_KEYDOWN) {
                // Escape leaves full screen there, unless the movie keeps the
                // interactive state by preventing the key's default action.
                stage.inputKeyDown(k.keyCode, k.charCode, k.location, e.key.repeat != 0);
            } else {
                stage.inputKeyUp(k.keyCode, k.charCode, k.location);
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (view_.menu().isOpen()) break;
            stage.inputText(e.text.text);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so they scale straight to
            // output pixels: 0.5 of 800 is 400.
            const double ox = e.tfinger.x * view_.outputWidth();
            const double oy = e.tfinger.y * view_.outputHeight();
            Point p = view_.toStage(ox, oy);
            if (e.type == SDL_FINGERDOWN) {
                // Stored before the stage is called, because touchId() finds the id in this map.
                fingers_[e.tfinger.fingerId] = {nextTouchId_++, p.x, p.y};
                // Primary means the only finger down at this moment, counted anew for each event;
                // with two fingers down, neither one's moves are primary.
                const bool primary = fingers_.size() == 1;
                stage.inputTouch(ev::TOUCH_BEGIN, touchId(e.tfinger.fingerId), p.x, p.y, primary);
            } else if (e.type == SDL_FINGERMOTION) {
                // Motion of a finger whose touch-down was not seen has id 0 and is ignored.
                if (int id = touchId(e.tfinger.fingerId))
                    stage.inputTouch(ev::TOUCH_MOVE, id, p.x, p.y, fingers_.size() == 1);
            } else {
                auto it = fingers_.find(e.tfinger.fingerId);
                if (it == fingers_.end()) break;
                // Copied because erase() invalidates the iterator, while id and start point are
                // needed below. The count is also taken before the erase; afterwards the last
                // finger would find 0 and not be primary.
                const Finger f = it->second;
                const bool primary = fingers_.size() == 1;
                fingers_.erase(it);
                stage.inputTouch(ev::TOUCH_END, f.id, p.x, p.y, primary);
                // Compares only the end points: an offset of (6, 8) is 10 away and taps, (9, 9) is
                // about 12.7 and does not. The tap follows the end of the touch.
                if (std::hypot(p.x - f.downX, p.y - f.downY) <= kTapSlop)
                    stage.inputTouch(ev::TOUCH_TAP, f.id, p.x, p.y, primary);
            }
            break;
        }
        default:
            break;
    }
}

void WindowHost::handleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A move matters too, since the stage's window bounds include the position.
        case SDL_WINDOWEVENT_MOVED:
            outputResized();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // The texture still holds the picture, so showing it again is enough.
            needsPresent_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            hostSetActive(rt_, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            view_.menu().close();
            hostSetActive(rt_, false);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            rt_.stage().inputMouseLeave();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // SDL follows the closing of its last window with SDL_QUIT, which leads to hostExit as
            // well unless the pump has stopped by then.
            hostExit(rt_);
            break;
        default:
            break;
    }
}

// Calls SDL only when visibility or shape differs from what was last set, so it is cheap enough to
// run after each pump and each present.
void WindowHost::updateCursor() {
    const bool shown = rt_.stage().systemCursorVisible();
    if (shown != cursorShown_) {
        cursorShown_ = shown;
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
    const bool hand = rt_.stage().mouseInside() && rt_.stage().handCursorWanted();
    if (hand == handShown_) return;
    handShown_ = hand;
    // If the system cursor could not be created, the current shape stays.
    if (SDL_Cursor* c = hand ? hand_.get() : arrow_.get()) SDL_SetCursor(c);
}

void WindowHost::present() {
    Stage& stage = rt_.stage();
    if (stage.window().title != shownTitle_) {
        shownTitle_ = stage.window().title;
        SDL_SetWindowTitle(window_.get(), shownTitle_.c_str());
    }
    // The rectangles the view redrew; with none, the upload is skipped and an unchanged window is
    // not presented again.
    lastUpload_ = view_.render();
    PixelBuffer& buf = view_.buffer();
    if (texture_ && !lastUpload_.empty()) {
        // Cairo may hold back drawing, so it must be flushed before its bytes are read directly.
        cairo_surface_flush(buf.surface());
        const unsigned char* data = cairo_image_surface_get_data(buf.surface());
        const int stride = cairo_image_surface_get_stride(buf.surface());
        for (const IRect& r0 : lastUpload_) {
            // Clipped to the buffer, because the pointer arithmetic below must not leave it.
            IRect r = r0.intersect(buf.rect());
            if (r.empty()) continue;
            SDL_Rect sr{r.x, r.y, r.width, r.height};
            // Points at the rectangle's first pixel, 4 bytes each: with a stride of 3200, (10, 2)
            // starts at byte 6440. The stride then steps over the rest of each row.
            SDL_UpdateTexture(texture_.get(), &sr, data + r.y * stride + r.x * 4, stride);
        }
        needsPresent_ = true;
    }
    if (needsPresent_ && texture_) {
        // The window is redrawn whole even after a small upload, because the back buffer's
        // contents are undefined once it has been presented.
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
        SDL_RenderPresent(renderer_.get());
        needsPresent_ = false;
        ++presented_;
    }
    updateCursor();
    // Counts the runtime's frames, not presented ones, so a still picture ends the loop as well.
    if (options_.quitAfterFrames > 0 && rt_.frameCount() >= static_cast<uint64_t>(options_.quitAfterFrames))
        rt_.quit();
}

// Draws the texture again before reading, as a presented back buffer cannot be relied on. argb is
// written only on success, and the next present() is made to draw anew.
bool WindowHost::readBackPixel(int x, int y, uint32_t& argb) {
    if (!texture_) return false;
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    SDL_Rect r{x, y, 1, 1};
    uint32_t px = 0;
    if (SDL_RenderReadPixels(renderer_.get(), &r, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0) return false;
    argb = px;
    needsPresent_ = true;
    return true;
}

}  // namespace rt
