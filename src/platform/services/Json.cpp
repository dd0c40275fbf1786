/*
 * Converts between JSON text, nlohmann documents, the platform's Value and a tagged CBOR form.
 * Both readers, parse and decodeBinary, run DepthCheck over the input first and go no further with
 * one that is too deep, because toValue and fromOrderedForm recurse once per level. Text goes
 * through parse and then toValue; bytes go through from_cbor and then fromOrderedForm, which
 * undoes the tagging that orderedForm did for encodeBinary. Bad input comes back as an empty
 * optional, so callers have to test the result before they use it.
 */
#include "platform/services/Json.h"

#include <cmath>

#include "platform/core/Log.h"

namespace rt::json {

namespace {

// Walks a document without building it and stops at the first level beyond
// the limit. The conversions below recurse once per level, so a text of a
// few hundred kilobytes of brackets would otherwise exhaust the stack.
class DepthCheck final : public nlohmann::json_sax<nlohmann::json> {
public:
    // With a limit of 2, [[1]] passes and [[[1]]] stops at the third bracket.
    explicit DepthCheck(int limit) : limit_(limit) {}
    bool tooDeep() const { return tooDeep_; }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Returning false makes the parser give up at once. tooDeep_ tells this stop from a syntax
    // error, which also ends the walk early.
    bool enter() {
        if (++depth_ <= limit_) return true;
        tooDeep_ = true;
        return false;
    }
    bool leave() {
        --depth_;
        return true;
    }
    int limit_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

// The binary form spends up to three levels on one level of a value (an
// object is {"o": [[name, value], ...]}).
constexpr int kBinaryDepthFactor = 3;

}  // namespace

std::optional<nlohmann::json> parse(std::string_view text, std::string_view what) {
    DepthCheck depth(kMaxDepth);
    // The result is not looked at: a syntax error also ends this walk, and the second pass below
    // supplies its message.
    nlohmann::json::sax_parse(text.begin(), text.end(), &depth);
    if (depth.tooDeep()) {
        Log::line(std::string(what) + " is refused: nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        Log::line(std::string(what) + " does not parse as JSON: " + e.what());
        return std::nullopt;
    }
}

// An indent of -1 gives a single line; 0 or more puts each member on its own line, with that many
// blanks per level.
std::string stringify(const nlohmann::json& doc, int indent) {
    // Invalid UTF-8 in a text is replaced rather than thrown on.
    return doc.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

Value toValue(const nlohmann::json& doc) {
    switch (doc.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        return Value();
    case nlohmann::json::value_t::boolean:
        return Value(doc.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value(static_cast<double>(doc.get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
        // A double holds whole numbers exactly up to 2^53, so 9007199254740993 arrives as
        // 9007199254740992.
        return Value(static_cast<double>(doc.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float:
        return Value(doc.get<double>());
    case nlohmann::json::value_t::string:
        return Value(doc.get<std::string>());
    case nlohmann::json::value_t::array: {
        Value out = Value::array();
        for (const auto& item : doc) out.push_back(toValue(item));
        return out;
    }
    case nlohmann::json::value_t::object: {
        Value out = Value::object();
        // nlohmann keeps members sorted by name, so {"b":1,"a":2} reaches the Value as a, then b.
        for (auto it = doc.begin(); it != doc.end(); ++it) out[it.key()] = toValue(it.value());
        return out;
    }
    case nlohmann::json::value_t::binary: {
        Value out = Value::array();
        for (auto b : doc.get_binary()) out.push_back(Value(static_cast<int>(b)));
        return out;
    }
    }
    return Value();
}

nlohmann::json fromValue(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Bool: return v.asBool();
    case Value::Type::Number: return v.asNumber();
    case Value::Type::String: return v.asString();
    case Value::Type::Array: {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : v.items()) out.push_back(fromValue(item));
        return out;
    }
    case Value::Type::Object: {
        // nlohmann's objects are sorted; the binary form below keeps the
        // member order by writing members as a list of pairs.
        nlohmann::json out = nlohmann::json::object();
        for (std::size_t i = 0; i < v.size(); ++i) out[v.keyAt(i)] = fromValue(v.valueAt(i));
        return out;
    }
    }
    return nullptr;
}

std::optional<Value> parseValue(std::string_view text, std::string_view what) {
    auto doc = parse(text, what);
    if (!doc) return std::nullopt;
    return toValue(*doc);
}

namespace {

// The binary form tags objects so that member order survives: an object is
// {"o": [[name, value], ...]}, a list {"a": [...]}, anything else itself.
nlohmann::json orderedForm(const Value& v) {
    // {"b":1,"a":2} becomes {"o":[["b",1],["a",2]]}; the inner lists keep an order that a sorted
    // object would lose.
    if (v.isObject()) {
        nlohmann::json members = nlohmann::json::array();
        for (std::size_t i = 0; i < v.size(); ++i)
            members.push_back(nlohmann::json::array({v.keyAt(i), orderedForm(v.valueAt(i))}));
        return nlohmann::json{{"o", std::move(members)}};
    }
    if (v.isArray()) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& item : v.items()) items.push_back(orderedForm(item));
        return nlohmann::json{{"a", std::move(items)}};
    }
    // Only null, booleans, numbers and strings get here, so fromValue does not recurse.
    return fromValue(v);
}

// Accepts only the shapes orderedForm writes: an object must have exactly one member, o or a, and
// a bare list is refused. On false, out may be left half filled, so the caller has to discard it.
bool fromOrderedForm(const nlohmann::json& j, Value& out) {
    if (j.is_object()) {
        if (j.size() != 1) return false;
        if (auto it = j.find("o"); it != j.end()) {
            if (!it->is_array()) return false;
            out = Value::object();
            for (const auto& pair : *it) {
                // A member is a pair whose first item is text: ["b",1] passes, ["b"] and [1,"b"]
                // do not.
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) return false;
                Value member;
                if (!fromOrderedForm(pair[1], member)) return false;
                out[pair[0].get<std::string>()] = std::move(member);
            }
            return true;
        }
        if (auto it = j.find("a"); it != j.end()) {
            if (!it->is_array()) return false;
            out = Value::array();
            for (const auto& item : *it) {
                Value v;
                if (!fromOrderedForm(item, v)) return false;
                out.push_back(std::move(v));
            }
            return true;
        }
        return false;
    }
    if (j.is_array() || j.is_binary()) return false;
    out = toValue(j);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodeBinary(const Value& v) {
    return nlohmann::json::to_cbor(orderedForm(v));
}

std::optional<Value> decodeBinary(const std::uint8_t* data, std::size_t size) {
    // A null pointer with size 0 goes on and is refused by the walk below as empty input.
    if (!data && size) return std::nullopt;
    // An object level costs three levels here (tag object, member list, pair) and a list level
    // two, so 512 * 3 = 1536 leaves room for a value of 512 nested objects.
    DepthCheck depth(kMaxDepth * kBinaryDepthFactor);
    if (!nlohmann::json::sax_parse(data, data + size, &depth, nlohmann::json::input_format_t::cbor)) {
        if (depth.tooDeep())
            Log::line("binary value refused: nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return std::nullopt;
    }
    // The true refuses bytes left over after the value; the false asks for a discarded document in
    // place of an exception, which is why is_discarded is tested next.
    nlohmann::json j = nlohmann::json::from_cbor(data, data + size, true, false);
    if (j.is_discarded()) return std::nullopt;
    Value out;
    if (!fromOrderedForm(j, out)) return std::nullopt;
    return out;
}

}  // namespace rt::json
