/*
 * Shortens a text one code point at a time, measuring the field's first line after each cut until
 * it fits.
 */
#include "mKit/mTextFit.h"

#include "mKit/mApp.h"
#include "platform/text/TextField.h"
#include "platform/base/Utf8.h"

void mTextFit::setTextDotDotDot(rt::TextField* field, const std::string& value) {
    if (!field) return;
    const double available = field->width() - 4;
    mApp::setTextField(field, value);
    // Cut by code points, as the field counts characters.
    std::u32string rest = rt::utf8::decode(value);
    while (field->getLineMetrics(0).width > available) {
        // Nothing is left to cut, and pop_back on an empty string would be undefined.
        if (rest.empty()) {
            mApp::setTextField(field, "");
            return;
        }
        rest.pop_back();
        mApp::setTextField(field, rt::utf8::encode(rest) + "...");
    }
}
