#pragma once
// The desktop host: one resizable SDL2 window. The stage is scaled into it
// per scale mode (letterbox bars round it), input is mapped into the stage,
// focus changes are activate / deactivate, closing the window is the exit
// event. Only what changed is uploaded to a streaming texture. Sound goes to
// the audio device for as long as the host lives.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/HostEvents.h"
#include "platform/host/StageView.h"

namespace rt {

class Runtime;

struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct WindowHostOptions {
    int width = 0, height = 0;  // 0: the stage's size
    std::string title = "Hogpile";
    int quitAfterFrames = 0;    // > 0: the loop ends after that many frames
    // Sound plays on the audio device while the host lives. Where there is
    // none, the game stays silent (one log line) and the null output keeps time.
    bool audio = true;
};

class WindowHost {
public:
    // Opens the window; throws HostError with SDL's reason when there is
    // no display to open it on.
    explicit WindowHost(Runtime& rt, WindowHostOptions options = {},
                        std::unique_ptr<FrameRenderer> renderer = nullptr);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Runs the loop until the window closes or the runtime is asked to quit.
    void run();

    // The runtime's input pump: drains the SDL event queue into the stage.
    void pumpEvents();
    // The runtime's renderer: draws what changed, uploads it, presents.
    void present();

    StageView& view() { return view_; }
    SDL_Window* sdlWindow() const { return window_.get(); }
    uint32_t windowId() const;
    uint64_t framesPresented() const { return presented_; }
    // Pixels uploaded to the texture by the last present (output pixels).
    const std::vector<IRect>& lastUpload() const { return lastUpload_; }
    // Window points to output pixels (differs on high-dpi screens).
    Point windowToOutput(double wx, double wy) const;
    // Whether the pointer shows the hand (over a button or button-mode sprite).
    bool handCursorShown() const { return handShown_; }
    // The SDL cursor follows the stage's system-pointer state.
    bool systemCursorShown() const { return cursorShown_; }
    // What the window shows at an output pixel, read back from the renderer.
    bool readBackPixel(int x, int y, uint32_t& argb);
    // Whether sound goes to the audio device (false: silent null output).
    bool audioDeviceOpen() const { return audioOpen_; }

private:
    struct SdlVideo {
        SdlVideo();
        ~SdlVideo();
    };
    struct WindowDeleter { void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); } };
    struct RendererDeleter { void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); } };
    struct TextureDeleter { void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); } };
    struct CursorDeleter { void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); } };

    void handle(const SDL_Event& e);
    void handleWindowEvent(const SDL_WindowEvent& e);
    void outputResized();
    void updateModifiers(uint16_t mod);
    void updateCursor();
    void requestDisplayState(int state);
    Point stagePoint(double wx, double wy) const;
    int touchId(SDL_FingerID f);

    Runtime& rt_;
    WindowHostOptions options_;
    SdlVideo video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
    std::unique_ptr<SDL_Cursor, CursorDeleter> arrow_, hand_;
    StageView view_;
    AppHooks hooks_;
    std::vector<IRect> lastUpload_;
    uint64_t presented_ = 0;
    bool needsPresent_ = true;
    bool handShown_ = false;
    bool cursorShown_ = true;
    std::string shownTitle_;
    struct Finger { int id; double downX, downY; };
    std::map<SDL_FingerID, Finger> fingers_;
    int nextTouchId_ = 1;
    bool audioOpen_ = false;
};

}  // namespace rt
