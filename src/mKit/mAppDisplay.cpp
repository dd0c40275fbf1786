// mApp's side of the display toolkit: the sprite that takes an event that
// fell on a dead (fully transparent) point of another sprite, the wait
// overlays and the text-field helpers.
#include <algorithm>
#include <cmath>

#include "mKit/mApp.h"
#include "mKit/mCompLayer.h"
#include "mKit/mSprite.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextField.h"

// ---------------------------------------------------------------- sprites at a point

std::optional<std::vector<int>> mApp::getPriorityHierarchy(rt::DisplayObject* object, int stageX, int stageY) {
    if (!object || !display) return std::nullopt;
    std::vector<int> list;
    bool haveCandidate = false;
    rt::DisplayObject* o = object;
    for (; o && o != display.get(); o = o->parent()) {
        auto* s = dynamic_cast<mSprite*>(o);
        if (!s) continue;
        if (!haveCandidate) {
            haveCandidate = true;
            if (!s->isPointLive(stageX, stageY)) return std::nullopt;
        }
        list.push_back(s->getPriority());
    }
    // Not under the root layer, or no framework sprite on the way.
    if (o != display.get() || !haveCandidate) return std::nullopt;
    std::reverse(list.begin(), list.end());
    return list;
}

mSprite* mApp::getSpriteAtPoint(int stageX, int stageY) {
    if (!display) return nullptr;
    auto objects = display->getObjectsUnderPoint({double(stageX), double(stageY)});
    std::optional<std::vector<int>> best;
    mSprite* bestSprite = nullptr;
    for (auto& obj : objects) {
        auto list = getPriorityHierarchy(obj.get(), stageX, stageY);
        if (!list) continue;
        if (best) {
            // Equal lists, or a leading part of the best one, keep the best:
            // of two equal siblings the one further back keeps the point.
            const bool leadingPart = list->size() <= best->size() &&
                                     std::equal(list->begin(), list->end(), best->begin());
            if (leadingPart) continue;
        }
        best = std::move(list);
        bestSprite = nullptr;
        for (rt::DisplayObject* o = obj.get(); o; o = o->parent())
            if (auto* s = dynamic_cast<mSprite*>(o)) {
                bestSprite = s;
                break;
            }
    }
    return bestSprite;
}

// ---------------------------------------------------------------- waits

void mApp::standardWait(int kind, int percent) {
    if (myLoader) {
        switch (kind) {
            case kStdWaitLoading: myLoader->setStatusLoading(); break;
            case kStdWaitLoadingPercent: myLoader->setStatusLoadingPercent(percent); break;
            case kStdWaitLoadingStrings: myLoader->setStatusLoadingStrings(); break;
            case kStdWaitLoadingStringsAndArt: myLoader->setStatusLoadingStringsAndArt(percent); break;
            default: break;
        }
        myLoader->showWait(true);
        return;
    }
    std::string text;
    switch (kind) {
        case kStdWaitLoading: text = "Loading..."; break;
        case kStdWaitLoadingPercent: text = "Loading " + std::to_string(percent) + "% done."; break;
        case kStdWaitLoadingStrings: text = "Loading text..."; break;
        case kStdWaitLoadingStringsAndArt: text = "Loading text and artwork..."; break;
        default: showFakeWait(true); return;
    }
    showFakeWait(true, &text);
}

void mApp::waitAnimation(bool show, const std::string* text, int percent, int elapsed) {
    showingWaitAnimation = show;
    if (myLoader) {
        removeFakeWait();
        myLoader->setStatusText(text ? *text : std::string());
        myLoader->showWait(show);
        if (show && percent != 0) myLoader->setProgress(percent, 100, static_cast<unsigned>(elapsed));
        return;
    }
    showFakeWait(show, text);
}

void mApp::initializeWaitDialog(const std::string& text, const std::string& second, const std::string& third,
                                std::function<void()> callback) {
    showingWaitAnimation = true;
    if (myLoader) {
        removeFakeWait();
        myLoader->showWait(false);
        myLoader->initializeWaitDialog(text, second, third, std::move(callback));
        myLoader->showWait(true);
        return;
    }
    showFakeWait(true, &text);
}

void mApp::setWaitProgress(double current, double total, unsigned elapsed, unsigned from, unsigned to) {
    showingWaitAnimation = true;
    if (myLoader) {
        removeFakeWait();
        myLoader->setProgress(current, total, elapsed, from, to);
        return;
    }
    const double share = total == 0 ? 0 : (double(to) - double(from)) * current / total;
    const std::string text = "Loading " + std::to_string(static_cast<long long>(from + share)) + "% done";
    showFakeWait(true, &text);
}

void mApp::setWaitTotalTime(int ms, bool flag) {
    if (myLoader) myLoader->setTotalElapsedTime(ms, flag);
}

void mApp::showFakeWait(bool show, const std::string* text) {
    if (!fakeWaitSprite) {
        if (!show) return;
        fakeWaitSprite = mSprite::make<mSprite>(0, this);
        double w = 760, h = 540;
        if (rt::Stage* st = stage()) {
            w = st->stageWidth() / (scaleX() != 0 ? scaleX() : 1);
            h = st->stageHeight() / (scaleY() != 0 ? scaleY() : 1);
        }
        auto& g = fakeWaitSprite->graphics();
        g.beginFill(0x000000, 1);
        g.drawRect(0, 0, w, h);
        g.endFill();
        fakeWaitSprite->setAlpha(0.5);
        addChild(fakeWaitSprite);
    } else if (show) {
        addChild(fakeWaitSprite);  // to the top
        fakeWaitSprite->setVisible(true);
    } else {
        removeFakeWait();
        return;
    }
    if (!text) {
        clearFakeWait();
        return;
    }
    // The text may come from anywhere (a server message, a name): it is
    // escaped so that it shows as written and cannot carry markup.
    const std::string html = "<font face=\"_sans\" size=\"15\" color=\"#FFFFFF\"><b>" + rt::htmlEscape(*text) +
                             "</b></font>";
    if (!fakeWaitText) {
        fakeWaitText = std::make_shared<rt::TextField>();
        fakeWaitText->setSelectable(false);
        fakeWaitText->setAutoSize(rt::TextFieldAutoSize::Left);
        fakeWaitText->setPosition(100, 100);
        fakeWaitText->setHtmlText(html);
        fakeWaitSprite->addChild(fakeWaitText);
    } else {
        fakeWaitText->setHtmlText(html);
    }
}

void mApp::removeFakeWait() {
    if (!fakeWaitSprite) return;
    clearFakeWait();
    auto overlay = std::move(fakeWaitSprite);
    fakeWaitSprite.reset();
    removeChild(overlay.get());
    overlay->dispose();
}

void mApp::clearFakeWait() {
    if (!fakeWaitText) return;
    if (rt::Container* p = fakeWaitText->parent()) p->removeChild(fakeWaitText.get());
    fakeWaitText.reset();
}

// ---------------------------------------------------------------- text fields

namespace {
// The format of the field's first character, or its current format when it is empty.
rt::TextFormat leadingFormat(const rt::TextField& field) {
    return field.length() > 0 ? field.getTextFormat(0, 1) : field.defaultTextFormat();
}
}  // namespace

void mApp::setTextField(rt::TextField* field, const std::string& text, const mDimension* box) {
    if (!field) return;
    rt::TextFormat format = leadingFormat(*field);
    field->setText(text);
    if (box) field->setAutoSize(rt::TextFieldAutoSize::Left);
    field->setTextFormat(format);
    if (!box || !format.size) return;
    // Shrink point by point until the text fits the box, never below 9.
    double size = *format.size;
    while (size > 9 && (field->fieldHeight() > box->height || field->fieldWidth() > box->width)) {
        size = std::max(9.0, std::ceil(size) - 1);
        format.size = size;
        field->setTextFormat(format);
    }
}

void mApp::setTextField2(rt::TextField* field, const std::string& html) {
    if (!field) return;
    rt::TextFormat format = leadingFormat(*field);
    field->setHtmlText(html);
    field->setTextFormat(format);
}
