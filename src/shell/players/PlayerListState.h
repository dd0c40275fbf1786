#pragma once
// The player-list dialog's state without its art: the names, the four-row
// window over them, the selected row, the part that is open over the list,
// and what Enter and Escape do. The dialog (playerGetter) draws this state
// and turns the user's clicks and keys into these steps.
#include <optional>
#include <string>
#include <vector>

namespace players {

class PlayerListState {
public:
    static constexpr int kRows = 4;  // maxPlayerListSpaces

    enum class Part { None, NameBox, RenameBox, DeleteConfirm };
    enum class KeyAction { None, NameBoxOK, NameBoxCancel, RenameOK, RenameCancel, DeleteConfirm, DeleteCancel, ListOK };

    std::vector<std::string> names;  // plyrList
    int firstNameIndex = 0;
    int clickedNameIx = 0;
    Part open = Part::None;

    // Shows the list with a name selected (none: row 0), scrolled to it when
    // asked: the window starts at a multiple of four, or at the last four.
    void showList(std::optional<int> selected, bool scrollTo);
    int rowCount() const;  // four, or fewer names
    // The name in a row, and the selected player (none for an empty list).
    std::string rowName(int row) const;
    std::optional<std::string> selectedName() const;
    int selectedIndex() const { return firstNameIndex + clickedNameIx; }
    bool arrowsShown() const { return static_cast<int>(names.size()) > kRows; }
    bool upEnabled() const { return firstNameIndex > 0; }
    bool downEnabled() const { return firstNameIndex < static_cast<int>(names.size()) - kRows; }
    // Arrows move the window by one; the selected row stays, so the
    // selected player is the name that scrolls into it. False at an end.
    bool scrollUp();
    bool scrollDown();
    // Clicking a row selects it; false when it was selected already.
    bool clickRow(int row);

    // A new name: an existing one equal ignoring case is selected instead of
    // added. Answers whether the name was added (the caller stores the list).
    bool addName(const std::string& name);
    // Deletes the selected player; answers its name. The window follows.
    std::optional<std::string> deleteSelected();
    // Whether the selected player may take the name.
    bool renameAllowed(const std::string& name) const;

    // What a key's release does with the part open (Enter: the open part's
    // OK, in the order name box, rename box, delete confirmation, else the
    // list's OK; Escape: the open part's cancel, nothing with none open).
    // In the rename modes the dialog itself is the rename box.
    static KeyAction onEnterRelease(Part open);
    static KeyAction onEscapeRelease(Part open);
    // Whether a key's press is consumed: Enter always, Escape with a box open.
    static bool consumesEnterPress() { return true; }
    static bool consumesEscapePress(Part open) { return open == Part::NameBox || open == Part::RenameBox; }

private:
    void limitWindow();
};

}  // namespace players
