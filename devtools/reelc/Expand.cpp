/*
 * Expands variables in one left-to-right pass over a string, and works out arithmetic with a small
 * parser. substitute() first expands the text between the braces by calling itself, then either
 * copies the value of a plain name or hands the text to evaluate(). evaluate() runs a Parser in
 * which expr, term and factor each call the next one down, so multiplication binds tighter than
 * addition. Errors travel back as a false return with a message, and the first one stops the work.
 * Substituted values are not scanned again, so a "${" inside a value stays as it is.
 */
#include "Expand.h"

#include <cctype>
#include <cmath>

#include "platform/art/format/Manifest.h"

namespace reelc {

namespace {

// Decides in substitute() between copying a value and doing arithmetic. Dots are allowed after the
// first character, so "pip.hearts" is one name, while "w-6" or "7" fails here and goes to
// evaluate().
bool isIdent(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    return true;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Recursive descent over a short expression; depth is bounded by its length.
class Parser {
public:
    Parser(const std::string& s, const Env& env) : s_(s), env_(env) {}
    bool run(double& out, std::string& err) {
        // The cap also limits recursion, since each "(" or unary "-" costs one character and a few
        // nested calls.
        if (s_.size() > 512) { err = "expression too long"; return false; }
        if (!expr(out, err)) return false;
        skip();
        // Anything left over is an error: "2x" reads the number 2 and then stops at "x".
        if (pos_ != s_.size()) { err = "unexpected \"" + s_.substr(pos_) + "\" in \"" + s_ + "\""; return false; }
        return true;
    }

private:
    void skip() { while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_; }
    bool expr(double& v, std::string& err) {
        if (!term(v, err)) return false;
        for (;;) {
            skip();
            if (pos_ >= s_.size() || (s_[pos_] != '+' && s_[pos_] != '-')) return true;
            char op = s_[pos_++];
            double r;
            if (!term(r, err)) return false;
            // Folding into v at once makes the operators left-associative: "10 - 4 - 3" gives 6
            // and then 3.
            v = op == '+' ? v + r : v - r;
        }
    }
    bool term(double& v, std::string& err) {
        if (!factor(v, err)) return false;
        for (;;) {
            skip();
            if (pos_ >= s_.size() || (s_[pos_] != '*' && s_[pos_] != '/')) return true;
            char op = s_[pos_++];
            double r;
            if (!factor(r, err)) return false;
            if (op == '/' && r == 0) { err = "division by zero in \"" + s_ + "\""; return false; }
            v = op == '*' ? v * r : v / r;
        }
    }
    bool factor(double& v, std::string& err) {
        skip();
        if (pos_ >= s_.size()) { err = "expression ends early: \"" + s_ + "\""; return false; }
        char c = s_[pos_];
        // The sign applies to one factor and may be repeated or follow an operator, so "2 * -3"
        // gives -6.
        if (c == '-') { ++pos_; if (!factor(v, err)) return false; v = -v; return true; }
        if (c == '(') {
            ++pos_;
            if (!expr(v, err)) return false;
            skip();
            if (pos_ >= s_.size() || s_[pos_] != ')') { err = "missing \")\" in \"" + s_ + "\""; return false; }
            ++pos_;
            return true;
        }
        size_t start = pos_;
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) ++pos_;
            // The scan takes a whole run of digits and dots, so "1.2.3" reaches parseNumber in one
            // piece.
            if (!rt::art::parseNumber(s_.substr(start, pos_ - start), v)) { err = "bad number in \"" + s_ + "\""; return false; }
            return true;
        }
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' || s_[pos_] == '.')) ++pos_;
        std::string name = s_.substr(start, pos_ - start);
        if (name.empty()) { err = "unexpected \"" + std::string(1, c) + "\" in \"" + s_ + "\""; return false; }
        auto it = env_.find(name);
        if (it == env_.end()) { err = "undefined variable \"" + name + "\""; return false; }
        if (!rt::art::parseNumber(trim(it->second), v)) { err = "variable \"" + name + "\" is not a number (\"" + it->second + "\")"; return false; }
        return true;
    }

    // Both are references, so the text and the variables must outlive the parser; evaluate() keeps
    // it local for that reason.
    const std::string& s_;
    const Env& env_;
    size_t pos_ = 0;
};

}  // namespace

// The parser writes straight into out, so after a failure it may hold a partial result: "5 +"
// returns false and leaves 5 there.
bool evaluate(const std::string& expr, const Env& env, double& out, std::string* error) {
    std::string err;
    Parser p(expr, env);
    if (!p.run(out, err)) {
        if (error) *error = err;
        return false;
    }
    return true;
}

namespace {
void append(std::string& out, const std::string& v, bool xmlEscape) {
    // Values count as raw text, not markup: one that already holds "&amp;" comes out as
    // "&amp;amp;".
    if (!xmlEscape) { out += v; return; }
    for (char c : v) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}
}  // namespace

bool substitute(const std::string& in, const Env& env, std::string& out, std::string* error, bool xmlEscape) {
    // Clearing comes first, so in and out must be different strings. On failure out keeps what was
    // expanded up to that point.
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        // Must be tested at the first dollar sign. Otherwise that sign would be copied alone and
        // the "${" after it taken for a substitution.
        if (in.compare(i, 3, "$${") == 0) { out += "${"; i += 3; continue; }
        if (in.compare(i, 2, "${") != 0) { out += in[i++]; continue; }
        // Find the matching brace; "${pip.${suit}}" nests.
        size_t end = i + 2;
        int open = 1;
        while (end < in.size() && open > 0) {
            if (in.compare(end, 2, "${") == 0) {
                // open starts at 1 for the outer brace, so eight levels pass and a ninth is
                // refused, which also bounds the recursion below.
                if (++open > 8) {
                    if (error) *error = "\"${\" nested too deeply";
                    return false;
                }
                end += 2;
                continue;
            }
            if (in[end] == '}') --open;
            // Stops on the matching brace rather than after it, so end - i - 2 is the length of
            // the inner text and end + 1 is where scanning resumes.
            if (open > 0) ++end;
        }
        if (open > 0) {
            if (error) *error = "unclosed \"${\"";
            return false;
        }
        std::string inner;
        // No xmlEscape here, because the result is a name or an expression. With suit = hearts,
        // "${pip.${suit}}" gives "pip.hearts", and only the value found under that name is
        // escaped.
        if (!substitute(in.substr(i + 2, end - i - 2), env, inner, error)) return false;
        inner = trim(inner);
        // A lone name is copied as text, so its value need not be a number. An empty "${}" is no
        // name and fails in evaluate() as an expression that ends early.
        if (isIdent(inner)) {
            auto it = env.find(inner);
            if (it == env.end()) {
                if (error) *error = "undefined variable \"" + inner + "\"";
                return false;
            }
            append(out, it->second, xmlEscape);
        } else {
            double v;
            if (!evaluate(inner, env, v, error)) return false;
            out += rt::art::formatNumber(v);
        }
        i = end + 1;
    }
    return true;
}

}  // namespace reelc
