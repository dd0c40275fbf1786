/*
 * Builds a text field from an art movie's record and lets a caller read the record's registration
 * key back later. The field is a private subclass of TextField that carries the key but is handed
 * out as a plain display object. artTextKey finds the key again by a dynamic cast, so any other
 * display object gives an empty string.
 */
#include "platform/art/ArtText.h"

#include "platform/text/TextField.h"

namespace rt {

namespace {

// A text field from an art movie: a plain text field that also carries its
// registration key for the string-table component.
class ArtTextField final : public TextField {
public:
    explicit ArtTextField(std::string key) : key(std::move(key)) {}
    std::string key;
};

// Only these exact lower-case names match; any other value, the empty string included, means left.
TextAlign alignOf(const std::string& a) {
    if (a == "center") return TextAlign::Center;
    if (a == "right") return TextAlign::Right;
    if (a == "justify") return TextAlign::Justify;
    return TextAlign::Left;
}

}  // namespace

DisplayObjectPtr createArtTextField(const art::TextDef& def) {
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
    // An input field is selectable whatever the record's own flag says.
    f->setSelectable(def.selectable || def.input);
    f->setMaxChars(def.maxChars);
    if (def.html) f->setHtmlText(def.text);
    else f->setText(def.text);
    return f;
}

std::string artTextKey(const DisplayObject& field) {
    if (auto* t = dynamic_cast<const ArtTextField*>(&field)) return t->key;
    return {};
}

}  // namespace rt
