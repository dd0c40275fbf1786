#pragma once
// A player's name in a one-line field of the art: the whole name when the
// field shows it within its width, else the name shortened by whole
// characters with a trailing "…", so a long name ends cleanly instead of
// being cut through a letter at the field's edge.
#include <functional>
#include <string>

namespace rt {
class TextField;
}

namespace widgets {

// `write` puts the text made of a name (the name itself, or a sentence
// holding it) into the field; it is called with the whole name first and
// then with shorter forms until one fits. A field that wraps lines, or
// none, gets the whole name.
void writeFittingName(rt::TextField* field, const std::string& name,
                      const std::function<void(const std::string& name)>& write);

}  // namespace widgets
