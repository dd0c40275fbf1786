#pragma once
// A loaded value as the loaders deliver it: one of text, bytes, a parsed XML
// document, a decoded JSON value, decoded URL variables, a sound, a display
// object (a picture's bitmap, a movie's root) or the display-content loader
// that holds a picture or a movie. An empty Asset is "no asset" (a failure,
// or nothing to give).
#include <memory>
#include <string>
#include <variant>

#include <pugixml.hpp>

#include "platform/services/ByteArray.h"
#include "platform/services/UrlLoader.h"
#include "platform/services/Value.h"

namespace rt {
class ArtClass;
class DisplayObject;
class Sound;
}  // namespace rt

class ContentLoader;

class Asset {
public:
    enum class Kind { None, Text, Bytes, Xml, Json, Variables, Sound, Display, Loader, Class };

    Asset() = default;
    Asset(std::nullptr_t) {}

    static Asset text(std::string s) { return Asset(Value(std::in_place_index<1>, std::move(s))); }
    static Asset bytes(std::shared_ptr<rt::ByteArray> b) { return b ? Asset(Value(std::in_place_index<2>, std::move(b))) : Asset(); }
    static Asset xml(std::shared_ptr<pugi::xml_document> d) { return d ? Asset(Value(std::in_place_index<3>, std::move(d))) : Asset(); }
    static Asset json(rt::Value v) {
        return Asset(Value(std::in_place_index<4>, std::make_shared<const rt::Value>(std::move(v))));
    }
    static Asset variables(rt::UrlVariables v) {
        return Asset(Value(std::in_place_index<5>, std::make_shared<const rt::UrlVariables>(std::move(v))));
    }
    static Asset sound(std::shared_ptr<rt::Sound> s) { return s ? Asset(Value(std::in_place_index<6>, std::move(s))) : Asset(); }
    static Asset display(std::shared_ptr<rt::DisplayObject> d) { return d ? Asset(Value(std::in_place_index<7>, std::move(d))) : Asset(); }
    static Asset loader(std::shared_ptr<ContentLoader> l) { return l ? Asset(Value(std::in_place_index<8>, std::move(l))) : Asset(); }
    // A class of a loaded movie (class loading by definition).
    static Asset artClass(std::shared_ptr<const rt::ArtClass> c) { return c ? Asset(Value(std::in_place_index<9>, std::move(c))) : Asset(); }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }
    explicit operator bool() const { return !isNull(); }

    // Each accessor gives the value of its kind, or null for another kind.
    const std::string* asText() const { return std::get_if<1>(&v_); }
    std::shared_ptr<rt::ByteArray> asBytes() const { return get<2>(); }
    std::shared_ptr<pugi::xml_document> asXml() const { return get<3>(); }
    std::shared_ptr<const rt::Value> asJson() const { return get<4>(); }
    std::shared_ptr<const rt::UrlVariables> asVariables() const { return get<5>(); }
    std::shared_ptr<rt::Sound> asSound() const { return get<6>(); }
    // A display object, or the display-content loader (which is one).
    std::shared_ptr<rt::DisplayObject> asDisplay() const;
    std::shared_ptr<ContentLoader> asLoader() const { return get<8>(); }
    std::shared_ptr<const rt::ArtClass> asClass() const { return get<9>(); }

    // Same kind and same object (texts compare by content).
    bool operator==(const Asset& o) const { return v_ == o.v_; }

private:
    using Value = std::variant<std::monostate, std::string, std::shared_ptr<rt::ByteArray>,
                               std::shared_ptr<pugi::xml_document>, std::shared_ptr<const rt::Value>,
                               std::shared_ptr<const rt::UrlVariables>, std::shared_ptr<rt::Sound>,
                               std::shared_ptr<rt::DisplayObject>, std::shared_ptr<ContentLoader>,
                               std::shared_ptr<const rt::ArtClass>>;
    explicit Asset(Value v) : v_(std::move(v)) {}
    template <std::size_t I>
    auto get() const -> std::variant_alternative_t<I, Value> {
        if (auto* p = std::get_if<I>(&v_)) return *p;
        return nullptr;
    }
    Value v_;
};
