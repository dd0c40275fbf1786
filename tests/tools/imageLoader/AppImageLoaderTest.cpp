// The picture loader through the real remote file loader: pictures as
// mBitmaps with their param, failures as null, early dispose, and pictures
// that are never cached.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "mKit/mBitmap.h"
#include "platform/services/HttpTestServer.h"
#include "tools/imageLoader/AppImageLoader.h"
#include "tools/reelloader/LoaderFixture.h"

namespace {

// Built from a directory fixed at compile time, so the tests find the picture whatever the working
// directory is.
const std::string kBadge = std::string(HOGPILE_SOURCE_DIR) + "/tests/tools/reelloader/art/badge.png";

// Each test creates an AppImageLoader, whose constructor starts the request, and pumps until its
// answer lands in answers. The loader object has to stay alive for that time, because destroying
// or disposing it drops the answer.
class AppImageLoaderTest : public restest::LoaderTest {
protected:
    // Copies the badge among the test's own files, so that the tests can ask for it by the
    // relative URL pics/badge.png.
    AppImageLoaderTest() {
        startApp();
        writeFile("pics/badge.png", restest::readBytes(kBadge));
    }
    // One callback: a null picture stands for a failed load, and the param comes back in either
    // case.
    struct Answer {
        std::shared_ptr<mBitmap> picture;
        std::any param;
    };
    std::vector<Answer> answers;
    AppImageLoader::Callback record() {
        return [this](std::shared_ptr<mBitmap> p, const std::any& param) { answers.push_back({p, param}); };
    }
};

TEST_F(AppImageLoaderTest, APictureArrivesAsABitmapWithItsParam) {
    AppImageLoader loader(app.get(), "pics/badge.png", std::nullopt, record(), 42);
    EXPECT_TRUE(answers.empty()) << "never inside the constructor";
    ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }));
    // A few more turns, so that a second callback would be seen by the count below.
    pumpTurns(5);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].picture);
    EXPECT_EQ(answers[0].picture->getWidth(), 4);
    EXPECT_EQ(answers[0].picture->getHeight(), 3);
    // Pixels read as alpha, red, green, blue: 0xFFC83C3C is opaque with red 200, green 60 and blue
    // 60. With red and blue swapped it would read 0xFF3C3CC8. The second pixel lies in the last of
    // the four columns.
    EXPECT_EQ(answers[0].picture->bmd->getPixel32(0, 0), 0xFFC83C3Cu);
    EXPECT_EQ(answers[0].picture->bmd->getPixel32(3, 1), 0xFF3CC83Cu);
    EXPECT_EQ(std::any_cast<int>(answers[0].param), 42);
    loader.dispose();  // after the picture: nothing
}

TEST_F(AppImageLoaderTest, AFailedPictureArrivesAsNullWithItsParam) {
    // Starts with the PNG signature but has no picture behind it, so the download succeeds and the
    // decoding fails. The missing file covers a failure of the download.
    writeFile("pics/broken.png", "\x89PNG\r\n\x1a\n not really");
    for (const char* url : {"pics/missing.png", "pics/broken.png"}) {
        answers.clear();
        // The param is made a std::string on purpose: any_cast below needs the exact type, and a
        // bare literal would be stored as a const char pointer.
        AppImageLoader loader(app.get(), url, std::nullopt, record(), std::string("p"));
        ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); })) << url;
        EXPECT_EQ(answers[0].picture, nullptr) << url;
        EXPECT_EQ(std::any_cast<std::string>(answers[0].param), "p") << url;
    }
}

TEST_F(AppImageLoaderTest, WithoutAFileLoaderThePictureFailsLater) {
    // No application means no file loader to ask. The failure is still delivered on a later turn,
    // so the caller can count on the constructor returning first.
    AppImageLoader loader(nullptr, "pics/badge.png", std::nullopt, record(), 7);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0].picture, nullptr);
    EXPECT_EQ(std::any_cast<int>(answers[0].param), 7);
}

TEST_F(AppImageLoaderTest, DisposedOrDestroyedBeforeThePictureNeverCallsBack) {
    {
        // One loader is disposed, twice, to show that a repeat does no harm; the other is left to
        // its destructor at the closing brace. The second has an id of its own, so the two
        // requests are not joined.
        AppImageLoader disposed(app.get(), "pics/badge.png", std::nullopt, record());
        disposed.dispose();
        disposed.dispose();
        AppImageLoader destroyed(app.get(), "pics/badge.png", std::nullopt, record(), {}, std::string("other id"));
    }
    pumpTurns(50);
    EXPECT_TRUE(answers.empty());
}

TEST_F(AppImageLoaderTest, PicturesAreNeverCached) {
    svctest::HttpTestServer server;
    const std::string png = restest::readBytes(kBadge);
    server.route("/ads/badge.png", [&](const svctest::HttpRequest&) {
        svctest::HttpResponse r;
        r.headers = {{"Content-Type", "image/png"}};
        r.body = png;
        return r;
    });
    const std::string url = server.url("/ads/badge.png");
    // The same URL and id are asked for twice, one after the other. A cached picture would leave
    // the server with one request instead of two.
    for (int i = 0; i < 2; ++i) {
        answers.clear();
        AppImageLoader loader(app.get(), url, std::nullopt, record(), {}, std::string("ad picture"));
        // getURL is empty for an id that is not loading, so this has to be checked before the pump
        // lets the load finish.
        EXPECT_NE(app->m_fileLoader()->getURL("ad picture"), "") << "requested under the given id";
        ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }));
        ASSERT_TRUE(answers[0].picture);
    }
    EXPECT_EQ(server.requests().size(), 2u) << "each picture is downloaded again";
    EXPECT_FALSE(app->m_fileLoader()->itemIsCached("ad picture"));
    EXPECT_EQ(app->m_fileLoader()->getLocalPath("ad picture"), std::nullopt);
}

}  // namespace
