/*
 * Builds, edits, compares and prints values whose type tag decides which field is read. An object
 * is two parallel vectors, names and values, searched linearly by name, so each insertion or
 * removal must touch both at the same index. Mutating access converts: a value of the wrong type
 * is replaced by an empty list or object, losing its content. Const access leaves the value alone
 * and answers with a shared null, an empty text or nullptr. Comparison and printing recurse
 * through nested items.
 */
#include "platform/services/Value.h"

#include <cmath>
#include <sstream>

#include "platform/base/NumberText.h"

namespace rt {

namespace {
// Static, so that at() and asString() can return a reference that outlives the call when there is
// nothing to return.
const Value kNull;
const std::string kEmpty;
}  // namespace

Value Value::array(std::vector<Value> items) {
    Value v;
    v.type_ = Type::Array;
    v.items_ = std::move(items);
    return v;
}

Value Value::object() {
    Value v;
    v.type_ = Type::Object;
    return v;
}

Value Value::object(std::initializer_list<std::pair<std::string, Value>> members) {
    Value v = object();
    // Going through operator[] keeps names unique: a repeated name keeps its first position but
    // takes the last value.
    for (const auto& m : members) v[m.first] = m.second;
    return v;
}

const std::string& Value::asString() const { return isString() ? string_ : kEmpty; }

std::size_t Value::size() const {
    return (isArray() || isObject()) ? items_.size() : 0;
}

const Value& Value::at(std::size_t i) const {
    if (!isArray() || i >= items_.size()) return kNull;
    return items_[i];
}

Value& Value::at(std::size_t i) {
    if (!isArray()) *this = array();
    // Writing past the end fills the gap with nulls: index 3 on an empty list gives four items.
    // Growth may reallocate, so references to items taken earlier can dangle.
    if (i >= items_.size()) items_.resize(i + 1);
    return items_[i];
}

void Value::push_back(Value v) {
    if (!isArray()) *this = array();
    items_.push_back(std::move(v));
}

Value& Value::operator[](std::string_view name) {
    if (!isObject()) *this = object();
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == name) return items_[i];
    // A missing name is added even if the caller only reads; use get() to look without inserting.
    keys_.emplace_back(name);
    items_.emplace_back();
    return items_.back();
}

const Value* Value::get(std::string_view name) const {
    if (!isObject()) return nullptr;
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == name) return &items_[i];
    return nullptr;
}

Value* Value::get(std::string_view name) {
    return const_cast<Value*>(static_cast<const Value*>(this)->get(name));
}

bool Value::erase(std::string_view name) {
    if (!isObject()) return false;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == name) {
            // Later members move down one place in both vectors, which keeps the order but
            // invalidates pointers from get() to them.
            keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

void Value::clear() {
    items_.clear();
    keys_.clear();
}

bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
    case Type::Null: return true;
    case Type::Bool: return bool_ == o.bool_;
    case Type::Number:
        return number_ == o.number_ || (std::isnan(number_) && std::isnan(o.number_));
    case Type::String: return string_ == o.string_;
    case Type::Array: return items_ == o.items_;
    case Type::Object:
        // With equal counts and unique names, finding each of our members in the other object is
        // enough; no reverse pass is needed.
        if (keys_.size() != o.keys_.size()) return false;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            const Value* other = o.get(keys_[i]);
            if (!other || !(*other == items_[i])) return false;
        }
        return true;
    }
    return false;
}

std::string Value::toText() const {
    switch (type_) {
    case Type::Null: return "null";
    case Type::Bool: return bool_ ? "true" : "false";
    case Type::Number: return numberText(number_);
    case Type::String: return string_;
    case Type::Array: {
        std::string out;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (i) out += ',';
            // The comma is already written, so [1, null, [2, 3]] gives "1,,2,3"; nesting leaves no
            // trace.
            if (!items_[i].isNull()) out += items_[i].toText();
        }
        return out;
    }
    case Type::Object: return "[object Object]";
    }
    return "";
}

std::string Value::debugString() const {
    std::ostringstream out;
    switch (type_) {
    case Type::Null: out << "null"; break;
    case Type::Bool: out << (bool_ ? "true" : "false"); break;
    case Type::Number: out << numberText(number_); break;
    // Quotes tell the text "1" from the number 1; the content is not escaped.
    case Type::String: out << '"' << string_ << '"'; break;
    case Type::Array:
        out << '[';
        for (std::size_t i = 0; i < items_.size(); ++i)
            out << (i ? "," : "") << items_[i].debugString();
        out << ']';
        break;
    case Type::Object:
        out << '{';
        for (std::size_t i = 0; i < keys_.size(); ++i)
            out << (i ? "," : "") << '"' << keys_[i] << "\":" << items_[i].debugString();
        out << '}';
        break;
    }
    return out.str();
}

}  // namespace rt
