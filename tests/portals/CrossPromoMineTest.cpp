// The cross promotion against the loopback web host, with the real file
// loader and store in fresh folders: the requests, the last display time,
// the due test, bad documents, the fallback to a cached picture, the
// display's layout, count-downs and clicks.
#include <gtest/gtest.h>

#include <cmath>

#include "PromoFixture.h"
#include "mKit/mButton.h"
#include "mKit/mTimer.h"
#include "platform/core/Bitmap.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Sprite.h"
#include "platform/text/TextField.h"

namespace {

using namespace promotest;

// The tests share one order: store the last display time, serve the documents, build the
// promotion, then pump until it reports. The stored time is read during construction, so storing
// it afterwards would not affect that promotion.
class CrossPromoMineTest : public PromoTest {
protected:
    // Starts the promotion over a due list (the last house ad two days ago)
    // and waits for its answer.
    bool startDue(const std::string& list, const std::string& picture = picturePng(640, 376)) {
        // Two days is longer than the one-day wait used when a list gives no minutes, and far
        // longer than 60 minutes.
        storeLastDisplay(rt::Value(kNow - 2 * kDayMs));
        serveStandardSettings();
        serveList(list);
        servePicture("/promo/pic.png", picture);
        makePromo();
        return pumpUntilReady();
    }
    rt::MovieClipPtr closeClip() {
        auto clip = std::make_shared<rt::MovieClip>();
        auto nor = std::make_shared<rt::Sprite>();
        nor->setName("nor");
        nor->graphics().beginFill(0xCC3333);
        // Drawn left of and below the clip's origin, because the display puts this clip at x =
        // 1280, the right edge of the design area. Its middle then falls inside the picture, at x
        // = 1240.
        nor->graphics().drawCircle(-40, 40, 24);
        clip->addChild(nor);
        return clip;
    }
    rt::MovieClipPtr circleClip() {
        auto clip = std::make_shared<rt::MovieClip>();
        auto ring = std::make_shared<rt::Sprite>();
        ring->graphics().beginFill(0x000000);
        ring->graphics().drawCircle(-40, 40, 24);
        clip->addChild(ring);
        auto field = std::make_shared<rt::TextField>();
        field->setName("timer_txt");
        // Differs from the 15 s the tests count down from, so reading "15" later proves that the
        // display wrote it.
        field->setText("30");
        clip->addChild(field);
        return clip;
    }
    // Pass a clip made by circleClip(): the child is used without a null check and cast without a
    // type check.
    std::string timerText(const rt::MovieClipPtr& clip) {
        return static_cast<rt::TextField*>(clip->getChildByName("timer_txt").get())->text();
    }
    int dones = 0;
    // Holds a bare this, so the callback must not outlive the fixture. Repeated displays add to
    // the same count, which is why some tests compare with 2 or reset it.
    CrossPromoMine::DoneFn done() {
        return [this] { ++dones; };
    }
    // A point of the picture away from the close button and the circle.
    void clickPicture() { clickAt(200, 200); }
};

TEST_F(CrossPromoMineTest, AFirstStartStoresNowAndLoadsNoAd) {
    serveStandardSettings();
    serveList(oneAdList());
    servePicture("/promo/pic.png", picturePng(64, 64));
    makePromo();
    // Checked before any pumping, so the time must have been written by the constructor and not by
    // an answer from the host.
    EXPECT_EQ(storedLastDisplay(), kNow) << "stored and flushed at construction";
    ASSERT_TRUE(pumpUntilReady());
    // With the last display set to now, no time has passed and no ad is due. The promotion still
    // reports once, with false, and leaves the picture unrequested.
    EXPECT_EQ(readies, std::vector<bool>{false});
    EXPECT_FALSE(promo->getAd());
    EXPECT_EQ(requestsTo("/promo/pic.png"), 0);
    // Both requests exactly as the host expects them.
    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].path, "/API/clients/settings");
    EXPECT_EQ(reqs[0].query, "id=Hogpile&version=1");
    EXPECT_EQ(reqs[1].path, "/promo/list.xml");
    EXPECT_EQ(reqs[1].query, "gameID=Hogpile&ver=0");
}

TEST_F(CrossPromoMineTest, ADueListLoadsThePictureTheListIsCachedAndTheCacheAgeGivenBack) {
    auto loader = RemoteFileLoader::create(app.get());
    // A recognisable value set beforehand. The promotion may change the age for its own requests
    // but has to restore this one.
    loader->setCacheAge(12345);
    ASSERT_TRUE(startDue(oneAdList()));
    EXPECT_EQ(readies, std::vector<bool>{true});
    ASSERT_TRUE(promo->getAd());
    EXPECT_EQ(promo->getAd()->width(), 640);
    EXPECT_EQ(promo->adLink(), "https://games.example/play");
    // setCacheAge returns the value it replaces, so this one call both reads the restored age and
    // overwrites it.
    EXPECT_EQ(loader->setCacheAge(0), 12345) << "the loader's own cache age is given back";
    EXPECT_TRUE(loader->itemIsCached("CrossPromo"));
    EXPECT_FALSE(loader->itemIsCached("ClientSettings")) << "the settings are never cached";
    EXPECT_TRUE(loader->itemIsCached("barnyardL"));
    auto reqs = server.requests();
    // The settings lead to the list and the list to the picture, hence three requests in this
    // order. Asserted, since the next lines index the third.
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[2].path, "/promo/pic.png");
    EXPECT_EQ(reqs[2].query, "ver=1");
    EXPECT_EQ(storedLastDisplay(), kNow - 2 * kDayMs) << "loading is no display";
}

TEST_F(CrossPromoMineTest, TheDueTestUsesShowMinutesOnWallTime) {
    // Each row gives the list's minutes, the age of the last display in ms and whether an ad is
    // due. The limit itself is not due: with 60 minutes, 3600000 ms gives false and 3660000 ms
    // gives true. Without minutes the limit is one day.
    const std::vector<std::tuple<std::string, double, bool>> cases = {
        {"60", 61 * 60000.0, true}, {"60", 60 * 60000.0, false}, {"none", kDayMs + 1, true},
        {"none", kDayMs, false}};
    for (auto& [minutes, ago, due] : cases) {
        readies.clear();
        // The old promotion goes before the cache is emptied and the new time stored, so each row
        // starts from its own list and its own last display.
        promo.reset();
        RemoteFileLoader::create(app.get())->purgeAll();  // the list is cached
        storeLastDisplay(rt::Value(kNow - ago));
        serveStandardSettings();
        // The "none" rows build the list without passing any minutes to adXml, which is how the
        // one-day default is reached.
        serveList(minutes == "none" ? "<promo>" + adXml("Barnyard", "1", slotXml("adUrlLandscape", "b1", server.url("/promo/pic.png"))) + "</promo>"
                                    : oneAdList(minutes));
        servePicture("/promo/pic.png", picturePng(64, 64));
        makePromo();
        ASSERT_TRUE(pumpUntilReady());
        EXPECT_EQ(readies.back(), due) << minutes << " minutes, " << ago << " ms ago";
    }
}

TEST_F(CrossPromoMineTest, AStoredTimeThatIsNotAFiniteNumberCountsFromNow) {
    // Comparisons of order with NaN are false, and the time passed since INFINITY is minus
    // infinity, so neither value could ever make an ad due. The third value is text, not a number.
    for (const rt::Value& bad : {rt::Value(std::nan("")), rt::Value(INFINITY), rt::Value("yesterday")}) {
        storeLastDisplay(bad);
        log.lines.clear();
        promo = std::make_shared<CrossPromoMine>(app.get(), "Hogpile", nullptr, nullptr, false, "1", options());
        // The bad value is replaced in the store as well, so the next start finds a usable time.
        EXPECT_EQ(storedLastDisplay(), kNow);
        EXPECT_TRUE(log.contains("not a finite number"));
        promo.reset();
    }
}

TEST_F(CrossPromoMineTest, BadDocumentsGiveAWarningAndNoAdAndWriteNothingOutsideTheCache) {
    struct Case {
        const char* what;
        std::string settings, list, picture;
        const char* warning;  // nullptr: quietly
    };
    const std::string pic = server.url("/promo/pic.png");
    auto big = [] {
        // 5000 x 8 is 40000 pixels, fewer than the 640 x 376 picture that other tests load, so the
        // refusal must come from the length of a side and not from the area.
        auto p = rt::PixelBuffer::create(5000, 8, false);
        auto b = p->encodePng();
        // Built from iterators because PNG data contains zero bytes, at which a string made from a
        // plain char pointer would end.
        return std::string(b.begin(), b.end());
    }();
    const std::string good = "<s><client id=\"Hogpile\" version=\"1\"><crossPromo>" + server.url("/promo/list.xml") +
                             "</crossPromo></client></s>";
    auto oneAd = [&](const std::string& slots, const std::string& links = "<link>https://games.example/</link>") {
        return "<promo>" + adXml("Barnyard", "1", slots, links) + "</promo>";
    };
    // The rows follow the loading order: settings, list, cache id, picture address, link, picture
    // data. A row that fails early leaves the later documents empty, since loading should stop
    // before them. An empty but well-formed list is an ordinary answer, so it has no warning.
    const std::vector<Case> cases = {
        {"settings not XML", "this is <not xml", "", "", "no client settings"},
        {"no matching client", "<s><client id=\"Hogpile\" version=\"9\"><crossPromo>" + server.url("/promo/list.xml") +
                                   "</crossPromo></client></s>", "", "", "no promotion list"},
        {"a list address that is a file", "<s><client id=\"Hogpile\" version=\"1\"><crossPromo>file:///etc/passwd</crossPromo></client></s>",
         "", "", "refused"},
        {"list not XML", good, "{\"ads\": []}", "", "no promotion list"},
        {"an empty list", good, "<promo/>", "", nullptr},
        {"a path for a cache id", good, oneAd(slotXml("adUrlLandscapeLarge", "../../x", pic)), "", "refused"},
        {"markup for a cache id", good, oneAd(slotXml("adUrlLandscapeLarge", "&apos;&lt;", pic)), "", "refused"},
        {"a javascript picture", good, oneAd(slotXml("adUrlLandscapeLarge", "p1", "javascript:alert(1)")), "", "refused"},
        {"a file picture", good, oneAd(slotXml("adUrlLandscapeLarge", "p1", "file:///etc/passwd")), "", "refused"},
        {"a javascript link", good, oneAd(slotXml("adUrlLandscapeLarge", "p1", pic), "<link>javascript:alert(1)</link>"), "",
         "link that is not http"},
        {"a broken picture", good, oneAd(slotXml("adUrlLandscapeLarge", "p1", pic)), "\x89PNG\r\n\x1a\n broken", "failed"},
        {"not a picture", good, oneAd(slotXml("adUrlLandscapeLarge", "p1", pic)), "<movie/>", "failed"},
        {"an oversized picture", good, oneAd(slotXml("adUrlLandscapeLarge", "p1", pic)), big, "too big"},
    };
    int n = 0;
    for (auto& c : cases) {
        promo.reset();
        // readies and the log are collected by the fixture across promotions. Without clearing
        // them, an earlier row's false or warning would satisfy this row's checks.
        readies.clear();
        log.lines.clear();
        // Keeps the row due. If it were not, the picture would not be requested and the picture
        // rows would report false for the wrong reason.
        storeLastDisplay(rt::Value(kNow - 2 * kDayMs));
        serveSettings(c.settings);
        serveList(c.list);
        // Each case its own picture address, so no cached copy helps.
        servePicture("/promo/pic.png", c.picture);
        makePromo();
        ASSERT_TRUE(pumpUntil([&] { return !readies.empty() && !readies.back(); })) << c.what;
        // The condition never holds, so this simply keeps handling events for 50 ms, long enough
        // for a late second report to show up in readies.
        pumpUntil([] { return false; }, 50);
        EXPECT_FALSE(promo->getAd()) << c.what;
        EXPECT_TRUE(std::find(readies.begin(), readies.end(), true) == readies.end()) << c.what;
        if (c.warning) EXPECT_TRUE(log.contains(std::string("CrossPromoMine: ")) && log.contains(c.warning)) << c.what;
        else EXPECT_EQ(log.count("CrossPromoMine: "), 0) << c.what << ": quietly";
        EXPECT_TRUE(filesOutsideCacheAndStorage().empty()) << c.what;
        // The cache id "../../x" climbs two folders, so joined unchecked to a folder two levels
        // below dir it would leave a file here.
        EXPECT_FALSE(std::filesystem::exists(dir / "x")) << c.what;
        // Otherwise the next row could be answered from this row's cached list instead of its own.
        RemoteFileLoader::create(app.get())->purgeAll();
        ++n;
    }
    EXPECT_EQ(n, static_cast<int>(cases.size()));
}

TEST_F(CrossPromoMineTest, AFailedPictureGetsOnePickAmongCachedPicturesNeverALoop) {
    // A first promotion caches Barnyard's picture.
    ASSERT_TRUE(startDue(oneAdList()));
    ASSERT_TRUE(promo->getAd());
    const auto pic = server.url("/promo/pic.png"), gone = server.url("/promo/gone.png");
    serveStatus("/promo/gone.png", 404);
    const std::string twoAds = "<promo>" + adXml("Barnyard", "1", slotXml("adUrlLandscapeLarge", "barnyardL", pic)) +
                               adXml("Orchard", "1", slotXml("adUrlLandscapeLarge", "orchardL", gone),
                                     "<link>https://games.example/orchard</link>") +
                               "</promo>";
    serveList(twoAds);
    // Drops the cached list so that the new one is requested, but keeps Barnyard's picture, which
    // the fallback needs. The last display is still two days old, because loading does not change
    // it, so the next start is due.
    RemoteFileLoader::create(app.get())->purge("CrossPromo");
    // The next run draws Orchard, whose picture fails: Barnyard's cached one is shown.
    promo.reset();
    readies.clear();
    makePromo();
    // The draws happen when the list arrives, so the sequence must be set before pumping. 0.9
    // selects Orchard, the second ad; after its picture fails, 0.0 selects Barnyard for the
    // fallback.
    promo->setRandom(std::make_shared<SequenceRandom>(std::vector<int>{0}, std::vector<double>{0.9, 0.0}));
    // Barnyard's picture was already requested by the first promotion, so the later check compares
    // with this count and not with zero.
    const int picturesBefore = requestsTo("/promo/pic.png");
    ASSERT_TRUE(pumpUntilReady());
    EXPECT_EQ(readies, std::vector<bool>{true});
    EXPECT_EQ(requestsTo("/promo/gone.png"), 1);
    EXPECT_EQ(requestsTo("/promo/pic.png"), picturesBefore) << "from the cache";
    // The link changes together with the picture: after the fallback a click must lead to
    // Barnyard's page, not to Orchard's.
    EXPECT_EQ(promo->adLink(), "https://games.example/play");
    // Without a cached picture: one failure, one fruitless pick, no ad, no loop.
    RemoteFileLoader::create(app.get())->purgeAll();
    serveList("<promo>" + adXml("Orchard", "1", slotXml("adUrlLandscapeLarge", "orchardL", gone)) + "</promo>");
    promo.reset();
    readies.clear();
    makePromo();
    ASSERT_TRUE(pumpUntilReady());
    // A retry loop would go on after the first report. 200 ms more gives it time to show as extra
    // reports or requests.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(readies, std::vector<bool>{false});
    // One request from the previous run and one from this one: a failed picture is not asked for
    // again within a run.
    EXPECT_EQ(requestsTo("/promo/gone.png"), 2);
    EXPECT_FALSE(promo->getAd());
}

TEST_F(CrossPromoMineTest, WithoutAWebHostNothingIsRequested) {
    rt::HostParameters::setCurrent({});
    // Both the host parameters and the application's own host are cleared, and before
    // construction, so that neither can supply an address.
    app->m_webHost.clear();
    makePromo();
    pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(server.requests().empty());
    // The answer still comes, as false, so a caller waiting for it is not left hanging.
    EXPECT_EQ(readies, std::vector<bool>{false});
}

TEST_F(CrossPromoMineTest, TheLayerFitsTheDesignAreaTheCircleCountsDownAndTheCloseButtonFollows) {
    ASSERT_TRUE(startDue(oneAdList()));
    // A control of the game under the ad.
    int gamePresses = 0;
    auto gameButton = std::make_shared<rt::Sprite>();
    gameButton->graphics().beginFill(0x00FF00);
    gameButton->graphics().drawRect(0, 0, 760, 540);
    // Added under the ad and covering the whole 760 x 540 area, so any press that gets through the
    // overlay is counted.
    gameButton->addEventListener(rt::ev::MOUSE_UP, [&](rt::Event&) { ++gamePresses; });
    app->addChild(gameButton);

    auto close = closeClip(), circle = circleClip();
    // The wall clock is set separately from the runtime's clock, which drives the count-down.
    // Moving it here tells the time of the display apart from the time of construction.
    wallMs = kNow + 5000;
    promo->displayAd(close, done(), 15, true, circle);
    ASSERT_TRUE(promo->isShowing());
    EXPECT_EQ(app->getChildAt(app->numChildren() - 1).get(), promo->overlay()) << "on top of the application";
    EXPECT_EQ(storedLastDisplay(), kNow + 5000) << "stored and flushed at the display";
    // 1280 x 752 scaled evenly into 760 x 540, centred.
    auto* layer = promo->adLayer();
    // The width is the tighter side: 760 / 1280 = 0.59375, against 540 / 752, about 0.72. At this
    // scale the picture is 446.5 high, which leaves 93.5 and puts y at 46.75.
    EXPECT_DOUBLE_EQ(layer->scaleX(), 760.0 / 1280);
    EXPECT_DOUBLE_EQ(layer->scaleY(), 760.0 / 1280);
    EXPECT_DOUBLE_EQ(layer->x(), 0);
    EXPECT_DOUBLE_EQ(layer->y(), (540 - 752 * (760.0 / 1280)) / 2);
    auto picture = promo->pictureLayer()->getChildAt(0);
    EXPECT_DOUBLE_EQ(picture->scaleX(), 2) << "640 x 376 covers 1280 x 752";
    EXPECT_TRUE(static_cast<rt::Bitmap*>(picture.get())->smoothing());
    // The close button waits, hidden, at x = 1280; the circle shows "15" there.
    ASSERT_TRUE(promo->closeButton());
    EXPECT_DOUBLE_EQ(promo->closeButton()->x(), 1280);
    EXPECT_FALSE(promo->closeButton()->visible());
    EXPECT_EQ(circle->parent(), layer);
    EXPECT_DOUBLE_EQ(circle->x(), 1280);
    EXPECT_EQ(timerText(circle), "15");
    // The steps add up to 1, 8 and 14 s, so the circle shows 15 minus the seconds passed: 14, 7,
    // 1.
    const std::vector<std::pair<int, std::string>> ticks = {{1000, "14"}, {7000, "7"}, {6000, "1"}};
    for (auto& [ms, text] : ticks) {
        runtime->advance(ms);
        EXPECT_EQ(timerText(circle), text);
    }
    // The game under it never takes a press.
    clickAt(380, 20);
    // The picture spans y from 46.75 to 493.25, so presses at 20 and 530 land in the black bands,
    // which must hold them back from the game as well.
    clickAt(380, 530);
    EXPECT_EQ(gamePresses, 0);
    EXPECT_EQ(circle->parent(), layer) << "1 s still left";
    // The fifteenth second takes the circle off the layer and reveals the close button in its
    // place. The ad itself stays up until a click.
    runtime->advance(1000);
    EXPECT_EQ(circle->parent(), nullptr);
    EXPECT_TRUE(promo->closeButton()->visible());
    EXPECT_TRUE(promo->isShowing()) << "up until it is closed";
    EXPECT_EQ(dones, 0);
    clickMiddleOf(*promo->closeButton());
    EXPECT_EQ(dones, 1);
    EXPECT_FALSE(promo->isShowing());
    EXPECT_EQ(gamePresses, 0);
    // A count-down timer that outlived the close would call done again during these seconds.
    runtime->advance(5000);
    EXPECT_EQ(dones, 1);

    // The second display has its circle and close button again, and the same picture.
    wallMs = kNow + 900000;
    // The same clips are passed again although the first display removed them, so showing and
    // closing must leave them reusable.
    promo->displayAd(close, done(), 15, true, circle);
    EXPECT_EQ(storedLastDisplay(), kNow + 900000);
    EXPECT_EQ(circle->parent(), promo->adLayer());
    EXPECT_EQ(timerText(circle), "15");
    EXPECT_FALSE(promo->closeButton()->visible());
    runtime->advance(15000);
    ASSERT_TRUE(promo->closeButton()->visible());
    clickMiddleOf(*promo->closeButton());
    EXPECT_EQ(dones, 2);
}

TEST_F(CrossPromoMineTest, TheBannerCountsDownInWholeSecondsAndClosesTheAd) {
    ASSERT_TRUE(startDue(oneAdList()));
    // Without a circle clip the count-down appears as a banner text instead.
    promo->displayAd(nullptr, done(), 15, true, nullptr);
    ASSERT_TRUE(promo->bannerText());
    EXPECT_EQ(promo->bannerText()->text(), "") << "empty until the first tick";
    runtime->advance(1000);
    // One second of 15 has passed, leaving 14. The seconds are padded to two digits, as ":09"
    // after six seconds shows.
    EXPECT_EQ(promo->bannerText()->text(), "Game will resume in :14 seconds");
    runtime->advance(5000);
    EXPECT_EQ(promo->bannerText()->text(), "Game will resume in :09 seconds");
    runtime->advance(8000);
    EXPECT_EQ(promo->bannerText()->text(), "Game will resume in :01 seconds");
    EXPECT_EQ(dones, 0);
    runtime->advance(1000);
    // Unlike the circle, the banner ends the ad by itself at 15 s, with no click needed.
    EXPECT_EQ(dones, 1);
    EXPECT_FALSE(promo->isShowing());
    EXPECT_FALSE(promo->bannerText());
    // A count-down past a minute shows its seconds modulo 60.
    promo->displayAd(closeClip(), done(), 75, true, nullptr);
    // 75 - 1 leaves 74 s, and 74 modulo 60 is 14, so the text matches that of a 15 s count-down. A
    // close clip is given too, which shows that the missing circle is what brings up the banner.
    runtime->advance(1000);
    EXPECT_EQ(promo->bannerText()->text(), "Game will resume in :14 seconds");
}

TEST_F(CrossPromoMineTest, ClickRules) {
    struct Case {
        const char* what;
        std::string link;
        bool clickable, afterCountdown;
        bool closes;
        bool opens;
    };
    // With a link, a click on the picture opens it and closes the ad at either time. Without one,
    // a click closes the ad only once the count-down is over. When not clickable, the picture
    // ignores clicks even then, and the close button is the way out.
    const std::vector<Case> cases = {
        {"a link during the count-down", "https://games.example/play", true, false, true, true},
        {"a link after the count-down", "https://games.example/play", true, true, true, true},
        {"no link during the count-down", "", true, false, false, false},
        {"no link after the count-down", "", true, true, true, false},
        {"not clickable", "https://games.example/play", false, true, false, false},
    };
    ASSERT_TRUE(startDue(oneAdList()));
    for (auto& c : cases) {
        dones = 0;
        opened.clear();
        // Replaces the link from the loaded list, so one loaded promotion serves all the rows.
        promo->setAdLink(c.link);
        promo->displayAd(closeClip(), done(), 15, c.clickable, circleClip());
        if (c.afterCountdown) runtime->advance(15000);
        EXPECT_TRUE(opened.empty()) << c.what << ": nothing opens before a click";
        clickPicture();
        EXPECT_EQ(promo->isShowing(), !c.closes) << c.what;
        EXPECT_EQ(dones, c.closes ? 1 : 0) << c.what;
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.link} : std::vector<std::string>{}) << c.what;
        // A click on the black around the ad does nothing.
        if (promo->isShowing()) {
            // y = 5 lies above the picture's top edge at 46.75, so this click meets the black band
            // and not the picture.
            clickAt(380, 5);
            EXPECT_TRUE(promo->isShowing()) << c.what;
            // In the row clicked during the count-down, the close button is still hidden, so the
            // count-down must finish before it can be clicked. Closing here also lets the next row
            // start with no ad showing.
            runtime->advance(15000);
            clickMiddleOf(*promo->closeButton());
        }
        EXPECT_FALSE(promo->isShowing()) << c.what;
    }
}

TEST_F(CrossPromoMineTest, DisplayWithoutAPictureDoesNothing) {
    makePromo();
    // The call returns without running done, so code that waits for done must first check that
    // there is an ad.
    promo->displayAd(closeClip(), done(), 15, true, circleClip());
    EXPECT_FALSE(promo->isShowing());
    EXPECT_EQ(dones, 0);
    EXPECT_EQ(storedLastDisplay(), kNow) << "only the first start's time";
}

}  // namespace
