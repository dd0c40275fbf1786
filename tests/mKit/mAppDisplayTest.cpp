// The application's wait overlays and text-field helpers.
#include <gtest/gtest.h>

#include "DisplayTestApp.h"
#include "FakeOuterLoader.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {


// Checks what the application shows while it waits, and how its static helpers put text into
// fields. Without an outer loader the wait appears as a sprite above the root layer, and the
// fixture finds it by searching the application's children on each call. With a loader set, the
// same calls are compared as a list of loader calls and no sprite may appear. The text-field tests
// build small fields with a known look and compare text and format after the helper has run.
class mAppDisplayTest : public DisplayTest {
protected:
    // The overlay: the application's child above the root layer, if any.
    mSprite* overlay() {
        // The root layer is itself a child of the application, so it is skipped by pointer.
        // Children that are not an mSprite fail the cast and are passed over too.
        for (auto& c : app->children())
            if (c != app->display)
                if (auto* s = dynamic_cast<mSprite*>(c.get())) return s;
        return nullptr;
    }
    rt::TextField* overlayText() {
        mSprite* o = overlay();
        if (!o) return nullptr;
        for (auto& c : o->children())
            if (auto* t = dynamic_cast<rt::TextField*>(c.get())) return t;
        return nullptr;
    }
    std::string shownText() {
        rt::TextField* t = overlayText();
        return t ? t->text() : "<none>";
    }
};

TEST_F(mAppDisplayTest, StandardWaitTexts) {
    struct Case {
        int kind, percent;
        const char* text;
    };
    const Case cases[] = {
        {mApp::kStdWaitLoading, 0, "Loading..."},
        {mApp::kStdWaitLoadingPercent, 42, "Loading 42% done."},
        {mApp::kStdWaitLoadingStrings, 0, "Loading text..."},
        {mApp::kStdWaitLoadingStringsAndArt, 10, "Loading text and artwork..."},
        {7, 0, "<none>"},  // an unknown kind: the dark overlay without text
    };
    // The wait is not hidden between cases, so each call also has to replace the text of the case
    // before. Kind 7 comes last and must remove "Loading text and artwork...", not merely add
    // nothing.
    for (const auto& c : cases) {
        app->standardWait(c.kind, c.percent);
        ASSERT_NE(overlay(), nullptr) << c.kind;
        EXPECT_EQ(shownText(), c.text) << c.kind;
        EXPECT_FALSE(app->isShowingWaitAnimation());  // standardWait leaves the flag alone
    }
    // The overlay covers the stage at half opacity, above the root layer.
    EXPECT_DOUBLE_EQ(overlay()->alpha(), 0.5);
    EXPECT_EQ(overlay()->width(), stage().stageWidth());
    // The last child index is the topmost one, so the overlay is drawn over the root layer.
    EXPECT_EQ(app->getChildIndex(overlay()), app->numChildren() - 1);
}

TEST_F(mAppDisplayTest, WaitProgressPercentages) {
    // 50 of 200 is a quarter, and the range from 20 to 100 spans 80, so the text shows 20 + 80 / 4
    // = 40.
    app->setWaitProgress(50, 200, 0, 20, 100);
    EXPECT_EQ(shownText(), "Loading 40% done");
    // A total of 0 gives no usable fraction. The percentage then stays at the start of the range,
    // 20.
    app->setWaitProgress(50, 0, 0, 20, 100);
    EXPECT_EQ(shownText(), "Loading 20% done");
    EXPECT_TRUE(app->isShowingWaitAnimation());
}

TEST_F(mAppDisplayTest, OneOverlayIsKeptWhileShownAndDestroyedWhenHidden) {
    app->waitAnimation(false);  // nothing to hide
    EXPECT_EQ(overlay(), nullptr);
    app->waitAnimation(true, std::string("first"));
    mSprite* first = overlay();
    ASSERT_NE(first, nullptr);
    app->waitAnimation(true, std::string("second"));
    // Comparing pointers shows that the second call reused the sprite and changed its text, rather
    // than stacking another overlay on top.
    EXPECT_EQ(overlay(), first);
    EXPECT_EQ(shownText(), "second");
    app->waitAnimation(true);  // no text: the line goes, the overlay stays
    EXPECT_EQ(overlay(), first);
    EXPECT_EQ(overlayText(), nullptr);
    EXPECT_TRUE(app->isShowingWaitAnimation());
    app->waitAnimation(false);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(app->isShowingWaitAnimation());
}

TEST_F(mAppDisplayTest, OverlayTextIsShownAsWritten) {
    // Wait text is plain text: tags, the ampersand and the image address must come out character
    // for character, unlike in setTextField2, which interprets markup.
    app->waitAnimation(true, std::string("<b>Bob</b> & <img src='http://x/y.png'>"));
    EXPECT_EQ(shownText(), "<b>Bob</b> & <img src='http://x/y.png'>");
    ASSERT_NE(overlayText(), nullptr);
    EXPECT_EQ(overlayText()->getTextFormat().bold, std::optional<bool>(true));
    EXPECT_EQ(overlayText()->getTextFormat().color, std::optional<uint32_t>(0xFFFFFF));
}

TEST_F(mAppDisplayTest, WithAnOuterLoaderTheLoaderShowsTheWait) {
    auto loader = std::make_shared<mkittest::FakeOuterLoader>();
    app->setLoader(loader);
    ASSERT_EQ(app->loader(), loader);
    // Drops what was recorded up to this point, because the comparisons below match the whole list
    // and its order.
    loader->calls.clear();

    // The status text is set before the wait is shown, and progress follows last. The values 30
    // and 500 reach the loader as 30 and 500 within a range of 0 to 100.
    app->waitAnimation(true, std::string("Connecting"), 30, 500);
    EXPECT_EQ(loader->calls, (std::vector<std::string>{"setStatusText(Connecting)", "showWait(true)",
                                                        "setProgress(30,100,500,0,100)"}));
    loader->calls.clear();
    // With a current value of 0 there is no progress to report, even though the total is 500.
    app->waitAnimation(true, std::string("Connecting"), 0, 500);
    EXPECT_EQ(loader->count("setProgress"), 0);
    loader->calls.clear();
    app->standardWait(mApp::kStdWaitLoadingPercent, 42);
    // Kind 9 is unknown, so it sends no status, yet the wait is still shown. That accounts for the
    // second "showWait(true)" in the list.
    app->standardWait(9);
    EXPECT_EQ(loader->calls,
              (std::vector<std::string>{"setStatusLoadingPercent(42)", "showWait(true)", "showWait(true)"}));
    loader->calls.clear();
    app->initializeWaitDialog("a", "b", "c");
    // The dialog is set up while the wait is hidden: hide, initialize, show again.
    EXPECT_EQ(loader->calls, (std::vector<std::string>{"showWait(false)", "initializeWaitDialog(a,b,c)", "showWait(true)"}));
    loader->calls.clear();
    app->setWaitTotalTime(900, true);
    EXPECT_EQ(loader->calls, std::vector<std::string>{"setTotalElapsedTime(900,true)"});
    EXPECT_EQ(overlay(), nullptr);
}

// ---------------------------------------------------------------- text fields

std::shared_ptr<rt::TextField> field(double size, const std::string& text = "Old") {
    // The format becomes the default before the text is set, so the text starts out with it. Later
    // checks rely on this starting look: the given size and colour 0x123456.
    auto f = std::make_shared<rt::TextField>();
    rt::TextFormat fmt("Arial", size, 0x123456);
    fmt.bold = true;
    f->setDefaultTextFormat(fmt);
    f->setText(text);
    return f;
}

TEST_F(mAppDisplayTest, SetTextFieldKeepsTheLookOfTheFirstCharacter) {
    auto f = field(14);
    // The range 0 to 1 covers just the "O" of "Old", while "ld" stays at 14 points. A result of 20
    // points in red therefore has to come from the first character.
    f->setTextFormat(rt::TextFormat("Arial", 20, 0xFF0000), 0, 1);  // the first character differs
    mApp::setTextField(f.get(), "New text");
    EXPECT_EQ(f->text(), "New text");
    EXPECT_EQ(f->getTextFormat().size, std::optional<double>(20));
    EXPECT_EQ(f->getTextFormat().color, std::optional<uint32_t>(0xFF0000));
    // An empty field takes its current format.
    auto empty = field(11, "");
    mApp::setTextField(empty.get(), "x");
    EXPECT_EQ(empty->getTextFormat().size, std::optional<double>(11));
    // A null field must be tolerated. There is nothing to compare, so the check is that the call
    // returns.
    mApp::setTextField(nullptr, "x");
}

TEST_F(mAppDisplayTest, SetTextFieldShrinksIntoTheBoxButNotBelowNine) {
    auto f = field(14);
    const mDimension box(100, 20);
    mApp::setTextField(f.get(), "A text that is far too wide", &box);
    const double size = f->getTextFormat().size.value_or(0);
    EXPECT_LT(size, 14);
    EXPECT_GE(size, 9);
    // Shrinking ends either because the text fits or because 9 points is reached. The box limits
    // are checked only in the first case, since at 9 the text may still stick out.
    if (size > 9) {
        EXPECT_LE(f->fieldWidth(), box.width);
        EXPECT_LE(f->fieldHeight(), box.height);
    }
    // Something that can never fit stops at 9 points, text intact.
    auto g = field(14);
    mApp::setTextField(g.get(), std::string(200, 'W'), &box);
    EXPECT_EQ(g->getTextFormat().size, std::optional<double>(9));
    EXPECT_EQ(g->text(), std::string(200, 'W'));
    // A field at 9 points or less is never shrunk.
    auto h = field(8);
    // The limit of 9 works in one direction: 8 points is neither shrunk further nor raised to 9.
    mApp::setTextField(h.get(), std::string(200, 'W'), &box);
    EXPECT_EQ(h->getTextFormat().size, std::optional<double>(8));
}

TEST_F(mAppDisplayTest, SetTextField2KeepsTheFormatButTakesLineBreaksAndEntities) {
    auto f = field(14);
    // The markup asks for 30 points and green, but the field keeps 14 and 0x123456. The line break
    // and the entity still turn into "\n" and "&".
    mApp::setTextField2(f.get(), "<font size='30' color='#00FF00'>one</font><br>two &amp; three");
    EXPECT_EQ(f->text(), "one\ntwo & three");
    EXPECT_EQ(f->getTextFormat().size, std::optional<double>(14));
    EXPECT_EQ(f->getTextFormat().color, std::optional<uint32_t>(0x123456));
}

TEST_F(mAppDisplayTest, HtmlTextNeverFetchesWhatItNames) {
    // A loopback listener that any fetch of the named addresses would reach.
    const int srv = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(srv, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in addr is still 0, so the system picks a free one. getsockname below reads it back
    // for use in the addresses.
    ASSERT_EQ(::bind(srv, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(srv, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(srv, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ::fcntl(srv, F_SETFL, O_NONBLOCK);
    const std::string base = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

    auto f = field(14);
    f->setMultiline(true);
    // Three kinds of reference point at the listener: an image source, a link target and a font
    // face.
    mApp::setTextField2(f.get(), "<img src='" + base + "/pic.png' width='20' height='20'>see <a href='" + base +
                                     "/page'>here</a><p><font face='" + base + "/font'>end</font></p>");
    EXPECT_EQ(f->text(), "see here\nend");
    // Setting the text might not be the moment a fetch starts, so the field is also put on the
    // display, drawn, and given frames and time before the listener is asked.
    app->display->addChild(f);
    auto pixels = rt::PixelBuffer::create(200, 100, true, 0);
    rt::drawDisplayObject(*pixels, *f, rt::Matrix{}, nullptr, true);
    runtime.stepFrames(5);
    runtime.advance(200);

    // The socket is non-blocking, so accept returns -1 at once when nobody has connected. A
    // connection made earlier would still be waiting in the listen queue and be found here.
    const int conn = ::accept(srv, nullptr, nullptr);
    EXPECT_LT(conn, 0) << "something connected to the address in the html";
    if (conn >= 0) ::close(conn);
    ::close(srv);
}

}  // namespace
