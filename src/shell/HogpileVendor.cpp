// The vendor on the play screen: the shell's side of vendorGuy (his art
// through the main-art factory, the card flight over the whole application
// at the layout offset, the phone layout, no shadows on touch devices, the
// round engine's snack of a round), his creation on the board and his
// teardown.
#include "farm/vendorGuy.h"
#include "farm/vendorHost.h"
#include "mKit/mCompLayer.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Sprite.h"
#include "shell/Hogpile.h"

namespace {

class HogpileVendorHost : public vendorHost {
public:
    explicit HogpileVendorHost(Hogpile& hog) : h(hog) {}
    mApp& app() override { return h; }
    std::shared_ptr<rt::MovieClip> getClip(const std::string& name) override {
        return std::dynamic_pointer_cast<rt::MovieClip>(h.myGetClip(name));
    }
    void addOnTop(const std::shared_ptr<rt::DisplayObject>& clip) override { h.myAddChild(clip); }
    bool isPhone() override { return h.isPhone; }
    bool noShadows() override { return h.noguyfilter; }
    int roundSnackNumber(int round) override { return h.roundSnackNumberOfEngine(round); }

private:
    Hogpile& h;
};

}  // namespace

void Hogpile::makeVendor() {
    cancelVendor();
    if (!vendorHost_) vendorHost_ = std::make_shared<HogpileVendorHost>(*this);
    guy = std::make_shared<vendorGuy>(*vendorHost_);
    if (display) display->addChild(guy->root());
    guy->goTo("vStrt");
}

void Hogpile::cancelVendor() {
    if (!guy) return;
    guy->cancel();
    if (auto root = guy->root(); root && root->parent()) root->parent()->removeChild(root.get());
}
