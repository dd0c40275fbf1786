/*
 * Checks the text scripts that drive a headless host, first how they parse and then what they do
 * when run. The parse tests hand text or a path to HostScript and look at the commands, or at an
 * error message that names the source and the line. The run tests share a fixture that parses a
 * script and plays it on a HeadlessHost, while a Recorder notes the stage's events and a manual
 * clock keeps game time apart from real time. Objects that a script looks up by name are put on
 * the stage before it starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "Recorder.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/services/NativeApplication.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostScript.h"
#include "platform/services/Socket.h"
#include "../services/Loopback.h"

using namespace rt;
namespace fs = std::filesystem;

// Comment lines and blank lines yield no command, so index 0 below is the wait on the third line
// of text. The indexes follow the order of the script: adding a command in the middle shifts all
// the checks after it, while one added at the end only changes the count.
TEST(HostScript, ParsesEveryCommand) {
    std::string error;
    auto s = HostScript::parse(
        "# a comment\n"
        "\n"
        "wait 500\n"
        "frames 10\r\n"
        "  move 1 2\n"
        "down 3 4\n"
        "up 3 4 right\n"
        "click -5 6.5\n"
        "drag 1 2 3 4\n"
        "drag 1 2 3 4 7\n"
        "wheel 10 10 -3\n"
        "leave\n"
        "key ENTER\n"
        "key s ctrl shift\n"
        "keydown LEFT alt\n"
        "keyup 37\n"
        "type  hello world \n"
        "tap 5 5\n"
        "screenshot out/a.png\n"
        "resize 800 600\n"
        "fullscreen on\n"
        "rotate rotatedLeft\n"
        "activate\n"
        "deactivate\n"
        "close\n"
        "press dialog/ok_mBtn\n"
        "waitfor ok_mBtn 2000\n"
        "press namemBtn 2\n"
        "absent gotaName\n"
        "realtime 1500\n"
        "realtime 2000 sysMsg/ok_mBtn\n",
        &error);
    // Has to stop the test here, because the checks below dereference the result.
    ASSERT_TRUE(s) << error;
    using Op = ScriptCommand::Op;
    const auto& c = s->commands();
    ASSERT_EQ(c.size(), 29u);
    EXPECT_EQ(c[27].op, Op::RealTime);
    EXPECT_EQ(c[27].numbers, (std::vector<double>{1500}));
    EXPECT_EQ(c[27].text, "");
    EXPECT_EQ(c[28].text, "sysMsg/ok_mBtn");
    EXPECT_EQ(c[23].op, Op::Press);
    EXPECT_EQ(c[23].text, "dialog/ok_mBtn");
    EXPECT_EQ(c[24].op, Op::WaitFor);
    EXPECT_EQ(c[24].numbers, (std::vector<double>{2000}));
    EXPECT_EQ(c[25].numbers, (std::vector<double>{2}));
    EXPECT_EQ(c[26].op, Op::Absent);
    EXPECT_EQ(c[0].op, Op::Wait);
    // Line numbers count from 1 and include the comment and the blank line before this command, so
    // that an error points at the line an editor shows.
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[0].numbers, (std::vector<double>{500}));
    EXPECT_EQ(c[2].line, 5);
    EXPECT_EQ(c[4].op, Op::Up);
    EXPECT_TRUE(c[4].right);
    EXPECT_EQ(c[5].numbers, (std::vector<double>{-5, 6.5}));
    EXPECT_EQ(c[6].numbers.size(), 4u);
    EXPECT_EQ(c[7].numbers.size(), 5u);
    EXPECT_EQ(c[10].keyCode, 13u);
    EXPECT_TRUE(c[11].ctrl && c[11].shift && !c[11].alt);
    // The script has a lower-case s, yet the code is 83, that of the capital: a key code names the
    // key, and shift travels separately as a flag.
    EXPECT_EQ(c[11].keyCode, 83u);
    EXPECT_TRUE(c[12].alt);
    // A key may also be given as a number, which is then taken as the code itself.
    EXPECT_EQ(c[13].keyCode, 37u);
    EXPECT_EQ(c[14].text, " hello world ");  // as written after one blank
    EXPECT_EQ(c[16].text, "out/a.png");
    EXPECT_TRUE(c[18].on);
    EXPECT_EQ(c[19].text, "rotatedLeft");
    EXPECT_EQ(c[22].op, Op::Close);
}

// Each case holds a script and the start of the message it must give. In the second case the fault
// is in the third line of text, with a blank line before it that still counts.
TEST(HostScript, BadLinesAreNamed) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"clik 1 2", "t.txt:1: unknown command 'clik'"},
        {"wait 10\n\nclick 1", "t.txt:3: click wants 2 numbers"},
        {"move 1 2 3", "t.txt:1: move wants 2 numbers"},
        {"drag 1 2 3", "t.txt:1: drag wants 4 or 5 numbers"},
        {"drag 1 2 3 4 0", "t.txt:1: drag steps"},
        {"move x 2", "t.txt:1: 'x' is not a number"},
        {"move 1 nan", "t.txt:1: 'nan' is not a number"},
        {"wait -1", "t.txt:1: wait wants 0 or more"},
        {"frames 2.5", "t.txt:1: frames wants a whole count"},
        // Counts past their ceilings would overflow the integers they become.
        {"frames 1e10", "t.txt:1: frames wants a whole count from 0 to 1000000"},
        {"wait 1e300", "t.txt:1: wait wants 0 or more milliseconds, at most 86400000"},
        {"drag 1 2 3 4 1e12", "t.txt:1: drag steps must be a whole number from 1 to 10000"},
        {"wheel 1 2 1e12", "t.txt:1: wheel delta must be a whole number from -1000 to 1000"},
        {"wheel 1 2 -3.5", "t.txt:1: wheel delta must be a whole number"},
        {"resize 0 100", "t.txt:1: resize wants whole sizes"},
        {"resize 100 90000", "t.txt:1: resize wants whole sizes"},
        {"key", "t.txt:1: key needs a key name or code"},
        {"key NOPE", "t.txt:1: unknown key 'NOPE'"},
        {"key A meta", "t.txt:1: unknown modifier 'meta'"},
        {"type", "t.txt:1: type needs some text"},
        {"screenshot", "t.txt:1: screenshot needs one file name"},
        {"screenshot a b", "t.txt:1: screenshot needs one file name"},
        {"fullscreen maybe", "t.txt:1: fullscreen wants on or off"},
        {"rotate sideways", "t.txt:1: rotate wants"},
        {"leave now", "t.txt:1: leave takes nothing after it"},
        {"click 1 2 left", "t.txt:1: click wants 2 numbers"},
        {"press", "t.txt:1: press needs one object path"},
        {"press a b", "t.txt:1: press counts its objects as a whole number from 1"},
        {"press a 0", "t.txt:1: press counts its objects"},
        {"press a 1 2", "t.txt:1: press needs one object path"},
        {"absent", "t.txt:1: absent needs one object path"},
        {"waitfor ok_mBtn", "t.txt:1: waitfor needs an object path and a time"},
        {"waitfor ok_mBtn soon", "t.txt:1: waitfor wants whole milliseconds"},
        {"waitfor ok_mBtn 1e300", "t.txt:1: waitfor wants whole milliseconds"},
        {"realtime", "t.txt:1: realtime needs a time in milliseconds"},
        {"realtime soon", "t.txt:1: realtime wants whole milliseconds"},
        {"realtime 600001", "t.txt:1: realtime wants whole milliseconds from 0 to 600000"},
        {"realtime 10 a b", "t.txt:1: realtime needs a time in milliseconds"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The third argument is the name that the message puts before the line number.
        EXPECT_FALSE(HostScript::parse(c.text, &error, "t.txt")) << c.text;
        // Finding the text at position 0 makes this a prefix test, so a case may leave out the end
        // of a long message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    }
    // The ceilings themselves are good counts.
    std::string error;
    // These are the largest values of wait, frames and drag steps and the lowest wheel delta, so a
    // limit that shut out its own end would show here.
    EXPECT_TRUE(HostScript::parse("wait 86400000\nframes 1000000\ndrag 1 2 3 4 10000\nwheel 1 2 -1000\n", &error,
                                  "t.txt"))
        << error;
}

TEST(HostScript, EveryKindOfWhiteSpaceIsBlankAndSeparatesWords) {
    // Lines of \v, \f or \r alone (a CRLF file with "\r\r\n") are blank
    // lines; between words they separate like a blank.
    using Op = ScriptCommand::Op;
    // The entry "\v" has no line end, so it becomes leading white space of the command after it
    // instead of a line of its own. The last entry checks that a comment may stand behind such
    // white space.
    const char* blanks[] = {"\v\n", "\f\n", "\r\r\n", " \t\v\f\r\n", "\v", "\v# note\n"};
    for (const char* blank : blanks) {
        std::string error;
        // The blank goes in front of both commands, and \v and \f part the words of the first.
        // With "\v" the text is "\vmove\v1\f2\r\r\n\v\vwait 5\n", which must still give two
        // commands.
        auto s = HostScript::parse(std::string(blank) + "move\v1\f2\r\r\n" + blank + "\vwait 5\n", &error);
        ASSERT_TRUE(s) << testing::PrintToString(blank) << ": " << error;
        ASSERT_EQ(s->commands().size(), 2u) << testing::PrintToString(blank);
        EXPECT_EQ(s->commands()[0].op, Op::Move);
        EXPECT_EQ(s->commands()[0].numbers, (std::vector<double>{1, 2}));
        EXPECT_EQ(s->commands()[1].op, Op::Wait);
        EXPECT_EQ(s->commands()[1].numbers, (std::vector<double>{5}));
    }
}

TEST(HostScript, AMissingFileOrAFolderIsAnError) {
    std::string error;
    EXPECT_FALSE(HostScript::load("/nonexistent/script.txt", &error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos);

    // A folder would otherwise read as an empty script that succeeds.
    const fs::path folder = fs::temp_directory_path() / ("hostscript-folder-" + std::to_string(::getpid()));
    // The process id in the name keeps test programs running at the same time from removing each
    // other's folder.
    fs::create_directories(folder);
    // Emptied so that the message checked below can only come from the second load.
    error.clear();
    EXPECT_FALSE(HostScript::load(folder.string(), &error));
    EXPECT_NE(error.find(folder.string() + ": it is a folder"), std::string::npos) << error;
    fs::remove(folder);
}

// Runs scripts against a fresh runtime in each test. The host is constructed from the runtime, so
// rt has to be declared before it.
struct HostScriptRun : testing::Test {
    Runtime rt{std::make_unique<ManualClock>()};
    HeadlessHost host{rt};
    Recorder rec;
    void SetUp() override {
        // Only these types are recorded. Others that a script may cause, such as key up, never
        // appear in the expected lists.
        rec.listen(rt.stage(), {ev::MOUSE_DOWN, ev::MOUSE_UP, ev::CLICK, ev::KEY_DOWN, ev::TEXT_INPUT,
                                ev::FULL_SCREEN, ev::ORIENTATION_CHANGE});
    }
    // Parses and runs a script, returning whether both worked. A parse error also fails the test
    // on its own, so a test that expects false cannot pass by a mistyped script. The error
    // argument receives only what goes wrong during the run.
    bool run(const std::string& text, std::string* error = nullptr) {
        std::string parseError;
        auto s = HostScript::parse(text, &parseError, "run.txt");
        EXPECT_TRUE(s) << parseError;
        return s && s->run(host, error);
    }
};

TEST_F(HostScriptRun, DrivesTheHost) {
    rt.stage().setSupportsOrientationChange(true);
    rt.stage().setAutoOrients(true);
    // Time and frames are compared as differences, so the test does not depend on where the
    // runtime starts counting.
    const int64_t t0 = rt.now();
    const uint64_t f0 = rt.frameCount();
    ASSERT_TRUE(run("wait 250\nclick 10 20\nkey A shift\ntype z\nfullscreen on\nrotate rotatedRight\nframes 3\n"));
    // 250 ms at 30 frames a second is 7 or 8 frames, then 3 more.
    EXPECT_GE(rt.now() - t0, 250);
    // That makes 10 or 11 frames; the upper bound leaves one to spare.
    EXPECT_GE(rt.frameCount() - f0, 10u);
    EXPECT_LE(rt.frameCount() - f0, 12u);
    // Key lines show key code and character code. The key command gives a keyDown alone, while
    // type gives a keyDown and then the text: z is key 90 with character 122.
    std::vector<std::string> want = {
        "mouseDown 10,20", "mouseUp 10,20", "click 10,20", "keyDown 65/65 shift",
        "keyDown 90/122", "textInput 'z'", "fullScreen", "orientationChange",
    };
    EXPECT_EQ(rec.lines, want);
    EXPECT_EQ(rt.stage().orientation(), Orientation::RotatedRight);
}

TEST_F(HostScriptRun, ResizeAndScreenshot) {
    fs::path png = fs::path(testing::TempDir()) / "script_shot.png";
    // A picture left by an earlier run would let the check for the file pass without a new one
    // being written.
    fs::remove(png);
    ASSERT_TRUE(run("resize 380 270\nscreenshot " + png.string() + "\n"));
    ASSERT_TRUE(fs::exists(png));
    std::ifstream f(png, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    // Decoding the file proves that it is a real picture and gives the size to compare with the
    // resize.
    auto pic = decodePicture(bytes.data(), bytes.size());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width(), 380);
    EXPECT_EQ(pic->height(), 270);
}

TEST_F(HostScriptRun, AFailedScreenshotStopsTheRunAndNamesTheLine) {
    std::string error;
    EXPECT_FALSE(run("wait 1\nscreenshot /nonexistent-dir/a.png\nclick 5 5\n", &error));
    // Only the script name and line are compared; the wording after them is left open.
    EXPECT_EQ(error.rfind("run.txt:2: ", 0), 0u) << error;
    EXPECT_TRUE(rec.lines.empty());  // the click after it never ran
}

TEST_F(HostScriptRun, CloseEndsTheScript) {
    // Ending early by close counts as success, so run returns true although the click is left
    // over.
    ASSERT_TRUE(run("close\nclick 5 5\n"));
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_TRUE(rec.lines.empty());
}

// A named object: a 20 x 10 box at (x, y), inside an optional parent.
std::shared_ptr<Sprite> box(Container& parent, const std::string& name, double x, double y) {
    auto b = std::make_shared<Sprite>();
    b->setName(name);
    b->graphics().beginFill(0xFF0000);
    // The rectangle starts at the object's own origin, so its middle lies at (x + 10, y + 5) in
    // the parent. The expected click positions below rest on this.
    b->graphics().drawRect(0, 0, 20, 10);
    b->setPosition(x, y);
    parent.addChild(b);
    return b;
}

TEST_F(HostScriptRun, PressClicksTheMiddleOfTheFrontmostShownObjectOnThePath) {
    auto dialog = std::make_shared<Sprite>();
    dialog->setName("dialog");
    dialog->setPosition(100, 50);
    rt.stage().addChild(dialog);
    box(*dialog, "ok_mBtn", 10, 20);            // in the dialog: its middle at (120, 75)
    box(rt.stage(), "ok_mBtn", 300, 300);       // another, outside the dialog
    auto hidden = box(*dialog, "ok_mBtn", 200, 200);  // in front, but hidden
    // If hidden objects counted, this one would be pressed at (310, 255), as it was added last to
    // the dialog.
    hidden->setVisible(false);
    ASSERT_TRUE(run("press dialog/ok_mBtn\n"));
    ASSERT_FALSE(rec.lines.empty());
    // Positions add up through the parents: 100 + 10 + 10 across and 50 + 20 + 5 down.
    EXPECT_EQ(rec.lines[0], "mouseDown 120,75");
    // Without a path, the frontmost shown one anywhere: the stage's own,
    // added after the dialog.
    rec.lines.clear();
    ASSERT_TRUE(run("press ok_mBtn\n"));
    ASSERT_FALSE(rec.lines.empty());
    EXPECT_EQ(rec.lines[0], "mouseDown 310,305");
    // The second of them in drawing order: the dialog's (the hidden one
    // does not count), then the stage's.
    rec.lines.clear();
    ASSERT_TRUE(run("press ok_mBtn 1\npress ok_mBtn 2\n"));
    // Each press leaves three lines, mouseDown, mouseUp and click, so the second press starts at
    // index 3.
    ASSERT_EQ(rec.lines.size(), 6u);
    EXPECT_EQ(rec.lines[0], "mouseDown 120,75");
    EXPECT_EQ(rec.lines[3], "mouseDown 310,305");
    std::string error;
    EXPECT_FALSE(run("press ok_mBtn 3\n", &error));
    EXPECT_EQ(error, "run.txt:1: nothing named ok_mBtn (number 3) shows");
    // Nothing of that name shows: the run stops and names the line; absent
    // holds.
    dialog->setVisible(false);
    // The button's own visible flag is still true; it does not show because its parent is hidden.
    EXPECT_FALSE(run("wait 1\npress dialog/ok_mBtn\n", &error));
    EXPECT_EQ(error, "run.txt:2: nothing named dialog/ok_mBtn shows");
    EXPECT_TRUE(run("absent dialog/ok_mBtn\n"));
    // The stage's own button of that name still shows, so absent without the dialog in its path
    // fails.
    EXPECT_FALSE(run("absent ok_mBtn\n", &error));
    EXPECT_EQ(error, "run.txt:1: ok_mBtn shows");
}

TEST_F(HostScriptRun, WaitForAdvancesTheClockUntilTheObjectShows) {
    auto later = box(rt.stage(), "later_mc", 0, 0);
    later->setVisible(false);
    // This timer follows the game clock, which stands still until the script moves it, so the
    // object can only appear while waitfor is running.
    IntervalTimer reveal(700, 1);
    reveal.onTick = [&] { later->setVisible(true); };
    reveal.start();
    const int64_t t0 = rt.now();
    ASSERT_TRUE(run("waitfor later_mc 5000\n"));
    EXPECT_GE(rt.now() - t0, 700);
    // A frame at 30 a second lasts about 33 ms, so there is room for the frame in which the object
    // appears, but not for waiting out the 5000 ms.
    EXPECT_LT(rt.now() - t0, 800) << "no longer than it takes";
    std::string error;
    EXPECT_FALSE(run("waitfor never_mc 300\n", &error));
    EXPECT_EQ(error, "run.txt:1: nothing named never_mc showed within 300 ms");
}

TEST_F(HostScriptRun, RealTimeLetsTheSocketsWorkWhileTheGameClockStands) {
    int port = 0;
    const int listener = svctest::listenLoopback(port);
    auto up = box(rt.stage(), "up_mc", 0, 0);
    up->setVisible(false);
    Socket socket;
    // Listening starts before connect is called, so the event cannot be missed.
    auto onConnect = socket.listen(ev::CONNECT, [&](Event&) { up->setVisible(true); });
    socket.connect("127.0.0.1", port);
    bool timerFired = false;
    // Due after only 10 ms of game time, this timer would give away even a small step of the game
    // clock.
    IntervalTimer game(10, 1);
    game.onTick = [&] { timerFired = true; };
    game.start();
    const int64_t t0 = rt.now();
    const uint64_t f0 = rt.frameCount();
    ASSERT_TRUE(run("realtime 5000 up_mc\n"));
    EXPECT_TRUE(socket.connected());
    EXPECT_EQ(rt.now(), t0) << "the game clock stands";
    EXPECT_FALSE(timerFired);
    EXPECT_LE(rt.frameCount() - f0, 1u);
    // Without a path all of the time passes; a path that never shows is an error.
    const auto real0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(run("realtime 40\n"));
    // Measured with the system's steady clock, since the game clock does not move here.
    EXPECT_GE(std::chrono::steady_clock::now() - real0, std::chrono::milliseconds(40));
    std::string error;
    EXPECT_FALSE(run("realtime 30 never_mc\n", &error));
    EXPECT_EQ(error, "run.txt:1: nothing named never_mc showed within 30 ms of real time");
    EXPECT_EQ(rt.now(), t0);
    ::close(listener);
}

TEST_F(HostScriptRun, TheRunEndsOnceTheGameAsksToExit) {
    auto quitter = box(rt.stage(), "quit_mBtn", 0, 0);
    // The exit is asked for inside the click handler, in the middle of the press command.
    auto sub = quitter->listen(ev::CLICK, [](Event&) { NativeApplication::instance().exit(); });
    ASSERT_TRUE(run("press quit_mBtn\nclick 5 5\n"));
    EXPECT_TRUE(rt.quitRequested());
    // The press itself has left events in the record, so the test looks for the second click's
    // position instead of an empty list.
    EXPECT_EQ(std::count(rec.lines.begin(), rec.lines.end(), "mouseDown 5,5"), 0) << "nothing ran after it";
}
