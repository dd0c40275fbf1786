#pragma once
// mTextFit: fitting a text into a text field's width, through the
// application's class-wide text-field setter (mApp::setTextField), so the
// field keeps its leading format as any text the application sets.
#include <string>

namespace rt {
class TextField;
}

class mTextFit {
public:
    // Fits text into the field's width (less 4 pixels) by cutting characters
    // from its end and adding "..."; a field that fits nothing is emptied.
    // Does nothing for a null field.
    static void setTextDotDotDot(rt::TextField* field, const std::string& text);
};
