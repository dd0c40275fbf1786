#include "platform/art/ArtText.h"

namespace rt {

namespace {

// Stands in for a text field while the text runtime is not part of the
// build: keeps the record and its rectangle so that the symbol's layout and
// child names are right.
class ArtTextStandIn final : public InteractiveObject {
public:
    explicit ArtTextStandIn(art::TextDef d) : def(std::move(d)) {}
    Rect contentBounds() const override { return {def.x, def.y, def.width, def.height}; }
    bool hitContent(double x, double y) const override { return contentBounds().contains(x, y); }
    art::TextDef def;
};

}  // namespace

DisplayObjectPtr createArtTextField(const art::TextDef& def) {
    return std::make_shared<ArtTextStandIn>(def);
}

std::string artTextKey(const DisplayObject& field) {
    if (auto* t = dynamic_cast<const ArtTextStandIn*>(&field)) return t->def.regKey;
    return {};
}

}  // namespace rt
