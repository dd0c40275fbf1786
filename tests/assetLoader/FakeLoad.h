#pragma once
// A single-file loader without I/O: the test says when bytes arrive, when
// the file is complete and when it fails, through the handlers a real
// runtime object would call.
#include "assetLoader/AssetLoader.h"
#include "assetLoader/loader/NimbrelLoader.h"
#include "platform/core/Event.h"

namespace restest {

class FakeLoad : public NimbrelLoader {
public:
    FakeLoad(const std::string& url, const std::shared_ptr<AssetLoader>& batch)
        : NimbrelLoader(rt::UrlRequest(url), batch) {}

    void createLoader() override {
        if (_status != kStatusCreated && _status != kStatusReady) return;
        ++starts;
        loaded = 0;
        markStarted();
    }
    void cleanup() override {
        ++cleanups;
        loaded = 0;
        _status = kStatusCreated;
    }
    void fileLoaded(rt::Event* = nullptr) override {
        auto keep = shared_from_this();
        loaded = total;
        markComplete();
        completeWith(Asset::text(body), Asset::text("raw:" + body));
    }

    // Bytes arrived: the runtime's progress notification.
    void progress(double bytesLoaded, double bytesTotal) {
        loaded = bytesLoaded;
        total = bytesTotal;
        rt::ProgressEvent e(rt::ev::PROGRESS, bytesLoaded, bytesTotal);
        dispatchProgress(e);
    }
    void ioError(const std::string& text) {
        rt::TextEvent e(rt::ev::IO_ERROR, text);
        ioErrorHandler(e);
    }
    bool running() const { return _status == kStatusLoading; }

    int starts = 0;
    int cleanups = 0;
    double loaded = 0;
    double total = 0;
    std::string body = "body";

protected:
    double runtimeLoaded() const override { return loaded; }
    double runtimeTotal() const override { return total; }
};

}  // namespace restest
