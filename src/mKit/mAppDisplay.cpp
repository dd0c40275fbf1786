// mApp's side of the display toolkit: the sprite that takes an event that
// fell on a dead (fully transparent) point of another sprite, the wait
// forwarders (the waits themselves are AppWaits) and the text-field helpers.
#include <algorithm>
#include <cmath>

#include "mKit/mApp.h"
#include "mKit/mCompLayer.h"
#include "mKit/mSprite.h"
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

void mApp::standardWait(int kind, int percent) { waits_.standardWait(kind, percent); }

void mApp::waitAnimation(bool show, const std::string* text, int percent, int elapsed) {
    waits_.waitAnimation(show, text, percent, elapsed);
}

void mApp::initializeWaitDialog(const std::string& text, const std::string& second, const std::string& third,
                                std::function<void()> callback) {
    waits_.initializeWaitDialog(text, second, third, std::move(callback));
}

void mApp::setWaitProgress(double current, double total, unsigned elapsed, unsigned from, unsigned to) {
    waits_.setWaitProgress(current, total, elapsed, from, to);
}

void mApp::setWaitTotalTime(int ms, bool flag) { waits_.setWaitTotalTime(ms, flag); }

void mApp::showFakeWait(bool show, const std::string* text) { waits_.showOverlay(show, text); }
void mApp::removeFakeWait() { waits_.removeOverlay(); }
void mApp::clearFakeWait() { waits_.clearOverlayText(); }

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
