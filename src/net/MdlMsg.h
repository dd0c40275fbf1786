#pragma once
// Binary typed messages: a record whose class declares a type number
// ("messageType") and a format text ("messageFormat"), and whose fields are
// written in that format as big-endian binary values. Nothing in the game
// sends or reads one; the format is complete so that a class can be added.
//
// Format: fields separated by ";" (a trailing ";" is ignored), each
// name:type with an optional count in brackets: "[3]" a fixed count, "[]"
// the count register (set by the last single int, short or byte field of
// the object; -1 at its start, and "[]" at -1 is one single value).
// Types: int (4), short (2), byte (1), long (8, two's complement, high half
// first), boolean/Boolean/bool (1), String/string (16-bit count, UTF-8,
// one zero byte); any other name is a nested object of that dotted class
// name, written as its own fields.
//
// Classes are created only from an explicit registry (MdlRegistry), never
// from a name alone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/netMsg.h"

namespace rt {
class ByteArray;
}

class MdlMsg : public netMsg {
public:
    // A class sets its type and format, and creates its list fields (empty
    // lists) and nested-object fields, which the reader fills in place.
    MdlMsg(std::string dotClassName, std::int32_t messageType, std::string messageFormat);
    const std::string& dotClassName() const { return dotClassName_; }

private:
    std::string dotClassName_;
};

// The classes that may be created by name when a typed message is read.
class MdlRegistry {
public:
    using Factory = std::function<std::shared_ptr<MdlMsg>()>;
    void add(std::string dotClassName, Factory factory);
    // A new instance, or null when the name is not registered.
    std::shared_ptr<MdlMsg> create(std::string_view dotClassName) const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

// From a type number on the wire to a dotted class name; nothing for a type
// it does not list.
using MdlTypeLookup = std::function<std::optional<std::string>(std::int32_t type)>;

namespace mdl {

// The tag of a typed message's payload, ahead of its type number.
inline constexpr char kSentinel[] = "tRwN";

struct Field {
    std::string name;
    std::string type;
    bool brackets = false;               // "[...]" with its "]"
    std::optional<std::size_t> fixedCount;  // "[digits]"; none for "[]"
};

std::vector<std::string> splitFormat(std::string_view format);
Field splitFields(std::string_view field);
bool isSimpleType(std::string_view type);
// The "long" writer: NaN is 0, the value is rounded down, two's complement
// over 64 bits, high half first.
void writeNumberAsInt64(double value, rt::ByteArray& bytes);
double readInt64(std::int32_t high, std::uint32_t low);

// Writes the object's fields by its format; false (with a trace line) when
// messageType or messageFormat is missing or a field fails. Throws
// std::length_error for a text of more than 65535 UTF-8 bytes.
bool encodeObject(const MdlMsg& object, rt::ByteArray& bytes);

// The message of that type read from the payload's fields (the bytes after
// the tag and type number); null on any failure, with a trace line. A
// payload that ends early still gives a message (missing fields read as 0,
// false or empty) and writes a warning; list counts are bounded by the
// bytes left.
std::shared_ptr<MdlMsg> decodeMsgType(std::int32_t type, const std::uint8_t* data, std::size_t size,
                                      const MdlTypeLookup& lookup, const MdlRegistry& registry);

}  // namespace mdl
