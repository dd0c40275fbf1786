/*
 * Requests one picture, wraps its pixels in an mBitmap and then lets go of the callback, the param
 * and the file loader. The constructor starts the request; onPicture ends it with a result and
 * dispose ends it without one. Both set mFinished, so a dispose after either does nothing.
 */
#include "tools/imageLoader/AppImageLoader.h"

#include "assetLoader/Asset.h"
#include "mKit/mApp.h"
#include "mKit/mBitmap.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"

AppImageLoader::AppImageLoader(mApp* app, const std::string& url, RemoteFileItem::Vars vars, Callback callback,
                               std::any param, std::optional<std::string> id)
    : mParam(std::move(param)), mCallBack(std::move(callback)), mURL(url), mId(id.value_or(url)) {
    mRFLoader = RemoteFileLoader::of(app);
    rt::LifeWatch alive = life_.watch();
    if (!mRFLoader) {
        // Nothing can load it: the callback hears of the failure later.
        rt::Log::line("AppImageLoader: no file loader for " + url);
        // Posting lets the constructor return before the callback runs. By then the object may be
        // gone or disposed, hence both checks.
        if (auto* rt = rt::Runtime::currentOrNull())
            rt->post([this, alive] {
                if (!alive.expired() && !mFinished) onPicture(Asset());
            });
        return;
    }
    // Keep the loader while the request may still call back into it.
    auto loader = mRFLoader;
    loader->addItem(mId, "", url, std::move(vars),
                    [this, alive](const std::string&, const Asset& value) {
                        if (!alive.expired()) onPicture(value);
                    },
                    false, RemoteFileLoader::kFileTypeImage);
}

AppImageLoader::~AppImageLoader() { dispose(); }

void AppImageLoader::onPicture(const Asset& value) {
    mFinished = true;
    std::shared_ptr<mBitmap> picture;
    // A value that is no bitmap, or a bitmap without pixels, leaves the picture null.
    if (auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(value.asDisplay()); bitmap && bitmap->bitmapData())
        picture = std::make_shared<mBitmap>(bitmap->bitmapData());
    // The callback may destroy this object, so everything it needs moves into locals first and no
    // member is touched after the call.
    Callback cb = std::move(mCallBack);
    std::any param = std::move(mParam);
    mCallBack = nullptr;
    mParam.reset();
    mRFLoader.reset();
    if (cb) cb(picture, param);
}

void AppImageLoader::dispose() {
    // After delivery the id must not be closed, since another request may by then be loading under
    // it.
    if (mFinished) return;
    mFinished = true;
    if (mRFLoader) mRFLoader->close(mId);
    mCallBack = nullptr;
    mParam.reset();
    mRFLoader.reset();
}
