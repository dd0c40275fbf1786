#pragma once
// A sound by URL: the runtime's sound object, playable while it streams.
// Asset and raw form are the sound object.
#include <memory>
#include <optional>
#include <string>

#include "assetLoader/loader/NimbrelLoader.h"

namespace rt {
class Sound;
}

class LoadSound : public NimbrelLoader {
public:
    LoadSound(const std::string& url, const std::optional<rt::UrlVariables>& vars,
              const std::shared_ptr<AssetLoader>& batch);

    void createLoader() override;
    void fileLoaded(rt::Event* event = nullptr) override;
    void cleanup() override;
    std::shared_ptr<rt::EventDispatcher> getLoader() const override;
    double percentDone() override { return runtimePercentDone(); }
    const std::shared_ptr<rt::Sound>& sound() const { return _sound; }

protected:
    double runtimeLoaded() const override;
    double runtimeTotal() const override;

private:
    std::shared_ptr<rt::Sound> _sound;
};
