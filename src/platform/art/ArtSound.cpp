// Sound classes of art movies, on the media runtime.
#include "platform/art/ArtMovie.h"
#include "platform/media/Sound.h"

namespace rt {

// The decoded data stays with the movie, and a name it cannot decode gives null.
std::shared_ptr<Sound> ArtMovie::createSound(const std::string& name) const {
    auto decoded = decodedSound(name);
    return decoded ? Sound::sharing(*decoded) : nullptr;
}

std::shared_ptr<SoundChannel> ArtMovie::playSound(const std::string& name, double startMs, int loops,
                                                  const SoundTransform* transform) {
    auto sound = createSound(name);
    if (!sound) return nullptr;
    auto channel = sound->play(startMs, loops, transform);
    if (!channel) return nullptr;
    // The hook captures only a weak pointer, so it does not keep the channel alive; once the
    // channel is gone, lock gives null and the hook does nothing.
    std::weak_ptr<SoundChannel> weak = channel;
    addStopHook(channel, [weak] {
        if (auto c = weak.lock()) c->stop();
    });
    return channel;
}

}  // namespace rt
