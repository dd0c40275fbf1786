/*
 * Holds one log message and derives its parts and text form on demand. An id is read by position
 * alone: the first three characters are the prefix, the next two the number. Nothing checks ids at
 * construction, so the accessors accept short or malformed ones.
 */
#include "logAs/LogAsEvent.h"

#include <cctype>

LogAsEvent::LogAsEvent(std::string type, std::string message, unsigned level, std::optional<std::string> id,
                       std::optional<std::string> stackTrace)
    : rt::Event(std::move(type), false, false),
      _message(std::move(message)),
      _level(level),
      _id(std::move(id)),
      _stackTrace(std::move(stackTrace)) {}

std::string LogAsEvent::idPrefix() const { return _id ? _id->substr(0, DIGITS_IN_PREFIX) : std::string(); }

std::string LogAsEvent::idBasic() const {
    return _id ? _id->substr(0, DIGITS_IN_PREFIX + DIGITS_IN_NUMBER) : std::string();
}

int LogAsEvent::idNumber() const {
    if (!_id) return -1;
    // substr throws std::out_of_range when it starts past the end, so ids shorter than the prefix
    // must leave here. Longer ones may lack digits: "LDR7" gives 7, "LDR0x" gives 0.
    if (_id->size() <= DIGITS_IN_PREFIX) return 0;
    const std::string digits = _id->substr(DIGITS_IN_PREFIX, DIGITS_IN_NUMBER);
    int n = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string LogAsEvent::levelName(unsigned level) {
    switch (level) {
        case SEVERE: return "SEVERE";
        case WARNING: return "WARNING";
        case INFO: return "INFO";
        case PRINT: return "PRINT";
        case DEBUG: return "DEBUG";
        default: return "NONE";
    }
}

std::string LogAsEvent::toString(unsigned level, const std::string& message, const std::optional<std::string>& id,
                                 const std::optional<std::string>&) {
    std::string out = levelName(level);
    if (id && !id->empty()) out += " #" + *id;
    out += ": ";
    out += message;
    return out;
}

std::string LogAsEvent::toString() const {
    // A non-empty trace replaces the whole text, level and message included.
    if (_stackTrace && !_stackTrace->empty()) return *_stackTrace;
    return toString(_level, _message, _id);
}

LogAsEvent LogAsEvent::clone() const { return LogAsEvent(type(), _message, _level, _id); }
