#pragma once
// The function a file request delivers to: (id, value), or (id, value,
// param) when a param was given with it. A callable of either shape fits.
#include <any>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "assetLoader/Asset.h"

class FileCallback {
public:
    using Two = std::function<void(const std::string& id, const Asset& value)>;
    using Three = std::function<void(const std::string& id, const Asset& value, const std::any& param)>;

    FileCallback() = default;
    FileCallback(std::nullptr_t) {}
    template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, FileCallback> &&
                                            std::is_invocable_v<F&, const std::string&, const Asset&, const std::any&>,
                                        int> = 0>
    FileCallback(F f) : three_(std::move(f)) {}
    template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, FileCallback> &&
                                            !std::is_invocable_v<F&, const std::string&, const Asset&, const std::any&> &&
                                            std::is_invocable_v<F&, const std::string&, const Asset&>,
                                        int> = 0>
    FileCallback(F f) : two_(std::move(f)) {}

    explicit operator bool() const { return static_cast<bool>(two_) || static_cast<bool>(three_); }
    // True when the function takes the param.
    bool takesParam() const { return static_cast<bool>(three_); }

    // With no param (an empty std::any) the call has two arguments; a
    // function of two arguments never sees a param.
    void operator()(const std::string& id, const Asset& value, const std::any& param) const {
        if (three_ && param.has_value()) three_(id, value, param);
        else if (three_) three_(id, value, std::any());
        else if (two_) two_(id, value);
    }

private:
    Two two_;
    Three three_;
};
