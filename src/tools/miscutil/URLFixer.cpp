/*
 * Turns a URL's query into named variables and back into a query. buildURL runs on top of fixURL:
 * the query goes into the variable object first, then the whole object is written out after the
 * bare URL. So a query name the caller did not supply lands behind the caller's own variables.
 */
#include "tools/miscutil/URLFixer.h"

#include <stdexcept>
#include <vector>

#include "platform/services/UrlLoader.h"

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (true) {
        auto at = text.find(sep, start);
        // Text without sep comes back as one piece, so the result is never empty and fixURL may
        // use front().
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

const char* typeName(const rt::Value& v) {
    switch (v.type()) {
        case rt::Value::Type::Bool: return "boolean";
        case rt::Value::Type::Number: return "number";
        case rt::Value::Type::String: return "string";
        default: return "object";  // null, lists and objects
    }
}

}  // namespace

std::string URLFixer::fixURL(const std::string& url, rt::Value& vars) {
    if (url.find('?') == std::string::npos) return url;
    if (!vars.isObject()) vars = rt::Value::object();
    // Splits at every "?", so "p?a=1?b=2" yields both a and b.
    const auto pieces = split(url, '?');
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        for (const auto& pair : split(pieces[i], '&')) {
            // split keeps empty pieces, as from "a=1&&b=2"; they are no variables.
            if (pair.empty()) continue;
            // Without "=" the whole pair is the name and the value stays empty.
            const auto eq = pair.find('=');
            const std::string name = pair.substr(0, eq);
            std::string value;
            if (eq != std::string::npos) {
                auto decoded = rt::urlDecodeComponent(pair.substr(eq + 1));
                if (!decoded) throw std::invalid_argument("URIError: malformed escape in the query of " + url);
                value = std::move(*decoded);
            }
            vars[name] = rt::Value(std::move(value));
        }
    }
    for (std::size_t i = 0; i < vars.keys().size(); ++i) {
        const std::string name = vars.keyAt(i);
        rt::Value& v = vars[name];
        if (v.isNumber()) v = rt::Value(numberText(v.asNumber()));
        else if (!v.isString())
            throw std::runtime_error("URLFixer is unable to use parameter " + name + " of type " + typeName(v));
    }
    return pieces.front();
}

std::string URLFixer::buildURL(const std::string& url, std::optional<rt::Value> vars) {
    // Missing or non-object variables start as an empty object.
    rt::Value v = vars && vars->isObject() ? std::move(*vars) : rt::Value::object();
    std::string out = fixURL(url, v);
    for (std::size_t i = 0; i < v.keys().size(); ++i) {
        out += i == 0 ? '?' : '&';
        out += v.keyAt(i);
        out += '=';
        out += rt::urlEncodeComponent(valueText(v.valueAt(i)));
    }
    return out;
}
