#pragma once
// The platform services of this process. Each slot starts with the desktop
// version on first use; tests and other front ends put their own in and
// Reset() brings the defaults back.

#include <memory>

#include "platform/device.hpp"
#include "platform/social_login.hpp"

namespace platform {

class Platform {
public:
    static DeviceFacts& Device();
    static FacebookSdk& Facebook();
    static AppleSignIn& Apple();

    static void SetDevice(std::shared_ptr<DeviceFacts> d);
    static void SetFacebook(std::shared_ptr<FacebookSdk> f);
    static void SetApple(std::shared_ptr<AppleSignIn> a);
    static void Reset();
};

}  // namespace platform
