#pragma once
// Sound::load's own way to fetch a URL when no other fetcher is installed:
// the platform's data loader (http, https, ftp, file and install-relative
// paths). The whole file is handed to the sound when it arrives.
#include <functional>
#include <memory>
#include <string>

namespace rt {

class Sound;

std::function<void()> fetchSoundWithUrlLoader(const std::string& url, std::shared_ptr<Sound> into);

}  // namespace rt
