// The application's input hooks.
#include "shell/Hogpile.h"

void Hogpile::handleNativeKeys(rt::Event&) { mTrace(kTraceInfo, "handleNativeKeys"); }

bool Hogpile::onKeyPress(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) {
    return mApp::onKeyPress(ch, charCode, keyCode, event);
}

bool Hogpile::onKeyChar(const std::string& ch) { return mApp::onKeyChar(ch); }

bool Hogpile::onKeyRelease(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) {
    return mApp::onKeyRelease(ch, charCode, keyCode, event);
}

bool Hogpile::onLButtonDown(int stageX, int stageY) { return mApp::onLButtonDown(stageX, stageY); }
bool Hogpile::onLButtonUp(int stageX, int stageY) { return mApp::onLButtonUp(stageX, stageY); }

void Hogpile::dispose() { mApp::dispose(); }
