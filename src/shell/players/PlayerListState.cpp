/*
 * Keeps the player list's names, the window of at most kRows of them on show, and the selected
 * row. firstNameIndex is the name in the top row, and clickedNameIx counts from that row, not from
 * the start of the list. Adding a name, or deleting from a list that becomes short, goes through
 * showList, which settles both numbers together. Scrolling moves only the window, so the same row
 * then holds another name.
 */
#include "shell/players/PlayerListState.h"

#include <algorithm>

#include "shell/players/PlayerNames.h"

namespace players {

int PlayerListState::rowCount() const { return std::min<int>(kRows, static_cast<int>(names.size())); }

// Keeps the window from running past the end; a list shorter than kRows has 0 as its only start.
void PlayerListState::limitWindow() {
    const int last = std::max(0, static_cast<int>(names.size()) - kRows);
    firstNameIndex = std::clamp(firstNameIndex, 0, last);
}

void PlayerListState::showList(std::optional<int> selected, bool scrollTo) {
    open = Part::None;
    if (selected && *selected < 0) firstNameIndex = 0;
    const int length = static_cast<int>(names.size());
    // Jumps by whole pages, then pulls back so that no row stays blank. If kRows were 10, with 25
    // names and 23 selected, the page start 20 leaves only 5 names, so the window starts at 15 and
    // the row is 8.
    if (selected && length >= kRows && scrollTo && (*selected >= kRows || *selected < firstNameIndex)) {
        firstNameIndex = kRows * (*selected / kRows);
        if (length - firstNameIndex < kRows) firstNameIndex = length - kRows;
    }
    if (length < kRows) firstNameIndex = 0;
    limitWindow();
    const int row = selected ? *selected - firstNameIndex : 0;
    // No selection, a negative one or one outside the window falls back to the top row.
    clickedNameIx = row >= 0 && row < rowCount() ? row : 0;
}

std::string PlayerListState::rowName(int row) const {
    const int i = firstNameIndex + row;
    return i >= 0 && i < static_cast<int>(names.size()) ? names[i] : std::string();
}

std::optional<std::string> PlayerListState::selectedName() const {
    const int i = selectedIndex();
    if (i < 0 || i >= static_cast<int>(names.size())) return std::nullopt;
    return names[i];
}

bool PlayerListState::scrollUp() {
    if (!upEnabled()) return false;
    --firstNameIndex;
    return true;
}

bool PlayerListState::scrollDown() {
    if (!downEnabled()) return false;
    ++firstNameIndex;
    return true;
}

bool PlayerListState::clickRow(int row) {
    if (row == clickedNameIx || row < 0 || row >= rowCount()) return false;
    clickedNameIx = row;
    return true;
}

bool PlayerListState::addName(const std::string& name) {
    const int length = static_cast<int>(names.size());
    if (auto existing = findNameIgnoringCase(names, name)) {
        const int at = static_cast<int>(*existing);
        // Puts the existing name in the top row, or lower when too few names follow it to fill the
        // window.
        firstNameIndex = length > kRows ? std::min(at, length - kRows) : 0;
        clickedNameIx = at - firstNameIndex;
        // Passing false keeps the window just set; the call closes the open part and works out the
        // same row again.
        showList(at, false);
        return false;
    }
    names.push_back(name);
    const int n = static_cast<int>(names.size());
    firstNameIndex = n > kRows ? n - kRows : 0;
    showList(n - 1, false);
    return true;
}

std::optional<std::string> PlayerListState::deleteSelected() {
    open = Part::None;
    const int i = selectedIndex();
    if (i < 0 || i >= static_cast<int>(names.size())) return std::nullopt;
    // Copied first, because the erase destroys the name that is returned.
    std::string gone = names[i];
    names.erase(names.begin() + i);
    const int length = static_cast<int>(names.size());
    if (length == 0) {
        firstNameIndex = clickedNameIx = 0;
    } else if (length < kRows) {
        firstNameIndex = 0;
        showList(std::min(i, length - 1), false);
    } else {
        // The row is kept, so the next name moves up into it, unless the window has to slide back.
        // If kRows were 10, deleting index 20 of 25 with the window at 15 moves it to 14, and row
        // 5 then holds index 19.
        limitWindow();
        clickedNameIx = std::min(clickedNameIx, rowCount() - 1);
    }
    return gone;
}

bool PlayerListState::renameAllowed(const std::string& name) const {
    // The qualifier reaches the free function that this method's name hides. A negative index is
    // raised to 0, as it would become a huge size_t.
    return players::renameAllowed(names, name, static_cast<size_t>(std::max(0, selectedIndex())));
}

// The parameter hides the member open, so the answer depends on the part passed in. With no part
// open, Enter confirms the list, whereas Escape does nothing.
PlayerListState::KeyAction PlayerListState::onEnterRelease(Part open) {
    switch (open) {
    case Part::NameBox: return KeyAction::NameBoxOK;
    case Part::RenameBox: return KeyAction::RenameOK;
    case Part::DeleteConfirm: return KeyAction::DeleteConfirm;
    case Part::None: break;
    }
    return KeyAction::ListOK;
}

PlayerListState::KeyAction PlayerListState::onEscapeRelease(Part open) {
    switch (open) {
    case Part::NameBox: return KeyAction::NameBoxCancel;
    case Part::RenameBox: return KeyAction::RenameCancel;
    case Part::DeleteConfirm: return KeyAction::DeleteCancel;
    case Part::None: break;
    }
    return KeyAction::None;
}

}  // namespace players
