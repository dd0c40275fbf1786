// The cross promotion's requests and scheduling: the last display time in
// the local store, the client settings, the promotion list, the due test,
// the pick and the picture. The display is in CrossPromoDisplay.cpp.
#include "portals/CrossPromoMine.h"

#include <chrono>
#include <cmath>

#include "assetLoader/Asset.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mRandom.h"
#include "mKit/mTimer.h"
#include "platform/core/Log.h"
#include "platform/core/Sprite.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/services/HostBridges.h"
#include "platform/services/SharedObject.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

namespace {

// Prefix, game id and suffix form the store's name. Changing any of these makes earlier times
// unreadable, and the next start then counts as a first one.
constexpr const char* kStorePrefix = "com.orvane.";
constexpr const char* kStoreSuffix = ".crosspromolasttime";
constexpr const char* kStoreProperty = "dataString";
// 32 * 2^20 = 33554432 bytes, tested before the picture's header is read.
constexpr std::size_t kMaxPictureBytes = 32u << 20;

// Wall time, not the run clock, because the value is compared with one stored by an earlier run.
double systemWallMs() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Removes every trailing slash, so the joined settings address is the same however many the host
// was written with.
std::string withoutTrailingSlash(std::string host) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

}  // namespace

// Starts the whole chain: settings, then list, then due test, then picture, each step begun by the
// arrival of the one before. With no usable web host readyForAd is called with false before the
// constructor returns, so it must not rely on the finished object.
CrossPromoMine::CrossPromoMine(mApp* app, std::string gameId, std::shared_ptr<RemoteFileLoader> loader,
                               ReadyFn readyForAd, bool debug, std::string version, Options options)
    : app_(app),
      gameId_(std::move(gameId)),
      version_(std::move(version)),
      debug_(debug),
      ready_(std::move(readyForAd)),
      options_(std::move(options)),
      loader_(std::move(loader)),
      random_(std::make_shared<mRandom>()) {
    // The defaults come first because readLastDisplayTime may already ask for the wall time.
    if (!options_.wallClockMs) options_.wallClockMs = systemWallMs;
    if (!options_.openLink) options_.openLink = [](const std::string& url) { return rt::openWebPage(url); };
    // Prefers the given loader, then the one the app already has, and creates one only when
    // neither exists.
    if (!loader_) loader_ = RemoteFileLoader::of(app_);
    if (!loader_) loader_ = RemoteFileLoader::create(app_);
    readLastDisplayTime();
    requestSettings();
}

CrossPromoMine::~CrossPromoMine() {
    // Ended first, so loader answers and button presses that come from now on find their watch
    // expired. The continuation of an ad still up is not run.
    life_.end();
    if (countdownTimer_) countdownTimer_->cancel();
    if (closeButton_) closeButton_->dispose();
    for (auto* layer : {&overlay_, &banner_})
        if (*layer && (*layer)->parent()) (*layer)->parent()->removeChild(layer->get());
}

void CrossPromoMine::setRandom(std::shared_ptr<mRandom> random) {
    if (random) random_ = std::move(random);
}

void CrossPromoMine::warn(const std::string& line) const { rt::Log::line("CrossPromoMine: " + line); }

double CrossPromoMine::wallNow() const { return options_.wallClockMs(); }

promo::DeviceOs CrossPromoMine::deviceOs() const {
    if (app_ && app_->isIOS) return promo::DeviceOs::IOS;
    if (app_ && app_->isAndroid) return promo::DeviceOs::Android;
    return promo::DeviceOs::Other;
}

void CrossPromoMine::report(bool ready) {
    if (ready_) ready_(ready);
}

// ---------------------------------------------------------------- the store

void CrossPromoMine::readLastDisplayTime() {
    store_ = rt::SharedObject::getLocal(kStorePrefix + gameId_ + kStoreSuffix);
    const rt::Value* stored = store_ ? store_->data().get(kStoreProperty) : nullptr;
    // Only a finite number is taken over. A missing or unusable value falls through to the store
    // call at the end, so lastDisplay_ is set either way.
    if (stored && stored->isNumber() && std::isfinite(stored->asNumber())) {
        lastDisplay_ = stored->asNumber();
        return;
    }
    if (stored && !stored->isNull())
        warn("the stored time of the last house ad is not a finite number; counting from now");
    // A first start counts as a display, so the first house ad comes one
    // showMinutes period after it.
    storeDisplayTime(wallNow());
}

void CrossPromoMine::storeDisplayTime(double when) {
    // Set before the store is tried, so the due test works in this run even when nothing can be
    // saved.
    lastDisplay_ = when;
    if (!store_) return;
    store_->data()[kStoreProperty] = rt::Value(when);
    if (!store_->flush()) warn("the time of the last house ad could not be stored");
}

// ---------------------------------------------------------------- requests

void CrossPromoMine::requestSettings() {
    // Without an app the host is empty, which ends the chain in the same way as an unset one.
    const std::string host = app_ ? app_->m_webHost : std::string();
    if (host.empty()) {
        rt::Log::line("CrossPromoMine: no web host (\"webhost\"); no house ads this run");
        report(false);
        return;
    }
    if (!promo::isWebAddress(host)) {
        warn("web host refused (only http or https); no house ads this run");
        report(false);
        return;
    }
    rt::Value vars = rt::Value::object({{"id", rt::Value(gameId_)}, {"version", rt::Value(version_)}});
    if (debug_) vars["d"] = rt::Value(1);
    // The settings bypass the cache, unlike the list and the pictures, so a changed list address
    // is seen at the next start.
    request("ClientSettings", "", withoutTrailingSlash(host) + kSettingsPath, std::move(vars), false,
            RemoteFileLoader::kFileTypeXML, [this](const Asset& asset) { settingsArrived(asset); });
}

// Every load goes through here. The arrival functions hold a bare this, and the watch around them
// is what keeps a late answer from reaching a destroyed object.
void CrossPromoMine::request(const std::string& id, const std::string& version, const std::string& url,
                             rt::Value vars, bool useCache, unsigned fileType,
                             std::function<void(const Asset&)> arrived) {
    auto watch = life_.watch();
    loader_->addItem(
        id, version, url, std::move(vars),
        [watch, arrived = std::move(arrived)](const std::string&, const Asset& asset) {
            if (!watch.expired()) arrived(asset);
        },
        useCache, fileType);
}

void CrossPromoMine::settingsArrived(const Asset& asset) {
    auto doc = asset.asXml();
    // A document that failed to parse may exist without a root element, so both are tested.
    if (!doc || !doc->document_element()) {
        warn("no client settings (not loaded or not XML); no house ads this run");
        report(false);
        return;
    }
    const std::string address =
        promo::promoListAddress(*doc, gameId_, version_, [this](const std::string& l) { warn(l); });
    if (address.empty()) {
        warn("no promotion list for " + gameId_ + " version " + version_ + "; no house ads this run");
        report(false);
        return;
    }
    // The loader may be shared with the app, so the list's cache age is set for this one request
    // and then put back.
    const double previousAge = loader_->setCacheAge(kListCacheAge);
    request("CrossPromo", "", address, rt::Value::object({{"gameID", rt::Value(gameId_)}, {"ver", rt::Value(0)}}),
            true, RemoteFileLoader::kFileTypeXML, [this](const Asset& list) { listArrived(list); });
    loader_->setCacheAge(previousAge);
}

void CrossPromoMine::listArrived(const Asset& asset) {
    auto doc = asset.asXml();
    if (!doc || !doc->document_element()) {
        warn("no promotion list (not loaded or not XML); no house ads this run");
        report(false);
        return;
    }
    // Kept even when no ad is due, so that a later loadAd has a list to pick from.
    list_ = promo::readPromoList(*doc, [this](const std::string& l) { warn(l); });
    const double now = wallNow();
    // The default 1440 minutes are 86400000 ms. A wall clock set back gives a negative age, which
    // does not pass a period of 0 or more.
    if (now - lastDisplay_ > list_->showMinutes * 60000.0) {
        loadAd(AdType::Large, false, ready_);
        return;
    }
    report(false);
}

// Gathers the usable ads, picks one by weight, chooses its slot and link, and requests the
// picture. The answer comes later through pictureArrived. With cachedOnly, only pictures already
// in the loader's cache are considered.
void CrossPromoMine::loadAd(AdType type, bool portrait, ReadyFn readyForAd, bool cachedOnly) {
    if (!list_ || list_->ads.empty()) {
        if (readyForAd) readyForAd(false);  // an empty list is simply not ready
        return;
    }
    promo::IsCached cached = [this](const std::string& id) { return loader_->itemIsCached(id); };
    const promo::IsCached* cachedTest = cachedOnly ? &cached : nullptr;
    // Points into list_, so list_ must not change until the pick has been used.
    std::vector<const promo::PromoAd*> usable;
    for (const auto& ad : list_->ads)
        if (promo::isUsable(ad, gameId_, type, portrait, cachedTest)) usable.push_back(&ad);
    const promo::PromoAd* picked = promo::pickWeighted(usable, random_->nextNumber());
    if (!picked) {
        warn(cachedOnly ? "no cached picture to fall back on; no house ad" : "no usable ad in the list; no house ad");
        if (readyForAd) readyForAd(false);
        return;
    }
    // Replaced only after the exits above. Those answer the function passed in and leave an
    // earlier ready_ in place; from here on report reaches the new one.
    ready_ = std::move(readyForAd);
    const auto slot = promo::chooseSlot(*picked, type, portrait, cachedTest);
    if (!slot) {
        warn("ad \"" + picked->id + "\" has no picture slot present exactly once; no house ad");
        report(false);
        return;
    }
    // Stored before the picture arrives; pictureClicked opens it once the ad is shown.
    link_ = promo::chooseLink(*picked, deviceOs());
    const promo::SlotPicture& pic = picked->slots[*slot].front();
    // Copied, because the arrival function runs later and must not depend on the list entry.
    const std::string id = pic.uniqueId;
    // The bytes come through the cache and are decoded here, by the safe
    // decoder and within the size limits: a picture is never read as a movie.
    request(id, pic.fileVer, pic.url, rt::Value::object({{"ver", rt::Value(pic.fileVer)}}), true,
            RemoteFileLoader::kFileTypeBinary, [this, id](const Asset& asset) { pictureArrived(asset, id); });
}

// Checks from cheap to costly: byte count, then the size read from the header, then the full
// decoding. A small file that declares a huge picture is thus turned away before memory is spent
// on its pixels.
void CrossPromoMine::pictureArrived(const Asset& asset, const std::string& uniqueId) {
    std::shared_ptr<rt::PixelBuffer> pixels;
    std::string error = "not loaded";
    if (auto bytes = asset.asBytes()) {
        const auto& data = bytes->bytes();
        int w = 0, h = 0;
        if (data.size() > kMaxPictureBytes) {
            error = std::to_string(data.size()) + " bytes is too big";
        } else if (!rt::pictureSize(data.data(), data.size(), w, h, &error)) {
            // error says why
        } else if (w > kMaxPictureSide || h > kMaxPictureSide ||
                   static_cast<double>(w) * h > kMaxPicturePixels) {
            error = std::to_string(w) + " x " + std::to_string(h) + " is too big";
        } else {
            pixels = rt::decodePicture(data.data(), data.size(), &error);
        }
    }
    if (pixels) {
        // Replaced only by a picture that decoded, so a failed load leaves an earlier one in
        // place.
        picture_ = std::move(pixels);
        report(true);
        return;
    }
    warn("picture \"" + uniqueId + "\" failed: " + error);
    // A cached copy that does not decode must not be offered again.
    if (loader_->itemIsCached(uniqueId)) loader_->purge(uniqueId);
    // Only one fallback is made. The first failure sets the flag and tries a cached picture; if
    // that fails too, the answer is false, which keeps loadAd and this method from calling each
    // other on and on.
    if (retriedCached_) {
        report(false);
        return;
    }
    retriedCached_ = true;
    // The purge above comes first, so the picture that just failed is not picked again from the
    // cache.
    loadAd(AdType::Large, false, ready_, true);
}
