// "How to play" through the game binary, run headless from a fresh store:
// the first offline screen's button, every text read and Next pressed, the
// dealer's OK once the box enables it, OK at the last text, and the first
// screen back. Screenshots of each of the 34 steps and of the moments a
// person looks for (a pointer halfway, a card mid-drag, a key down, the
// dealer's box with its button off and on, the fourfold result, the
// return), in English at 760, in German and on a phone.
#include "HeadlessRun.h"

using namespace e2e;

namespace {

struct Edition {
    const char* name;
    std::string args;      // beside --headless, --seed and --script
    std::string language;  // the system's preferred language
    const char* dealerNest;
};

std::string shot(const std::string& p, const std::string& name) { return "screenshot " + p + name + ".png\n"; }
std::string step(const std::string& p, int n) {
    return shot(p, std::string("step") + (n < 10 ? "0" : "") + std::to_string(n));
}
// Next, once it shows, after a moment to read.
std::string readAndNext(const std::string& p, int n) {
    return "waitfor tutorial_mc/next_mBtn 20000\nwait 400\n" + step(p, n) + "press tutorial_mc/next_mBtn\n";
}

std::string tutorialScript(const std::string& p, const Edition& e) {
    std::string s = "move 700 500\nwaitfor howToPlay_mBtn 20000\nwait 300\n" + shot(p, "first");
    s += "press howToPlay_mBtn\n";
    for (int n = 1; n <= 4; ++n) s += readAndNext(p, n);
    // 5-6: a pointer run across two clicks.
    s += "wait 450\n" + shot(p, "pointer-halfway") + step(p, 5) + "wait 1700\n" + step(p, 6);
    s += readAndNext(p, 7);
    // 8: the drag, caught in the middle.
    s += "wait 1050\n" + shot(p, "drag") + step(p, 8);
    s += readAndNext(p, 9);
    s += "wait 300\n" + step(p, 10) + "wait 2000\n" + step(p, 11) + "wait 1800\n" + step(p, 12);
    s += readAndNext(p, 13);
    s += "wait 300\n" + step(p, 14) + "wait 2000\n" + step(p, 15) + "wait 2000\n" + step(p, 16) + "wait 2000\n" +
         step(p, 17);
    s += readAndNext(p, 18);
    // 19-23: the keys, one held down.
    s += "wait 640\n" + shot(p, "key-down") + step(p, 19);
    for (int n = 20; n <= 23; ++n) s += "wait 1300\n" + step(p, n);
    s += readAndNext(p, 24);
    s += "wait 800\n" + step(p, 25);
    s += readAndNext(p, 26);
    s += "wait 800\n" + step(p, 27);
    // 28: the clock's next tick opens the dealer's box, its button off.
    s += "waitfor tutorial_mc/next_mBtn 20000\nwaitfor " + std::string(e.dealerNest) + "/ok_mBtn 5000\nwait 600\n" +
         shot(p, "dealer-off") + step(p, 28) + "press tutorial_mc/next_mBtn\n";
    s += readAndNext(p, 29);
    s += "wait 800\n" + step(p, 30);
    s += readAndNext(p, 31);
    s += readAndNext(p, 32);
    // 33: the button on; the player's click starts the dealer.
    s += "wait 400\n" + shot(p, "dealer-on") + step(p, 33) + "press " + e.dealerNest + "/ok_mBtn\n";
    s += "wait 7000\n" + shot(p, "fourfold");
    s += "waitfor tutorial_mc/next_mBtn 30000\nwait 400\n" + step(p, 34) + "press tutorial_mc/next_mBtn\n";
    s += "wait 1000\n" + shot(p, "return") + "absent tutorial_mc\n";
    return s;
}

TEST_F(HeadlessGame, HowToPlayPlaysItselfToTheEndAndBack) {
    const Edition editions[] = {
        {"en", "", "en", "playDealer"},
        {"de", "lang=de", "de", "playDealer"},
        {"phone", "--profile android-phone", "en", "playDealerPH"},
    };
    for (const Edition& e : editions) {
        SCOPED_TRACE(e.name);
        const std::string p = std::string(e.name) + "-";
        script(tutorialScript(p, e), p + "script.txt");
        RunResult r = run("--headless --seed 7 " + e.args + " --script " + p + "script.txt", e.language);
        ASSERT_EQ(r.code, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
        std::vector<std::string> names = {"first", "pointer-halfway", "drag", "key-down", "dealer-off", "dealer-on",
                                          "fourfold", "return"};
        for (int n = 1; n <= 34; ++n) names.push_back(std::string("step") + (n < 10 ? "0" : "") + std::to_string(n));
        for (auto& n : names) n = p + n;
        auto shots = pictures(names);
        ASSERT_EQ(shots.size(), names.size());
        const rt::PixelBuffer& before = *shots[p + "step04"];
        const rt::IRect whole = before.rect();
        // The pointer flies: the screen halfway differs from the text before.
        EXPECT_GT(differing(before, *shots[p + "pointer-halfway"], whole), 50);
        // The drag, the key and the dealer's box each change the screen.
        EXPECT_GT(differing(*shots[p + "step07"], *shots[p + "drag"], whole), 200);
        EXPECT_GT(differing(*shots[p + "step18"], *shots[p + "key-down"], whole), 200);
        EXPECT_GT(differing(*shots[p + "step27"], *shots[p + "dealer-off"], whole), 2000);
        EXPECT_GT(differing(*shots[p + "dealer-off"], *shots[p + "dealer-on"], whole), 50);
        // Back on the first screen, as it was before the tutorial.
        EXPECT_LT(differing(*shots[p + "first"], *shots[p + "return"], whole), whole.width * whole.height / 20);
        EXPECT_EQ(r.err.find("nothing named"), std::string::npos);
    }
}

}  // namespace
