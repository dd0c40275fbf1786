// Reading a received text into a netMsg. Decoding never fails: a text in
// neither form becomes the property "value", a cut text keeps what was
// read, an unknown value token reads as null, and nesting deeper than
// netMsg::kMaxDecodeDepth reads as null (with one warning per text).
#include <pugixml.hpp>

#include "net/netMsg.h"
#include "platform/core/Log.h"
#include "platform/services/Xml.h"

namespace {

// The TAB-separated tokens of a text, one at a time. As a split at every
// TAB would, a text that ends with a TAB has an empty last token.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}
    bool next(std::string_view& token) {
        if (pos_ > text_.size()) return false;
        const std::size_t tab = text_.find('\t', pos_);
        const std::size_t end = tab == std::string_view::npos ? text_.size() : tab;
        token = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

char kindOf(std::string_view token) { return token.size() >= 2 ? token[1] : '\0'; }

class TabDecoder {
public:
    explicit TabDecoder(std::string_view text) : tokens_(text) {}
    Tokens& tokens() { return tokens_; }

    void readMessage(netMsg& msg, int depth) {
        std::string_view name, value;
        while (tokens_.next(name)) {
            if (name == "</m>") return;
            if (name == "</a>") continue;
            if (!tokens_.next(value)) return;
            msg.set(name, readValue(value, depth));
        }
    }

private:
    NetValue readValue(std::string_view token, int depth) {
        switch (kindOf(token)) {
        case 's':
            if (token.size() < 7) return NetValue(std::string());
            return NetValue(net::unescapeText(token.substr(3, token.size() - 7)));
        case 'a': {
            if (depth >= netMsg::kMaxDecodeDepth) return tooDeep('a');
            NetValue::List items;
            readList(items, depth + 1);
            return NetValue(std::move(items));
        }
        case 'm': {
            if (depth >= netMsg::kMaxDecodeDepth) return tooDeep('m');
            auto nested = std::make_shared<netMsg>();
            readMessage(*nested, depth + 1);
            return NetValue(std::move(nested));
        }
        default:
            return NetValue();
        }
    }

    void readList(NetValue::List& items, int depth) {
        std::string_view name, value;
        while (tokens_.next(name)) {
            if (name == "</a>") return;
            if (!tokens_.next(value)) return;
            NetValue item = readValue(value, depth);
            if (item.isNull()) return;  // a null item ends its list
            items.push_back(std::move(item));
        }
    }

    // A value nested too deep: its tokens are passed over by the same rules
    // (without recursion) and it reads as null.
    NetValue tooDeep(char kind) {
        if (!warned_) {
            rt::Log::line("netMsg: WARNING: a value nested deeper than " +
                          std::to_string(netMsg::kMaxDecodeDepth) + " levels reads as null");
            warned_ = true;
        }
        std::vector<char> open{kind};
        std::string_view name, value;
        while (!open.empty() && tokens_.next(name)) {
            const bool inList = open.back() == 'a';
            if (name == (inList ? "</a>" : "</m>")) {
                open.pop_back();
                continue;
            }
            if (!inList && name == "</a>") continue;
            if (!tokens_.next(value)) break;
            const char k = kindOf(value);
            if (k == 'a' || k == 'm') open.push_back(k);
            else if (inList && k != 's') open.pop_back();  // a null item ends its list
        }
        return NetValue();
    }

    Tokens tokens_;
    bool warned_ = false;
};

// ---- the XML form ----

struct XmlReader {
    bool warned = false;

    // Text directly between the child elements of a message or list makes
    // the document no message of ours.
    static bool holdsText(const pugi::xml_node& element) {
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) return true;
        return false;
    }

    bool readMessage(const pugi::xml_node& element, netMsg& msg, int depth) {
        if (holdsText(element)) return false;
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            NetValue v;
            if (!readValue(c, v, depth)) return false;
            msg.set(c.attribute("n").value(), std::move(v));
        }
        return true;
    }

    bool readValue(const pugi::xml_node& element, NetValue& out, int depth) {
        const std::string_view tag = element.name();
        if (tag == "s") {
            std::string text;
            for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
            out = NetValue(net::unescapeText(text));
            return true;
        }
        if (tag != "a" && tag != "x") {
            out = NetValue();
            return true;
        }
        if (depth >= netMsg::kMaxDecodeDepth) {
            if (!warned) rt::Log::line("netMsg: WARNING: an XML value nested too deep reads as null");
            warned = true;
            out = NetValue();
            return true;
        }
        if (tag == "x") {
            auto nested = std::make_shared<netMsg>();
            if (!readMessage(element, *nested, depth + 1)) return false;
            out = NetValue(std::move(nested));
            return true;
        }
        if (holdsText(element)) return false;
        NetValue::List items;
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            NetValue item;
            if (!readValue(c, item, depth + 1)) return false;
            items.push_back(std::move(item));
        }
        out = NetValue(std::move(items));
        return true;
    }
};

std::shared_ptr<netMsg> decodeXml(std::string_view text) {
    const rt::xml::ParseResult parsed = rt::xml::parse(text);
    if (!parsed) return nullptr;
    const pugi::xml_node root = parsed.doc->document_element();
    if (std::string_view(root.name()) != "x") return nullptr;
    auto msg = std::make_shared<netMsg>();
    XmlReader reader;
    if (!reader.readMessage(root, *msg, 1)) return nullptr;
    return msg;
}

}  // namespace

std::shared_ptr<netMsg> netMsg::decode(std::string_view text) {
    if (text.substr(0, 3) == "<x ") {
        if (auto msg = decodeXml(text)) return msg;
    }
    TabDecoder decoder(text);
    std::string_view first;
    auto msg = std::make_shared<netMsg>();
    if (!decoder.tokens().next(first) || first != "<m>") {
        msg->set("value", NetValue(text));
        return msg;
    }
    decoder.readMessage(*msg, 1);
    return msg;
}
