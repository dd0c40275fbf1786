// mApp's wait overlays and text-field helpers.
#include "mKit/mApp.h"

void mApp::standardWait(int, int) {}
// In these defaults the flag is the whole effect. It is cleared here alone, by show = false; the
// dialog and progress calls just set it.
void mApp::waitAnimation(bool show, const std::string*, int, int) { showingWaitAnimation = show; }
void mApp::initializeWaitDialog(const std::string&, const std::string&, const std::string&, std::function<void()>) {
    showingWaitAnimation = true;
}
void mApp::setWaitProgress(double, double, unsigned, unsigned, unsigned) { showingWaitAnimation = true; }
void mApp::setWaitTotalTime(int ms, bool flag) {
    // Without a loader the time is dropped, not kept for a later one.
    if (myLoader) myLoader->setTotalElapsedTime(ms, flag);
}
void mApp::showFakeWait(bool, const std::string*) {}
void mApp::removeFakeWait() {}
void mApp::clearFakeWait() {}
void mApp::setTextField(rt::TextField*, const std::string&, const mDimension*) {}
void mApp::setTextField2(rt::TextField*, const std::string&) {}
