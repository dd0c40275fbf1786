#pragma once
// Variable substitution in art sources: "${name}" is replaced by the
// variable's value, "${w - 6}" by the value of a small arithmetic
// expression over numbers and numeric variables (+ - * / and parentheses),
// "$${" stands for a literal "${".
#include <map>
#include <string>

namespace reelc {

using Env = std::map<std::string, std::string>;

// Returns false and sets *error (naming the variable or the bad expression)
// when a name is not defined or an expression does not parse. With
// xmlEscape, values are escaped for XML text (for SVG documents).
bool substitute(const std::string& in, const Env& env, std::string& out, std::string* error,
                bool xmlEscape = false);

// Evaluates an arithmetic expression; false on a syntax error, an unknown or
// non-numeric variable, or division by zero.
bool evaluate(const std::string& expr, const Env& env, double& out, std::string* error);

}  // namespace reelc
