#pragma once
// What the framework's tests share: a fresh context (the desktop's
// capabilities, no host parameters, the desktop's absent page bridge), a
// runtime on a manual clock with a fresh stage, and captured debug output.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mKit/mApp.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/services/HostParameters.h"
#include "platform/services/PageBridge.h"

namespace mkittest {

using LogCapture = testsupport::LogCapture;

class FrameworkTest : public ::testing::Test {
protected:
    FrameworkTest() { runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>()); }
    rt::Stage& stage() { return runtime->stage(); }

    rt::Context context{20261228};  // a fixed seed: the same draws on every run
    LogCapture log;
    std::unique_ptr<rt::Runtime> runtime;
};

// An application that records its hooks in order.
class RecordingApp : public mApp {
public:
    std::vector<std::string> calls;
    int readyAnswersFalse = 0;  // appReady answers false this many times
    int appReadyCalls = 0;
    double doInitAt = -1;

    bool appReady() override {
        appReadyCalls++;
        calls.push_back("appReady");
        if (readyAnswersFalse > 0) {
            readyAnswersFalse--;
            return false;
        }
        return true;
    }
    void doPreVisibleInit() override { calls.push_back("doPreVisibleInit"); }
    void doInit() override {
        calls.push_back("doInit");
        doInitAt = mTimer::getCurTime();
    }
    void readParameters(const Params& p) override {
        calls.push_back("readParameters");
        mApp::readParameters(p);
    }
    int count(const std::string& hook) const {
        int n = 0;
        for (auto& c : calls) n += c == hook;
        return n;
    }
    // Exposes protected members to the tests.
    using mApp::buildTraceMessage;
    using mApp::getString;
    using mApp::m_resource;
    using mApp::m_started;
    using mApp::m_trackObjectArr;
    using mApp::m_trackObjects;
    using mApp::m_userIcons;
    using mApp::maskSecrets;
    using mApp::objToStr;
    using mApp::onResourceReady;
    using mApp::portrait;
    using mApp::setAuthoredSize;
};

}  // namespace mkittest
