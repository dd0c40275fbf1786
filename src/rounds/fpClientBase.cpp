// The round engines' base: snack tables, the snack of a round, card faces.
#include "rounds/fpClientBase.h"

#include <cmath>
#include <exception>

#include "mKit/mApp.h"
#include "mKit/mBitmap.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Container.h"
#include "platform/core/DisplayObject.h"
#include "platform/render/Renderer.h"
#include "rounds/RoundShell.h"
#include "rounds/rules/SnackTable.h"

// Chooses the snack of a round, resolves texts with an English fallback and builds the card faces
// for the engines derived from it. The pointer test in the constructor decides the path of a face:
// with a mouse cursor, myGetCard and myGetCard2 hand out the clip from myGetCardMC; without one
// they go through myGetCardData, which draws that same clip into a bitmap. Card art that can't be
// made comes back as null with a trace, so callers test the result.
fpClientBase::fpClientBase(RoundShell& shell) : shell_(shell) {
    isMobile = !rt::Capabilities::current().hasMouseCursor;
}

// A derived engine's destructor body runs before this one, so its watches are still live while it
// stops its own timers and clips.
fpClientBase::~fpClientBase() { life_.end(); }

std::shared_ptr<rt::DisplayObject> fpClientBase::childOf(const std::shared_ptr<rt::DisplayObject>& parent,
                                                        const std::string& name) {
    // The cast gives null for a null parent as well as for a non-container, so lookups can be
    // chained without a test between them.
    auto* c = dynamic_cast<rt::Container*>(parent.get());
    return c ? c->getChildByName(name) : nullptr;
}

std::string fpClientBase::snackName(int index) { return rules::snackName(index); }

// A fair outside the table reads as fair 0 (the rule's own default), with a
// trace so the bad fair is seen.
int fpClientBase::getRoundSnackNumber(int round) {
    int fair = shell_.getLocation();
    // Fairs 0 to 3 pass unchanged, while 4 or -1 is traced and read as 0. Only the fair is checked
    // here; the round goes to the rule as given.
    if (fair < 0 || fair > 3) shell_.app().mTrace(mApp::kTraceWarning, "getRoundSnackNumber: no snack row for fair", fair);
    return rules::roundSnackIndex(fair < 0 || fair > 3 ? 0 : fair, round);
}

std::string fpClientBase::getLocalizedTxt(const std::string& key, const std::string& fallback) {
    auto text = shell_.localizeString(key);
    // An entry that exists but is empty is returned as it stands; only a missing one brings the
    // fallback.
    return text ? *text : fallback;
}

std::string fpClientBase::getLocalizedTxt2(const std::string& key, const std::string& arg, const std::string& fallback) {
    auto text = shell_.localizeString(key, {arg});
    return text ? *text : fallback;
}

void fpClientBase::localizeOrEnglish(rt::TextField* field, const std::string& key, const std::string& english,
                                     const std::vector<std::string>& args, TextForm form) {
    // The English path is reached only when localizeText reports failure and there is a field.
    // args are not filled into english, so callers pass a finished text such as "Score: 250".
    if (shell_.localizeText(field, key, args) || !field) return;
    if (form == TextForm::Html)
        mApp::setTextField2(field, english);
    else
        mApp::setTextField(field, english);
}

std::shared_ptr<rt::DisplayObject> fpClientBase::getSnackAnim() {
    // getRoundSnackNumber is virtual, so an engine that overrides it changes this clip too.
    std::string name = rules::snackClipName(getRoundSnackNumber(roundNumber));
    auto clip = shell_.myGetClip(name);
    if (!clip) shell_.app().mTrace(mApp::kTraceWarning, "getSnackAnim: no symbol", name);
    return clip;
}

std::shared_ptr<rt::DisplayObject> fpClientBase::myGetCardMC(int card, double scaleX, double scaleY) {
    std::string name = "c_" + std::to_string(card);
    // Making a symbol may throw. Both handlers turn that into a trace and a null face, the second
    // one for exceptions not derived from std::exception.
    try {
        auto cls = shell_.myGetClass(name);
        if (!cls || !cls.newObject) {
            shell_.app().mTrace(mApp::kTraceWarning, "no card symbol", name);
            return nullptr;
        }
        auto clip = cls.newObject();
        if (!clip) return nullptr;
        clip->setScaleX(scaleX);
        clip->setScaleY(scaleY);
        return clip;
    } catch (const std::exception& e) {
        shell_.app().mTrace(mApp::kTraceError, "card symbol", name, "failed:", e.what());
    } catch (...) {
        shell_.app().mTrace(mApp::kTraceError, "card symbol", name, "failed");
    }
    return nullptr;
}

// The face drawn once, with its scaling, into a transparent picture of its
// scaled size.
std::shared_ptr<mBitmap> fpClientBase::myGetCardData(int card, double scaleX, double scaleY) {
    auto clip = myGetCardMC(card, scaleX, scaleY);
    if (!clip) return nullptr;
    auto b = clip->getBounds(clip.get());
    // The bounds are unscaled, so the scale is applied here. The size runs from the origin to the
    // far edge: x 2, width 70 and scale 0.5 give 36. Rounding up keeps a partly covered last
    // pixel, and the minimum of 1 avoids an empty bitmap.
    int w = std::max(1, static_cast<int>(std::ceil((b.x + b.width) * scaleX)));
    int h = std::max(1, static_cast<int>(std::ceil((b.y + b.height) * scaleY)));
    auto bitmap = mBitmap::create(w, h);
    rt::drawDisplayObject(*bitmap->bmd, *clip, rt::Matrix::scaling(scaleX, scaleY), nullptr, true);
    return bitmap;
}

std::shared_ptr<rt::DisplayObject> fpClientBase::myGetCard(int card) {
    if (!isMobile) return myGetCardMC(card, 1, 1);
    auto data = myGetCardData(card, 1, 1);
    if (!data) return nullptr;
    return std::make_shared<rt::Bitmap>(data->bmd);
}

fpClientBase::CardFace fpClientBase::myGetCard2(int card, double scaleX, double scaleY) {
    // At most one member gets filled; both stay empty when the art is missing, and the face then
    // tests false.
    CardFace face;
    if (isMobile)
        face.bitmap = myGetCardData(card, scaleX, scaleY);
    else
        face.clip = myGetCardMC(card, scaleX, scaleY);
    return face;
}
