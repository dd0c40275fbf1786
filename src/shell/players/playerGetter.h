#pragma once
// playerGetter: the dialog in which the user manages the local players:
// choose one, add, rename, delete, and on touch screens type names on an
// on-screen keyboard. It reaches the application only through
// playerGetterCallbackHandler. The sprite itself is never shown; it holds
// the keyboard focus while the dialog is open.
//
// Modes: 0 the list ("playerListmc"), 1 a rename box over the list art,
// 2 the first-name entry ("gotaName"). The state without the art is
// PlayerListState; this class draws it and feeds it the user's steps.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mKit/mSprite.h"
#include "platform/core/EventDispatcher.h"
#include "shell/players/PlayerListState.h"

namespace rt {
class Container;
class DisplayObject;
class MovieClip;
class TextField;
}  // namespace rt
class mApp;
class mButton;
class playerGetterCallbackHandler;

class playerGetter : public mSprite {
public:
    static constexpr int KEYBOARD_OFFSET_Y = 40;
    static constexpr const char* kDefaultPrompt = "Type new name here";

    playerGetter(mApp* app, playerGetterCallbackHandler* handler, rt::Container* dlgParent, int mode = 0,
                 bool fakeKeyboard = false, int renameOffset = 0);
    ~playerGetter() override;

    // False when the dialog's art is missing: nothing was shown.
    bool isOpen() const { return static_cast<bool>(dlg_); }
    // Typed input: with the on-screen keyboard and a box open, into the box.
    void onKey(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event);
    bool onKeyPress(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) override;
    bool onKeyRelease(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) override;
    // Closes the dialog: the keyboard, the open parts, every button, the clip.
    // The shell keeps the closed dialog until the end of the frame, so a
    // click or key that closed it returns into live objects.
    void cleanup();

    // ---- for the dialog's tests and the shell
    const players::PlayerListState& state() const { return state_; }
    int mode() const { return mode_; }
    std::shared_ptr<rt::DisplayObject> dialogClip() const { return dlg_; }
    rt::TextField* inputField() const;
    mButton* boxOK() const { return boxOK_.get(); }
    mButton* boxCancel() const { return boxCancel_.get(); }
    mButton* confirmOK() const { return confirmOK_.get(); }
    mButton* confirmCancel() const { return confirmCancel_.get(); }
    mButton* button(const std::string& child) const;
    const std::vector<std::shared_ptr<mButton>>& nameButtons() const { return nameButtons_; }
    bool keyboardUp() const { return static_cast<bool>(kb_); }
    std::string prompt() const { return tnnhTxt; }
    // The user's steps, as the buttons run them.
    void onOK();
    void onName(int row);
    void onUp();
    void onDown();
    void askDelete();
    void confirmDelete();
    void cancelDelete();
    void getName();
    void onNameEnterOK();
    void onNameEnterCancel();
    void reName();
    void onJustReNameEnterOK();
    void onJustReNameEnterCancel();
    // The box's change rule: enables OK, takes the prompt out.
    void onInputChanged();
    void kbdKey(const std::string& key);

private:
    using Clip = std::shared_ptr<rt::DisplayObject>;
    void buildList();
    void showList(std::optional<int> selected, bool scrollTo);
    void captionRows();
    void removeRows();
    void removeOpenParts();
    void openBox(const char* symbol, bool rename);
    void closeBox();
    void addSidePanels(rt::DisplayObject& clip);
    void showKeyboard();
    void removeKeyboard();
    void moveDialog(int dy);
    void setListButtonsVisible(bool on);
    std::shared_ptr<mButton> makeButton(rt::DisplayObject* in, const std::string& child, std::function<void()> run,
                                        const std::string& captionKey = "", bool push = false);
    std::shared_ptr<mButton> makeButtonOn(const std::shared_ptr<rt::MovieClip>& clip, std::function<void()> run,
                                          const std::string& captionKey, bool push);
    // A button leaves the dialog disposed but alive until the dialog goes:
    // it may be the one whose click is running.
    void retire(std::shared_ptr<mButton>& button);
    void setHeader(const std::string& key, const std::string& english);
    void placeDialog(rt::DisplayObject& clip);
    std::optional<size_t> caretByte() const;

    playerGetterCallbackHandler* handler_;
    rt::Container* dlgParent_;
    int mode_;
    bool needsFakeKeyboard_;
    int RENAME_OFFSET_Y = 150;
    std::string prevPlyr;
    std::string tnnhTxt;
    bool putHeaderBack = false;
    bool isOffset = false;
    int offsetBy_ = 0;
    bool kbdUpperCase = false;
    players::PlayerListState state_;

    Clip dlg_;
    Clip box_;    // the open name or rename box (in mode 2 the dialog itself)
    Clip confirm_;
    Clip kb_;
    bool boxIsRename_ = false;
    std::vector<Clip> rowClips_;
    std::vector<std::shared_ptr<mButton>> nameButtons_;
    std::map<std::string, std::shared_ptr<mButton>> listButtons_;
    std::shared_ptr<mButton> boxOK_, boxCancel_, confirmOK_, confirmCancel_;
    std::map<std::string, std::shared_ptr<mButton>> kbdKeyLookup;
    std::vector<Clip> sidePanels_;
    std::vector<std::shared_ptr<mButton>> retired_;
    rt::Subscription inputChange_;
};
