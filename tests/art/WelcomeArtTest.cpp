// The welcome screens and the fair backgrounds of the main art as the build
// made them, in every edition:
// - every text the game writes into a welcome screen, from every string
//   file whose language takes that form, fits its field;
// - the language button and its open menu fit in "langNull_mc" without
//   covering a control of the screen, and inside the screen;
// - the returning-player screen's Play, or its resume question with its
//   two buttons, fills the room under the change-player link;
// - each fair background covers the screen at every round's scroll, its
//   strip really is wider than the screen, and the phone forms also cover
//   the margin the phones' root layer leaves around the screen, and the
//   dual-screen edition the whole of its 1024 x 912 stage.
// HOGPILE_ART_SHOTS=DIR keeps a picture of every screen with the language
// menu open, and of each background at the first and the last scroll and
// under the play screen's HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "art/BuiltEdition.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtFactory.h"
#include "tools/localizer/StringFileParser.h"

namespace {

const auto& kEditions = kBuiltEditions;

// The game slides the strip this far left per round (at 760 wide).
constexpr double kScrollPerRound = 148;
// The screen a form is shown on, in stage pixels: its size, where the root
// layer (the art's origin) sits on it, and the game's width DWIDTH. A
// phone's root sits at most 128 x 24 (at 760 wide) into a screen that much
// larger on every side; the dual-screen art stands on a 1024 x 912 stage
// with its root at (93, 7).
struct Screen {
    int w, h;
    double x, y;
    double dwidth;
};
Screen screenOf(const BuiltEditionFile& e, bool phone) {
    if (phone) {
        const double x = 128 * e.scale, y = 24 * e.scale;
        return {static_cast<int>(e.width + 2 * x), static_cast<int>(e.height + 2 * y), x, y, double(e.width)};
    }
    if (std::string(e.file) == "hogpile_Bipane.reel") return {1024, 912, 93, 7, 1024};
    return {e.width, e.height, 0, 0, double(e.width)};
}
// A colour no background draws: what shows where nothing is painted.
constexpr uint32_t kHole = 0xFF00FF;

// The texts of a string file by key, as the game reads them.
std::map<std::string, std::string> stringFile(const std::string& file) {
    std::ifstream in(std::string(HOGPILE_SOURCE_DIR) + "/lang/" + file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << file;
    std::map<std::string, std::string> out;
    StringFileParser::parse(text, true, [&](const std::string& k, const std::string& v) { out[k] = v; });
    return out;
}

// A caption field inside a button of these screens.
std::string caption(const std::string& button) { return button + ".nor.caption_mc.text_mc.button_txt"; }

// What the game writes into a family's fields: the field's path and the
// string keys it may get ("{0}" is the player's name).
using Writes = std::vector<std::pair<std::string, std::vector<std::string>>>;

Writes onlineWrites() {
    return {{"hdr_txt", {"wshdr_txt"}},
            {"body1_txt", {"wsbody1_txt"}},
            {"body2_txt", {"wsbody2_txt"}},
            {"body3_txt", {"wsbody3_txt"}},
            {caption("play_mbtn"), {"wsplay_mbtn"}},
            {caption("howToPlay_mBtn"), {"wshowToPlay_mBtn"}},
            {caption("myFarm_mBtn"), {"wsmyFarm_mBtn2"}},
            {caption("audio_mBtn"), {"f1audio_mBtn", "f1audio_mBtn2"}}};
}

Writes firstTimeWrites() {
    return {{"hdr_txt", {"f1hdr_txt"}},
            {"body1_txt", {"f1body1_txt"}},
            {"body2_txt", {"f1body2_txt"}},
            {"body3_txt", {"f1body3_txt"}},
            {caption("play_mBtn"), {"f1play_mBtn"}},
            {caption("chngPlayer_mBtn"), {"f1chngPlayer_mBtn"}},
            {caption("audio_mBtn"), {"f1audio_mBtn", "f1audio_mBtn2"}},
            {caption("quit_mBtn"), {"f1quit_mBtn"}},
            {caption("howToPlay_mBtn"), {"f1howToPlay_mBtn"}},
            {caption("fullScreen_mBtn"), {"f1fullScreen_mBtn", "f1fullScreen_mBtn2"}}};
}

Writes returningWrites() {
    return {{"hdr_txt", {"f2hdr_txt"}},
            {"resume_txt", {"f2resume_txt"}},
            {caption("resume_mBtn"), {"f2resume_mBtn", "f2back"}},
            {caption("newPig_mBtn"), {"f2newPig_mBtn"}},
            {caption("play_mBtn"), {"f2play_mBtn", "f2back"}},
            {caption("chngPlayer_mBtn"), {"f2chngPlayer_mBtn"}},
            {caption("audio_mBtn"), {"f2audio_mBtn", "f2audio_mBtn2", "f1audio_mBtn", "f1audio_mBtn2"}},
            {caption("quit_mBtn"), {"f2quit_mBtn"}},
            {caption("howToPlay_mBtn"), {"f2howToPlay_mBtn"}},
            {caption("fullScreen_mBtn"),
             {"f2fullScreen_mBtn", "f2fullScreen_mBtn2", "f1fullScreen_mBtn", "f1fullScreen_mBtn2"}},
            {caption("myFarm_mBtn"), {"f2myFarm_mBtn"}},
            {caption("myStats_mBtn"), {"f2myStats_mBtn"}},
            {caption("leaderboard_mBtn"), {"f2leaderboard_mBtn"}}};
}

Writes messageWrites() { return {{"bdy2_txt", {"smbdy2_txt"}}, {caption("ok_mBtn"), {"smok_mBtn2"}}}; }

// Which string files each form is read with: the base for English (the
// phones' English file too for the phone forms), LOC for the other four.
const std::vector<std::string> kEnglish = {"hp.en.txt"};
const std::vector<std::string> kPhone = {"hp.en.txt", "hp.mobile.txt", "hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"};
const std::vector<std::string> kOthers = {"hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"};

struct Form {
    std::string symbol;
    Writes writes;
    std::vector<std::string> files;
};

std::vector<Form> welcomeForms() {
    return {{"welcomeScreen", onlineWrites(), kEnglish},
            {"welcomeScreenLOC", onlineWrites(), kOthers},
            {"welcomeF1", firstTimeWrites(), kEnglish},
            {"welcomeF1PH", firstTimeWrites(), kPhone},
            {"welcomeF1LOC", firstTimeWrites(), kOthers},
            {"welcomeF1LOCPH", firstTimeWrites(), kOthers},
            {"welcomeF2", returningWrites(), kEnglish},
            {"welcomeF2PH", returningWrites(), kPhone},
            {"welcomeF2LOC", returningWrites(), kOthers},
            {"welcomeF2LOCPH", returningWrites(), kOthers},
            {"sysMsg", messageWrites(), kEnglish},
            {"sysMsg", messageWrites(), kOthers},
            {"sysMsgPH", messageWrites(), kPhone}};
}

// The controls of a screen a language menu must not cover.
const char* const kControls[] = {"hdr_txt", "body1_txt", "body2_txt", "body3_txt", "server_txt", "resume_txt",
                                 "play_mBtn", "play_mbtn", "resume_mBtn", "newPig_mBtn", "chngPlayer_mBtn",
                                 "audio_mBtn", "quit_mBtn", "howToPlay_mBtn", "fullScreen_mBtn", "myFarm_mBtn",
                                 "myStats_mBtn", "leaderboard_mBtn"};

// Shows one state of every button below `o`, as a wrapped button does:
// "nor", or "norOn" for the buttons named in `on`.
void showStates(const rt::DisplayObjectPtr& o, const std::vector<std::string>& on = {}) {
    auto* box = dynamic_cast<rt::Container*>(o.get());
    if (!box) return;
    const bool button = box->getChildByName("nor") != nullptr;
    const bool pushed = std::find(on.begin(), on.end(), o->name()) != on.end();
    for (int i = 0; i < box->numChildren(); ++i) {
        auto c = box->getChildAt(i);
        static const std::vector<std::string> states = {"nor", "ovr", "sel", "dis", "norOn", "ovrOn", "selOn", "disOn"};
        if (button && std::find(states.begin(), states.end(), c->name()) != states.end())
            c->setVisible(c->name() == (pushed ? "norOn" : "nor"));
        else
            showStates(c, on);
    }
}

class WelcomeArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};

    // Draws `clip` at (ox, oy) on a w x h stage over the hole colour and
    // counts the sampled pixels (a 40 x 30 grid) that still show the hole.
    int holes(const rt::DisplayObjectPtr& clip, int w, int h, double ox, double oy, const std::string& shot) {
        rt::HeadlessHost host(runtime, w, h);
        runtime.stage().setStageSize(w, h);
        auto backdrop = std::make_shared<rt::Sprite>();
        backdrop->graphics().beginFill(kHole);
        backdrop->graphics().drawRect(0, 0, w, h);
        backdrop->graphics().endFill();
        runtime.stage().addChild(backdrop);
        clip->setX(ox);
        clip->setY(oy);
        runtime.stage().addChild(clip);
        host.frames(1);
        rt::PixelBuffer& out = host.render();
        int missing = 0;
        for (int sy = 0; sy < 30; ++sy)
            for (int sx = 0; sx < 40; ++sx)
                missing += (out.getPixel(w * (2 * sx + 1) / 80, h * (2 * sy + 1) / 60) & 0xFFFFFF) == kHole;
        if (!shot.empty()) {
            EXPECT_TRUE(out.savePng(shot)) << shot;
        }
        runtime.stage().removeChild(clip.get());
        runtime.stage().removeChild(backdrop.get());
        return missing;
    }
};

TEST_F(WelcomeArt, EveryTextTheGameWritesFitsItsFieldInEveryLanguageOfTheForm) {
    std::map<std::string, std::map<std::string, std::string>> files;
    for (const std::string& f : kPhone) files[f] = stringFile(f);
    // A long first name stands for the player's.
    const std::string name = "Alexandra";
    for (const auto& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const Form& form : welcomeForms()) {
            auto screen = movie->createClip(form.symbol);
            ASSERT_TRUE(screen) << form.symbol;
            for (const auto& [path, keys] : form.writes) {
                auto field = std::dynamic_pointer_cast<rt::TextField>(mainart::childAtPath(screen, path));
                ASSERT_TRUE(field) << e.file << ": " << form.symbol << ": " << path;
                for (const std::string& file : form.files) {
                    for (const std::string& key : keys) {
                        auto it = files[file].find(key);
                        ASSERT_NE(it, files[file].end()) << file << " has no " << key;
                        std::string text = it->second;
                        if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, name);
                        field->setText(text);
                        // The text area is the box less its 2 px gutters.
                        EXPECT_LE(field->textWidth(), field->fieldWidth() - 3.5)
                            << e.file << ": " << form.symbol << ": " << path << ": \"" << text << "\" (" << file << ")";
                        EXPECT_LE(field->textHeight(), field->fieldHeight() - 3.5)
                            << e.file << ": " << form.symbol << ": " << path << ": \"" << text << "\" (" << file << ")";
                    }
                }
            }
        }
    }
}

TEST_F(WelcomeArt, TheLanguageMenuOpensAboveItsButtonClearOfEveryControl) {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    for (const auto& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const std::string stem = std::string(e.file).substr(0, std::string(e.file).find('.'));
        for (const char* family : {"welcomeScreen", "welcomeF1", "welcomeF2"}) {
            for (const std::string form : {"", "PH", "LOC", "LOCPH"}) {
                const std::string symbol = family + form;
                if (!movie->hasDefinition(symbol)) continue;  // the online screen has no phone form
                SCOPED_TRACE(std::string(e.file) + " " + symbol);
                auto screen = movie->createClip(symbol);
                ASSERT_TRUE(screen);
                auto holder = std::dynamic_pointer_cast<rt::MovieClip>(screen->getChildByName("langNull_mc"));
                ASSERT_TRUE(holder);
                auto button = movie->createClip(form.find("LOC") == std::string::npos ? "enMbtn" : "deMbtn");
                auto menu = movie->createClip("langMenu");
                ASSERT_TRUE(button && menu);
                holder->addChild(button);
                holder->addChild(menu);
                showStates(screen, {form.find("LOC") == std::string::npos ? "en_mBtn" : "de_mBtn"});
                const rt::Rect b = button->getBounds(screen.get()), m = menu->getBounds(screen.get());
                // The menu stands above the button, both inside the screen.
                EXPECT_LE(m.y + m.height, b.y + 1);
                EXPECT_GE(m.y, 0);
                EXPECT_LE(b.x + b.width, e.width + 0.5);
                EXPECT_LE(b.y + b.height, e.height + 0.5);
                // On phones the flags are touch targets.
                EXPECT_GE(b.height, 44 * e.scale - 0.5);
                for (const char* control : kControls) {
                    auto c = screen->getChildByName(control);
                    if (!c) continue;
                    const rt::Rect r = c->getBounds(screen.get());
                    for (const rt::Rect& lang : {b, m}) {
                        const bool overlap = lang.x < r.x + r.width && r.x < lang.x + lang.width &&
                                             lang.y < r.y + r.height && r.y < lang.y + lang.height;
                        EXPECT_FALSE(overlap) << control << " is under the language " << (&lang == &b ? "button" : "menu");
                    }
                }
                // The screen covers the whole screen, a phone's or the dual
                // stage's margin too.
                const Screen sc = screenOf(e, form.find("PH") != std::string::npos);
                EXPECT_EQ(holes(screen, sc.w, sc.h, sc.x, sc.y,
                                dir ? std::string(dir) + "/" + symbol + "_" + stem + ".png" : std::string()),
                          0);
            }
        }
    }
}

// The returning-player screen shows either the resume question with Resume
// and New Pig, or Play alone: each fills the room between the change-player
// link and the button grid, so neither leaves an empty band under the link.
TEST_F(WelcomeArt, TheReturningScreenFillsTheRoomUnderTheLinkWithOrWithoutARoundToResume) {
    for (const auto& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const std::string form : {"", "PH", "LOC", "LOCPH"}) {
            SCOPED_TRACE(std::string(e.file) + " welcomeF2" + form);
            auto screen = movie->createClip("welcomeF2" + form);
            ASSERT_TRUE(screen);
            auto box = [&](const char* name) {
                auto c = screen->getChildByName(name);
                EXPECT_TRUE(c) << name;
                return c ? c->getBounds(screen.get()) : rt::Rect{};
            };
            const rt::Rect link = box("chngPlayer_mBtn"), play = box("play_mBtn"), question = box("resume_txt"),
                           resume = box("resume_mBtn"), newPig = box("newPig_mBtn"), how = box("howToPlay_mBtn"),
                           farm = box("myFarm_mBtn");
            const double linkBottom = link.y + link.height, gridTop = std::min(how.y, farm.y);
            // Play alone stands in the middle of the room.
            const double above = play.y - linkBottom, below = gridTop - (play.y + play.height);
            EXPECT_GT(above, 0);
            EXPECT_GT(below, 0);
            EXPECT_NEAR(above, below, 3 * e.scale) << "Play between the link and the grid";
            // The question, then Resume and New Pig in the grid's columns.
            EXPECT_GE(question.y, linkBottom);
            EXPECT_LE(question.y + question.height, std::min(resume.y, newPig.y));
            EXPECT_LE(std::max(resume.y + resume.height, newPig.y + newPig.height), gridTop);
            EXPECT_NEAR(resume.x + resume.width / 2, how.x + how.width / 2, 1);
            EXPECT_NEAR(newPig.x + newPig.width / 2, farm.x + farm.width / 2, 1);
            // What shows then leaves no band as high as the question's.
            const double bandOver = std::min(resume.y, newPig.y) - (question.y + question.height);
            EXPECT_LT(bandOver, question.height / 2);
        }
    }
}

TEST_F(WelcomeArt, TheMessageAndWaitBoxesStandInsideTheScreenWithTouchSizedButtons) {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    for (const auto& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const std::string stem = std::string(e.file).substr(0, std::string(e.file).find('.'));
        for (const std::string box : {"sysMsg", "sysMsgPH", "waiting", "waitingPH"}) {
            SCOPED_TRACE(std::string(e.file) + " " + box);
            auto clip = movie->createClip(box);
            ASSERT_TRUE(clip);
            const rt::Rect r = clip->getBounds(clip.get());
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, e.width + 0.5);
            EXPECT_LE(r.y + r.height, e.height + 0.5);
            // Centred on the screen, within a few pixels.
            EXPECT_NEAR(r.x + r.width / 2, e.width / 2.0, 4 * e.scale);
            EXPECT_NEAR(r.y + r.height / 2, e.height / 2.0, 6 * e.scale);
            // The longest message the game shows in it: a lost connection
            // with the server's reason, the German one of signing in twice.
            if (auto body = std::dynamic_pointer_cast<rt::TextField>(clip->getChildByName("bdy1_txt"))) {
                body->setText(
                    "Die Verbindung zum Spielserver ist abgebrochen.\n(Fehler: Du hast dich mit einem anderen Client "
                    "angemeldet. Die Verbindung wird in einigen Sekunden unterbrochen.)");
                EXPECT_LE(body->textHeight(), body->fieldHeight() - 3.5);
                EXPECT_GE(body->numLines(), 3);
            }
            if (auto ok = clip->getChildByName("ok_mBtn"); ok && box.find("PH") != std::string::npos) {
                EXPECT_GE(ok->getBounds(clip.get()).height, 44 * e.scale);
            }
            if (dir) {
                // Over the first fair, as the game shows them.
                auto scene = movie->createClip("Bkgnd1");
                ASSERT_TRUE(scene);
                showStates(clip);
                scene->addChild(clip);
                holes(scene, e.width, e.height, 0, 0, std::string(dir) + "/" + box + "_" + stem + ".png");
            }
        }
    }
}

TEST_F(WelcomeArt, EveryFairBackgroundCoversTheScreenAtEveryScroll) {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    for (const auto& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const std::string stem = std::string(e.file).substr(0, std::string(e.file).find('.'));
        for (int fair = 1; fair <= 4; ++fair) {
            for (const std::string form : {"", "PH"}) {
                const std::string name = "Bkgnd" + std::to_string(fair) + form;
                SCOPED_TRACE(std::string(e.file) + " " + name);
                auto bg = movie->createClip(name);
                ASSERT_TRUE(bg);
                auto strip = std::dynamic_pointer_cast<rt::MovieClip>(bg->getChildByName("bkgnd_wide_mc"));
                ASSERT_TRUE(strip);
                const double stripW = strip->getBounds(bg.get()).width;
                const bool phone = form == "PH";
                // The background sits at the root layer's offset (bx, by);
                // the game puts the strip at -bx for the first round, and
                // never further left than DWIDTH less the strip's width.
                const Screen sc = screenOf(e, phone);
                const double bx = sc.x, by = sc.y;
                const int w = sc.w, h = sc.h;
                // Wide enough for five rounds of scrolling before it stops.
                EXPECT_GE(stripW, sc.dwidth + 5 * kScrollPerRound * e.scale);
                const double ends[] = {-bx, std::min(-bx, sc.dwidth - stripW)};
                if (dir) {
                    // As the play screen shows it: the offline HUD over it.
                    auto board = std::make_shared<rt::Sprite>();
                    board->addChild(bg);
                    if (auto hud = movie->createClip(phone ? "uiFPH" : "uiF")) {
                        showStates(hud);
                        board->addChild(hud);
                    }
                    strip->setX(-bx);
                    holes(board, w, h, bx, by, std::string(dir) + "/" + name + "_play_" + stem + ".png");
                    board->removeChild(bg.get());
                }
                for (int i = 0; i < 2; ++i) {
                    strip->setX(ends[i]);
                    std::string shot = dir ? std::string(dir) + "/" + name + (i ? "_end_" : "_") + stem + ".png" : "";
                    EXPECT_EQ(holes(bg, w, h, bx, by, shot), 0) << "scroll " << ends[i];
                }
            }
        }
    }
}

}  // namespace
