#pragma once
// AppParameters: the application's host parameters. It keeps the table the
// application reads (its own when one was set, else the process's host
// parameters) and the rules for reading a value: where it is found, and how
// a text converts to an integer or a flag. mApp reads its fields through it
// and adds the trace of a missing parameter.
#include <map>
#include <optional>
#include <string>

class OuterLoader;

class AppParameters {
public:
    using Params = std::map<std::string, std::string>;

    // The application's own table, used instead of the process's.
    void setTable(Params params) { table_ = std::move(params); }
    // The table in use: the own one, else rt::HostParameters::current()'s
    // (which the desktop host takes from name=value words of its command line).
    const Params& table() const;

    // The parameter's value: the table's (empty included), else the outer
    // loader's when it gives a non-empty one; none when neither has it.
    static std::optional<std::string> find(const Params& params, const std::string& name, OuterLoader* loader);
    // A flag: "false", "n", "f" (any case) and "0" are false, "" is def,
    // anything else true.
    static bool toBool(const std::string& text, bool def);
    // An integer as the runtime converts a text: "" is def; a decimal or 0x
    // hex number (blanks around ignored) wraps to 32 bits; anything else is 0.
    static int toInt(const std::string& text, int def);

private:
    std::optional<Params> table_;
};
