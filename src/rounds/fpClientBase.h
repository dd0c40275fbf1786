#pragma once
// fpClientBase: the base of the two round engines (the live game and the
// tutorial round). The shell, the card and pile sprites and the pig code
// hold an engine through this type and may call every hook on either
// engine; each hook here has a harmless default.
//
// It also holds the snack tables (the 29 snack names, and per fair the
// order in which rounds award them) and the card-art factory: a card face
// as an art clip, or as a bitmap on devices without a mouse pointer.
//
// Sprite ids: card sprites 1000 + deck slot, pile sprites 2000 + pile.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/LifeToken.h"

namespace rt {
class DisplayObject;
class TextField;
}  // namespace rt
class mBitmap;
class RoundShell;

class fpClientBase {
public:
    static constexpr int kCardSpriteBase = 1000;
    static constexpr int kPileSpriteBase = 2000;

    explicit fpClientBase(RoundShell& shell);
    virtual ~fpClientBase();
    fpClientBase(const fpClientBase&) = delete;
    fpClientBase& operator=(const fpClientBase&) = delete;

    // ---- hooks, in the order callers know them
    virtual void forceNewGame() {}
    virtual void updateWeight() {}
    virtual void stopRoundEarly() {}
    virtual void updateCountWinners(bool bagMode = false) { (void)bagMode; }
    virtual void showMadeHighScore() {}
    // The snack index (0-based) a round awards at the current fair.
    virtual int getRoundSnackNumber(int round);
    // A new clip of the current round's thrown snack ("snack" + number);
    // none when the art lacks it.
    virtual std::shared_ptr<rt::DisplayObject> getSnackAnim();
    virtual void onKey(const std::string& ch) { (void)ch; }
    virtual void cardFlyEnd(int id) { (void)id; }
    virtual void cardFlyDone(int id) { (void)id; }
    virtual void onCardAction(int id, bool moved, bool reallyMoved) { (void)id, (void)moved, (void)reallyMoved; }
    virtual void onHandAction(int id) { (void)id; }
    virtual void onCardPickup(int id) { (void)id; }
    virtual void cancelControllers() {}
    virtual int getQuotaCount() { return 12; }
    virtual int getSnackCount() { return 0; }
    virtual int getWeight() { return 0; }
    virtual void showingMenu(bool up) { (void)up; }
    virtual std::optional<std::string> getRoundInProgress(bool probe = false) { (void)probe; return std::nullopt; }
    virtual bool restoreRoundInProgress(const std::string& record, bool checkOnly = false) {
        (void)record, (void)checkOnly;
        return false;
    }
    virtual void goForeground() {}
    virtual void goBackground() {}

    // ---- snack names: the built-in English name of a snack index ("" outside 0..28)
    static std::string snackName(int index);

    // ---- texts: the key's text (its "{0}" filled by the argument of the
    // second form), or the fallback when the string file lacks the key
    std::string getLocalizedTxt(const std::string& key, const std::string& fallback);
    std::string getLocalizedTxt2(const std::string& key, const std::string& arg, const std::string& fallback);
    // A key's text (its arguments filled) into a field, or the built-in
    // English when the string file lacks the key. Html writes either as
    // HTML, where "<br>" breaks a line. A field the art lacks is skipped.
    enum class TextForm { Plain, Html };
    void localizeOrEnglish(rt::TextField* field, const std::string& key, const std::string& english,
                           const std::vector<std::string>& args = {}, TextForm form = TextForm::Plain);

    // ---- card faces: a display object (clip, or bitmap without a pointer)
    // at scale 1, and a face at a scale (a clip, or an mBitmap); none for a
    // card the art lacks.
    struct CardFace {
        std::shared_ptr<rt::DisplayObject> clip;
        std::shared_ptr<mBitmap> bitmap;
        explicit operator bool() const { return clip || bitmap; }
    };
    std::shared_ptr<rt::DisplayObject> myGetCard(int card);
    CardFace myGetCard2(int card, double scaleX = 1, double scaleY = 1);

    int roundNumber = -1;
    // No mouse pointer on this device: bitmap card faces.
    bool isMobile = false;

    RoundShell& shell() const { return shell_; }
    // The direct child of that name of a container clip; none otherwise.
    static std::shared_ptr<rt::DisplayObject> childOf(const std::shared_ptr<rt::DisplayObject>& parent,
                                                      const std::string& name);

protected:
    std::shared_ptr<rt::DisplayObject> myGetCardMC(int card, double scaleX, double scaleY);
    std::shared_ptr<mBitmap> myGetCardData(int card, double scaleX, double scaleY);
    // Callbacks handed out (vendor, clips, timers) check this before they
    // touch the engine; it ends with the engine.
    rt::LifeWatch watch() const { return life_.watch(); }

    RoundShell& shell_;

private:
    rt::LifeToken life_;
};
