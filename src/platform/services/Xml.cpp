#include "platform/services/Xml.h"

#include <sstream>

#include "platform/core/Log.h"

namespace rt::xml {

ParseResult parse(std::string_view text) {
    ParseResult out;
    auto doc = std::make_unique<pugi::xml_document>();
    // parse_default leaves out parse_doctype: a DOCTYPE (and with it any
    // entity declaration) is skipped, never interpreted.
    const unsigned flags = pugi::parse_default & ~pugi::parse_doctype;
    pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    if (!r) {
        out.error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        return out;
    }
    if (!doc->document_element()) {
        out.error = "no root element";
        return out;
    }
    // pugixml itself copes with any depth, but code that walks a document
    // recursively (and indented printing, whose output grows with the
    // square of the depth) would not.
    struct DepthWalker : pugi::xml_tree_walker {
        bool tooDeep = false;
        bool for_each(pugi::xml_node&) override {
            if (depth() < kMaxDepth) return true;
            tooDeep = true;
            return false;
        }
    } walker;
    doc->traverse(walker);
    if (walker.tooDeep) {
        out.error = "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return out;
    }
    out.doc = std::move(doc);
    return out;
}

std::unique_ptr<pugi::xml_document> parseOrLog(std::string_view text, std::string_view what) {
    ParseResult r = parse(text);
    if (!r) Log::line(std::string(what) + " does not parse as XML: " + r.error);
    return std::move(r.doc);
}

std::string toString(const pugi::xml_node& node, bool indent) {
    std::ostringstream out;
    const unsigned flags = indent ? pugi::format_indent : pugi::format_raw;
    if (node.type() == pugi::node_document) {
        for (pugi::xml_node child : node.children())
            child.print(out, "  ", flags | pugi::format_no_declaration);
    } else {
        node.print(out, "  ", flags | pugi::format_no_declaration);
    }
    return out.str();
}

}  // namespace rt::xml
