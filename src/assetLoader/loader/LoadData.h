#pragma once
// The data family of single-file loaders, over the runtime's data loader
// (rt::UrlLoader): text, bytes, URL variables, XML, JSON, and requests with
// a chosen method. They receive the response status with its headers, so
// they alone can hold the CRC header "X-Orvane-Crc32b".
#include <memory>
#include <optional>
#include <string>

#include "assetLoader/loader/NimbrelLoader.h"

class LoadData : public NimbrelLoader {
public:
    LoadData(const std::string& url, const std::optional<rt::UrlVariables>& vars,
             const std::shared_ptr<AssetLoader>& batch, const std::string& method = "GET");

    void createLoader() override;
    void fileLoaded(rt::Event* event = nullptr) override;
    void cleanup() override;
    std::shared_ptr<rt::EventDispatcher> getLoader() const override { return _loader; }
    double percentDone() override { return runtimePercentDone(); }
    rt::UrlLoader& urlLoader() const { return *_loader; }

protected:
    virtual void setDataFormat() { _loader->dataFormat = rt::DataFormat::Text; }
    // The asset and raw form of a completed load.
    virtual std::pair<Asset, Asset> result();
    double runtimeLoaded() const override { return static_cast<double>(_loader->bytesLoaded()); }
    double runtimeTotal() const override { return static_cast<double>(_loader->bytesTotal()); }

    std::shared_ptr<rt::UrlLoader> _loader;
};

class LoadBinary : public LoadData {
public:
    using LoadData::LoadData;

protected:
    void setDataFormat() override { _loader->dataFormat = rt::DataFormat::Binary; }
    std::pair<Asset, Asset> result() override;
};

class LoadVariables : public LoadData {
public:
    using LoadData::LoadData;

protected:
    void setDataFormat() override { _loader->dataFormat = rt::DataFormat::Variables; }
    std::pair<Asset, Asset> result() override;
};

// The parsed document (null when the text does not parse: LDR06, also for
// a quiet loader) and the text. No entity from the text is ever expanded.
class LoadXML : public LoadData {
public:
    using LoadData::LoadData;

protected:
    std::pair<Asset, Asset> result() override;
};

// The decoded value (an empty object when the text does not decode) and the text.
class LoadJson : public LoadData {
public:
    using LoadData::LoadData;

protected:
    std::pair<Asset, Asset> result() override;
};

// A request with the given method; POST when it is empty.
class LoadUrlRequest : public LoadData {
public:
    LoadUrlRequest(const std::string& url, const std::optional<rt::UrlVariables>& vars, const std::string& method,
                   const std::shared_ptr<AssetLoader>& batch);
};

class LoadUrlJsonRequest : public LoadJson {
public:
    LoadUrlJsonRequest(const std::string& url, const std::optional<rt::UrlVariables>& vars, const std::string& method,
                       const std::shared_ptr<AssetLoader>& batch);
};
