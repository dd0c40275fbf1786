#pragma once
// textSprite: a bold text label without any art behind it, that can show
// itself for a while (showFor) and then hide.
//
// The text is plain: it is escaped before it goes into the label's html.
#include <memory>
#include <string>

#include "mKit/mSprite.h"
#include "mKit/mTimer.h"
#include "platform/text/TextField.h"

class textSprite : public mSprite {
public:
    static constexpr int kTickMs = 30;

    textSprite(const std::string& text, int id, mApp* app, int size = 15, const std::string& colour = "#FFFFFF");

    // Replaces the shown text with a new field.
    void setText(const std::string& text);
    // Shows the label for ms milliseconds; a call while it shows only
    // restarts the period.
    void showFor(double ms);
    // The show timer's tick: hides the label once the period has passed.
    void timerPopped(double time);

    // The text field's size.
    int getWidth() override;
    int getHeight() override;

    void dispose() override;

    const std::string& text() const { return myTxt; }
    const std::shared_ptr<rt::TextField>& textField() const { return theTxt; }
    bool isShowingForTime() const { return tmr != nullptr; }

    int textSz;
    std::string textClr;

private:
    std::string myTxt;
    std::unique_ptr<mTimer> tmr;
    double showForTime = 0;
    double startedShowing = 0;
    std::shared_ptr<rt::TextField> theTxt;
};
