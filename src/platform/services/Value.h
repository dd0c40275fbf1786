#pragma once
// A small dynamic value: what the local store keeps, what page-script calls
// and local channels carry. Null, Boolean, number, text, list, or an object
// whose members keep the order in which they were first set.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

class Value {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : type_(Type::Bool), bool_(b) {}
    Value(int n) : type_(Type::Number), number_(n) {}
    Value(unsigned n) : type_(Type::Number), number_(n) {}
    Value(long n) : type_(Type::Number), number_(static_cast<double>(n)) {}
    Value(long long n) : type_(Type::Number), number_(static_cast<double>(n)) {}
    Value(unsigned long n) : type_(Type::Number), number_(static_cast<double>(n)) {}
    Value(unsigned long long n) : type_(Type::Number), number_(static_cast<double>(n)) {}
    Value(double n) : type_(Type::Number), number_(n) {}
    Value(const char* s) : type_(Type::String), string_(s ? s : "") {}
    Value(std::string s) : type_(Type::String), string_(std::move(s)) {}
    Value(std::string_view s) : type_(Type::String), string_(s) {}

    static Value array(std::vector<Value> items = {});
    static Value object();
    // An object from (name, value) pairs, in that order.
    static Value object(std::initializer_list<std::pair<std::string, Value>> members);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }

    // Typed reads with a fallback for a value of another type.
    bool asBool(bool fallback = false) const { return isBool() ? bool_ : fallback; }
    double asNumber(double fallback = 0) const { return isNumber() ? number_ : fallback; }
    const std::string& asString() const;  // "" for a value that is no text
    std::string asStringOr(std::string fallback) const { return isString() ? string_ : fallback; }

    // --- lists and objects ---
    // Number of list items or object members; 0 for the other types.
    std::size_t size() const;
    // List item i (a null value when out of range or not a list).
    const Value& at(std::size_t i) const;
    Value& at(std::size_t i);
    // Appends to a list; a null value becomes an empty list first.
    void push_back(Value v);
    const std::vector<Value>& items() const { return items_; }  // list items or member values

    // Object member access; a null value becomes an empty object first.
    Value& operator[](std::string_view name);
    // The member, or nullptr when missing (or when this is no object).
    const Value* get(std::string_view name) const;
    Value* get(std::string_view name);
    bool has(std::string_view name) const { return get(name) != nullptr; }
    bool erase(std::string_view name);
    // Member names in order.
    const std::vector<std::string>& keys() const { return keys_; }
    // Member i as (name, value); object only.
    const std::string& keyAt(std::size_t i) const { return keys_.at(i); }
    const Value& valueAt(std::size_t i) const { return items_.at(i); }

    void clear();  // empties a list or object; leaves the type

    // Deep equality; object members compare regardless of order; NaN equals NaN.
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    // The value as the runtime turns it into text: a text as itself, a
    // number by rt::numberText, "true", "false", "null", a list as its
    // items' texts joined by commas (a null item as nothing) and an object
    // as "[object Object]".
    std::string toText() const;
    // A short human-readable form for logs and test messages.
    std::string debugString() const;

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Value> items_;       // list items, or object member values
    std::vector<std::string> keys_;  // object member names, parallel to items_
};

using ValueList = std::vector<Value>;

}  // namespace rt
