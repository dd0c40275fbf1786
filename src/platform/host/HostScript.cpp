/*
 * Reads an input script into a list of commands and plays it against a headless host. Parsing
 * checks verbs, counts, ranges and key names up front and gives up at the first bad line, so a
 * script with a mistake never runs in part. Playing relies on those checks: it indexes the numbers
 * and casts them to integers without testing again, so what parseLine stores and what run reads
 * must change together. Object paths are looked up only while playing, since they depend on what
 * shows at that moment.
 */
#include "platform/host/HostScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/KeyNames.h"

namespace rt {

namespace {

using Op = ScriptCommand::Op;

// The two counts matter only to verbs that take plain numbers. Verbs with a case of their own in
// parseLine's first switch check their words there and have 0 here.
struct Verb {
    const char* name;
    Op op;
    int numbers;       // numbers that must follow
    int optional = 0;  // further numbers that may follow
};

// This is 86400000, which fits a 32-bit int; about 24 days is the most that would.
constexpr int kMaxWaitMs = 24 * 60 * 60 * 1000;
constexpr int kMaxFrames = 1000000;
constexpr int kMaxDragSteps = 10000;
constexpr int kMaxWheelDelta = 1000;
// Real time is the machine's: a script waits for a peer minutes at most.
constexpr int kMaxRealTimeMs = 10 * 60 * 1000;

// The order of the rows does not matter, since parseLine compares names. A new verb needs a row
// here and a case in run, and also one in parseLine's first switch if it takes anything but
// numbers.
constexpr Verb kVerbs[] = {
    {"wait", Op::Wait, 1},          {"frames", Op::Frames, 1},   {"move", Op::Move, 2},
    {"down", Op::Down, 2},          {"up", Op::Up, 2},           {"click", Op::Click, 2},
    {"drag", Op::Drag, 4, 1},       {"wheel", Op::Wheel, 3},     {"leave", Op::Leave, 0},
    {"key", Op::Key, 0},            {"keydown", Op::KeyDown, 0}, {"keyup", Op::KeyUp, 0},
    {"type", Op::Type, 0},          {"tap", Op::Tap, 2},         {"screenshot", Op::Screenshot, 0},
    {"resize", Op::Resize, 2},      {"fullscreen", Op::FullScreen, 0},
    {"rotate", Op::Rotate, 0},      {"activate", Op::Activate, 0},
    {"deactivate", Op::Deactivate, 0}, {"close", Op::Close, 0},
    {"press", Op::Press, 0},        {"waitfor", Op::WaitFor, 0}, {"absent", Op::Absent, 0},
    {"realtime", Op::RealTime, 0},
};

// The one rule for white space in a line: blankness, the verb's start and
// word splitting all use it, so a line of \v, \f or \r is as blank as one
// of spaces.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Runs of blanks count as one separator and give no empty words, so "  move  10 20" yields three
// words and a blank line yields none. Callers rely on this when they read the first character of a
// word.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        while (i < s.size() && isSpace(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !isSpace(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// from_chars does not accept a leading plus, so it is stepped over here. It does accept "inf" and
// "nan", which the last test turns away because later range checks and casts need a finite value.
// The whole word must be used up: "1e3" is 1000, "10px" fails.
bool number(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}

// Names are compared with what toString gives, so there is no second list of spellings to keep.
// Without a match o is left as it was.
bool orientationFromName(const std::string& s, Orientation& o) {
    for (Orientation c : {Orientation::Default, Orientation::UpsideDown, Orientation::RotatedLeft,
                          Orientation::RotatedRight})
        if (s == toString(c)) { o = c; return true; }
    return false;
}

// Parses one line that starts with its verb (w, its words, is not empty);
// "" on success, else what is wrong.
std::string parseLine(const std::string& line, const std::vector<std::string>& w, ScriptCommand& cmd) {
    const Verb* verb = nullptr;
    for (auto& v : kVerbs)
        if (w[0] == v.name) verb = &v;
    if (!verb) return "unknown command '" + w[0] + "'";
    // From here on a failure can leave cmd partly filled, so the caller must drop it when an error
    // comes back.
    cmd.op = verb->op;
    // Cut from the line and not joined from the words, so that type keeps its blanks. The cut is
    // right only because the caller has removed the blanks before the verb.
    const std::string args = line.substr(w[0].size());  // the line starts with the verb

    switch (verb->op) {
        // With two blanks before hi and one after it, the first blank separates and the text is "
        // hi ", with one blank left on each side.
        case Op::Type: {
            // Everything after one separating blank, as written.
            std::string t = args.empty() ? "" : args.substr(1);
            while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.pop_back();
            if (t.empty()) return "type needs some text";
            cmd.text = t;
            return "";
        }
        case Op::Screenshot:
            if (w.size() != 2) return "screenshot needs one file name";
            cmd.text = w[1];
            return "";
        case Op::Key: case Op::KeyDown: case Op::KeyUp:
            if (w.size() < 2) return w[0] + " needs a key name or code";
            if (!keyCodeFromName(w[1], cmd.keyCode)) return "unknown key '" + w[1] + "'";
            for (size_t i = 2; i < w.size(); ++i) {
                if (w[i] == "ctrl") cmd.ctrl = true;
                else if (w[i] == "shift") cmd.shift = true;
                else if (w[i] == "alt") cmd.alt = true;
                else return "unknown modifier '" + w[i] + "' (ctrl, shift, alt)";
            }
            return "";
        case Op::FullScreen:
            if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return "fullscreen wants on or off";
            cmd.on = w[1] == "on";
            return "";
        case Op::Press: {
            if (w.size() != 2 && w.size() != 3) return "press needs one object path and maybe which of them";
            cmd.text = w[1];
            double nth = 0;
            if (w.size() == 3 && (!number(w[2], nth) || nth < 1 || nth > 10000 || nth != std::floor(nth)))
                return "press counts its objects as a whole number from 1";
            // The number is stored even when the line has none. Then it is 0, which middleOfNamed
            // takes as the frontmost object, and run can read it without a test.
            cmd.numbers.push_back(nth);
            return "";
        }
        case Op::Absent:
            if (w.size() != 2) return "absent needs one object path";
            cmd.text = w[1];
            return "";
        case Op::WaitFor: {
            double ms = 0;
            if (w.size() != 3) return "waitfor needs an object path and a time in milliseconds";
            // number has to come first, since it fills ms for the range tests after it.
            if (!number(w[2], ms) || ms < 0 || ms > kMaxWaitMs || ms != std::floor(ms))
                return "waitfor wants whole milliseconds from 0 to " + std::to_string(kMaxWaitMs);
            cmd.text = w[1];
            cmd.numbers.push_back(ms);
            return "";
        }
        case Op::RealTime: {
            double ms = 0;
            if (w.size() != 2 && w.size() != 3) return "realtime needs a time in milliseconds and maybe an object path";
            if (!number(w[1], ms) || ms < 0 || ms > kMaxRealTimeMs || ms != std::floor(ms))
                return "realtime wants whole milliseconds from 0 to " + std::to_string(kMaxRealTimeMs);
            cmd.numbers.push_back(ms);
            // Without a path the text stays empty, and run then lets the full time pass and cannot
            // fail.
            if (w.size() == 3) cmd.text = w[2];
            return "";
        }
        case Op::Rotate: {
            Orientation o;
            if (w.size() != 2 || !orientationFromName(w[1], o))
                return "rotate wants default, upsideDown, rotatedLeft or rotatedRight";
            // The orientation is looked up here only to reject a bad name early; run turns the
            // stored name into a value again.
            cmd.text = w[1];
            return "";
        }
        // The remaining verbs take plain numbers and share the checks below.
        default: break;
    }

    size_t n = w.size() - 1;
    bool right = false;
    // The word right counts only in third place, after both coordinates. In "click 10 20 right" n
    // drops from 3 to 2 and passes the count check; "click 10 20 left" keeps 3 and is told that
    // click wants 2 numbers.
    if ((verb->op == Op::Down || verb->op == Op::Up || verb->op == Op::Click) && n == 3 && w[3] == "right") {
        right = true;
        --n;
    }
    // For drag, with 4 numbers and 1 optional, 4 or 5 words pass while 3 or 6 fail.
    if (n < static_cast<size_t>(verb->numbers) || n > static_cast<size_t>(verb->numbers + verb->optional)) {
        if (verb->numbers == 0) return w[0] + " takes nothing after it";
        return w[0] + " wants " + std::to_string(verb->numbers) +
               (verb->optional ? " or " + std::to_string(verb->numbers + verb->optional) : std::string()) +
               " numbers";
    }
    cmd.right = right;
    for (size_t i = 1; i <= n; ++i) {
        double v = 0;
        if (!number(w[i], v)) return "'" + w[i] + "' is not a number";
        cmd.numbers.push_back(v);
    }
    // Counts have ceilings: past them a number would not fit the integer it
    // becomes, and a script that long is a typing slip rather than a plan.
    auto whole = [](double v, double lo, double hi) { return v >= lo && v <= hi && v == std::floor(v); };
    // The count check above guarantees the entries read here; only drag's fifth may be absent, so
    // its size is tested first. Wait is the one count that may have a fraction, because run rounds
    // it.
    switch (verb->op) {
        case Op::Wait:
            if (cmd.numbers[0] < 0 || cmd.numbers[0] > kMaxWaitMs)
                return "wait wants 0 or more milliseconds, at most " + std::to_string(kMaxWaitMs) + " (a day)";
            break;
        case Op::Frames:
            if (!whole(cmd.numbers[0], 0, kMaxFrames))
                return "frames wants a whole count from 0 to " + std::to_string(kMaxFrames);
            break;
        case Op::Drag:
            if (cmd.numbers.size() == 5 && !whole(cmd.numbers[4], 1, kMaxDragSteps))
                return "drag steps must be a whole number from 1 to " + std::to_string(kMaxDragSteps);
            break;
        case Op::Resize:
            for (double d : cmd.numbers)
                if (d < 1 || d > PixelBuffer::kMaxSide || d != std::floor(d)) return "resize wants whole sizes from 1 to 8192";
            break;
        case Op::Wheel:
            if (!whole(cmd.numbers[2], -kMaxWheelDelta, kMaxWheelDelta))
                return "wheel delta must be a whole number from -" + std::to_string(kMaxWheelDelta) + " to " +
                       std::to_string(kMaxWheelDelta);
            break;
        // Coordinates have no limits: a point outside the output, or a negative one, is accepted.
        default: break;
    }
    return "";
}

// Whether an object and every parent up to the stage are shown.
bool shownOnStage(const DisplayObject& o) {
    // An object taken off the display tree can still have its visible flag set, so being on a
    // stage is tested separately.
    if (!o.stage()) return false;
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (!p->visible()) return false;
    return true;
}

// The class name counts too, so a script can reach objects that were given no name. One segment
// can therefore match many objects.
bool nameMatches(const DisplayObject& o, const std::string& name) {
    return o.name() == name || o.className() == name;
}

// Every shown object below `from` on the path from segment `at` on, in the
// order they are drawn (back to front, depth first).
void findOnPath(const DisplayObject& from, const std::vector<std::string>& path, size_t at,
                std::vector<const DisplayObject*>& found) {
    // An object that is no container has nothing below it, which ends the recursion. The path must
    // not be empty, since path[at] is read without a test; middleOfNamed sees to that.
    const auto* box = dynamic_cast<const Container*>(&from);
    if (!box) return;
    for (int i = 0; i < box->numChildren(); ++i) {
        const DisplayObjectPtr child = box->getChildAt(i);
        // A hidden child is skipped with everything below it, as none of that can show.
        if (!child || !child->visible()) continue;
        if (nameMatches(*child, path[at])) {
            if (at + 1 == path.size()) {
                // The walk has tested the children it passed but not the object it started from,
                // nor whether that is on a stage.
                if (shownOnStage(*child)) found.push_back(child.get());
            } else {
                findOnPath(*child, path, at + 1, found);
            }
        }
        // The search for the same segment goes on below a match as well, so segments need not be
        // direct parent and child. It also means one object can be found twice: for a/b in a tree
        // where a holds another a that holds b, the outer a finds b and the inner a finds it
        // again.
        findOnPath(*child, path, at, found);
    }
}

// Empty parts are dropped, so "/menu//play" gives menu and play, and "/" gives no segments at all.
std::vector<std::string> pathSegments(const std::string& path) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '/'))
        if (!part.empty()) out.push_back(part);
    return out;
}

// The output pixel at the middle of the object on the path that shows: the
// frontmost, or the nth (from 1) in drawing order; none when it does not.
std::optional<Point> middleOfNamed(HeadlessHost& host, const std::string& path, int nth = 0) {
    const std::vector<std::string> segments = pathSegments(path);
    if (segments.empty()) return std::nullopt;
    std::vector<const DisplayObject*> found;
    findOnPath(host.stage(), segments, 0, found);
    // An object found twice (inside another match on the path) counts once.
    std::vector<const DisplayObject*> once;
    for (const DisplayObject* o : found)
        if (std::find(once.begin(), once.end(), o) == once.end()) once.push_back(o);
    found = std::move(once);
    // With three objects found, nth 2 picks index 1, nth 0 picks the last, which is drawn on top,
    // and nth 4 gives none.
    if (found.empty() || nth > static_cast<int>(found.size())) return std::nullopt;
    const DisplayObject* o = nth > 0 ? found[static_cast<size_t>(nth - 1)] : found.back();
    const Rect r = o->getBounds(&host.stage());
    // An object without area has no middle to click and counts as not showing, for press as well
    // as for the commands that wait for a path or want it absent.
    if (r.width <= 0 || r.height <= 0) return std::nullopt;
    // The bounds are in stage coordinates while the host's input takes output pixels, so the
    // middle goes through the view's current matrix. A box at x 100 with width 40 has its middle
    // at stage x 120 before that.
    return host.view().update().view.apply({r.x + r.width / 2, r.y + r.height / 2});
}

}  // namespace

std::optional<HostScript> HostScript::parse(const std::string& text, std::string* error, const std::string& name) {
    HostScript s;
    s.name_ = name;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and comments are counted too, so the number in an error is the line's place
        // in the file.
        ++lineNo;
        // getline splits at the newline only, so a file with CRLF line ends leaves this character
        // behind.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> w = words(line);
        // A # starts a comment only as the first visible character; further along the line it
        // belongs to the command, as in "type #1".
        if (w.empty() || w[0][0] == '#') continue;
        ScriptCommand cmd;
        cmd.line = lineNo;
        // The line has at least one word here, so the search stops at the verb and not at the end.
        const auto verbAt = std::find_if_not(line.begin(), line.end(), isSpace) - line.begin();
        std::string what = parseLine(line.substr(static_cast<std::size_t>(verbAt)), w, cmd);
        if (!what.empty()) {
            if (error) *error = name + ":" + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        }
        s.commands_.push_back(std::move(cmd));
    }
    return s;
}

std::optional<HostScript> HostScript::load(const std::string& path, std::string* error) {
    // A folder opens like a file here and reads as nothing: it would run as
    // an empty script that succeeds.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        if (error) *error = "cannot read the script " + path + ": it is a folder";
        return std::nullopt;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot read the script " + path;
        return std::nullopt;
    }
    std::ostringstream all;
    // An empty file sets the fail bit of the string stream, but str() still gives an empty text,
    // which parses to a script without commands.
    all << f.rdbuf();
    return parse(all.str(), error, path);
}

// Commands run in order until one fails, the script closes the window or the application asks to
// quit. The last two count as success even when commands are left over.
bool HostScript::run(HeadlessHost& host, std::string* error) const {
    for (const ScriptCommand& c : commands_) {
        const auto& n = c.numbers;
        // The host opens its menu on the release of a button other than 1, so a right click on the
        // stage can bring it up.
        const int button = c.right ? 2 : 1;
        switch (c.op) {
            // Milliseconds may have a fraction and are rounded: 2.5 becomes 3. The casts in the
            // other cases lose nothing, because parsing accepted only whole numbers there.
            case Op::Wait: host.wait(static_cast<int64_t>(std::llround(n[0]))); break;
            case Op::Frames: host.frames(static_cast<int>(n[0])); break;
            case Op::Move: host.mouseMove(n[0], n[1]); break;
            case Op::Down: host.mouseDown(n[0], n[1], button); break;
            case Op::Up: host.mouseUp(n[0], n[1], button); break;
            case Op::Click: host.click(n[0], n[1], button); break;
            case Op::Drag: host.drag(n[0], n[1], n[2], n[3], n.size() > 4 ? static_cast<int>(n[4]) : 10); break;
            case Op::Wheel: host.wheel(n[0], n[1], static_cast<int>(n[2])); break;
            case Op::Leave: host.mouseLeave(); break;
            case Op::Key: host.key(c.keyCode, c.ctrl, c.shift, c.alt); break;
            case Op::KeyDown:
                // These modifiers stay in force after the command, so the lines up to the next
                // keyup run with them held. The key command, in contrast, puts the earlier state
                // back.
                host.setModifiers(c.ctrl, c.alt, c.shift);
                host.keyDown(c.keyCode);
                break;
            case Op::KeyUp:
                // The release carries the modifiers named on its own line, and only afterwards are
                // all of them let go.
                host.setModifiers(c.ctrl, c.alt, c.shift);
                host.keyUp(c.keyCode);
                host.setModifiers(false, false, false);
                break;
            case Op::Type: host.type(c.text); break;
            case Op::Tap: host.tap(n[0], n[1]); break;
            case Op::Screenshot: {
                std::string why;
                if (!host.screenshot(c.text, &why)) {
                    if (error) *error = name_ + ":" + std::to_string(c.line) + ": " + why;
                    return false;
                }
                break;
            }
            case Op::Resize: host.resize(static_cast<int>(n[0]), static_cast<int>(n[1])); break;
            case Op::FullScreen:
                host.stage().setDisplayState(c.on ? DisplayState::FullScreenInteractive : DisplayState::Normal);
                break;
            case Op::Rotate: {
                // Parsing accepted this name, so the lookup below succeeds and replaces the
                // starting value.
                Orientation o = Orientation::Default;
                orientationFromName(c.text, o);
                host.stage().deviceRotated(o);
                break;
            }
            case Op::Activate: host.setActive(true); break;
            case Op::Deactivate: host.setActive(false); break;
            // The script ends here with success whatever close returns, and the lines after it are
            // not run.
            case Op::Close: host.close(); return true;
            case Op::Press: {
                const int nth = static_cast<int>(n[0]);
                // The object must show at this moment: no time passes while looking for it. A
                // script that expects it later puts a waitfor in front.
                const std::optional<Point> at = middleOfNamed(host, c.text, nth);
                if (!at) {
                    if (error)
                        *error = name_ + ":" + std::to_string(c.line) + ": nothing named " + c.text +
                                 (nth > 0 ? " (number " + std::to_string(nth) + ")" : std::string()) + " shows";
                    return false;
                }
                host.click(at->x, at->y);
                break;
            }
            case Op::Absent:
                if (middleOfNamed(host, c.text)) {
                    if (error) *error = name_ + ":" + std::to_string(c.line) + ": " + c.text + " shows";
                    return false;
                }
                break;
            case Op::RealTime: {
                // The game clock stands: only the sockets' real time passes,
                // and what they deliver runs as the loop would run it.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::llround(n[0]));
                // With no path this is never true, so the loop below runs until the time is up.
                auto seen = [&] { return !c.text.empty() && middleOfNamed(host, c.text); };
                while (!seen() && std::chrono::steady_clock::now() < until) {
                    host.runtime().runOnce();
                    // The pause keeps the loop from occupying the processor while it waits for
                    // data.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                // The loop ends on success or on time; this check tells which. An object that
                // already shows ends it before the runtime runs even once.
                if (!c.text.empty() && !seen()) {
                    if (error)
                        *error = name_ + ":" + std::to_string(c.line) + ": nothing named " + c.text + " showed within " +
                                 std::to_string(std::llround(n[0])) + " ms of real time";
                    return false;
                }
                break;
            }
            case Op::WaitFor: {
                const int64_t limit = static_cast<int64_t>(n[0]);
                int64_t waited = 0;
                while (!middleOfNamed(host, c.text) && waited < limit) {
                    // The game clock moves 50 ms at a time, so an object is noticed at most one
                    // step after it appears. The last step is cut to fit: a limit of 120 gives 50,
                    // 50 and 20, and a limit of 0 only looks.
                    const int64_t step = std::min<int64_t>(50, limit - waited);
                    host.wait(step);
                    waited += step;
                }
                // The object may have come with the very last step, after the loop's limit was
                // reached, so it is looked up once more.
                if (!middleOfNamed(host, c.text)) {
                    if (error)
                        *error = name_ + ":" + std::to_string(c.line) + ": nothing named " + c.text + " showed within " +
                                 std::to_string(limit) + " ms";
                    return false;
                }
                break;
            }
        }
        // The game asked to exit (its own Quit): the program would end here.
        if (host.runtime().quitRequested()) return true;
    }
    return true;
}

}  // namespace rt
