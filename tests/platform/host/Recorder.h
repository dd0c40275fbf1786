/*
 * Turns each event into one string: its type, then the position, codes or text that its class
 * carries, then the modifier keys held.
 */
#pragma once
// Listens on a dispatcher and writes what arrives as short lines, so that
// tests compare whole sequences of events.
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/core/InputEvents.h"

struct Recorder {
    std::vector<std::string> lines;

    void listen(rt::EventDispatcher& d, std::initializer_list<const char*> types) {
        // The listener keeps a pointer to this recorder, so the recorder must stay in place while
        // events can still arrive.
        for (const char* t : types) d.addEventListener(t, [this](rt::Event& e) { record(e); });
    }
    void record(rt::Event& e) {
        std::string s = e.type();
        if (auto* m = dynamic_cast<rt::MouseEvent*>(&e)) {
            s += " " + num(m->stageX) + "," + num(m->stageY);
            // A zero delta is left out, which keeps clicks and moves short.
            if (m->delta) s += " d" + std::to_string(m->delta);
            if (m->ctrlKey) s += " ctrl";
            if (m->shiftKey) s += " shift";
        } else if (auto* k = dynamic_cast<rt::KeyboardEvent*>(&e)) {
            s += " " + std::to_string(k->keyCode) + "/" + std::to_string(k->charCode);
            if (k->ctrlKey) s += " ctrl";
            if (k->shiftKey) s += " shift";
            if (k->altKey) s += " alt";
            if (k->repeat) s += " repeat";
        } else if (auto* t = dynamic_cast<rt::TouchEvent*>(&e)) {
            s += " " + num(t->stageX) + "," + num(t->stageY);
        } else if (auto* x = dynamic_cast<rt::TextEvent*>(&e)) {
            s += " '" + x->text + "'";
        }
        lines.push_back(s);
    }
    static std::string num(double v) {
        double r = std::round(v * 10) / 10;
        std::string s = std::to_string(r);
        // Cuts the zeros that to_string adds, then a bare point: 6.5 goes from "6.500000" to
        // "6.5", and 10 from "10.000000" through "10." to "10".
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
};
