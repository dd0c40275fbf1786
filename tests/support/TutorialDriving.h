#pragma once
// The tutorial as its player drives it, for the tests and the benches:
// Next when it shows, the dealer's OK once the script enables it, and the
// text the box shows.
#include <string>

#include "mKit/mButton.h"
#include "platform/text/TextField.h"
#include "rounds/tutor/fpTutor.h"

namespace testsupport {

// Next shows and leads somewhere.
inline bool tutorNextShown(const fpTutor& t) {
    return t.tutorNext && t.tutorNext->getVisible() && t.tutorCallback;
}

// The dealer's OK takes a press (the script's step 33 enabled it).
inline bool tutorDealerOkEnabled(const fpTutor& t) { return t.playDlrButton && t.playDlrButton->isEnabled(); }

// Next when it shows, else the dealer's OK once enabled; false when
// neither is due.
inline bool pressWhatTheTutorialShows(fpTutor& t) {
    if (tutorNextShown(t)) {
        t.onTutorNext();
        return true;
    }
    if (tutorDealerOkEnabled(t)) {
        t.doPlayDealer();
        return true;
    }
    return false;
}

// The step's text in the box; "<no box>" without one.
inline std::string tutorBoxText(const fpTutor& t) {
    auto body = fpClientBase::childOf(fpClientBase::childOf(t.tutorDlg, "tutorial_mc"), "body_txt");
    auto* f = dynamic_cast<rt::TextField*>(body.get());
    return f ? f->text() : "<no box>";
}

}  // namespace testsupport
