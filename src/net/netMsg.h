#pragma once
// A message exchanged with the game server: an open record of named
// properties. The connection writes it in the tab-separated text form and
// reads the text form (or the XML form) back; the connection's own
// notifications are netMsg objects too.
//
// Text form: tokens, each followed by one TAB. A message is "<m>", then per
// property its name token and its value's tokens, then "</m>". A text is
// "<s>" + escaped text + "</s>"; numbers and flags go out as texts ("<s>1</s>");
// a list of N is "<a:N>", then "item0", value, "item1", value, ..., "</a>";
// a nested message is "<m>" ... "</m>". Names and texts are escaped: a
// backslash becomes "\z", then a TAB becomes "\t".
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rt {
class DisplayObject;
}

class netMsg;

// One property value: null, text, number, Boolean, list, nested message, or
// a display object (held, never encoded). A decoded message holds only
// texts, lists, nested messages and (for a token it does not know) null.
class NetValue {
public:
    using List = std::vector<NetValue>;
    using Message = std::shared_ptr<netMsg>;
    using Display = std::shared_ptr<rt::DisplayObject>;

    NetValue() = default;
    NetValue(std::nullptr_t) {}
    NetValue(std::string text) : v_(std::move(text)) {}
    NetValue(std::string_view text) : v_(std::string(text)) {}
    NetValue(const char* text) : v_(std::string(text ? text : "")) {}
    NetValue(double number) : v_(number) {}
    NetValue(int number) : v_(static_cast<double>(number)) {}
    NetValue(bool flag) : v_(flag) {}
    NetValue(List items) : v_(std::move(items)) {}
    NetValue(Message message) : v_(std::move(message)) {}
    NetValue(Display display) : v_(std::move(display)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isNumber() const { return std::holds_alternative<double>(v_); }
    bool isBoolean() const { return std::holds_alternative<bool>(v_); }
    bool isList() const { return std::holds_alternative<List>(v_); }
    // A null message pointer counts as null, not as a message.
    bool isMessage() const { return std::holds_alternative<Message>(v_) && std::get<Message>(v_); }
    bool isDisplay() const { return std::holds_alternative<Display>(v_); }

    // The held value, or nullptr for another kind.
    const std::string* text() const { return std::get_if<std::string>(&v_); }
    const double* number() const { return std::get_if<double>(&v_); }
    const bool* boolean() const { return std::get_if<bool>(&v_); }
    const List* list() const { return std::get_if<List>(&v_); }
    List* list() { return std::get_if<List>(&v_); }
    Message message() const { return isMessage() ? std::get<Message>(v_) : nullptr; }

    // Deep equality (nested messages by their properties).
    bool operator==(const NetValue& o) const;

private:
    std::variant<std::monostate, std::string, double, bool, List, Message, Display> v_;
};

// Raised by encode for a property or list item whose value is null.
class NetEncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class netMsg {
public:
    // Nested messages and lists deeper than this are not decoded: such a
    // value reads as null, with a warning in the log.
    static constexpr int kMaxDecodeDepth = 64;

    netMsg() = default;
    virtual ~netMsg() = default;
    netMsg(const netMsg&) = default;
    netMsg& operator=(const netMsg&) = default;

    // --- properties (kept in the order first set; the wire order is free) ---
    void set(std::string_view name, NetValue value);
    const NetValue* get(std::string_view name) const;
    NetValue* find(std::string_view name);
    bool has(std::string_view name) const { return get(name) != nullptr; }
    bool remove(std::string_view name);
    std::size_t size() const { return props_.size(); }
    const std::vector<std::pair<std::string, NetValue>>& properties() const { return props_; }

    void addObjectProperty(std::string_view name, NetValue value) { set(name, std::move(value)); }
    void addStringProperty(std::string_view name, std::string_view text) { set(name, NetValue(text)); }
    void addIntProperty(std::string_view name, std::int32_t v) { set(name, NetValue(static_cast<double>(v))); }
    void addUIntProperty(std::string_view name, std::uint32_t v) { set(name, NetValue(static_cast<double>(v))); }
    void addNumberProperty(std::string_view name, double v) { set(name, NetValue(v)); }
    // Stored as the whole number 1 or 0, which goes out as "1" or "0".
    void addBooleanProperty(std::string_view name, bool flag) { set(name, NetValue(flag ? 1.0 : 0.0)); }

    // The value unchanged (null when absent).
    NetValue retrieveProperty(std::string_view name) const;
    // The text, or nothing when absent or not text.
    std::optional<std::string> retrieveStringProperty(std::string_view name) const;
    // Texts only (a locally set number reads 0): read as a number and
    // wrapped to 32 bits; 0 when absent, not text or not a number.
    std::int32_t retrieveIntProperty(std::string_view name) const;
    std::uint32_t retrieveUIntProperty(std::string_view name) const;
    double retrieveNumberProperty(std::string_view name) const;
    // True when the text reads as a non-zero integer.
    bool retrieveBooleanProperty(std::string_view name) const;

    // The text form, or with xml the XML form whose root carries the name.
    // Throws NetEncodeError for a null value.
    std::string encode(bool xml = false, std::string_view name = "") const;
    // Appends the text form to out (nothing on an error: out is restored).
    void encodeTo(std::string& out) const;

    // The message a received text holds; never fails (see docs/net.md).
    static std::shared_ptr<netMsg> decode(std::string_view text);

    // The dump's lines: every property but "messageType" and
    // "XXnmXXeventXX", "name = value", three blanks of indent per level;
    // a nested message or list as " = netMsg" / " = Array" followed by its
    // own properties. The values of the secret fields ("authTicket",
    // "portalToken") are never shown.
    std::vector<std::string> dumpLines(int indent = 1) const;
    // Writes dumpLines to the log.
    void dump(int indent = 1) const;

    bool operator==(const netMsg& o) const;

private:
    std::vector<std::pair<std::string, NetValue>> props_;
};

namespace net {

// The escapes of names and texts, and their undoing on received texts.
std::string escapeText(std::string_view text);
void appendEscaped(std::string& out, std::string_view text);
std::string unescapeText(std::string_view text);

// Whether a property name is one whose value is a secret (never traced).
bool isSecretField(std::string_view name);

}  // namespace net
