#pragma once
// AppImageLoader: loads one picture through the application's remote file
// loader and hands it back as an mBitmap over the picture's pixels.
//
//   auto pic = std::make_unique<AppImageLoader>(app, "splash1.png", std::nullopt,
//       [&](std::shared_ptr<mBitmap> bitmap, const std::any& param) { ... });
//
// Every file is loaded as an image, never cached and never secure. The
// callback runs once, later, with the picture or null (a failed load), and
// the param given here; a loader disposed before that never calls it.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/LifeToken.h"
#include "tools/RemoteFileLoader/RemoteFileItem.h"
#include "mKit/DisposeIFace.h"

class mApp;
class mBitmap;
class Asset;
class RemoteFileLoader;

class AppImageLoader : public DisposeIFace {
public:
    using Callback = std::function<void(std::shared_ptr<mBitmap> picture, const std::any& param)>;

    // Starts the load at once; the request id defaults to the URL.
    AppImageLoader(mApp* app, const std::string& url, RemoteFileItem::Vars vars, Callback callback,
                   std::any param = {}, std::optional<std::string> id = std::nullopt);
    ~AppImageLoader() override;
    AppImageLoader(const AppImageLoader&) = delete;
    AppImageLoader& operator=(const AppImageLoader&) = delete;

    // Before the picture has arrived: closes the request (its callback is
    // never called). Afterwards: nothing.
    void dispose() override;

private:
    void onPicture(const Asset& value);

    std::any mParam;
    Callback mCallBack;
    std::shared_ptr<RemoteFileLoader> mRFLoader;
    std::string mURL;
    bool mFinished = false;
    std::string mId;
    // Answers after this loader is gone are dropped.
    rt::LifeToken life_;  // watched by callbacks that may come after this is gone
};
