#pragma once
// One message of the asset loader's log channel: its text, level (1 SEVERE
// to 5 DEBUG), optional id of three letters and two digits ("LDR07") and
// optional stack-trace text.
#include <optional>
#include <string>

#include "platform/core/Event.h"

class LogAsEvent : public rt::Event {
public:
    static constexpr const char* LOG_AS_EVENT = "logAsEvent";
    static constexpr unsigned SEVERE = 1;
    static constexpr unsigned WARNING = 2;
    static constexpr unsigned INFO = 3;
    static constexpr unsigned PRINT = 4;
    static constexpr unsigned DEBUG = 5;
    static constexpr unsigned DIGITS_IN_PREFIX = 3;
    static constexpr unsigned DIGITS_IN_NUMBER = 2;

    LogAsEvent(std::string type, std::string message, unsigned level, std::optional<std::string> id = std::nullopt,
               std::optional<std::string> stackTrace = std::nullopt);

    const std::string& message() const { return _message; }
    unsigned level() const { return _level; }
    const std::optional<std::string>& id() const { return _id; }
    const std::optional<std::string>& stackTrace() const { return _stackTrace; }
    // "LDR", "LDR07" and 7 for "LDR07"; "", "" and -1 without an id; the
    // number is 0 when its characters are missing or not a number.
    std::string idPrefix() const;
    std::string idBasic() const;
    int idNumber() const;

    // The level's name, " #" and the id when there is a non-empty one, ": ",
    // then the message. The fourth argument is accepted and ignored.
    static std::string toString(unsigned level, const std::string& message,
                                const std::optional<std::string>& id = std::nullopt,
                                const std::optional<std::string>& ignored = std::nullopt);
    static std::string levelName(unsigned level);
    // The stored stack trace when there is one, else the formatted text.
    std::string toString() const;
    // Same type, message, level and id; the stack trace is not copied.
    LogAsEvent clone() const;

private:
    std::string _message;
    unsigned _level;
    std::optional<std::string> _id;
    std::optional<std::string> _stackTrace;
};
