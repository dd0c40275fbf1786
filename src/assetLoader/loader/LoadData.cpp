/*
 * Fetches one file through an rt::UrlLoader and turns the response into an asset plus its raw
 * form. createLoader sets the format, wires the base class handlers and starts the load; after
 * completion fileLoaded calls the virtual result(), where subclasses decode the data, and hands
 * the pair to completeWith. cleanup puts the status back to created, which lets the same object
 * load again.
 */
#include "assetLoader/loader/LoadData.h"

#include "assetLoader/AssetLoader.h"
#include "logAs/LogAs.h"
#include "platform/services/Json.h"
#include "platform/services/Xml.h"

LoadData::LoadData(const std::string& url, const std::optional<rt::UrlVariables>& vars,
                   const std::shared_ptr<AssetLoader>& batch, const std::string& method)
    : NimbrelLoader(makeRequest(url, vars, method), batch), _loader(std::make_shared<rt::UrlLoader>()) {}

void LoadData::createLoader() {
    // A call while loading or after completion does nothing; cleanup must reset the status first.
    if (_status != kStatusCreated && _status != kStatusReady) return;
    setDataFormat();
    attachHandlers(*_loader, rt::ev::HTTP_RESPONSE_STATUS);
    markStarted();
    _loader->load(_request);
}

void LoadData::cleanup() {
    // An exception from close() is swallowed so that the handlers are still dropped and the status
    // is still reset.
    try {
        _loader->close();
    } catch (...) {
    }
    unlistenAll();
    _status = kStatusCreated;
}

std::pair<Asset, Asset> LoadData::result() {
    markComplete();
    Asset text = Asset::text(_loader->text());
    return {text, text};
}

void LoadData::fileLoaded(rt::Event*) {
    // completeWith may make the batch drop its reference, so this one keeps the loader alive until
    // the method returns.
    auto keep = shared_from_this();
    auto [asset, raw] = result();
    completeWith(std::move(asset), std::move(raw));
}

std::pair<Asset, Asset> LoadBinary::result() {
    markComplete();
    Asset bytes = Asset::bytes(std::make_shared<rt::ByteArray>(_loader->bytes().bytes()));
    return {bytes, bytes};
}

std::pair<Asset, Asset> LoadVariables::result() {
    markComplete();
    Asset vars = Asset::variables(_loader->variables());
    return {vars, vars};
}

std::pair<Asset, Asset> LoadXML::result() {
    markComplete();
    Asset text = Asset::text(_loader->text());
    auto parsed = rt::xml::parse(_loader->text());
    if (!parsed) {
        // Logged also for a quiet loader: the file arrived but is broken.
        LogAs::warning(parsed.error + "\nError in XML file: " + _request.url,
                       std::string(AssetLoader::WARNING_PARSE_ERROR));
        // Broken XML still counts as a completed load: listeners get an empty asset with the text
        // as raw form, and neither loadFailed nor a retry is involved.
        return {Asset(), text};
    }
    return {Asset::xml(std::shared_ptr<pugi::xml_document>(std::move(parsed.doc))), text};
}

std::pair<Asset, Asset> LoadJson::result() {
    auto value = rt::json::parseValue(_loader->text(), _request.url);
    // Listeners can't tell undecodable text from a real empty object by the asset alone; the raw
    // text shows the difference.
    Asset asset = Asset::json(value ? std::move(*value) : rt::Value::object());
    markComplete();
    return {asset, Asset::text(_loader->text())};
}

LoadUrlRequest::LoadUrlRequest(const std::string& url, const std::optional<rt::UrlVariables>& vars,
                               const std::string& method, const std::shared_ptr<AssetLoader>& batch)
    : LoadData(url, vars, batch, method.empty() ? "POST" : method) {}

LoadUrlJsonRequest::LoadUrlJsonRequest(const std::string& url, const std::optional<rt::UrlVariables>& vars,
                                       const std::string& method, const std::shared_ptr<AssetLoader>& batch)
    : LoadJson(url, vars, batch, method.empty() ? "POST" : method) {}
