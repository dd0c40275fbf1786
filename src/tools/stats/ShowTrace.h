#pragma once
// ShowTrace: the trace viewer of the developer overlay. A strip across the
// top of the stage shows trace lines as a scrolling text, with buttons to
// page through them, clear them, search and filter the text, step the
// application's trace level and copy the shown lines to the clipboard.
//
// Lines are plain text: each is escaped before it goes into the field's
// html, so a line that holds markup shows as written. The viewer keeps at
// most kMaxLines lines (shown and held alike), dropping the oldest first.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Geometry.h"
#include "platform/core/SimpleButton.h"
#include "platform/core/Sprite.h"

class mApp;
class StatsPanels;
namespace rt {
class Stage;
class TextField;
}  // namespace rt

class ShowTrace : public rt::Sprite {
public:
    static constexpr unsigned kDefaultFontSize = 12;
    static constexpr size_t kMaxLines = 2000;

    explicit ShowTrace(mApp* app, std::vector<std::string> lines = {}, StatsPanels* overlay = nullptr,
                       double scaleX = 1, double scaleY = 1);
    ~ShowTrace() override;

    // Without an area: a strip at the top of the stage that follows the
    // stage size; with one: that area, not following.
    void changeSize(std::optional<rt::Rect> area = std::nullopt);
    void addTrace(const std::string& line);

    // "Level: None" .. "Level: Verbose"; "Level: " and the number outside 0 to 5.
    static std::string levelLabel(int level);

    // ------------------------------------------------------------ what the viewer holds
    const std::deque<std::string>& shownLines() const { return shown_; }
    bool filterApplied() const { return filterApplied_; }
    bool following() const { return scrolledToEnd; }
    // The trace text, brought up to date with the lines added since the last
    // frame.
    const std::shared_ptr<rt::TextField>& textField() {
        flush();
        return text;
    }
    const rt::Rect& area() const { return theRect; }
    bool followsStage() const { return resizeWithStage; }

    // ------------------------------------------------------------ the buttons' handlers
    void onBegin();
    void onPageUp();
    void onPageDown();
    void onEnd();
    void onClear();
    void onSearchToggle();
    void onSearchNext();
    void onSearchPrev();
    void onSearchClear();
    void onFilterToggle();
    void onFilterGo();
    void onFilterClear();
    void onLevel();
    void onCopy();

    // The controls, for tests and the overlay.
    std::shared_ptr<rt::SimpleButton> beginBtn, minusBtn, plusBtn, endBtn, clearBtn, searchBtn, filterBtn, levelBtn,
        copyBtn, searchNextBtn, searchPrevBtn, searchClearBtn, filterGoBtn, filterClearBtn;
    std::shared_ptr<rt::TextField> searchText, filterText;
    std::shared_ptr<rt::Sprite> searchBg, filterBg;

    struct Colors {
        uint32_t bg = 0xCCCCCC;
        uint32_t txt = 0x000000;
        uint32_t btnDown = 0x336699;
        uint32_t btnOver = 0xCC3366;
        uint32_t btnUp = 0x996633;
    };

protected:
    void onShow();
    void onHide();
    void onStageResize();
    void renderText();
    // New lines are drawn once per frame, not once per line: a busy trace
    // would otherwise lay out the whole text for every line.
    void flush();
    void pushLine(std::deque<std::string>& lines, const std::string& line);
    std::shared_ptr<rt::SimpleButton> makeButton(const std::string& label, double w, double h, void (ShowTrace::*fn)());
    std::shared_ptr<rt::TextField> makeInput(double w, double h);
    void setButtonLabel(rt::SimpleButton& b, const std::string& label);
    void setRowVisible(bool search, bool on);

    rt::Rect theRect;
    std::shared_ptr<rt::TextField> text;
    std::string filterStr;
    double mFontSize = kDefaultFontSize;
    double mScaleX = 1, mScaleY = 1;
    mApp* app = nullptr;
    StatsPanels* statsPanels = nullptr;
    bool resizeWithStage = false;
    bool scrolledToEnd = true;
    Colors colors;

private:
    std::deque<std::string> shown_;
    std::deque<std::string> held_;  // the unfiltered lines while a filter is applied
    bool filterApplied_ = false;
    bool stale_ = false;  // lines added that the text does not show yet
    double buttonHeight_ = 18;
    rt::Subscription resizeListener_;  // on the stage
};
