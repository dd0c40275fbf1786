#pragma once
// Sound::load's own way to fetch a URL when no other fetcher is installed:
// the platform's data loader (http, https, ftp, file and install-relative
// paths). Bytes go to the sound as they arrive, so it plays while loading.
#include <functional>
#include <memory>
#include <string>

namespace rt {

class Sound;

std::function<void()> fetchSoundWithUrlLoader(const std::string& url, std::shared_ptr<Sound> into);

}  // namespace rt
