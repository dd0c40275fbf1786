#pragma once
// The display family, over the display-content loader: art movies
// (LoadReel), pictures (LoadImage) and movies for class loading
// (LoadClass). A secure loader delivers the display-content loader itself
// (the container that shows the content), any other the loaded content.
#include <memory>
#include <optional>
#include <string>

#include "assetLoader/loader/ContentLoader.h"
#include "assetLoader/loader/NimbrelLoader.h"

class LoadReel : public NimbrelLoader {
public:
    // Class-wide switches, read at construction: use the current class
    // domain (the program's own) and the current security domain instead of
    // the given ones.
    static bool useCurrentDomain;
    static bool useCurrentSecurityDomain;

    LoadReel(const std::string& url, const std::optional<rt::UrlVariables>& vars,
             const std::shared_ptr<AssetLoader>& batch, std::shared_ptr<ClassDomain> classDomain = nullptr,
             std::shared_ptr<void> securityDomain = nullptr);

    void createLoader() override;
    void fileLoaded(rt::Event* event = nullptr) override;
    void cleanup() override;
    void setSecure(bool flag) override { _secure = flag; }
    bool secure() const { return _secure; }
    std::shared_ptr<rt::EventDispatcher> getLoader() const override { return _loader; }
    double percentDone() override { return runtimePercentDone(); }
    const std::shared_ptr<ContentLoader>& contentLoader() const { return _loader; }
    const std::shared_ptr<ClassDomain>& classDomain() const { return _classDomain; }

protected:
    virtual LoaderContext context() const;
    virtual bool deliversLoader() const { return _secure; }
    double runtimeLoaded() const override { return static_cast<double>(_loader->bytesLoaded()); }
    double runtimeTotal() const override { return static_cast<double>(_loader->bytesTotal()); }

    bool _secure = false;
    std::shared_ptr<ClassDomain> _classDomain;
    std::shared_ptr<void> _securityDomain;
    std::shared_ptr<ContentLoader> _loader;
};

class LoadImage : public LoadReel {
public:
    LoadImage(const std::string& url, const std::optional<rt::UrlVariables>& vars,
              const std::shared_ptr<AssetLoader>& batch);

protected:
    LoaderContext context() const override;
    bool isSecureImage() const override { return _secure; }
};

class LoadClass : public LoadReel {
public:
    LoadClass(const std::string& url, const std::optional<rt::UrlVariables>& vars,
              const std::shared_ptr<AssetLoader>& batch);

protected:
    bool deliversLoader() const override { return true; }
};
