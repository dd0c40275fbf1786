#include "platform/art/ArtText.h"

#ifdef RT_ART_HAVE_TEXT
#include "platform/text/TextField.h"
#endif

namespace rt {

namespace {

#ifdef RT_ART_HAVE_TEXT

// A text field from an art movie: a plain text field that also carries its
// registration key for the string-table component.
class ArtTextField final : public TextField {
public:
    explicit ArtTextField(std::string key) : key(std::move(key)) {}
    std::string key;
};

TextAlign alignOf(const std::string& a) {
    if (a == "center") return TextAlign::Center;
    if (a == "right") return TextAlign::Right;
    if (a == "justify") return TextAlign::Justify;
    return TextAlign::Left;
}

#else

// Stands in for a text field in builds without the text runtime: keeps the
// record and its rectangle so that the symbol's layout and names are right.
class ArtTextStandIn final : public InteractiveObject {
public:
    explicit ArtTextStandIn(art::TextDef d) : def(std::move(d)) {}
    Rect contentBounds() const override { return {0, 0, def.width, def.height}; }
    bool hitContent(double x, double y) const override { return contentBounds().contains(x, y); }
    art::TextDef def;
};

#endif

}  // namespace

DisplayObjectPtr createArtTextField(const art::TextDef& def) {
#ifdef RT_ART_HAVE_TEXT
    auto f = std::make_shared<ArtTextField>(def.regKey);
    f->setPosition(def.x, def.y);
    f->setSize(def.width, def.height);
    TextFormat fmt(def.font, def.size, def.color);
    fmt.bold = def.bold;
    fmt.italic = def.italic;
    fmt.align = alignOf(def.align);
    fmt.leading = def.leading;
    f->setDefaultTextFormat(fmt);
    f->setMultiline(def.multiline);
    f->setWordWrap(def.wordWrap);
    f->setType(def.input ? TextFieldType::Input : TextFieldType::Dynamic);
    f->setSelectable(def.selectable || def.input);
    f->setMaxChars(def.maxChars);
    if (def.html) f->setHtmlText(def.text);
    else f->setText(def.text);
    return f;
#else
    auto s = std::make_shared<ArtTextStandIn>(def);
    s->setPosition(def.x, def.y);
    return s;
#endif
}

std::string artTextKey(const DisplayObject& field) {
#ifdef RT_ART_HAVE_TEXT
    if (auto* t = dynamic_cast<const ArtTextField*>(&field)) return t->key;
#else
    if (auto* t = dynamic_cast<const ArtTextStandIn*>(&field)) return t->def.regKey;
#endif
    return {};
}

}  // namespace rt
