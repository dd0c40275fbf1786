#pragma once
// StatsPanels: the developer overlay. It lies above everything else the
// application shows and holds one panel at a time, chosen by cycling with
// its "Next Panel" button: none, the frame-rate and memory monitor, the
// debug button panel and the trace viewer. While it exists it keeps a log
// of the application's trace lines (at most kMaxTraceLines, the oldest
// dropped first), so that the viewer also shows the lines from before it
// was opened. It keeps the debug buttons the application registers, and
// can show a short message box in the middle of the stage.
//
// The application opens and closes it with Ctrl and an upper-case S while
// tracing is on, once installAsAppOverlay has told the framework about it.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/SimpleButton.h"
#include "platform/core/Sprite.h"
#include "tools/stats/ButtonPanel.h"

class mApp;
class mTimer;
class Stats;
class ShowTrace;
namespace rt {
class TextField;
}

class StatsPanels : public rt::Sprite {
public:
    static constexpr int kPanelNone = 0;
    static constexpr int kPanelStats = 1;
    static constexpr int kPanelButtons = 2;
    static constexpr int kPanelTrace = 3;
    static constexpr int kPanelMax = 4;
    static constexpr int kDefaultFontSize = 11;
    static constexpr size_t kMaxTraceLines = 2000;

    using Callback = ButtonPanel::Callback;

    explicit StatsPanels(mApp* app, int panel = kPanelNone, double scaleX = 1, double scaleY = 1);
    ~StatsPanels() override;

    // Makes the application's overlay this class (its Ctrl+S and its trace
    // lines); call once at start-up.
    static void installAsAppOverlay();

    mApp* app() const { return mTheApp; }
    bool noFocus() const { return mNoFocus; }
    void setNoFocus(bool on) { mNoFocus = on; }
    void setAlwaysSaveTrace(bool on);
    int addButton(const std::string& name, Callback callback, int id = -1);
    void removeButton(const std::string& name);
    void addTrace(const std::string& line);
    void setCurPanel(int panel);
    int curPanel() const { return mCurStats; }
    void clearTrace() { mAllTrace.clear(); }
    bool simpleStats() const { return mSimpleStats; }
    void setSimpleStats(bool on);
    void changeScale(double scaleX, double scaleY);
    void alignNextPanelButtonLeft(bool flag);
    std::shared_ptr<rt::Sprite> showMessage(const std::string& text, double ms = 5000);
    void removeMessageSprite(const rt::DisplayObject* box);

    // ------------------------------------------------------------ what the overlay holds
    const std::deque<std::string>& traceLog() const { return mAllTrace; }
    int fontSize() const { return mFontSize; }
    const std::shared_ptr<rt::SimpleButton>& nextPanelButton() const { return mNextPanelBtn; }
    const std::shared_ptr<ButtonPanel>& buttonPanel() const { return mButtonPanel; }
    const std::shared_ptr<Stats>& statsPanel() const { return mStatsPanel; }
    const std::shared_ptr<ShowTrace>& traceViewer() const { return mShowTrace; }
    const std::vector<std::string>& buttonNames() const { return mButtonNames; }

    struct Colors {
        uint32_t txt = 0xFFFFFF;
        uint32_t messageBg = 0xDDDDDD;
        uint32_t messageColor = 0x336633;
        uint32_t btnDown = 0x336699;
        uint32_t btnOver = 0xCC3366;
        uint32_t btnUp = 0x996633;
    };

protected:
    void onShow();
    void onHide();
    void keepInFront();
    void makeNextPanelButton();
    void closePanel();
    std::shared_ptr<rt::TextField> makeLabel(const std::string& html, double size, uint32_t colour);
    int stageWidth() const;
    int stageHeight() const;

    mApp* mTheApp = nullptr;
    int mFontSize = kDefaultFontSize;
    int mPaddingH = 0, mPaddingV = 0;
    int mTextHeight = 0;
    bool mNoFocus = false;
    double mScaleX = 1, mScaleY = 1;
    int mCurStats = kPanelNone;
    std::shared_ptr<ButtonPanel> mButtonPanel;
    std::shared_ptr<Stats> mStatsPanel;
    std::shared_ptr<ShowTrace> mShowTrace;
    std::vector<std::string> mButtonNames;
    std::vector<Callback> mButtonCallbacks;
    std::vector<int> mButtonIds;
    std::shared_ptr<rt::SimpleButton> mNextPanelBtn;
    bool mAlwaysSaveTrace = true;
    std::deque<std::string> mAllTrace;
    bool mSimpleStats = false;
    std::unique_ptr<mTimer> mKeepInFrontTmr;
    bool mForcingOnTop = false;
    Colors colors;

private:
    struct Message {
        std::weak_ptr<rt::DisplayObject> box;
        std::unique_ptr<mTimer> timer;
    };
    std::vector<Message> messages_;
};
