// The farm as a player sees it, through the game binary run headless over a
// store an earlier run prepared: the pool screen and the village at several
// farm sizes with the map dragged to its four corners, the first kept pig's
// introduction, and a kept pig that completes the Rec Center bringing its
// dialog and the fountain of sparks. On the computer, a phone, the dual
// screen and in German. HOGPILE_E2E_SHOTS=FOLDER keeps the screenshots.
#include "HeadlessRun.h"
#include "ScriptSteps.h"

using namespace e2e;

namespace {

struct Edition {
    const char* name;
    const char* profile;
    const char* language;
};

constexpr Edition kEditions[] = {{"desktop", "desktop", "en"},
                                 {"phone", "android-phone", "en"},
                                 {"dual", "dual-screen", "en"},
                                 {"german", "desktop", "de"}};

// The player screen, come after the splash pictures.
std::string toThePlayerScreen() { return "wait 6300\nwaitfor myFarm_mBtn 10000\nwait 500\n"; }

// The round's dialogs by edition: the phone forms, the winner dialog's
// language form.
bool phoneOf(const Edition& e) { return std::string(e.profile) == "android-phone"; }
std::string dealerOf(const Edition& e) { return phoneOf(e) ? "playDealerPH" : "playDealer"; }
std::string roundDialogOf(const Edition& e) { return phoneOf(e) ? "eorNestPH" : "eorNest"; }
std::string winnerOf(const Edition& e) {
    return std::string("winnerNest") + (std::string(e.language) == "en" ? "" : "LOC") + (phoneOf(e) ? "PH" : "");
}

// A resumed game's last round played to its end and missed: the pig is kept,
// and the keeper dialog, then the winner dialog, come.
std::string toTheWinnerDialog(const Edition& e) {
    return "waitfor resume_mBtn 10000\npress resume_mBtn\n" + throughTheCurtain() + place(56) + "waitfor " +
           dealerOf(e) + "/ok_mBtn 100000\nwait 1500\npress " + dealerOf(e) + "/ok_mBtn\nwaitfor " +
           roundDialogOf(e) + "/ok_mBtn 60000\nwait 1500\npress " + roundDialogOf(e) + "/ok_mBtn\nwaitfor " +
           winnerOf(e) + "/farm_mBtn 5000\nwait 2500\n";
}

// Five drags of the map one way: from the middle of the view by (dx, dy)
// each, well away from the bar, so the map ends at its limit.
std::string dragged(int dx, int dy) {
    std::string s;
    const int x0 = 380 - dx / 2, y0 = 260 - dy / 2;
    for (int i = 0; i < 6; ++i)
        s += "drag " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x0 + dx) + " " +
             std::to_string(y0 + dy) + " 6\nwait 100\n";
    return s + "wait 300\n";
}

class FarmJourney : public HeadlessGame, public testing::WithParamInterface<Edition> {
protected:
    // A fresh store whose player Al has the farm (and, with a round, a game
    // left before it), in the edition's language.
    void prepare(const Edition& e, int pigs, int round = -1) {
        fs::remove_all(dir / "storage");
        if (std::string(e.language) != "en") {
            RunResult lang = runBinary(kStoreSetup, std::string("language ") + e.language);
            ASSERT_EQ(lang.code, 0) << lang.err;
        }
        std::string args = "farm Al " + std::to_string(pigs) + " 120";
        if (round >= 0) args += " " + std::to_string(round);
        RunResult setup = runBinary(kStoreSetup, args);
        ASSERT_EQ(setup.code, 0) << setup.err;
    }
    // Runs the script in the edition and gives its screenshots by name; the
    // run ends well, and the farm never names art it lacks.
    std::map<std::string, std::shared_ptr<rt::PixelBuffer>> shotsOf(const Edition& e, const std::string& text,
                                                                     const std::string& prefix,
                                                                     const std::vector<std::string>& names) {
        const std::string name = prefix + "script.txt";
        script(text, name);
        RunResult r = run("--headless --seed 4 --profile " + std::string(e.profile) + " --script " + name, e.language);
        EXPECT_EQ(r.code, 0) << r.err;
        if (r.code != 0) return {};
        EXPECT_EQ(r.err.find("farm: the art lacks"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("farm: the art lacks"), std::string::npos) << r.out;
        return pictures(names);
    }
    static rt::IRect whole(const rt::PixelBuffer& p) { return {0, 0, p.width(), p.height()}; }
};

}  // namespace

// The pool at 0, 1, 5, 27, 100 and 400 pigs; the village at all but 0, and
// dragged to each corner. From ten pigs on the farm opens on the village,
// whose bar goes to the pool and back. More pigs show more places; each
// corner shows another part of the map; the village is not the pool.
// (The pool has 27 places: past 27 only its sign's numbers change.)
TEST_P(FarmJourney, PoolAndVillageAtEachSizeAndTheMapDraggedToItsCorners) {
    const Edition& e = GetParam();
    std::shared_ptr<rt::PixelBuffer> lastPool;
    for (int pigs : {0, 1, 5, 27, 100, 400}) {
        SCOPED_TRACE(pigs);
        prepare(e, pigs);
        const std::string p = std::string(e.name) + "-" + std::to_string(pigs) + "-";
        const bool villageFirst = pigs >= 10;
        const std::string first = p + (villageFirst ? "village" : "pool"), second = p + (villageFirst ? "pool" : "village");
        const std::string toggle = "press seeWhole_mBtn\nwait 2500\nmove 5 5\n";
        std::string text = toThePlayerScreen() + "press myFarm_mBtn\nwaitfor seeWhole_mBtn 5000\nwait 2500\n" +
                           "move 5 5\nscreenshot " + first + ".png\n";
        std::vector<std::string> names = {first};
        const std::pair<const char*, std::pair<int, int>> corners[] = {
            {"top-left", {300, 200}}, {"top-right", {-300, 0}}, {"bottom-right", {0, -200}}, {"bottom-left", {300, 0}}};
        if (pigs > 0) {
            text += toggle + "screenshot " + second + ".png\n";
            names.push_back(second);
            if (villageFirst) text += toggle;
            for (auto& [corner, step] : corners) {
                text += dragged(step.first, step.second) + "move 5 5\nscreenshot " + p + corner + ".png\n";
                names.push_back(p + corner);
            }
        }
        const auto shots = shotsOf(e, text, p, names);
        ASSERT_EQ(shots.size(), names.size());
        const rt::PixelBuffer& pool = *shots.at(p + "pool");
        if (lastPool && pigs <= 27) {  // the pool has 27 places
            EXPECT_GT(differing(pool, *lastPool, whole(pool)), pool.width() * pool.height() / 200)
                << "more pigs in the pool";
        }
        lastPool = shots.at(p + "pool");
        if (pigs == 0) continue;
        const rt::PixelBuffer& village = *shots.at(p + "village");
        EXPECT_GT(differing(village, pool, whole(pool)), pool.width() * pool.height() / 3) << "the village";
        std::string before = p + "village";
        for (auto& corner : corners) {
            const std::string now = p + corner.first;
            EXPECT_GT(differing(*shots.at(now), *shots.at(before), whole(village)), village.width() * village.height() / 4)
                << now << ": the map moved";
            before = now;
        }
    }
}

// The first kept pig (on a new farm) brings the introduction: three steps,
// each its own Continue, then the pool with its bar.
TEST_P(FarmJourney, TheFirstKeptPigsIntroductionInThreeSteps) {
    const Edition& e = GetParam();
    prepare(e, 0, 4);
    const std::string p = std::string(e.name) + "-intro-";
    std::string text = "wait 6300\n" + toTheWinnerDialog(e) + "press " + winnerOf(e) + "/farm_mBtn\n" +
                       "waitfor poolMsg_mc/continue_mBtn 5000\nwait 1500\nmove 5 5\nscreenshot " + p + "1.png\n";
    for (int step = 2; step <= 4; ++step)
        text += "press poolMsg_mc/continue_mBtn\nwait 1500\nmove 5 5\nscreenshot " + p + std::to_string(step) +
                ".png\n";
    text += "absent poolMsg_mc\n";
    const auto shots = shotsOf(e, text, p, {p + "1", p + "2", p + "3", p + "4"});
    ASSERT_EQ(shots.size(), 4u);
    for (int step = 2; step <= 4; ++step) {
        const rt::PixelBuffer& now = *shots.at(p + std::to_string(step));
        const rt::PixelBuffer& before = *shots.at(p + std::to_string(step - 1));
        EXPECT_GT(differing(now, before, whole(now)), now.width() * now.height() / 200) << "step " << step;
    }
}

// Nine pigs and a game left before its last round: the kept tenth pig
// completes the Rec Center. The winner dialog offers Continue; it opens the
// village without the Rec Center and its dialog "fd1"; on a computer closing
// it raises the Rec Center in a fountain of sparks (frames 5, 20 and 60).
TEST_P(FarmJourney, AKeptPigCompletesTheRecCenterAndTheFountainRaisesIt) {
    const Edition& e = GetParam();
    prepare(e, 9, 4);
    const std::string p = std::string(e.name) + "-reveal-";
    const bool fountain = std::string(e.profile) == "desktop";
    std::string text = "wait 6300\n" + toTheWinnerDialog(e) + "move 5 5\nscreenshot " + p + "continue.png\n" +
                       "press " + winnerOf(e) + "/farm_mBtn\nwaitfor action_mBtn 5000\nwait 1500\nmove 5 5\nscreenshot " +
                       p + "fd1.png\n";
    std::vector<std::string> names = {p + "continue", p + "fd1"};
    if (fountain) {
        text += "press action_mBtn\nframes 5\nscreenshot " + p + "fountain5.png\nframes 15\nscreenshot " + p +
                "fountain20.png\nframes 40\nscreenshot " + p + "fountain60.png\n";
        for (const char* f : {"fountain5", "fountain20", "fountain60"}) names.push_back(p + f);
    }
    const auto shots = shotsOf(e, text, p, names);
    ASSERT_EQ(shots.size(), names.size());
    const rt::PixelBuffer& dialog = *shots.at(p + "fd1");
    EXPECT_GT(differing(dialog, *shots.at(p + "continue"), whole(dialog)), dialog.width() * dialog.height() / 4)
        << "the village and its dialog over the winner dialog";
    if (!fountain) return;
    const rt::PixelBuffer& f5 = *shots.at(p + "fountain5");
    const rt::PixelBuffer& f20 = *shots.at(p + "fountain20");
    const rt::PixelBuffer& f60 = *shots.at(p + "fountain60");
    EXPECT_GT(differing(f5, dialog, whole(f5)), f5.width() * f5.height() / 20) << "the dialog goes";
    EXPECT_GT(differing(f20, f5, whole(f5)), 500) << "the sparks rise";
    EXPECT_GT(differing(f60, f20, whole(f5)), 500) << "and go on rising";
}

// ---- what stands behind the winner dialog
// The winner dialog leaves the screen's edges free (on the dual screen
// wide bands all round): there the player sees the play screen the game
// ended on, on every edition, as on the computer; never a blank screen.
// Touch devices hide the live board under the dialog, so it is a picture.
namespace {
// The share of a band along the screen's four edges that is plain white,
// the stage's own colour: what shows where no dialog reaches.
double whiteAtTheEdges(const rt::PixelBuffer& p, int band) {
    long white = 0, all = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            if (x >= band && x < p.width() - band && y >= band && y < p.height() - band) continue;
            ++all;
            white += (p.getPixel32(x, y) & 0xFFFFFF) == 0xFFFFFF;
        }
    return static_cast<double>(white) / static_cast<double>(all);
}
}  // namespace

TEST_P(FarmJourney, TheWinnerDialogStandsOverThePlayScreen) {
    const Edition& e = GetParam();
    prepare(e, 20, 4);
    const std::string p = std::string(e.name) + "-behind-";
    const std::string text = "wait 6300\n" + toTheWinnerDialog(e) + "move 5 5\nscreenshot " + p + "winner.png\n";
    const auto shots = shotsOf(e, text, p, {p + "winner"});
    ASSERT_EQ(shots.size(), 1u);
    const rt::PixelBuffer& shot = *shots.at(p + "winner");
    EXPECT_TRUE(panelNear(shot, shot.width() / 2, shot.height() / 2 - 60)) << "the dialog is up";
    EXPECT_LT(whiteAtTheEdges(shot, 12), 0.1) << "the play screen around the dialog, not a blank stage";
}

INSTANTIATE_TEST_SUITE_P(Editions, FarmJourney, testing::ValuesIn(kEditions),
                         [](const testing::TestParamInfo<Edition>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the village's corners on every device
// The village dragged all the way to each corner its drag allows, on every
// device profile the game knows: the whole screen shows the map (no black
// where the map's picture ends), the header and the bar stand still over
// it, and the bar stands on the screen's bottom edge (on the dual screen
// too, not across the middle of the map).

namespace {

constexpr Edition kDevices[] = {{"desktop", "desktop", "en"},          {"phone", "android-phone", "en"},
                                {"tablet", "android-tablet", "en"},    {"iphone", "iphone", "en"},
                                {"ipad", "ipad", "en"},                {"dual", "dual-screen", "en"}};

class FarmVillageCorners : public FarmJourney {};

// Twelve drags one way from the middle of the view, far past any limit.
std::string draggedAllTheWay(int dx, int dy) {
    std::string s;
    const int x0 = 380 - dx / 2, y0 = 260 - dy / 2;
    for (int i = 0; i < 12; ++i)
        s += "drag " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x0 + dx) + " " +
             std::to_string(y0 + dy) + " 4\nwait 50\n";
    return s + "wait 300\n";
}

// Pixels where nothing is drawn: black, the colour behind the map's picture.
int blackPixels(const rt::PixelBuffer& p) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const uint32_t c = p.getPixel32(x, y);
            if (((c >> 16) & 0xFF) < 12 && ((c >> 8) & 0xFF) < 12 && (c & 0xFF) < 12) ++n;
        }
    return n;
}

// The bar's wooden plank (#C98B3C) in the rows from y0 to y1.
int plankPixels(const rt::PixelBuffer& p, int y0, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(p.height(), y1); ++y)
        for (int x = 0; x < p.width(); ++x)
            if ((p.getPixel32(x, y) & 0xFFFFFF) == 0xC98B3C) ++n;
    return n;
}

}  // namespace

TEST_P(FarmVillageCorners, TheMapFillsTheScreenAtEveryCornerUnderAStillBarOnTheBottomEdge) {
    const Edition& e = GetParam();
    prepare(e, 100);
    const std::string p = std::string(e.name) + "-corner-";
    std::string text = toThePlayerScreen() + "press myFarm_mBtn\nwaitfor seeWhole_mBtn 5000\nwait 2500\nmove 5 5\n" +
                       "screenshot " + p + "open.png\n";
    std::vector<std::string> names = {p + "open"};
    const std::pair<const char*, std::pair<int, int>> corners[] = {{"top-left", {300, 300}},
                                                                   {"top-right", {-300, 0}},
                                                                   {"bottom-right", {0, -300}},
                                                                   {"bottom-left", {300, 0}}};
    for (auto& [corner, step] : corners) {
        text += draggedAllTheWay(step.first, step.second) + "move 5 5\nscreenshot " + p + corner + ".png\n";
        names.push_back(p + corner);
    }
    const auto shots = shotsOf(e, text, p, names);
    ASSERT_EQ(shots.size(), names.size());
    const rt::PixelBuffer& open = *shots.at(p + "open");
    for (const auto& name : names) {
        const rt::PixelBuffer& shot = *shots.at(name);
        EXPECT_LT(blackPixels(shot), shot.width()) << name << ": the map leaves part of the screen black";
        // The bar's plank lies along the bottom 60 rows of the screen.
        EXPECT_GT(plankPixels(shot, shot.height() - 60, shot.height()), shot.width() * 3) << name << ": the bar";
        if (name != names.front())
            EXPECT_GT(differing(shot, *shots.at(names[&name - &names[0] - 1]), whole(shot)),
                      shot.width() * shot.height() / 4)
                << name << ": the map moved";
    }
    // The bar stands still over the dragged map: the middle of its plank and
    // buttons is the same at every corner (but for a few smoothed pixels of
    // an icon redrawn in a changed region).
    const rt::IRect barArea{120, open.height() - 45, 580, 40};
    for (const auto& name : names)
        EXPECT_LT(differing(*shots.at(name), open, barArea), barArea.width * barArea.height / 100) << name;
}

INSTANTIATE_TEST_SUITE_P(Devices, FarmVillageCorners, testing::ValuesIn(kDevices),
                         [](const testing::TestParamInfo<Edition>& info) { return std::string(info.param.name); });
