/*
 * Wraps a plain string in a bold html field and can show it for a limited time. setText() builds a
 * new field each time. showFor() stores the start and the length of the period and runs one
 * repeating timer, whose ticks compare the clock with them; the last tick hides the label and
 * drops the timer.
 */
#include "shell/widgets/textSprite.h"

#include "platform/text/HtmlText.h"

textSprite::textSprite(const std::string& text, int id, mApp* a, int size, const std::string& colour)
    : mSprite(id, a), textSz(size), textClr(colour) {
    setText(text);
}

void textSprite::setText(const std::string& text) {
    myTxt = text;
    if (theTxt && theTxt->parent() == this) removeChild(theTxt.get());
    auto field = std::make_shared<rt::TextField>();
    field->setSelectable(false);
    field->setAutoSize(rt::TextFieldAutoSize::Left);
    field->setHtmlText("<font face=\"_sans\" size=\"" + std::to_string(textSz) + "\" color=\"" +
                       rt::htmlEscape(textClr) + "\"><b>" + rt::htmlEscape(text) + "</b></font>");
    theTxt = field;
    whenOwned([this, field] {
        // A later setText() may have replaced the field before this runs; a stale one is not
        // added.
        if (theTxt == field) addChild(field);
    });
}

void textSprite::showFor(double ms) {
    showForTime = ms;
    startedShowing = mTimer::getCurTime();
    // The running timer reads the new values: showFor(1000) repeated after 600 ms hides the label
    // after about 1600 ms.
    if (tmr) return;
    tmr = std::make_unique<mTimer>(kTickMs, true, mTimer::SimpleCallback([this](double now) { timerPopped(now); }),
                                   getApp());
    setVisible(true);
}

void textSprite::timerPopped(double time) {
    if (time - startedShowing <= showForTime) return;
    if (tmr) {
        tmr->cancel();
        tmr.reset();  // a timer may be destroyed from inside its own callback
    }
    setVisible(false);
}

int textSprite::getWidth() { return theTxt ? static_cast<int>(theTxt->fieldWidth()) : mSprite::getWidth(); }
int textSprite::getHeight() { return theTxt ? static_cast<int>(theTxt->fieldHeight()) : mSprite::getHeight(); }

void textSprite::dispose() {
    if (tmr) {
        tmr->cancel();
        tmr.reset();
    }
    mSprite::dispose();
}
