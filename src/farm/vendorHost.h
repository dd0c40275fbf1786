#pragma once
// vendorHost: what the vendor asks of the play screen around him. The
// shell implements it over its own main art and layout; the vendor's tests
// implement it with a small double over the built main art.
#include <memory>
#include <string>

namespace rt {
class DisplayObject;
class MovieClip;
}  // namespace rt

class mApp;

class vendorHost {
public:
    virtual ~vendorHost() = default;

    // The application: timers and the trace.
    virtual mApp& app() = 0;
    // A new instance of a main-art symbol, or none for one the art lacks.
    virtual std::shared_ptr<rt::MovieClip> getClip(const std::string& name) = 0;
    // Puts a clip over the whole application at the layout's offset (the
    // card flight of a deal).
    virtual void addOnTop(const std::shared_ptr<rt::DisplayObject>& clip) = 0;
    // The phone layout: the phone form of the card flight.
    virtual bool isPhone() = 0;
    // Touch devices draw the vendor without shadows (noguyfilter).
    virtual bool noShadows() = 0;
    // The round engine's 0-based snack number of a round; 0 without one.
    virtual int roundSnackNumber(int round) = 0;
};
