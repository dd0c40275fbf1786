#pragma once
// StringUtil: class-wide, stateless text operations.
//
// Texts are UTF-8; every length, position and "character" here counts code
// points, as the text fields do. Operations whose input may be missing take
// an optional text, and those that may give nothing back return one.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "mKit/mTextFit.h"

class StringUtil {
public:
    using OptText = std::optional<std::string>;

    // The characters of s in reverse order; "" for none.
    static std::string reverseString(const OptText& s);

    // The highest position, not above start, at which sub occurs in s. A
    // start of -1, or one past the last possible position, means that last
    // position. -1 when nothing is found, when s or sub is missing, when sub
    // is longer than s, or when start is below -1.
    static int reverseIndexOf(const OptText& s, const OptText& sub, int start = -1);

    // s with its one character at index replaced by text (the parts before
    // and after index are clamped to the text, as a substring would be).
    static std::string replaceAt(const std::string& s, int index, const std::string& text);

    // s with the first "{0}" replaced by args[0], then the first "{1}" by
    // args[1], and so on. Each placeholder is looked for after the earlier
    // ones were filled, so an argument may bring in a later placeholder.
    static std::string replaceParams(std::string s, const std::vector<std::string>& args);
    template <class... A>
    static std::string replaceParams(std::string s, const A&... args) {
        return replaceParams(std::move(s), std::vector<std::string>{toText(args)...});
    }

    // Longer than max characters: the first max-3 and "..."; else unchanged.
    static OptText dotDotDotFixed(const OptText& s, int max);

    // Fits text into the field's width with "...". The fitting is the
    // framework's (mKit/mTextFit.h, it sets the text through the
    // application's field setter); a caller of this one links mkit.
    static void setTextDotDotDot(rt::TextField* field, const std::string& text) {
        mTextFit::setTextDotDotDot(field, text);
    }

    // pad once for each character that s lacks to reach width.
    static std::string padLeft(const std::string& s, int width, const std::string& pad = "0");
    static std::string padRight(const std::string& s, int width, const std::string& pad = "0");

    // Without the leading (trailing, both) characters equal to ch. A ch of
    // more (or fewer) than one character removes nothing.
    static std::string trimLeft(const std::string& s, const std::string& ch = " ");
    static std::string trimRight(const std::string& s, const std::string& ch = " ");
    static std::string trim(const std::string& s, const std::string& ch = " ");

    // s ending in ch: ch is appended unless s already ends with it. A missing
    // or empty s gives ch when evenIfEmpty, else s. Throws
    // std::invalid_argument("forceEndChar only works on one character") for
    // a ch of more than one character.
    static OptText forceEndChar(const OptText& s, const std::string& ch, bool evenIfEmpty = false);

    // An e-mail address of the usual shape (spaces and tabs around it allowed).
    static bool validEmail(const std::string& s);

    // Begins with "http:" or "https:" (lower case).
    static bool isHTTPUrl(const std::string& s);

    // A value as text, the way the runtime prints it: texts unchanged,
    // true/false, whole numbers without a point, others in their shortest form.
    static std::string toText(const std::string& s) { return s; }
    static std::string toText(std::string_view s) { return std::string(s); }
    static std::string toText(const char* s) { return s ? s : "null"; }
    static std::string toText(bool b) { return b ? "true" : "false"; }
    static std::string toText(char c) { return std::string(1, c); }
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                            !std::is_same_v<T, char>, int> = 0>
    static std::string toText(T v) {
        return std::to_string(v);
    }
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    static std::string toText(T v) {
        return numberText(static_cast<double>(v));
    }
    static std::string numberText(double v);
};
