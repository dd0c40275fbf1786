/*
 * Stores named properties and turns them into the text form, the XML form or log lines. Both
 * encoders walk the properties in stored order and recurse through lists and nested messages,
 * skipping display objects and reporting null properties by exception. The typed readers go the
 * other way, turning stored text into numbers through the wire number functions. The escapes are
 * shared by both forms; in the text form a raw TAB would end a token early. dumpLines follows the
 * same tree for logging, but shows nulls and display objects and hides secret values.
 */
#include "net/netMsg.h"

#include <pugixml.hpp>

#include "net/WireNumber.h"
#include "platform/base/NumberText.h"
#include "platform/core/Log.h"
#include "platform/services/Xml.h"

// ---- values ----

bool NetValue::operator==(const NetValue& o) const {
    if (v_.index() != o.v_.index()) return false;
    // Comparing the variants directly would compare message pointers by address, so two separately
    // built messages with equal properties would differ. Two null pointers count as equal.
    if (const auto* m = std::get_if<Message>(&v_)) {
        const Message& other = std::get<Message>(o.v_);
        if (!*m || !other) return !*m && !other;
        return **m == *other;
    }
    return v_ == o.v_;
}

// ---- properties ----

void netMsg::set(std::string_view name, NetValue value) {
    for (auto& [n, v] : props_) {
        if (n == name) {
            v = std::move(value);
            return;
        }
    }
    // Appending may move the whole vector, so pointers obtained from get or find must not be used
    // after a new name is set. Replacing a value above leaves its place in the order unchanged.
    props_.emplace_back(std::string(name), std::move(value));
}

const NetValue* netMsg::get(std::string_view name) const {
    for (const auto& [n, v] : props_)
        if (n == name) return &v;
    return nullptr;
}

NetValue* netMsg::find(std::string_view name) {
    for (auto& [n, v] : props_)
        if (n == name) return &v;
    return nullptr;
}

bool netMsg::remove(std::string_view name) {
    for (auto it = props_.begin(); it != props_.end(); ++it) {
        if (it->first == name) {
            props_.erase(it);
            return true;
        }
    }
    return false;
}

NetValue netMsg::retrieveProperty(std::string_view name) const {
    const NetValue* v = get(name);
    return v ? *v : NetValue();
}

std::optional<std::string> netMsg::retrieveStringProperty(std::string_view name) const {
    const NetValue* v = get(name);
    if (!v || !v->text()) return std::nullopt;
    return *v->text();
}

std::int32_t netMsg::retrieveIntProperty(std::string_view name) const {
    const NetValue* v = get(name);
    return v && v->text() ? net::wireInt(*v->text()) : 0;
}

std::uint32_t netMsg::retrieveUIntProperty(std::string_view name) const {
    const NetValue* v = get(name);
    return v && v->text() ? net::wireUint(*v->text()) : 0;
}

double netMsg::retrieveNumberProperty(std::string_view name) const {
    const NetValue* v = get(name);
    return v && v->text() ? net::wireReal(*v->text()) : 0.0;
}

// "0.5" reads as false because the fraction is dropped first, and "4294967296" because it wraps to
// 0.
bool netMsg::retrieveBooleanProperty(std::string_view name) const { return retrieveIntProperty(name) != 0; }

bool netMsg::operator==(const netMsg& o) const {
    // set keeps names unique, so equal counts and a match for each name here leave no extra
    // property on the other side; order plays no part.
    if (props_.size() != o.props_.size()) return false;
    for (const auto& [n, v] : props_) {
        const NetValue* other = o.get(n);
        if (!other || !(v == *other)) return false;
    }
    return true;
}

// ---- escapes ----

namespace net {

// A single pass gives what two would, backslashes first and TABs second, because the backslash
// written for a TAB is not looked at again.
void appendEscaped(std::string& out, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' && c != '\t') continue;
        out.append(text.data() + from, i - from);
        out += c == '\\' ? "\\z" : "\\t";
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

namespace {

// Every backslash followed by `second` becomes `replacement`, left to right.
std::string replacePairs(std::string_view text, char second, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == second) {
            out += replacement;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// Every "\t" pair becomes a TAB, then every "\z" pair a backslash: the two
// passes in that order, as the writer's two passes were made.
std::string unescapeText(std::string_view text) {
    if (text.find('\\') == std::string_view::npos) return std::string(text);
    // The order matters: a backslash followed by the letter t arrives as "\zt", which the first
    // pass leaves alone and the second turns back into "\t". The other way round it would end as a
    // TAB.
    return replacePairs(replacePairs(text, 't', '\t'), 'z', '\\');
}

bool isSecretField(std::string_view name) { return name == "authTicket" || name == "portalToken"; }

}  // namespace net

// ---- the text form ----

namespace {

void appendToken(std::string& out, std::string_view token) {
    out += token;
    out += '\t';
}

void appendTextToken(std::string& out, std::string_view text) {
    out += "<s>";
    net::appendEscaped(out, text);
    out += "</s>\t";
}

void encodeMessage(std::string& out, const netMsg& msg);

// The value's tokens; false for a display object (which writes nothing).
bool encodeValue(std::string& out, const NetValue& v, std::string_view where) {
    // Callers test for display objects before writing a name or item label, since a label without
    // a value would shift the tokens behind it.
    if (v.isDisplay()) return false;
    if (const std::string* t = v.text()) {
        appendTextToken(out, *t);
    } else if (const double* n = v.number()) {
        appendTextToken(out, rt::numberText(*n));
    } else if (const bool* b = v.boolean()) {
        // A digit rather than a word, because retrieveBooleanProperty reads text as an integer and
        // "true" would give 0.
        appendTextToken(out, *b ? "1" : "0");
    } else if (const NetValue::List* items = v.list()) {
        out += "<a:";
        // The size counts display objects that the loop then skips, and labels keep their original
        // index: three items with a display object in the middle give "<a:3>" with item0 and item2
        // alone.
        out += std::to_string(items->size());
        out += ">\t";
        for (std::size_t i = 0; i < items->size(); ++i) {
            const NetValue& item = (*items)[i];
            if (item.isDisplay()) continue;
            if (item.isNull()) throw NetEncodeError("netMsg: item " + std::to_string(i) + " of " + std::string(where) + " is null");
            out += "item";
            out += std::to_string(i);
            out += '\t';
            encodeValue(out, item, where);
        }
        appendToken(out, "</a>");
    } else if (v.isMessage()) {
        encodeMessage(out, *v.message());
    } else {
        // A null message pointer ends up here: isNull sees only the empty value, and isMessage
        // rejects a null pointer.
        throw NetEncodeError("netMsg: the value of " + std::string(where) + " is null");
    }
    return true;
}

// On a throw, tokens already appended stay in out; the caller must discard or cut them, as
// encodeTo does.
void encodeMessage(std::string& out, const netMsg& msg) {
    appendToken(out, "<m>");
    for (const auto& [name, value] : msg.properties()) {
        if (value.isDisplay()) continue;
        if (value.isNull()) throw NetEncodeError("netMsg: the value of " + name + " is null");
        net::appendEscaped(out, name);
        out += '\t';
        encodeValue(out, value, name);
    }
    appendToken(out, "</m>");
}

// ---- the XML form ----

void xmlText(pugi::xml_node element, const std::string& text) {
    const std::string escaped = net::escapeText(text);
    // pugixml writes CDATA content literally, whereas ordinary text would have these characters
    // turned into entities.
    if (escaped.find_first_of("&<>") != std::string::npos)
        element.append_child(pugi::node_cdata).set_value(escaped.c_str());
    else
        element.append_child(pugi::node_pcdata).set_value(escaped.c_str());
}

void xmlMessage(pugi::xml_node element, const netMsg& msg);

void xmlValue(pugi::xml_node parent, const std::string& name, const NetValue& v) {
    if (v.isDisplay()) return;
    if (v.isNull()) throw NetEncodeError("netMsg: the value of " + name + " is null");
    if (const NetValue::List* items = v.list()) {
        pugi::xml_node a = parent.append_child("a");
        a.append_attribute("n").set_value(name.c_str());
        a.append_attribute("s").set_value(std::to_string(items->size()).c_str());
        // Items reuse xmlValue with their label as the name, so a null item is reported as
        // "item2", without the name of its list.
        for (std::size_t i = 0; i < items->size(); ++i) xmlValue(a, "item" + std::to_string(i), (*items)[i]);
    } else if (v.isMessage()) {
        pugi::xml_node x = parent.append_child("x");
        x.append_attribute("n").set_value(name.c_str());
        xmlMessage(x, *v.message());
    } else {
        pugi::xml_node s = parent.append_child("s");
        s.append_attribute("n").set_value(name.c_str());
        if (const std::string* t = v.text()) xmlText(s, *t);
        else if (const double* n = v.number()) xmlText(s, rt::numberText(*n));
        else if (const bool* b = v.boolean()) xmlText(s, *b ? "1" : "0");
    }
}

void xmlMessage(pugi::xml_node element, const netMsg& msg) {
    for (const auto& [name, value] : msg.properties()) xmlValue(element, name, value);
}

}  // namespace

void netMsg::encodeTo(std::string& out) const {
    // out may already hold other data, so a failure cuts it back to this length and leaves the
    // earlier bytes in place.
    const std::size_t before = out.size();
    try {
        encodeMessage(out, *this);
    } catch (...) {
        out.resize(before);
        throw;
    }
}

std::string netMsg::encode(bool xml, std::string_view name) const {
    if (!xml) {
        std::string out;
        out.reserve(64);
        encodeMessage(out, *this);
        return out;
    }
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("x");
    // A string_view need not end in a zero byte, which set_value relies on; the temporary string
    // lives until the call is over.
    root.append_attribute("n").set_value(std::string(name).c_str());
    xmlMessage(root, *this);
    return rt::xml::toString(root);
}

// ---- dump ----

namespace {

void dumpValue(std::vector<std::string>& lines, const std::string& pad, int indent, const std::string& name,
               const NetValue& v) {
    // Tested before the kind of value, so a list or message under a secret name is hidden whole.
    if (net::isSecretField(name)) {
        lines.push_back(pad + name + " = (hidden)");
    } else if (v.isMessage()) {
        lines.push_back(pad + name + " = netMsg");
        // dumpLines makes its own padding from the deeper level and applies the same omissions and
        // hiding to the nested properties.
        for (auto& l : v.message()->dumpLines(indent + 1)) lines.push_back(std::move(l));
    } else if (const NetValue::List* items = v.list()) {
        lines.push_back(pad + name + " = Array");
        const std::string inner(static_cast<std::size_t>(indent + 1) * 3, ' ');
        for (std::size_t i = 0; i < items->size(); ++i)
            dumpValue(lines, inner, indent + 1, std::to_string(i), (*items)[i]);
    } else if (const std::string* t = v.text()) {
        lines.push_back(pad + name + " = " + *t);
    } else if (const double* n = v.number()) {
        lines.push_back(pad + name + " = " + rt::numberText(*n));
    } else if (const bool* b = v.boolean()) {
        lines.push_back(pad + name + " = " + (*b ? "true" : "false"));
    } else if (v.isDisplay()) {
        lines.push_back(pad + name + " = [object DisplayObject]");
    } else {
        lines.push_back(pad + name + " = null");
    }
}

}  // namespace

std::vector<std::string> netMsg::dumpLines(int indent) const {
    std::vector<std::string> lines;
    const std::string pad(static_cast<std::size_t>(std::max(indent, 0)) * 3, ' ');
    for (const auto& [name, value] : props_) {
        if (name == "messageType" || name == "XXnmXXeventXX") continue;
        dumpValue(lines, pad, indent, name, value);
    }
    return lines;
}

void netMsg::dump(int indent) const {
    for (const std::string& l : dumpLines(indent)) rt::Log::line(l);
}
