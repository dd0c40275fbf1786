#include "platform/media/SoundUrl.h"

#include <algorithm>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/media/Sound.h"
#include "platform/services/UrlLoader.h"

namespace rt {

namespace {

struct Fetch {
    UrlLoader loader;
    std::weak_ptr<Sound> sound;
    size_t fed = 0;  // bytes handed to the sound so far

    // Hands over what arrived since the last call.
    void feed(Sound& s) {
        const std::vector<uint8_t>& got = loader.receivedSoFar();
        if (got.size() > fed) {
            s.appendBytes(got.data() + fed, got.size() - fed);
            fed = got.size();
        }
    }
};

// Running fetches. One leaves this list on a later turn, never while its
// loader is still dispatching.
std::vector<std::shared_ptr<Fetch>>& running() {
    static std::vector<std::shared_ptr<Fetch>> r;
    return r;
}

void retire(Fetch* f) {
    auto& r = running();
    auto it = std::find_if(r.begin(), r.end(), [f](const auto& p) { return p.get() == f; });
    if (it == r.end()) return;
    auto keep = std::move(*it);
    r.erase(it);
    if (auto* rt = Runtime::currentOrNull()) rt->post([keep] {});
}

}  // namespace

std::function<void()> fetchSoundWithUrlLoader(const std::string& url, std::shared_ptr<Sound> into) {
    auto f = std::make_shared<Fetch>();
    f->sound = into;
    f->loader.dataFormat = DataFormat::Binary;
    Fetch* raw = f.get();
    // The sound gets its bytes as they arrive, so it can play meanwhile.
    f->loader.addEventListener(ev::PROGRESS, [raw](Event& e) {
        auto s = raw->sound.lock();
        if (!s) return;
        if (auto* p = dynamic_cast<ProgressEvent*>(&e); p && p->bytesTotal > 0)
            s->setBytesTotal(p->bytesTotal);
        raw->feed(*s);
    });
    f->loader.addEventListener(ev::COMPLETE, [raw](Event&) {
        if (auto s = raw->sound.lock()) {
            raw->feed(*s);
            s->endStream();
        }
        retire(raw);
    });
    auto failed = [raw](Event& e) {
        auto* t = dynamic_cast<TextEvent*>(&e);
        if (auto s = raw->sound.lock()) s->failStream(t ? t->text : std::string("load failed"));
        retire(raw);
    };
    f->loader.addEventListener(ev::IO_ERROR, failed);
    f->loader.addEventListener(ev::SECURITY_ERROR, failed);
    running().push_back(f);
    std::weak_ptr<Fetch> weak = f;
    try {
        f->loader.load(url);
    } catch (...) {
        retire(raw);
        throw;
    }
    return [weak] {
        if (auto live = weak.lock()) {
            live->loader.close();
            retire(live.get());
        }
    };
}

}  // namespace rt
