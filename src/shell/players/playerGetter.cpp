/*
 * Runs the dialog in which a player picks, adds, renames or deletes a name, as a list in mode 0 or
 * as a single rename box in modes 1 and 2. Clicks and keys change state_, after which showList
 * rebuilds the rows or captionRows only rewrites them. Text boxes start in openBox and end in
 * closeBox, and an open part is closed before another one opens. Name changes go out through
 * handler_; when the dialog ends, cleanup runs before the last call to the handler.
 */
#include "shell/players/playerGetter.h"

#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Sprite.h"
#include "platform/text/TextField.h"
#include "shell/ArtChildren.h"
#include "shell/players/PlayerNames.h"
#include "shell/players/playerGetterCallbackHandler.h"

#include <algorithm>

namespace {

using Part = players::PlayerListState::Part;
using KeyAction = players::PlayerListState::KeyAction;

// Every string file holds its language's word for Cancel under this key.
constexpr const char* kCancelKey = "pw_cancel";

// The on-screen keyboard: key name and the art child that is the key.
const std::vector<std::pair<std::string, std::string>>& keyboardKeys() {
    static const std::vector<std::pair<std::string, std::string>> keys = [] {
        std::vector<std::pair<std::string, std::string>> k;
        for (char c = 'A'; c <= 'Z'; ++c) {
            const std::string lower(1, static_cast<char>(c - 'A' + 'a'));
            // The art names the E and W keys with two underscores, so 'A' gives "a_mBtn" but 'E'
            // gives "e__mBtn". The key name itself stays upper case, which kbdKey relies on when
            // it works out the lower-case letter.
            k.emplace_back(std::string(1, c), lower + (c == 'E' || c == 'W' ? "__mBtn" : "_mBtn"));
        }
        k.insert(k.end(), {{"space", "space_mBtn"},
                           {"SHIFT", "shiftR_mBtn"},
                           {"SHIFT2", "shiftL_mBtn"},
                           {"ENTER", "enter_mBtn"},
                           {"BACKSPACE", "backspace_mBtn"},
                           {"GO", "go_mBtn"}});
        return k;
    }();
    return keys;
}

rt::Container* containerOf(const std::shared_ptr<rt::DisplayObject>& clip) {
    return dynamic_cast<rt::Container*>(clip.get());
}

using shellart::childOf;
using shellart::textOf;

void removeFromParent(const std::shared_ptr<rt::DisplayObject>& clip) {
    if (clip && clip->parent()) clip->parent()->removeChild(clip.get());
}

// The last UTF-8 character off a text.
void popCharacter(std::string& text) {
    // Bytes are dropped until one that is not a UTF-8 continuation byte has gone. For "é" (C3 A9),
    // A9 is a continuation byte, so the loop goes on and stops after C3. An empty text stays
    // empty.
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

}  // namespace

// The handler must be valid, as it is asked for names, texts and art right away. A renameOffset of
// 0 keeps the offset already set. If the art or the parent is missing, dlg_ is left null and the
// constructor returns without telling the handler.
playerGetter::playerGetter(mApp* app, playerGetterCallbackHandler* handler, rt::Container* dlgParent, int mode,
                           bool fakeKeyboard, int renameOffset)
    : mSprite(0, app), handler_(handler), dlgParent_(dlgParent), mode_(mode), needsFakeKeyboard_(fakeKeyboard) {
    if (renameOffset != 0) RENAME_OFFSET_Y = renameOffset;
    prevPlyr = handler_->getPreviousPlayer();
    state_.names = handler_->getPlayerList();
    tnnhTxt = handler_->localizeString("pltypeNewName").value_or(kDefaultPrompt);
    dlg_ = handler_->getArtAsset(mode_ == 2 ? "gotaName" : "playerListmc");
    if (!dlg_ || !dlgParent_) {
        rt::Log::line(std::string("players: the art \"") + (mode_ == 2 ? "gotaName" : "playerListmc") +
                      "\" is missing; the player list does not open");
        dlg_ = nullptr;
        return;
    }
    placeDialog(*dlg_);
    dlgParent_->addChild(dlg_);
    if (mode_ == 2) {
        handler_->localizeText(textOf(dlg_, "hdr_txt"), "plgotaNameW");
        handler_->localizeText(textOf(dlg_, "body_txt"), "plgotaName");
        addSidePanels(*dlg_);
        // In this mode the dialog art is itself the rename box, so box_ and dlg_ are the same
        // clip. That is why openBox gets no symbol, and why closeBox must not take the box off the
        // stage.
        box_ = dlg_;
        openBox(nullptr, true);
        return;
    }
    setHeader("plhdr_txt", "Choose Player:");
    if (mode_ == 1) {
        openBox("nameEntermc1", true);
        return;
    }
    buildList();
}

// The listener's callback holds this object's pointer, so it is dropped before the members are
// destroyed.
playerGetter::~playerGetter() { inputChange_ = {}; }

void playerGetter::placeDialog(rt::DisplayObject& clip) {
    if (app && app->DWIDTH > 760 && app->display) {
        clip.setX(app->display->x());
        clip.setY(app->display->y());
    }
}

void playerGetter::setHeader(const std::string& key, const std::string& english) {
    rt::TextField* hdr = textOf(dlg_, "hdr_txt");
    if (hdr && !handler_->localizeText(hdr, key)) hdr->setText(english);
}

// Answers null, with a log line, when the art lacks the child or the child is not a movie clip.
// The null may be stored as it is, so users of a stored button have to test it first.
std::shared_ptr<mButton> playerGetter::makeButton(rt::DisplayObject* in, const std::string& child,
                                                  std::function<void()> run, const std::string& captionKey, bool push) {
    auto* container = dynamic_cast<rt::Container*>(in);
    auto clip = container ? std::dynamic_pointer_cast<rt::MovieClip>(container->getChildByName(child)) : nullptr;
    if (!clip) {
        rt::Log::line("players: the dialog art has no button \"" + child + "\"");
        return nullptr;
    }
    return makeButtonOn(clip, std::move(run), captionKey, push);
}

std::shared_ptr<mButton> playerGetter::makeButtonOn(const std::shared_ptr<rt::MovieClip>& clip, std::function<void()> run,
                                                    const std::string& captionKey, bool push) {
    if (!clip) return nullptr;
    auto b = mButton::create(0, clip, app, [run = std::move(run)](mButton*) { run(); }, push);
    if (!captionKey.empty()) handler_->localizeButton(b.get(), captionKey);
    return b;
}

// Null both for a name that was never registered and for one whose art was missing.
mButton* playerGetter::button(const std::string& child) const {
    auto it = listButtons_.find(child);
    return it == listButtons_.end() ? nullptr : it->second.get();
}

rt::TextField* playerGetter::inputField() const { return textOf(box_, "input_txt"); }

// ------------------------------------------------------------ the list

void playerGetter::buildList() {
    listButtons_["ok_mBtn"] = makeButton(dlg_.get(), "ok_mBtn", [this] { onOK(); }, "plok_mBtn");
    listButtons_["delete_mBtn"] = makeButton(dlg_.get(), "delete_mBtn", [this] { askDelete(); }, "pldelete_mBtn");
    listButtons_["rename_mbtn"] = makeButton(dlg_.get(), "rename_mbtn", [this] { reName(); }, "plrename_mbtn");
    listButtons_["upArrow_mBtn"] = makeButton(dlg_.get(), "upArrow_mBtn", [this] { onUp(); });
    listButtons_["dwnArrow_mBtn"] = makeButton(dlg_.get(), "dwnArrow_mBtn", [this] { onDown(); });
    // With no players there is nothing to choose, so the dialog goes straight to asking for a
    // first name. putHeaderBack is not set on this path, unlike when the add row is clicked.
    if (state_.names.empty()) {
        getName();
        return;
    }
    // The previous player is matched exactly, letter case included. If the name is not in the
    // list, the index stays 0 and the first player is selected.
    int previous = 0;
    for (size_t i = 0; i < state_.names.size(); ++i)
        if (state_.names[i] == prevPlyr) previous = static_cast<int>(i);
    showList(previous, true);
}

void playerGetter::setListButtonsVisible(bool on) {
    for (const char* name : {"ok_mBtn", "delete_mBtn", "rename_mbtn"})
        if (auto* b = button(name)) b->setVisible(on);
    const bool arrows = on && state_.arrowsShown();
    for (const char* name : {"upArrow_mBtn", "dwnArrow_mBtn"})
        if (auto* b = button(name)) b->setVisible(arrows);
}

// Disposes a button but keeps the object in retired_. Many buttons close the part they belong to,
// so they are retired while their own click callback is still running; freeing them here would
// destroy that callback under its own feet. The caller's pointer ends up null, so a second call
// does nothing.
void playerGetter::retire(std::shared_ptr<mButton>& button) {
    if (!button) return;
    button->dispose();
    retired_.push_back(std::move(button));
    button = nullptr;
}

void playerGetter::removeRows() {
    for (auto& b : nameButtons_) retire(b);
    nameButtons_.clear();
    for (auto& clip : rowClips_) removeFromParent(clip);
    rowClips_.clear();
}

// Rebuilds the rows from nothing. Open parts and old rows go first, then state_ settles the window
// and the selection, because the number of rows and the captions below are read from it.
void playerGetter::showList(std::optional<int> selected, bool scrollTo) {
    removeOpenParts();
    removeRows();
    if (app) app->releaseFocus();
    state_.showList(selected, scrollTo);
    rt::Container* rows = containerOf(childOf(dlg_, "nameNull_mc"));
    double y = 0;
    // Places one row under the previous one: y grows by the height of each clip added, so rows 30
    // high stand at 0, 30 and 60. If the art is missing, no space is taken and no button is made.
    auto addRow = [&](const char* symbol, std::function<void()> run, bool push) -> std::shared_ptr<mButton> {
        Clip clip = handler_->getArtAsset(symbol);
        if (!clip || !rows) return nullptr;
        clip->setY(y);
        rows->addChild(clip);
        y += clip->height();
        rowClips_.push_back(clip);
        return makeButtonOn(std::dynamic_pointer_cast<rt::MovieClip>(clip), std::move(run), "", push);
    };
    for (int row = 0; row < state_.rowCount(); ++row) {
        if (auto b = addRow("namemBtn", [this, row] { onName(row); }, true)) nameButtons_.push_back(b);
    }
    // The add row comes after the name rows, so that the leading indices of nameButtons_ stay
    // those of the visible names. captionRows stops at rowCount and therefore leaves this button's
    // caption alone.
    if (auto add = addRow("addPlayermBtn", [this] { putHeaderBack = true; getName(); }, false)) {
        handler_->localizeButton(add.get(), "pladdPlayer_mBtn");
        nameButtons_.push_back(add);
    }
    captionRows();
    setListButtonsVisible(true);
    if (app) app->setFocus(this);
}

// Brings captions, the pushed mark and the arrows in line with state_ without touching the clips.
// It suffices for scrolling and selecting, where the number of rows does not change.
void playerGetter::captionRows() {
    for (int row = 0; row < state_.rowCount() && row < static_cast<int>(nameButtons_.size()); ++row) {
        // Names are shown literally: the caption is html.
        nameButtons_[row]->setButtonText(rt::htmlEscape(state_.rowName(row)));
        nameButtons_[row]->setPushed(row == state_.clickedNameIx);
    }
    if (auto* up = button("upArrow_mBtn")) up->enable(state_.upEnabled());
    if (auto* down = button("dwnArrow_mBtn")) down->enable(state_.downEnabled());
}

void playerGetter::onName(int row) {
    if (!state_.clickRow(row)) {
        // A click on the row already selected sets its button pushed again, so that the selection
        // stays marked.
        if (row < static_cast<int>(nameButtons_.size())) nameButtons_[row]->setPushed(true);
        return;
    }
    captionRows();
}

void playerGetter::onUp() {
    if (state_.scrollUp()) captionRows();
}

void playerGetter::onDown() {
    if (state_.scrollDown()) captionRows();
}

void playerGetter::onOK() {
    const std::optional<std::string> chosen = state_.selectedName();
    // The choice and the handler are copied to locals before cleanup, and no member is used after
    // the callback. Keep that order here and in the other closing paths, so that a handler may
    // drop this dialog from within the call.
    playerGetterCallbackHandler* handler = handler_;
    cleanup();
    handler->playerNameSelected(chosen);
}

// ------------------------------------------------------------ delete

void playerGetter::askDelete() {
    const std::optional<std::string> name = state_.selectedName();
    if (!name) return;
    removeOpenParts();
    confirm_ = handler_->getArtAsset("confirmDelete");
    // Without the art, state_.open stays None, so Enter and Escape keep their list meaning instead
    // of answering a question nobody sees.
    if (!confirm_) return;
    if (auto* c = containerOf(dlg_)) c->addChild(confirm_);
    state_.open = Part::DeleteConfirm;
    rt::TextField* hdr = textOf(confirm_, "hdr_txt");
    if (hdr && !handler_->localizeText(hdr, "plconfirmDelete", {*name}))
        hdr->setHtmlText("Are you sure you want to delete \"" + rt::htmlEscape(*name) + "\"?");
    // The art's captions are English: the question's buttons take the list's
    // Delete and the language's Cancel.
    confirmOK_ = makeButton(confirm_.get(), "confirm_mBtn", [this] { confirmDelete(); }, "pldelete_mBtn");
    confirmCancel_ = makeButton(confirm_.get(), "cancelX_mBtn", [this] { cancelDelete(); }, kCancelKey);
}

void playerGetter::cancelDelete() { removeOpenParts(); }

void playerGetter::confirmDelete() {
    removeOpenParts();
    // The row is read before the deletion, since deleteSelected may move the selection along with
    // the window.
    const int row = state_.clickedNameIx;
    const std::optional<std::string> gone = state_.deleteSelected();
    if (!gone) return;
    handler_->removePlayerStats(*gone);
    handler_->setPlayerList(state_.names);
    if (state_.names.empty()) {
        getName();
        return;
    }
    // Going from five names to four leaves four rows on screen, so new captions are enough and the
    // same row stays selected. Going from four to three takes a row away, so the rows have to be
    // rebuilt.
    if (static_cast<int>(state_.names.size()) < players::PlayerListState::kRows) {
        showList(state_.selectedIndex(), false);
    } else {
        state_.clickedNameIx = row;
        captionRows();
    }
}

// ------------------------------------------------------------ the boxes

void playerGetter::addSidePanels(rt::DisplayObject& clip) {
    auto* container = dynamic_cast<rt::Container*>(&clip);
    if (!container) return;
    const int height = (app ? app->DHEIGHT : 540) + 300;
    // The panels stand outside the screen's left and right edges. The clip
    // sits wherever the dialog was placed (the root layer's offset on a wide
    // stage), so the edges are taken from the stage, not from the clip's own
    // origin: a panel at the clip's own 0 would black out the margin left of
    // the root layer.
    const double rightEdge = std::max(1024, app ? app->DWIDTH : 0);
    // Example for an unscaled clip at x 132 on a stage 1024 wide: the left panel starts at -432
    // and ends at -132, which is the stage's 0, and the right one starts at 892, which is the
    // stage's 1024.
    const double leftX = clip.globalToLocal({0, 0}).x - 300;
    const double rightX = clip.globalToLocal({rightEdge, 0}).x;
    for (double x : {leftX, rightX}) {
        auto panel = std::make_shared<rt::Sprite>();
        panel->graphics().beginFill(0x000000, 1.0);
        panel->graphics().drawRect(0, 0, 300, height);
        panel->setX(x);
        container->addChild(panel);
        sidePanels_.push_back(panel);
    }
}

// Opens a text box for a new name or for a rename. A null symbol means the caller has already set
// box_. Nothing open is closed here, so callers do that first. If the art is missing, no part is
// marked open.
void playerGetter::openBox(const char* symbol, bool rename) {
    if (symbol) {
        box_ = handler_->getArtAsset(symbol);
        if (!box_) return;
        if (auto* c = containerOf(dlg_)) c->addChild(box_);
        if (!rename) addSidePanels(*box_);
    }
    boxIsRename_ = rename;
    state_.open = rename ? Part::RenameBox : Part::NameBox;
    boxOK_ = makeButton(box_.get(), "confirm_mBtn",
                        [this, rename] { rename ? onJustReNameEnterOK() : onNameEnterOK(); }, "plok_mBtn");
    boxCancel_ = makeButton(box_.get(), "cancelX_mBtn",
                            [this, rename] { rename ? onJustReNameEnterCancel() : onNameEnterCancel(); }, kCancelKey);
    // OK starts disabled because the field holds only the prompt or nothing; onInputChanged
    // enables it.
    if (boxOK_) boxOK_->enable(false);
    if (boxCancel_) boxCancel_->enable(true);
    rt::TextField* input = inputField();
    if (input) {
        input->setText(rename ? tnnhTxt : "");
        // Listening starts after the first text is set, so that filling in the prompt does not
        // count as typing.
        inputChange_ = input->listen(rt::ev::CHANGE, [this](rt::Event&) { onInputChanged(); });
    }
    if (app) app->setFocus(this);
    if (needsFakeKeyboard_) {
        // With the on-screen keyboard the field is display only, and onKey writes its text.
        // Otherwise the field takes the stage's focus and edits itself.
        if (input) {
            input->setSelectable(false);
            input->setType(rt::TextFieldType::Dynamic);
        }
        showKeyboard();
        // The dialog moves up to make room for the keyboard. With a rename offset of 40 it moves
        // by -40, or by -55 in mode 2.
        moveDialog(rename ? -(RENAME_OFFSET_Y + (mode_ == 2 ? 15 : 0)) : -KEYBOARD_OFFSET_Y);
    } else if (input) {
        input->setType(rt::TextFieldType::Input);
        if (input->stage()) input->stage()->setFocus(input);
    }
}

// Ends the text box and can be called with none open. The listener goes first, so nothing reaches
// onInputChanged during the teardown. In mode 2 the clip stays until cleanup, being the dialog
// itself. A delete question keeps its mark in state_.open; removeOpenParts clears that.
void playerGetter::closeBox() {
    inputChange_ = {};
    removeKeyboard();
    for (auto* b : {&boxOK_, &boxCancel_}) retire(*b);
    if (box_ && box_ != dlg_) removeFromParent(box_);
    box_ = nullptr;
    if (state_.open == Part::NameBox || state_.open == Part::RenameBox) state_.open = Part::None;
}

void playerGetter::getName() {
    removeOpenParts();
    removeRows();
    setHeader("plhdr_txt2", "Enter your name:");
    for (auto& [name, b] : listButtons_)
        if (b) b->setVisible(false);
    openBox("nameEntermc2", false);
}

void playerGetter::onNameEnterOK() {
    rt::TextField* input = inputField();
    // The text is read before closeBox, which clears box_ and with it the way to the field.
    const std::string name = input ? input->text() : std::string();
    if (name.empty()) return;
    closeBox();
    // A name that differs only in letter case from an existing one selects that player, and the
    // list is not stored again. Either way the dialog then finishes as if the list's OK had been
    // clicked.
    if (state_.addName(name)) handler_->setPlayerList(state_.names);
    showList(state_.selectedIndex(), false);
    onOK();
}

void playerGetter::onNameEnterCancel() {
    if (putHeaderBack) setHeader("plhdr_txt", "Choose Player:");
    putHeaderBack = false;
    closeBox();
    // Cancelling with no players leaves no list to go back to, so the dialog closes and reports no
    // choice. This also happens after the last player was deleted.
    if (state_.names.empty()) {
        playerGetterCallbackHandler* handler = handler_;
        cleanup();
        handler->playerNameSelected(std::nullopt);
        return;
    }
    showList(state_.selectedIndex(), false);
}

void playerGetter::reName() {
    if (!state_.selectedName()) return;
    removeOpenParts();
    openBox("nameEntermc1", true);
}

std::optional<size_t> playerGetter::caretByte() const {
    rt::TextField* input = inputField();
    if (!input || needsFakeKeyboard_) return std::nullopt;  // typed keys go to the end
    const std::string text = input->text();
    // The caret counts characters while userCharacters needs a byte offset, so each step passes
    // one whole UTF-8 character. In "éa", caret 1 gives byte 2 and caret 2 gives byte 3. A
    // negative caret counts as 0.
    size_t points = static_cast<size_t>(std::max(0, input->caretIndex())), at = 0;
    while (at < text.size() && points > 0) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        --points;
    }
    return at;
}

void playerGetter::onInputChanged() {
    rt::TextField* input = inputField();
    if (!input) return;
    const std::string text = input->text();
    if (!boxIsRename_) {
        if (boxOK_) boxOK_->enable(!text.empty());
        return;
    }
    // If the prompt is "New name" and the user types x at its end, the field holds "New namex" and
    // the user's part is "x", which replaces the whole text. The field is rewritten only when
    // something was taken out.
    const std::string user = players::userCharacters(text, tnnhTxt, caretByte());
    if (user.empty()) {
        if (boxOK_) boxOK_->enable(false);
        return;
    }
    if (text.size() > user.size()) input->setText(user);
    if (boxOK_) boxOK_->enable(state_.renameAllowed(user));
}

void playerGetter::onJustReNameEnterOK() {
    rt::TextField* input = inputField();
    if (!input) return;
    const std::string name = players::userCharacters(input->text(), tnnhTxt);
    // Checked again here because the untouched prompt comes back from userCharacters as if it were
    // the user's text, and it must not become a name.
    if (name.empty() || name == tnnhTxt || !state_.renameAllowed(name)) return;
    const std::string old = state_.selectedName().value_or(std::string());
    if (mode_ == 0) {
        if (state_.clickedNameIx < static_cast<int>(nameButtons_.size()))
            nameButtons_[state_.clickedNameIx]->setButtonText(rt::htmlEscape(name));
        handler_->renamePlayer(old, name);
        const int at = state_.selectedIndex();
        // The handler carries out the rename, so the list is read back from it before the rows are
        // rebuilt at the same index.
        state_.names = handler_->getPlayerList();
        closeBox();
        showList(at, false);
        return;
    }
    // In modes 1 and 2 there is no list to return to: the dialog goes away first and the handler
    // gets the local copies of both names.
    playerGetterCallbackHandler* handler = handler_;
    closeBox();
    cleanup();
    handler->renamePlayer(old, name);
}

void playerGetter::onJustReNameEnterCancel() {
    if (mode_ == 0) {
        closeBox();
        showList(state_.selectedIndex(), false);
        return;
    }
    playerGetterCallbackHandler* handler = handler_;
    closeBox();
    cleanup();
    handler->renameCancelled();
}

// Brings the dialog back to the bare list state, whichever part was open. It does nothing harmful
// when none is, so the methods that open a part or rebuild the list call it first.
void playerGetter::removeOpenParts() {
    closeBox();
    for (auto* b : {&confirmOK_, &confirmCancel_}) retire(*b);
    removeFromParent(confirm_);
    confirm_ = nullptr;
    state_.open = Part::None;
}

// ------------------------------------------------------------ keyboard

void playerGetter::showKeyboard() {
    if (kb_ || !dlgParent_) return;
    kb_ = handler_->getArtAsset("kb");
    if (!kb_) return;
    const double scale = handler_->getKeyboardScale();
    if (scale != 1) kb_->setScaleX(scale);
    // The keyboard hangs on the dialog's parent, not on the dialog, so moveDialog can raise the
    // dialog without taking the keys along.
    dlgParent_->addChild(kb_);
    for (const auto& [key, child] : keyboardKeys()) {
        auto b = makeButton(kb_.get(), child, [this, key = key] { kbdKey(key); });
        if (!b) continue;
        if (key == "GO") b->setVisible(false);
        if (key.size() == 1) b->setButtonText(std::string(1, static_cast<char>(key[0] - 'A' + 'a')));
        if (key == "space") b->setButtonText(" ");
        kbdKeyLookup[key] = b;
    }
}

void playerGetter::removeKeyboard() {
    for (auto& [key, b] : kbdKeyLookup) retire(b);
    kbdKeyLookup.clear();
    removeFromParent(kb_);
    kb_ = nullptr;
    if (isOffset) moveDialog(0);
}

// Sets the shift from the resting place instead of adding to the last one. From y 100, a dy of -50
// gives 50, and a following 0 gives 50 + 50 + 0 = 100.
void playerGetter::moveDialog(int dy) {
    if (!dlg_) return;
    dlg_->setY(dlg_->y() - offsetBy_ + dy);
    offsetBy_ = dy;
    isOffset = dy != 0;
}

void playerGetter::kbdKey(const std::string& key) {
    rt::KeyboardEvent none(rt::ev::KEY_DOWN);
    if (key == "SHIFT" || key == "SHIFT2") {
        // Shift is a toggle that holds until it is pressed again. Only the one-letter keys are
        // recaptioned; names such as "space" are longer and are passed over.
        kbdUpperCase = !kbdUpperCase;
        for (auto& [k, b] : kbdKeyLookup)
            if (k.size() == 1)
                b->setButtonText(std::string(1, kbdUpperCase ? k[0] : static_cast<char>(k[0] - 'A' + 'a')));
    } else if (key == "BACKSPACE") {
        onKey("", 8, mApp::VK_BACK, none);
    } else if (key == "ENTER") {
        // Enter goes through the release handler, because that is where the open part's OK is
        // chosen.
        onKeyRelease("\r", 13, mApp::VK_ENTER, none);
    } else if (key == "space") {
        onKey(" ", ' ', ' ', none);
    } else if (key.size() == 1) {
        // For the key "A" without shift, the character sent is 'a' (97) while the key code stays
        // 'A' (65).
        const char c = kbdUpperCase ? key[0] : static_cast<char>(key[0] - 'A' + 'a');
        onKey(std::string(1, c), static_cast<unsigned char>(c), static_cast<unsigned char>(key[0]), none);
    }
}

void playerGetter::onKey(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent&) {
    // Typed characters are taken only while the on-screen keyboard is in use and a text box is
    // open. A real keyboard's keys come through here too in that case, as onKeyPress passes them
    // on.
    if (!needsFakeKeyboard_ || (state_.open != Part::NameBox && state_.open != Part::RenameBox)) return;
    rt::TextField* input = inputField();
    if (!input) return;
    std::string text = input->text();
    if (keyCode == mApp::VK_BACK) {
        popCharacter(text);
    } else if (charCode >= 32 && !ch.empty()) {
        // The first key into a field showing exactly the prompt replaces it.
        if (boxIsRename_ && text == tnnhTxt) text.clear();
        text += ch;
    } else {
        return;
    }
    input->setText(text);
    // Called directly, so that OK and the prompt's removal follow the new text.
    onInputChanged();
}

// Enter and Escape do nothing on the press itself; their action waits for onKeyRelease. Other keys
// answer false even when onKey has used them.
bool playerGetter::onKeyPress(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) {
    if (keyCode == mApp::VK_ENTER) return true;
    if (keyCode == mApp::VK_ESCAPE) return players::PlayerListState::consumesEscapePress(state_.open);
    if (needsFakeKeyboard_) onKey(ch, charCode, keyCode, event);
    return false;
}

bool playerGetter::onKeyRelease(const std::string&, unsigned, unsigned keyCode, rt::KeyboardEvent&) {
    KeyAction action = KeyAction::None;
    if (keyCode == mApp::VK_ENTER) action = players::PlayerListState::onEnterRelease(state_.open);
    else if (keyCode == mApp::VK_ESCAPE) action = players::PlayerListState::onEscapeRelease(state_.open);
    else return false;
    if (mode_ != 0 && action == KeyAction::ListOK) return true;  // the box is gone already
    switch (action) {
    case KeyAction::NameBoxOK: onNameEnterOK(); break;
    case KeyAction::NameBoxCancel: onNameEnterCancel(); break;
    // Enter must respect the disabled OK button, which stands for a name that is not allowed. The
    // name box needs no such test, as onNameEnterOK refuses an empty text itself.
    case KeyAction::RenameOK: if (boxOK_ && boxOK_->isEnabled()) onJustReNameEnterOK(); break;
    case KeyAction::RenameCancel: onJustReNameEnterCancel(); break;
    case KeyAction::DeleteConfirm: confirmDelete(); break;
    case KeyAction::DeleteCancel: cancelDelete(); break;
    case KeyAction::ListOK: onOK(); break;
    case KeyAction::None: return false;
    }
    return true;
}

// Takes the whole dialog down without calling the handler. Open parts go first, while dlg_ is
// still set: closeBox compares the box with it, and the keyboard's removal moves it back. Focus is
// released only if this dialog still holds it, so another holder keeps it.
void playerGetter::cleanup() {
    removeOpenParts();
    removeRows();
    for (auto& [name, b] : listButtons_) retire(b);
    listButtons_.clear();
    sidePanels_.clear();
    removeFromParent(dlg_);
    dlg_ = nullptr;
    if (app && app->getFocus() == this) app->releaseFocus();
}
