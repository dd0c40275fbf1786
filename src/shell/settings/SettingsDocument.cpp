/*
 * Turns the settings object into XML text and back with pugixml. Writing goes from settingsAsXML
 * through buildDocument, which passes lists to appendArray and their records to appendRecord;
 * settingsFromXML reads the same shape and hands lists to decodeArray. Keys become element names
 * and return through elementNameForKey and keyForElementName. Types do not survive the trip: each
 * scalar comes back as trimmed text, so a reader that wants a number passes the value through
 * storedNumber. A value that has no place in the format is logged and left out, and the rest is
 * still written.
 */
#include "shell/settings/SettingsDocument.h"

#include <charconv>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/services/Xml.h"
#include "shell/settings/SettingsNames.h"

namespace hpsettings {

namespace {

// The match is exact: the text "null" counts as nothing, while "Null" or " null" is an ordinary
// text.
bool isStoredNothing(const rt::Value& v) { return v.isNull() || (v.isString() && v.asString() == "null"); }

bool isScalar(const rt::Value& v) { return v.isString() || v.isNumber() || v.isBool(); }

// An empty text adds no node, so the element stays childless. As a key's value it then reads as
// absent; as a list entry or a record field it reads as an empty text.
void setText(pugi::xml_node element, const rt::Value& scalar) {
    const std::string text = scalar.toText();
    if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(text.c_str());
}

// The text of an element's first text child, without the white space around it.
std::string textOf(const pugi::xml_node& element) {
    return std::string(withoutSurroundingSpace(element.text().get()));
}

// Adds one child element named for `name`; none for a name that has no element form.
pugi::xml_node addNamed(pugi::xml_node parent, const std::string& name, std::string_view what) {
    // Only the empty name gives an empty element name. The null node returned then tests false,
    // which callers must check before they fill it.
    const std::string element = elementNameForKey(name);
    if (element.empty()) {
        rt::Log::line("settings: " + std::string(what) + " without a name cannot be stored; left out");
        return {};
    }
    return parent.append_child(element.c_str());
}

// Fields keep the record's order. A nested list or record costs only its own field; `key` serves
// just the log line.
void appendRecord(pugi::xml_node item, const rt::Value& record, const std::string& key) {
    for (std::size_t i = 0; i < record.size(); ++i) {
        const rt::Value& field = record.valueAt(i);
        if (isStoredNothing(field)) continue;
        if (!isScalar(field)) {
            rt::Log::line("settings: field \"" + record.keyAt(i) + "\" of a record under \"" + key +
                          "\" is neither a text nor a number; left out");
            continue;
        }
        if (auto element = addNamed(item, record.keyAt(i), "a record field")) setText(element, field);
    }
}

void appendArray(pugi::xml_node keyElement, const rt::Value& list, const std::string& key) {
    // The array element is made even for an empty list; without it the key would have no child and
    // would read as absent instead of as an empty list.
    pugi::xml_node array = keyElement.append_child(std::string(kArrayName).c_str());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const rt::Value& entry = list.at(i);
        if (isStoredNothing(entry)) continue;
        // The number is the position in the source list, so skipped entries leave gaps: "a", null,
        // "b" gives item0 and item2, which read back as a list of two.
        const std::string itemName = std::string(kItemPrefix) + std::to_string(i);
        if (entry.isObject()) {
            appendRecord(array.append_child(itemName.c_str()), entry, key);
        } else if (isScalar(entry)) {
            setText(array.append_child(itemName.c_str()), entry);
        } else {
            rt::Log::line("settings: entry " + std::to_string(i) + " of \"" + key +
                          "\" is a list inside a list; left out");
        }
    }
}

void buildDocument(pugi::xml_document& doc, const rt::Value& settings) {
    // The root is written even when there are no settings, so an empty object gives a document
    // that settingsFromXML accepts.
    pugi::xml_node root = doc.append_child(std::string(kRootName).c_str());
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const std::string& key = settings.keyAt(i);
        const rt::Value& value = settings.valueAt(i);
        if (isStoredNothing(value)) continue;
        // Tested before addNamed, so that a refused record leaves no empty element behind.
        if (value.isObject()) {
            rt::Log::line("settings: \"" + key + "\" holds a record outside a list; left out");
            continue;
        }
        pugi::xml_node element = addNamed(root, key, "a key");
        if (!element) continue;
        if (value.isArray())
            appendArray(element, value, key);
        else
            setText(element, value);
    }
}

}  // namespace

// The result is a view into the argument and lives no longer than it. White space inside the text
// stays: " a b\n" gives "a b".
std::string_view withoutSurroundingSpace(std::string_view text) {
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    // Text of white space alone must leave here, because the length below needs a first and a last
    // character.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::optional<double> storedNumber(const rt::Value& v) {
    if (v.isNumber()) return std::isfinite(v.asNumber()) ? std::optional<double>(v.asNumber()) : std::nullopt;
    if (!v.isString()) return std::nullopt;
    const std::string_view text = withoutSurroundingSpace(v.asString());
    double out = 0;
    // from_chars ignores the locale and stops at the first character it cannot use, so `end` must
    // reach the end of the text: "12px" stops after 2 digits and gives none. It also accepts "inf"
    // and "nan", which the isfinite test refuses.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

std::string settingsAsXML(const rt::Value& settings) {
    pugi::xml_document doc;
    buildDocument(doc, settings);
    return rt::xml::toString(doc);
}

std::string encodeXMLObject(const rt::Value& record) {
    pugi::xml_document doc;
    // The holder is only a parent to build under; its children are printed one by one, so the
    // result has no single root element.
    pugi::xml_node holder = doc.append_child("item");
    appendRecord(holder, record, "a record");
    std::string out;
    for (pugi::xml_node field : holder.children()) out += rt::xml::toString(field);
    return out;
}

rt::Value decodeArray(const pugi::xml_node& array) {
    rt::Value list = rt::Value::array();
    for (pugi::xml_node item : array.children()) {
        if (item.type() != pugi::node_element) continue;
        // The first child alone decides the kind of entry: an element makes it a record, anything
        // else a text. The item's own name is not looked at.
        if (item.first_child().type() == pugi::node_element) {
            rt::Value record = rt::Value::object();
            for (pugi::xml_node field : item.children()) {
                if (field.type() != pugi::node_element) continue;
                // An empty field is kept as an empty text, unlike an empty key at the top level.
                // If a name repeats, the last one wins.
                record[keyForElementName(field.name())] = textOf(field);
            }
            list.push_back(std::move(record));
        } else {
            // An item without children also comes here and gives an empty text, so it still takes
            // its place in the list.
            list.push_back(textOf(item));
        }
    }
    return list;
}

DecodedSettings settingsFromXML(std::string_view text) {
    DecodedSettings out;
    rt::xml::ParseResult parsed = rt::xml::parse(text);
    if (!parsed) {
        out.error = parsed.error;
        return out;
    }
    // document_element() gives just the first element, so this count is what refuses a text with
    // two settings documents one after the other.
    int elements = 0;
    for (pugi::xml_node top : parsed.doc->children()) elements += top.type() == pugi::node_element;
    pugi::xml_node root = parsed.doc->document_element();
    if (elements != 1 || std::string_view(root.name()) != kRootName) {
        out.error = elements != 1 ? "more than one top element"
                                  : "the top element is \"" + std::string(root.name()) + "\", not \"settings\"";
        return out;
    }
    rt::Value settings = rt::Value::object();
    for (pugi::xml_node element : root.children()) {
        if (element.type() != pugi::node_element) continue;
        const std::string key = keyForElementName(element.name());
        pugi::xml_node first = element.first_child();
        if (!first) continue;
        // The element's first child decides how it is read: an array element means a list, any
        // other element is refused, and the rest is taken as text.
        if (first.type() == pugi::node_element && std::string_view(first.name()) == kArrayName) {
            settings[key] = decodeArray(first);
            continue;
        }
        if (first.type() == pugi::node_element) {
            rt::Log::line("settings: \"" + key + "\" holds neither a text nor a list; it reads as absent");
            continue;
        }
        std::string value = textOf(element);
        if (value.empty()) continue;
        settings[key] = std::move(value);
    }
    // Set only at the end, so each earlier return leaves `settings` empty and the result tests
    // false.
    out.settings = std::move(settings);
    return out;
}

}  // namespace hpsettings
