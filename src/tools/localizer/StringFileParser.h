#pragma once
// The string-file format: UTF-8 text of key=value lines.
//
// - The text is split at every line feed; a carriage return before it stays
//   in the line, and each form below deals with it.
// - A line loses its leading white space, then is skipped when it begins
//   with "#" or is 2 characters long or shorter.
// - The key is the text before the first "=", the value the text between
//   the first and the second "="; from a second "=" on the line is lost.
//   A line without "=" is skipped.
// - A byte-order mark at the start of the text is dropped, so the first
//   line reads like any other.
//
// Quoted form (the game's files): the key is taken as it is; the value loses
// one trailing carriage return; two single quotes give one, a lone single
// quote is dropped; then the escapes \n \r \t \" \\ and \uXXXX are decoded
// (an escape that does not decode stays as written).
//
// Plain form: the key loses its trailing white space, the value its leading
// and trailing white space; a backslash and "n" give a carriage return unless
// that backslash follows a backslash; nothing else is decoded.
//
// Nothing here fails on bad input: lines that do not parse are skipped.
#include <functional>
#include <string>
#include <string_view>

class StringFileParser {
public:
    using Entry = std::function<void(const std::string& key, const std::string& value)>;

    // Calls entry for each line that gives a key and a value, in file order.
    static void parse(std::string_view text, bool quotedForm, const Entry& entry);

    // The value of a quoted-form line (after the first "=").
    static std::string decodeQuoted(std::string_view value);
    // The value of a plain-form line.
    static std::string decodePlain(std::string_view value);
};
