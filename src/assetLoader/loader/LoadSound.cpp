/*
 * Loads a sound by URL with the base class's event handling and delivers the rt::Sound itself as
 * both asset and raw form. The sound exists from construction on, so sound() can be used before
 * the load completes.
 */
#include "assetLoader/loader/LoadSound.h"

#include "platform/media/Sound.h"

LoadSound::LoadSound(const std::string& url, const std::optional<rt::UrlVariables>& vars,
                     const std::shared_ptr<AssetLoader>& batch)
    : NimbrelLoader(makeRequest(url, vars), batch), _sound(rt::Sound::create()) {}

std::shared_ptr<rt::EventDispatcher> LoadSound::getLoader() const { return _sound; }

double LoadSound::runtimeLoaded() const { return _sound->bytesLoaded(); }
double LoadSound::runtimeTotal() const { return _sound->bytesTotal(); }

void LoadSound::createLoader() {
    if (_status != kStatusCreated && _status != kStatusReady) return;
    attachHandlers(*_sound, rt::ev::HTTP_STATUS);
    markStarted();
    // Only a URL string is passed, so fullUrl has to fold GET variables into it.
    _sound->load(fullUrl());
}

void LoadSound::cleanup() {
    try {
        _sound->close();
    } catch (...) {
    }
    unlistenAll();
    _status = kStatusCreated;
}

void LoadSound::fileLoaded(rt::Event*) {
    auto keep = shared_from_this();
    markComplete();
    completeWith(Asset::sound(_sound), Asset::sound(_sound));
}
