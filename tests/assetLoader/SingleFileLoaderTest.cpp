// The single-file loaders against a loopback HTTP server and local files:
// statuses, I/O errors, the CRC header, what each loader delivers.
#include <gtest/gtest.h>

#include "HttpTestServer.h"
#include "ResourcesTestSupport.h"
#include "assetLoader/AssetLoader.h"
#include "assetLoader/LoaderManager.h"
#include "assetLoader/loader/LoadData.h"
#include "assetLoader/loader/LoadReel.h"
#include "platform/core/Bitmap.h"
#include "platform/pixels/PixelBuffer.h"

namespace {

// Each test sets up its routes, puts one loader in a batch and goes through run(), except the
// last, which must act in mid-load. The server is a member of this class, so it is destroyed
// before the base destructor ends the runtime and the context.
class SingleFileTest : public restest::ResourcesTest {
protected:
    // done is kept apart from the assets because a failed load is also delivered, with null
    // assets; without it, a failure would look the same as no delivery at all.
    struct Result {
        bool done = false;
        Asset asset, raw;
    };
    // One loader in a batch of its own, run to its delivery.
    Result run(const std::shared_ptr<NimbrelLoader>& loader, const std::shared_ptr<AssetLoader>& batch) {
        Result r;
        // The callback fills r by reference and is registered before the fetch starts. It runs
        // during the loop turns below, so r has to outlive the pumping.
        batch->loadUsing(loader, [&](const Asset& a, const Asset& raw) {
            r.done = true;
            r.asset = a;
            r.raw = raw;
        });
        LoaderManager::getManager(nullptr).fetchBatch(batch);
        // A load that never delivers fails here after 5000 turns of at least half a millisecond
        // each, about 2.5 seconds or more. The expectation is not fatal, so the caller still gets
        // r.
        EXPECT_TRUE(pumpUntil([&] { return r.done; }));
        return r;
    }
    std::shared_ptr<AssetLoader> batch() { return LoaderManager::getManager(nullptr).createBatch(); }
    void route(const std::string& path, int status, std::string body,
               std::vector<std::pair<std::string, std::string>> headers = {}) {
        // The handler runs after route() has returned, so it holds copies of the status, headers
        // and body and gives the same answer to every request.
        server.route(path, [=](const svctest::HttpRequest&) { return svctest::HttpResponse{status, headers, body}; });
    }
    svctest::HttpTestServer server;
};

TEST_F(SingleFileTest, OnlyStatus200Or0Passes) {
    route("/ok.txt", 200, "fine");
    for (int status : {204, 206, 304, 404}) route("/s" + std::to_string(status), status, "x");
    auto b = batch();
    auto ok = run(std::make_shared<LoadData>(server.url("/ok.txt"), std::nullopt, b), b);
    EXPECT_EQ(*ok.asset.asText(), "fine");
    // 204 and 206 are success codes in HTTP, yet they must end like 404: delivered, with both
    // asset and raw null.
    for (int status : {204, 206, 304, 404}) {
        auto bb = batch();
        auto r = run(std::make_shared<LoadData>(server.url("/s" + std::to_string(status)), std::nullopt, bb), bb);
        EXPECT_TRUE(r.asset.isNull()) << status;
        EXPECT_TRUE(r.raw.isNull()) << status;
    }
    EXPECT_TRUE(log.contains("WARNING #LDR02: AssetLoader status 404 URL: " + server.url("/s404") +
                             "\nHTTP STATUS: (404) Not Found"));
    // A file URL does not go through the HTTP server, so this covers a load with no HTTP answer
    // behind it.
    auto file = writeFile("local.txt", "local");
    auto bl = batch();
    EXPECT_EQ(*run(std::make_shared<LoadData>(fileUrl(file), std::nullopt, bl), bl).asset.asText(), "local");
}

TEST_F(SingleFileTest, TheCrcHeaderIsTakenByItsExactNameTheFirstWinning) {
    // The headers are a list of pairs, which keeps both the repeated name and its order: 0000abcd
    // comes first and must win over ffffffff.
    route("/a.bin", 200, "a", {{"X-Orvane-Crc32b", "0000abcd"}, {"X-Orvane-Crc32b", "ffffffff"}});
    route("/b.bin", 200, "b", {{"x-orvane-crc32b", "0000abcd"}});
    auto b1 = batch();
    auto l1 = std::make_shared<LoadBinary>(server.url("/a.bin"), std::nullopt, b1);
    auto r1 = run(l1, b1);
    ASSERT_TRUE(r1.asset.asBytes());
    EXPECT_EQ(l1->getCRC().value_or(""), "0000abcd");
    EXPECT_TRUE(log.contains("------ Found CRC 0000abcd"));
    auto b2 = batch();
    auto l2 = std::make_shared<LoadBinary>(server.url("/b.bin"), std::nullopt, b2);
    run(l2, b2);
    // The lower-case name is not matched, although HTTP itself ignores case in header names, so
    // the loader ends with no CRC.
    EXPECT_FALSE(l2->getCRC());
}

TEST_F(SingleFileTest, XmlThatDoesNotParseGivesItsTextAndLogsEvenWhenQuiet) {
    route("/bad.xml", 200, "<a><b></a>");
    auto b = batch();
    auto l = std::make_shared<LoadXML>(server.url("/bad.xml"), std::nullopt, b);
    l->quiet();
    auto r = run(l, b);
    // The parsed asset is null but raw keeps the text, so a receiver can tell bad XML from a
    // failed request, where both are null.
    EXPECT_TRUE(r.asset.isNull());
    EXPECT_EQ(*r.raw.asText(), "<a><b></a>");
    EXPECT_TRUE(log.contains("Error in XML file: " + server.url("/bad.xml")));
}

TEST_F(SingleFileTest, JsonThatDoesNotDecodeIsAnEmptyObject) {
    route("/good.json", 200, "{\"a\": [1, 2]}");
    route("/bad.json", 200, "{nope");
    auto b1 = batch();
    auto good = run(std::make_shared<LoadJson>(server.url("/good.json"), std::nullopt, b1), b1);
    ASSERT_TRUE(good.asset.asJson());
    EXPECT_EQ(good.asset.asJson()->get("a")->size(), 2u);
    auto b2 = batch();
    auto bad = run(std::make_shared<LoadJson>(server.url("/bad.json"), std::nullopt, b2), b2);
    ASSERT_TRUE(bad.asset.asJson());
    // Unlike bad XML, bad JSON gives a non-null asset. Both checks are needed, since an empty
    // array would also have size 0.
    EXPECT_TRUE(bad.asset.asJson()->isObject());
    EXPECT_EQ(bad.asset.asJson()->size(), 0u);
    EXPECT_EQ(*bad.raw.asText(), "{nope");
}

TEST_F(SingleFileTest, PicturesComeAsBitmapsOrAsTheirLoaderWhenSecure) {
    auto pixels = rt::PixelBuffer::create(4, 3);
    auto png = pixels->encodePng();
    // PNG data contains zero bytes, so the body is built from the iterator range; a C string would
    // end at the first zero.
    route("/p.png", 200, std::string(png.begin(), png.end()));
    route("/junk.png", 200, "not a picture");
    auto b1 = batch();
    auto plain = run(std::make_shared<LoadImage>(server.url("/p.png"), std::nullopt, b1), b1);
    auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(plain.asset.asDisplay());
    ASSERT_TRUE(bitmap);
    // The picture is 4 wide and 3 high, so a height of 3 also shows that the sides were not
    // swapped.
    EXPECT_EQ(bitmap->bitmapData()->height(), 3);
    EXPECT_TRUE(plain.raw.asLoader());

    auto b2 = batch();
    auto secureLoader = std::make_shared<LoadImage>(server.url("/p.png"), std::nullopt, b2);
    secureLoader->setSecure(true);
    auto secure = run(secureLoader, b2);
    EXPECT_TRUE(secure.asset.asLoader());

    auto b3 = batch();
    // The request itself succeeds with 200; it is the decoding that fails, giving a null asset and
    // a warning.
    auto junk = run(std::make_shared<LoadImage>(server.url("/junk.png"), std::nullopt, b3), b3);
    EXPECT_TRUE(junk.asset.isNull());
    EXPECT_TRUE(log.contains("WARNING #LDR03"));
}

TEST_F(SingleFileTest, ALoaderThatIsLoadingIgnoresAnotherStart) {
    route("/x.txt", 200, "x");
    auto b = batch();
    auto l = std::make_shared<LoadData>(server.url("/x.txt"), std::nullopt, b);
    auto r = Result();
    b->loadUsing(l, [&](const Asset& a, const Asset&) {
        r.done = true;
        r.asset = a;
    });
    LoaderManager::getManager(nullptr).fetchBatch(b);
    // No loop turn has run since the fetch, so the loader is still loading when the second start
    // comes.
    EXPECT_EQ(l->status(), NimbrelLoader::kStatusLoading);
    l->createLoader();
    EXPECT_TRUE(pumpUntil([&] { return r.done; }));
    EXPECT_EQ(*r.asset.asText(), "x");
    // The text alone would not reveal a second start; the single request on the server does.
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
