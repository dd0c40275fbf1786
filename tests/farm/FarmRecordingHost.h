/*
 * Stands in for the shell when farm screens run in tests: it makes their clips and buttons from a
 * loaded art movie and keeps what they ask for in plain public fields. A test fills the inputs
 * first (strings, missing names, layout, farm string), lets a screen act, then reads the log,
 * traces and counters. Cues and actions share one log, so their order can be checked too. Buttons
 * are filed by the screen that asked for them until that screen's cleanup retires them.
 */
#pragma once
// A farmHost that records what the farm screens ask of the shell (traces,
// cues, actions) and counts the buttons it made and disposed, over a farm
// art movie given to it. The farm screens' tests (FarmFixture.h) and the
// farm bench use it.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "farm/FarmString.h"
#include "farm/screens/farmHost.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "support/SequenceRandom.h"

namespace farmtest {

// A file that can't be opened is not caught apart: it reads as zero bytes and is left to the
// loader to judge. When no movie comes back, the error is logged and the caller gets null, so
// callers must check.
inline std::shared_ptr<rt::ArtMovie> loadMovie(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto m = rt::ArtMovie::load(bytes.data(), bytes.size(), path, &error);
    if (!m) rt::Log::line(std::string(path) + ": " + error);
    return m;
}

// A farm string of n pigs, each record "c1w" with colour c = k mod 8 and
// weight w given, 100 lb by default.
inline std::string farmOf(int pigs, int weight = 100) {
    std::string records;
    for (int k = 0; k < pigs; ++k) records += farm::pigRecord(k % 8, 1, weight);
    // The head is T, the pig count padded to seven digits and the total weight padded to nine: 3
    // pigs of 100 give T0000003 and then 000000300. The count must fit seven digits and the total
    // nine, because the padding width is an unsigned subtraction.
    std::string head = "T" + std::string(7 - std::to_string(pigs).size(), '0') + std::to_string(pigs);
    // Widened before multiplying, so a large farm's total can't overflow an int.
    const std::string w = std::to_string(static_cast<long long>(pigs) * weight);
    head += std::string(9 - w.size(), '0') + w;
    return head + records;
}

class RecordingHost : public farmHost {
public:
    // The random numbers are a fixed list, so a screen that draws in the same order gets the same
    // values in each run.
    RecordingHost(mApp& a, std::shared_ptr<rt::ArtMovie> movie)
        : app_(a), art(std::move(movie)), rnd({3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7}, {0.3, 0.7, 0.1, 0.9}) {}
    mApp& app() override { return app_; }
    mRandom& random() override { return rnd; }
    FarmLayout layout() override { return look; }
    std::shared_ptr<rt::MovieClip> farmClip(const std::string& name) override {
        // A name listed in missing is answered like one the art lacks, which lets a test try a
        // screen without that clip.
        if (missing.count(name) || !art->hasDefinition(name)) return nullptr;
        auto c = std::dynamic_pointer_cast<rt::MovieClip>(art->createClip(name));
        // Children listed for this clip name are taken out after it is made, so a test can also
        // try a clip that exists but lacks a part.
        if (c)
            for (const auto& path : missingChildren[name])
                if (auto* parent = dynamic_cast<rt::Container*>(c.get()))
                    if (auto gone = parent->getChildByName(path)) parent->removeChild(gone.get());
        return c;
    }
    std::shared_ptr<rt::MovieClip> mainClip(const std::string&) override { return nullptr; }
    // Follows the missing set as farmClip does, but leaves the picture's children alone.
    std::shared_ptr<rt::DisplayObject> farmPicture(const std::string& name) override {
        if (missing.count(name) || !art->hasDefinition(name)) return nullptr;
        return art->create(name);
    }
    // As the shell's myAddChild: on top, moved by the layout's offset.
    void addOnTop(const std::shared_ptr<rt::DisplayObject>& object) override {
        app_.addChild(object);
        // The offset is added to the place the object already has: one at 10, 20 with an offset of
        // 93, 7 ends at 103, 27. Adding the same object again would move it again.
        object->setPosition(object->x() + onTopX, object->y() + onTopY);
        ++onTop;
    }
    // An unknown key gives no value rather than an empty text. The first {0} is replaced by the
    // first argument; further marks and arguments are left as they are.
    std::optional<std::string> text(const std::string& key, const std::vector<std::string>& args) override {
        auto it = strings.find(key);
        if (it == strings.end()) return std::nullopt;
        std::string t = it->second;
        if (!args.empty())
            if (auto p = t.find("{0}"); p != std::string::npos) t.replace(p, 3, args[0]);
        return t;
    }
    bool writeText(rt::TextField* field, const std::string& key, const std::vector<std::string>& args) override {
        auto t = text(key, args);
        // On a null field or an unknown key the field's old text stays and the caller is told so.
        if (!field || !t) return false;
        field->setText(*t);
        return true;
    }
    std::shared_ptr<mButton> makeButton(const std::shared_ptr<rt::DisplayObject>& screen,
                                        const std::shared_ptr<rt::MovieClip>& clip,
                                        std::function<void(mButton*)> onClick, bool toggle) override {
        auto b = mButton::create(0, clip, &app_, std::move(onClick), toggle, toggle);
        // The key is the screen's bare address, which doesn't keep the screen alive; the shared
        // pointer in the list does keep the button alive.
        buttons[screen.get()].push_back(b);
        return b;
    }
    void cleanupButtons(const std::shared_ptr<rt::DisplayObject>& screen) override {
        // A second cleanup of the same screen finds no entry and does nothing, so buttons are not
        // disposed twice this way.
        auto it = buttons.find(screen.get());
        if (it == buttons.end()) return;
        // A button may be disposed from its own click: it is kept alive.
        for (auto& b : it->second) {
            b->dispose();
            graveyard.push_back(b);
        }
        // Erased after the loop, which is still walking the list this entry owns.
        buttons.erase(it);
    }
    void playCue(const std::string& cue) override { log.push_back("play " + cue); }
    void loopCue(const std::string& cue) override {
        log.push_back("loop " + cue);
        // Goes up here and down in deloopCue, so zero after a screen closes means its loops and
        // stops balanced.
        ++loops;
    }
    void deloopCue() override {
        log.push_back("deloop");
        --loops;
    }
    // Handed out by reference: what a screen writes through it lands in the farm field, where a
    // test can read it.
    std::string& farmString() override { return farm; }
    // Plain digits with no grouping, so 1234567 stays 1234567 and expected texts need no
    // separators.
    std::string formatNumber(long long value) override { return std::to_string(value); }
    void trace(const std::string& line) override { traces.push_back(line); }
    void beforeOpen() override { log.push_back("beforeOpen"); }
    void afterClose() override { log.push_back("afterClose"); }
    void backToGame() override { log.push_back("backToGame"); }
    void goMainMenu() override { log.push_back("goMainMenu"); }
    void onAudio(mButton*) override { log.push_back("onAudio"); }
    void toggleFullScreen(mButton*) override { log.push_back("toggleFullScreen"); }
    void onStats(mButton*) override { log.push_back("onStats"); }
    void onLeaders(mButton*) override { log.push_back("onLeaders"); }
    void placeVolumeControl(const std::shared_ptr<rt::DisplayObject>&) override {}
    double layoutOffsetY() override { return 0; }
    void soundToggles(const std::shared_ptr<mButton>& f, const std::shared_ptr<mButton>& v) override {
        farmToggle = f;
        villageToggle = v;
    }

    // Buttons made and not yet cleaned up, over all screens. Zero after closing shows that no
    // screen left one behind.
    size_t liveButtons() const {
        size_t n = 0;
        for (auto& [k, list] : buttons) n += list.size();
        return n;
    }
    // Matches whole log entries, so a cue must be asked for with its word in front, as in "play "
    // and the cue's name.
    int count(const std::string& s) const { return static_cast<int>(std::count(log.begin(), log.end(), s)); }
    // Matches any part of a trace line, unlike count.
    int tracesWith(const std::string& s) const {
        return static_cast<int>(std::count_if(traces.begin(), traces.end(),
                                              [&](const std::string& t) { return t.find(s) != std::string::npos; }));
    }

    // Held by reference, so the app must outlive this host.
    mApp& app_;
    std::shared_ptr<rt::ArtMovie> art;
    SequenceRandom rnd;
    FarmLayout look;
    std::string farm = farm::kNewFarm;
    std::map<std::string, std::string> strings;
    std::set<std::string> missing;
    // Keyed by clip name, each with the names of the children to remove from it.
    std::map<std::string, std::vector<std::string>> missingChildren;
    std::map<const rt::DisplayObject*, std::vector<std::shared_ptr<mButton>>> buttons;
    std::vector<std::string> log, traces;
    // Holds disposed buttons until the host itself goes; its size is the number cleaned up so far.
    std::vector<std::shared_ptr<mButton>> graveyard;
    std::shared_ptr<mButton> farmToggle, villageToggle;
    // onTop counts the additions and never goes down, so it is not the number of objects now
    // showing.
    int onTop = 0, loops = 0;
    double onTopX = 0, onTopY = 0;  // the layout's offset (the dual screen's 93, 7)
};

}  // namespace farmtest
