#pragma once
// A small text script of timed input for the headless host, one command a
// line; blank lines and lines starting with # are skipped. White space is
// what isspace() says (blank, tab, \v, \f, \r, \n) everywhere: a line whose
// words are none is blank.
//
//   wait MS                  advance the clock (timers and frames fall due)
//   frames N                 run N frames
//   move X Y                 pointer to a point (output pixels)
//   down X Y [right]         press;  up X Y [right]  release (a right release
//                            opens the stage's menu when it has items)
//   click X Y [right]        move, press and release
//   drag X1 Y1 X2 Y2 [STEPS] press, move in STEPS steps (a frame each), release
//   wheel X Y DELTA          wheel lines at a point
//   leave                    the pointer leaves the window
//   key NAME|CODE [ctrl] [shift] [alt]      press and release a key
//   keydown NAME|CODE [mods] / keyup NAME|CODE [mods]
//   type TEXT                type the rest of the line
//   tap X Y                  a finger tap
//   screenshot FILE          write a PNG of the output
//   resize W H               the output (window) takes a new size
//   fullscreen on|off        the stage asks for full screen or back
//   rotate default|upsideDown|rotatedLeft|rotatedRight   the device turns
//   activate / deactivate    the window gains or loses the focus
//   close                    the window closes (the exit event); the script ends
//   press PATH [N]           click the middle of the frontmost shown object on
//                            PATH (or the Nth, from 1, in drawing order): names
//                            or symbol class names separated by "/", each found
//                            anywhere below the one before it
//                            ("playerListmc/ok_mBtn"); none shown is an error
//   waitfor PATH MS          advance the clock in 50 ms steps until an object
//                            on PATH shows, at most MS; still none is an error
//   absent PATH              an error when an object on PATH shows
//   realtime MS [PATH]       let MS milliseconds of real time pass for the
//                            sockets (I/O polled, posted work run) while the
//                            game clock stands; with PATH it ends once an
//                            object on PATH shows, and none by then is an error
//
// The run also ends, successfully, once the game has asked to exit (its own
// Quit), as the program would.
//
// Counts have ceilings (a wait of a day, a real-time wait of ten minutes, 1000000 frames, 10000 drag steps,
// wheel deltas of 1000 either way); a line past them is a parse error.
#include <optional>
#include <string>
#include <vector>

namespace rt {

class HeadlessHost;

struct ScriptCommand {
    enum class Op {
        Wait, Frames, Move, Down, Up, Click, Drag, Wheel, Leave, Key, KeyDown, KeyUp, Type, Tap,
        Screenshot, Resize, FullScreen, Rotate, Activate, Deactivate, Close, Press, WaitFor, Absent, RealTime
    };
    Op op = Op::Wait;
    int line = 0;
    std::vector<double> numbers;  // coordinates, counts, sizes
    std::string text;             // typed text, file name, orientation, object path
    unsigned keyCode = 0;
    bool ctrl = false, shift = false, alt = false;
    bool right = false;  // right button
    bool on = false;     // fullscreen on
};

class HostScript {
public:
    // Parses a whole script; on the first bad line returns nothing and sets
    // *error to "NAME:LINE: what is wrong".
    static std::optional<HostScript> parse(const std::string& text, std::string* error,
                                           const std::string& name = "script");
    // Reads and parses the file; a missing or unreadable file, or a folder,
    // is an error ("cannot read the script PATH...").
    static std::optional<HostScript> load(const std::string& path, std::string* error);

    const std::vector<ScriptCommand>& commands() const { return commands_; }
    const std::string& name() const { return name_; }

    // Runs every command against the host. A command that fails (a
    // screenshot that cannot be written) stops the run: false and *error
    // naming the line. `close` ends the run early, successfully.
    bool run(HeadlessHost& host, std::string* error = nullptr) const;

private:
    std::string name_;
    std::vector<ScriptCommand> commands_;
};

}  // namespace rt
