#pragma once
// A URL's query and the request variables: moving the query into the
// variables, and building the URL with every variable as its query.
// Variables are an object value (rt::Value) whose members keep their order.
#include <optional>
#include <string>

#include "platform/base/NumberText.h"
#include "platform/services/Value.h"

class URLFixer {
public:
    // Moves the URL's query into vars (decoded as URI components; a value
    // of the URL replaces the caller's variable of the same name), turns
    // numeric variables into their text and returns the URL up to its first
    // "?". A URL without "?" comes back unchanged and vars is not touched.
    // Throws std::runtime_error for a variable that is neither text nor a
    // number ("URLFixer is unable to use parameter NAME of type TYPE") and
    // std::invalid_argument for a malformed percent escape in the query.
    static std::string fixURL(const std::string& url, rt::Value& vars);

    // The bare URL with every variable appended in the variables' order:
    // "?" before the first, "&" before the others, name "=" the value
    // percent-encoded as a URI component (the name is not encoded).
    static std::string buildURL(const std::string& url, std::optional<rt::Value> vars);

    // A number as the runtime writes it (rt::numberText): "3", "2.5", "NaN".
    static std::string numberText(double v) { return rt::numberText(v); }
    // A variable's value as text (rt::Value::toText).
    static std::string valueText(const rt::Value& v) { return v.toText(); }
};
