// Drives the game binary headless: scripted input, screenshots, and the
// way it answers bad command lines and scripts.
#include "HeadlessRun.h"

using namespace e2e;

TEST_F(HeadlessGame, StartsOfflineFromAFreshStorageFolderAndGreetsThePlayer) {
    RunResult r = run(std::string("--headless ") + kPastTheSplash + " --screenshot en.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("could not be loaded"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("main art hogpile.reel"), std::string::npos) << r.err;
    auto en = picture("en.png");
    ASSERT_TRUE(en);
    EXPECT_EQ(en->width(), 760);
    EXPECT_EQ(en->height(), 540);
    EXPECT_TRUE(panelNear(*en, 380, 300));
    EXPECT_GT(inkWidth(*en, kHeadingBand), 100) << "the greeting";
}

TEST_F(HeadlessGame, AGermanSystemGetsTheGermanGreeting) {
    RunResult en = run(std::string("--headless ") + kPastTheSplash + " --screenshot en.png", "en");
    RunResult de = run(std::string("--headless ") + kPastTheSplash + " --screenshot de.png", "de");
    ASSERT_EQ(en.code, 0) << en.err;
    ASSERT_EQ(de.code, 0) << de.err;
    EXPECT_NE(en.err.find("loading the strings hp.en.txt"), std::string::npos) << en.err;
    EXPECT_NE(de.err.find("loading the strings hp.de.txt"), std::string::npos) << de.err;
    auto enShot = picture("en.png"), deShot = picture("de.png");
    ASSERT_TRUE(enShot && deShot);
    // "Willkommen, Farmer!" is wider than "Welcome, Farmer!".
    EXPECT_GT(inkWidth(*deShot, kHeadingBand), inkWidth(*enShot, kHeadingBand) + 10);
    EXPECT_GT(inkWidth(*enShot, kHeadingBand), 100);
}

TEST_F(HeadlessGame, ALanguagePickedInOneRunIsTheLanguageOfTheNext) {
    RunResult pick = runBinary(kStoreSetup, "language es");
    ASSERT_EQ(pick.code, 0) << pick.err;
    // The next run, on an English system, speaks Spanish.
    RunResult next = run(std::string("--headless ") + kPastTheSplash + " --screenshot es.png", "en");
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_NE(next.err.find("loading the strings hp.es.txt"), std::string::npos) << next.err;
    auto es = picture("es.png");
    ASSERT_TRUE(es);
    EXPECT_TRUE(panelNear(*es, 380, 300));
}

TEST_F(HeadlessGame, ScriptedRunsAndSeedsKeepWorking) {
    script(
        "frames 30\n"
        "screenshot a.png\n"
        "click 380 270\n"
        "key 27\n"
        "frames 5\n"
        "screenshot b.png\n");
    RunResult r = run("--headless --seed 7 --script script.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    auto a = picture("a.png"), b = picture("b.png");
    ASSERT_TRUE(a && b);
    // The first splash picture stands as drawn; the click skipped it.
    std::string bytes = slurp(fs::path(kGame).parent_path() / "branding" / "splash1.png");
    auto splash = rt::decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(splash);
    EXPECT_EQ(differing(*a, *splash, {0, 0, 760, 540}), 0);
    EXPECT_GT(differing(*b, *splash, {0, 0, 760, 540}), 1000);
    // The same seed and input give the same screen.
    fs::rename(dir / "b.png", dir / "b1.png");
    r = run("--headless --seed 7 --script script.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    auto b1 = picture("b1.png"), c = picture("b.png");
    ASSERT_TRUE(b1 && c);
    EXPECT_EQ(differing(*b1, *c, {0, 0, 760, 540}), 0);
}

TEST_F(HeadlessGame, FramesAndScreenshotWithoutAScriptAtAnySize) {
    RunResult r = run("--headless --frames 3 --size 1520x1080 --screenshot big.png lang=en");
    ASSERT_EQ(r.code, 0) << r.err;
    auto big = picture("big.png");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width(), 1520);
    EXPECT_EQ(big->height(), 1080);
}

TEST_F(HeadlessGame, AnInstallFolderWithoutTheMainArtShowsTheMessage) {
    // The binary with everything beside it but the main art.
    const fs::path lone = dir / "lone";
    fs::create_directories(lone);
    for (auto& entry : fs::directory_iterator(fs::path(kGame).parent_path())) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.rfind("hogpile", 0) == 0) continue;
        fs::copy_file(entry.path(), lone / name);
    }
    fs::copy_file(kGame, lone / "hogpile");
    RunResult r = runBinary((lone / "hogpile").string(), "--headless --frames 60 --screenshot without.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("hogpile.reel could not be loaded: no such file"), std::string::npos) << r.err;
    auto without = picture("without.png");
    ASSERT_TRUE(without);
    // The message box at the top left, no player screen.
    EXPECT_TRUE(amberNear(*without, 110, 40));
    EXPECT_FALSE(panelNear(*without, 380, 300));
}

TEST_F(HeadlessGame, DeviceProfilesRunAndTheDualScreenLoadsItsEdition) {
    for (const char* profile : {"android-phone", "android-tablet", "iphone", "ipad", "dual-screen", "desktop"}) {
        RunResult r = run(std::string("--headless ") + kPastTheSplash + " --profile " + profile + " --screenshot p.png");
        EXPECT_EQ(r.code, 0) << profile << ": " << r.err;
        EXPECT_TRUE(fs::exists(dir / "p.png")) << profile;
        if (std::string(profile) == "dual-screen") {
            EXPECT_NE(r.err.find("main art hogpile_Bipane.reel"), std::string::npos) << r.err;
            auto p = picture("p.png");
            ASSERT_TRUE(p);
            EXPECT_EQ(p->width(), 1024);
            EXPECT_EQ(p->height(), 912);
            // The design area sits at (93, 7), the art at 838 / 760: the
            // player screen's board is in it.
            EXPECT_TRUE(panelNear(*p, 93 + 419, 7 + 331));
        }
        fs::remove(dir / "p.png");
    }
}

TEST_F(HeadlessGame, BadInputGivesAMessageAndANonZeroExit) {
    struct Case {
        std::string args, scriptText;
        int code;
        std::string mentions;
    };
    const Case cases[] = {
        {"--headless --script script.txt", "wait 10\nclick here\n", 2, "script.txt:2:"},
        {"--headless --script missing.txt", "", 2, "missing.txt"},
        {"--headless --script .", "", 2, "is a folder"},
        {"--headless --warp 9", "", 2, "--warp"},
        {"--headless --profile toaster", "", 2, "toaster"},
        {"--headless --frames many", "", 2, "many"},
        {"--headless --seed banana", "", 2, "banana"},
        {"--headless --seed", "", 2, "--seed needs a value"},
        {"--headless loose-word", "", 2, "loose-word"},
        {"--headless --screenshot /nonexistent-dir/x.png", "", 1, "/nonexistent-dir/x.png"},
    };
    for (const Case& c : cases) {
        if (!c.scriptText.empty()) script(c.scriptText);
        RunResult r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(HeadlessGame, HelpListsTheOptions) {
    RunResult r = run("--help");
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"--headless", "--script", "--screenshot", "--frames", "--profile", "--size", "--seed"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// A first run from an empty store, as a player sees it: the two splash
// pictures, the first-visit screen, Play, the between-rounds screen, the
// deal, cards placed mid-round, the play-the-dealer dialog when the clock
// runs out, the in-game menu over it and Back to the same board.
TEST_F(HeadlessGame, AFirstRunGoesFromTheSplashThroughTheWelcomeIntoARoundAndItsDealer) {
    std::string text =
        "frames 2\n"
        "screenshot splash1.png\n"
        "wait 3300\n"
        "screenshot splash2.png\n"
        "wait 3000\n"
        "screenshot welcome.png\n"
        "click 380 346\n"  // Play
        "wait 300\n"
        "screenshot inter.png\n"
        "click 380 270\n"  // the between-rounds screen's press
        "wait 2500\n"
        "screenshot deal.png\n";
    for (const char* pile : {"1", "2", "3", "4", "1", "2"}) text += std::string("key ") + pile + "\nwait 400\n";
    text +=
        "wait 200\n"
        "screenshot mid.png\n"
        "wait 72000\n"  // past the round's 70 seconds
        "screenshot dealer.png\n"
        "click 669 27\n"  // the HUD's main-menu button
        "wait 500\n"
        "screenshot menu.png\n"
        "press welcomeF2/resume_mBtn\n"  // Back
        "wait 300\n"
        "screenshot back.png\n";
    script(text);
    RunResult r = run("--headless --seed 5 --script script.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    auto splash1 = picture("splash1.png"), splash2 = picture("splash2.png"), welcome = picture("welcome.png"),
         inter = picture("inter.png"), deal = picture("deal.png"), mid = picture("mid.png"),
         dealer = picture("dealer.png"), menu = picture("menu.png"), back = picture("back.png");
    ASSERT_TRUE(splash1 && splash2 && welcome && inter && deal && mid && dealer && menu && back);
    const rt::IRect whole{0, 0, 760, 540}, table{0, 300, 760, 240};

    // The title card as drawn, then the barker's movie.
    std::string bytes = slurp(fs::path(kGame).parent_path() / "branding" / "splash1.png");
    auto drawn = rt::decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(differing(*splash1, *drawn, whole), 0);
    EXPECT_GT(differing(*splash2, *drawn, whole), 5000);
    EXPECT_FALSE(panelNear(*splash2, 380, 300));
    // "Welcome, Farmer!" on the first-visit screen.
    EXPECT_TRUE(panelNear(*welcome, 380, 300));
    EXPECT_GT(inkWidth(*welcome, kHeadingBand), 100);
    // Play: the player screen is gone; the between-rounds screen, then the table.
    EXPECT_EQ(inkWidth(*inter, kHeadingBand), 0) << "no greeting over the curtain";
    EXPECT_GT(differing(*inter, *welcome, whole), 100000);
    EXPECT_GT(feltPixels(*deal, table), 760 * 240 / 2) << "the card table";
    // Cards placed between the deal and mid-round.
    EXPECT_GT(differing(*mid, *deal, table), 5000);
    // The dealer's dialog over the board; the cards stay as they were.
    EXPECT_TRUE(panelNear(*dealer, 380, 200));
    EXPECT_FALSE(panelNear(*mid, 380, 200));
    EXPECT_EQ(differing(*dealer, *mid, {0, 400, 760, 140}), 0);
    // The menu over the game, and Back to the same board.
    EXPECT_TRUE(panelNear(*menu, 380, 300));
    EXPECT_EQ(differing(*back, *dealer, table), 0);
    // The run's store holds its settings.
    EXPECT_TRUE(fs::exists(dir / "storage"));
}
