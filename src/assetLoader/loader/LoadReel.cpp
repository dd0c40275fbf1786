/*
 * Loads display content through a ContentLoader and delivers either that loader or the content
 * inside it. createLoader asks the virtual context() for the load options, and fileLoaded asks the
 * virtual deliversLoader() for the form of the asset, so subclasses change these two answers and
 * share the rest. The raw form is the ContentLoader in either case.
 */
#include "assetLoader/loader/LoadReel.h"

bool LoadReel::useCurrentDomain = false;
bool LoadReel::useCurrentSecurityDomain = false;

// The switches win over the arguments: with useCurrentDomain set, a given class domain is ignored.
// They are read once, so changing them later doesn't affect this loader.
LoadReel::LoadReel(const std::string& url, const std::optional<rt::UrlVariables>& vars,
                   const std::shared_ptr<AssetLoader>& batch, std::shared_ptr<ClassDomain> classDomain,
                   std::shared_ptr<void> securityDomain)
    : NimbrelLoader(makeRequest(url, vars), batch),
      _classDomain(useCurrentDomain ? ClassDomain::program() : std::move(classDomain)),
      _securityDomain(useCurrentSecurityDomain ? nullptr : std::move(securityDomain)),
      _loader(std::make_shared<ContentLoader>()) {}

// Built anew for each load, so a setSecure call made before createLoader still counts.
LoaderContext LoadReel::context() const {
    LoaderContext c;
    c.checkPolicyFile = _secure;
    c.classDomain = _classDomain;
    c.securityDomain = _securityDomain;
    c.allowCodeImport = true;
    return c;
}

void LoadReel::createLoader() {
    if (_status != kStatusCreated && _status != kStatusReady) return;
    attachHandlers(*_loader, rt::ev::HTTP_STATUS);
    markStarted();
    _loader->load(_request, context());
}

void LoadReel::cleanup() {
    try {
        _loader->close();
    } catch (...) {
    }
    unlistenAll();
    _status = kStatusCreated;
}

void LoadReel::fileLoaded(rt::Event*) {
    auto keep = shared_from_this();
    markComplete();
    Asset raw = Asset::loader(_loader);
    // raw is copied here and moved only afterwards, so a secure load delivers the same
    // ContentLoader twice.
    Asset asset = deliversLoader() ? raw : Asset::display(_loader->content());
    completeWith(std::move(asset), std::move(raw));
}

LoadImage::LoadImage(const std::string& url, const std::optional<rt::UrlVariables>& vars,
                     const std::shared_ptr<AssetLoader>& batch)
    : LoadReel(url, vars, batch) {
    // Pictures take no domains, whatever the class-wide switches say.
    _classDomain = nullptr;
    _securityDomain = nullptr;
}

// Doesn't consult _secure: the policy file check is on for each picture, and both domains stay
// null.
LoaderContext LoadImage::context() const {
    LoaderContext c;
    c.checkPolicyFile = true;
    return c;
}

LoadClass::LoadClass(const std::string& url, const std::optional<rt::UrlVariables>& vars,
                     const std::shared_ptr<AssetLoader>& batch)
    : LoadReel(url, vars, batch) {}
