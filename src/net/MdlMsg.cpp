/*
 * Turns message objects into bytes and back, led by the format text each object carries in its
 * messageFormat property, such as "count:int;names:String[]". Both directions walk the fields in
 * format order by the same rules, so a change to one side needs its twin on the other. Names and
 * types are not written: the receiver gets a numeric type, finds the class through a lookup and
 * the registry, and the fresh object supplies the format. Mismatches are logged and end in false
 * or null.
 */
#include "net/MdlMsg.h"

#include <cmath>
#include <stdexcept>

#include "net/WireNumber.h"
#include "platform/core/Log.h"
#include "platform/services/ByteArray.h"

MdlMsg::MdlMsg(std::string dotClassName, std::int32_t messageType, std::string messageFormat)
    : dotClassName_(std::move(dotClassName)) {
    // Both properties have to stay: encoding refuses an object that lacks either, and decoding
    // takes its list of fields from messageFormat.
    addNumberProperty("messageType", messageType);
    addStringProperty("messageFormat", messageFormat);
}

void MdlRegistry::add(std::string dotClassName, Factory factory) {
    // A later factory for the same class name replaces the earlier one.
    factories_[std::move(dotClassName)] = std::move(factory);
}

std::shared_ptr<MdlMsg> MdlRegistry::create(std::string_view dotClassName) const {
    const auto it = factories_.find(dotClassName);
    // An empty factory counts as an unknown class, since it cannot be called.
    if (it == factories_.end() || !it->second) return nullptr;
    return it->second();
}

namespace mdl {

namespace {

void trace(const std::string& text) { rt::Log::line("MdlMsg: " + text); }

// A boolean gives 1 or 0, a text is parsed, and a missing value, a message or a list gives 0, so
// an absent numeric field is encoded as zero instead of failing.
double numberOf(const NetValue* v) {
    if (!v) return 0;
    if (const double* n = v->number()) return *n;
    if (const bool* b = v->boolean()) return *b ? 1 : 0;
    if (const std::string* t = v->text()) return net::wireReal(*t);
    return 0;
}

using net::wrapToInt32;

// The format text of an object, or nothing.
std::optional<std::string> formatOf(const netMsg& object) {
    return object.retrieveStringProperty("messageFormat");
}

// ---- writing ----

bool encodeFields(const MdlMsg& object, rt::ByteArray& bytes);

bool encodeSingle(const std::string& type, const NetValue* v, rt::ByteArray& bytes, long long* registerOut) {
    if (type == "int" || type == "short" || type == "byte") {
        const std::int32_t n = wrapToInt32(numberOf(v));
        if (type == "int") bytes.writeInt(n);
        else if (type == "short") bytes.writeShort(n);
        else bytes.writeByte(n);
        // The register takes the value as the reader will see it, after narrowing: 70000 in a
        // short goes out as 4464, so a list counted by it is written with 4464 items. Keeping
        // 70000 here would make the two sides disagree on the length.
        const long long written = type == "int" ? n : type == "short" ? static_cast<std::int16_t>(n)
                                                                         : static_cast<std::int8_t>(n);
        if (registerOut) *registerOut = written;
        return true;
    }
    if (type == "long") {
        writeNumberAsInt64(numberOf(v), bytes);
        return true;
    }
    if (type == "boolean" || type == "Boolean" || type == "bool") {
        bytes.writeBoolean(numberOf(v) != 0);
        return true;
    }
    if (type == "String" || type == "string") {
        // A value that is not a text, numbers included, goes out as an empty text, which still
        // takes 3 bytes: a 2-byte length and the closing zero.
        const std::string text = v && v->text() ? *v->text() : std::string();
        bytes.writeUTF(text);  // throws std::length_error beyond 65535 bytes
        bytes.writeByte(0);
        return true;
    }
    // Any other type name is taken as a class name. The match has to be exact, because the
    // receiver decodes with its own object's format and no class name is written.
    const NetValue::Message nested = v ? v->message() : nullptr;
    const auto* typed = dynamic_cast<const MdlMsg*>(nested.get());
    if (!typed || typed->dotClassName() != type) {
        trace("error: object class mismatch encode");
        return false;
    }
    return encodeFields(*typed, bytes);
}

bool encodeArray(const std::string& type, const NetValue* v, std::size_t count, rt::ByteArray& bytes) {
    const NetValue::List* items = v ? v->list() : nullptr;
    // Checked before the first item is written. A longer list is accepted and only its first count
    // items go out; a count of 0 still needs a list.
    if (!items || items->size() < count) {
        trace("error: encodeArray");
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!encodeSingle(type, &(*items)[i], bytes, nullptr)) {
            trace("error: encodeArray");
            return false;
        }
    }
    return true;
}

bool encodeFields(const MdlMsg& object, rt::ByteArray& bytes) {
    const std::optional<std::string> format = formatOf(object);
    // The type must be present even if the format does not list it, though only listed fields are
    // written. On false, bytes keeps whatever earlier fields have put there.
    if (!object.has("messageType") || !format) {
        const NetValue* type = object.get("messageType");
        trace("error: encodeObject - messageType:" + (type && type->number() ? std::to_string(wrapToInt32(*type->number()))
                                                                              : std::string("(none)")) +
              " messageFormat:" + format.value_or("(none)"));
        return false;
    }
    // -1 means no count yet. Each single int, short or byte field overwrites it, so in
    // "n:int;flag:byte;items:int[]" the length comes from flag, not from n.
    long long countRegister = -1;
    for (const std::string& text : splitFormat(*format)) {
        const Field f = splitFields(text);
        const NetValue* v = object.get(f.name);
        // Open brackets without a usable count, before any integer field or after a negative one,
        // are handled as a single value. decodeFields makes the same test.
        const bool isList = f.brackets && (f.fixedCount || countRegister >= 0);
        if (isList) {
            const std::size_t count = f.fixedCount ? *f.fixedCount : static_cast<std::size_t>(countRegister);
            if (!encodeArray(f.type, v, count, bytes)) return false;
        } else if (!encodeSingle(f.type, v, bytes, &countRegister)) {
            return false;
        }
    }
    return true;
}

// ---- reading ----

// Reads within one payload; a read past its end gives 0 and marks the
// payload short.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t left() const { return size_ - pos_; }
    bool shortPayload() const { return short_; }
    std::uint64_t readBig(int n) {
        if (left() < static_cast<std::size_t>(n)) {
            // Going to the end makes the following reads come up short too, so later fields become
            // 0 or empty instead of being built from leftover bytes.
            pos_ = size_;
            short_ = true;
            return 0;
        }
        std::uint64_t v = 0;
        // The first byte is the highest: 01 02 gives 1 * 256 + 2 = 258.
        for (int i = 0; i < n; ++i) v = (v << 8) | data_[pos_++];
        return v;
    }
    std::string readText(std::size_t n) {
        if (left() < n) {
            pos_ = size_;
            short_ = true;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool short_ = false;
};

// The fewest bytes one element of the type takes (a nested object counts 1,
// so that a count never outruns the bytes left).
std::size_t leastSize(const std::string& type) {
    if (type == "int") return 4;
    if (type == "short") return 2;
    if (type == "long") return 8;
    if (type == "String" || type == "string") return 3;
    return 1;
}

bool decodeFields(MdlMsg& object, Reader& in, const MdlRegistry& registry, int depth);

// The top object has depth 0, so 32 levels below it can be read. This bounds the recursion, as
// list elements made by the registry may hold lists of their own class.
constexpr int kMaxNesting = 32;

// One single value of a simple type.
NetValue readSimple(const std::string& type, Reader& in, long long* registerOut) {
    if (type == "int" || type == "short" || type == "byte") {
        const int n = type == "int" ? 4 : type == "short" ? 2 : 1;
        const std::uint64_t raw = in.readBig(n);
        // Narrowing to the field's width first restores the sign: ff ff in a short is 65535 raw
        // and -1 here.
        const long long v = n == 4 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(raw))
                            : n == 2 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(raw))
                                     : static_cast<std::int8_t>(static_cast<std::uint8_t>(raw));
        if (registerOut) *registerOut = v;
        return NetValue(static_cast<double>(v));
    }
    if (type == "long") {
        const std::uint64_t raw = in.readBig(8);
        return NetValue(readInt64(static_cast<std::int32_t>(static_cast<std::uint32_t>(raw >> 32)),
                                  static_cast<std::uint32_t>(raw & 0xffffffffu)));
    }
    if (type == "boolean" || type == "Boolean" || type == "bool") return NetValue(in.readBig(1) != 0);
    // A text: its count, its bytes and the zero byte behind them.
    const std::size_t n = static_cast<std::size_t>(in.readBig(2));
    std::string text = in.readText(n);
    // Read only if a byte is left, so a payload that stops right behind the text is not marked
    // short.
    if (in.left() > 0) in.readBig(1);
    return NetValue(std::move(text));
}

bool decodeNested(NetValue& slot, const std::string& type, Reader& in, const MdlRegistry& registry, int depth) {
    // Fills the message already in the slot in place; it is not replaced.
    const NetValue::Message nested = slot.message();
    auto* typed = dynamic_cast<MdlMsg*>(nested.get());
    if (!typed || typed->dotClassName() != type) {
        trace("error: object class mismatch decode " + (typed ? typed->dotClassName() : std::string("(none)")) +
              " " + type);
        return false;
    }
    if (depth >= kMaxNesting) {
        trace("error: objects nested deeper than " + std::to_string(kMaxNesting));
        return false;
    }
    return decodeFields(*typed, in, registry, depth + 1);
}

bool decodeArray(MdlMsg& object, const Field& f, std::size_t count, Reader& in, const MdlRegistry& registry,
                 int depth) {
    NetValue* slot = object.find(f.name);
    NetValue::List* items = slot ? slot->list() : nullptr;
    // The list has to exist in the object before decoding, even if empty; only its elements are
    // made here.
    if (!items) {
        trace("error: array not constructed");
        return false;
    }
    // The count is cut before resize allocates anything: with 10 bytes left, a String list gets at
    // most 10 / 3 = 3 items.
    const std::size_t fits = in.left() / leastSize(f.type);
    if (count > fits) {
        trace("warning: the list " + f.name + " counts " + std::to_string(count) + " but only " +
              std::to_string(fits) + " fit in the bytes left");
        count = fits;
    }
    items->resize(count);
    const bool simple = isSimpleType(f.type);
    for (NetValue& item : *items) {
        if (simple) {
            item = readSimple(f.type, in, nullptr);
            continue;
        }
        // Messages the list already held are filled again; other slots get a new one.
        if (!item.isMessage()) {
            std::shared_ptr<MdlMsg> made = registry.create(f.type);
            if (!made) {
                trace("error: create array element");
                return false;
            }
            item = NetValue(NetValue::Message(std::move(made)));
        }
        if (!decodeNested(item, f.type, in, registry, depth)) {
            trace("error: decode array element");
            return false;
        }
    }
    return true;
}

bool decodeFields(MdlMsg& object, Reader& in, const MdlRegistry& registry, int depth) {
    // This is a copy, so a payload field named messageFormat cannot change the format while it is
    // being walked.
    const std::optional<std::string> format = formatOf(object);
    if (!format) return false;
    long long countRegister = -1;
    for (const std::string& text : splitFormat(*format)) {
        const Field f = splitFields(text);
        const bool isList = f.brackets && (f.fixedCount || countRegister >= 0);
        if (isList) {
            const std::size_t count = f.fixedCount ? *f.fixedCount : static_cast<std::size_t>(countRegister);
            if (!decodeArray(object, f, count, in, registry, depth)) return false;
        } else if (isSimpleType(f.type)) {
            object.set(f.name, readSimple(f.type, in, &countRegister));
        } else {
            // Unlike a simple field, a nested object must already be present. An absent name goes
            // in as an empty value and fails the class check in decodeNested.
            NetValue* slot = object.find(f.name);
            NetValue none;
            if (!decodeNested(slot ? *slot : none, f.type, in, registry, depth)) return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> splitFormat(std::string_view format) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t semi = format.find(';', from);
        // A trailing semicolon adds no field, but an empty stretch between two does: "a:int;"
        // gives one field, "a:int;;b:int" gives three.
        if (semi == std::string_view::npos) {
            if (from < format.size()) fields.emplace_back(format.substr(from));
            return fields;
        }
        fields.emplace_back(format.substr(from, semi - from));
        from = semi + 1;
    }
}

// "items:short[3]" gives the name items, the type short and a fixed count of 3; "items:short[]"
// sets brackets but leaves the count to the register. Without a closing bracket the field stays a
// single value.
Field splitFields(std::string_view field) {
    Field f;
    const std::size_t colon = field.find(':');
    f.name = std::string(field.substr(0, colon));
    if (colon == std::string_view::npos) return f;
    const std::string_view rest = field.substr(colon + 1);
    const std::size_t open = rest.find('[');
    f.type = std::string(rest.substr(0, open));
    if (open == std::string_view::npos) return f;
    const std::size_t close = rest.find(']', open);
    if (close == std::string_view::npos) return f;
    f.brackets = true;
    const std::string_view digits = rest.substr(open + 1, close - open - 1);
    if (digits.empty()) return f;
    std::size_t count = 0;
    for (char c : digits) {
        const std::size_t d = c >= '0' && c <= '9' ? static_cast<std::size_t>(c - '0') : 0;
        // Saturates rather than wraps; a count beyond the bytes left is cut
        // when read, and a list that short fails to encode.
        count = count > (SIZE_MAX - d) / 10 ? SIZE_MAX : count * 10 + d;
    }
    f.fixedCount = count;
    return f;
}

// Keep these names in step with encodeSingle and readSimple: readSimple reads a name it has no
// branch for as a text.
bool isSimpleType(std::string_view t) {
    return t == "int" || t == "short" || t == "byte" || t == "long" || t == "boolean" || t == "Boolean" ||
           t == "bool" || t == "String" || t == "string";
}

void writeNumberAsInt64(double value, rt::ByteArray& bytes) {
    if (std::isnan(value)) value = 0;
    // Fractions go down, not toward zero: -1.5 is written as -2.
    value = std::floor(value);
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    std::uint32_t high = net::wrapToUint32(std::floor(magnitude / 4294967296.0));
    std::uint32_t low = net::wrapToUint32(std::fmod(magnitude, 4294967296.0));
    // Two's complement over two halves: for -1, high 0 and low 1 both become ffffffff. When low is
    // 0, as for -4294967296, the added 1 carries into high.
    if (negative) {
        high = ~high;
        low = ~low + 1u;
        if (low == 0) high += 1u;
    }
    bytes.writeUnsignedInt(high);
    bytes.writeUnsignedInt(low);
}

// Only the high half is signed: -1 and 4294967295 give -1. Beyond 2^53 a double can no longer hold
// every whole number, so the result may be rounded.
double readInt64(std::int32_t high, std::uint32_t low) { return static_cast<double>(high) * 4294967296.0 + low; }

// Fails in two ways: false for a mismatch, and std::length_error from an overlong text.
bool encodeObject(const MdlMsg& object, rt::ByteArray& bytes) { return encodeFields(object, bytes); }

std::shared_ptr<MdlMsg> decodeMsgType(std::int32_t type, const std::uint8_t* data, std::size_t size,
                                      const MdlTypeLookup& lookup, const MdlRegistry& registry) {
    // An empty lookup, an unknown type and an unregistered class all end in the same null result.
    const std::optional<std::string> name = lookup ? lookup(type) : std::nullopt;
    std::shared_ptr<MdlMsg> message = name ? registry.create(*name) : nullptr;
    if (!message) {
        trace("error: decodeMsgType");
        return nullptr;
    }
    Reader in(data, size);
    if (!decodeFields(*message, in, registry, 0)) {
        trace("error: decodeMsgType");
        return nullptr;
    }
    // A short payload still yields a message, so callers must not take a non-null result as proof
    // that each field arrived.
    if (in.shortPayload()) trace("warning: the payload of a " + *name + " ended early; missing fields read as 0");
    const NetValue* declared = message->get("messageType");
    // A differing type is only logged, and the message is still returned.
    if (!declared || !declared->number() || wrapToInt32(*declared->number()) != type)
        trace("error: decodeMsgType message type mismatch");
    return message;
}

}  // namespace mdl
