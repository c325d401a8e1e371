#include "platform/platform.hpp"

namespace platform {

namespace {
struct Slots {
    std::shared_ptr<DeviceFacts> device;
    std::shared_ptr<FacebookSdk> facebook;
    std::shared_ptr<AppleSignIn> apple;
};
Slots& S() {
    static Slots s;
    return s;
}
}  // namespace

DeviceFacts& Platform::Device() {
    if (!S().device) S().device = std::make_shared<DesktopDeviceFacts>();
    return *S().device;
}
FacebookSdk& Platform::Facebook() {
    if (!S().facebook) S().facebook = std::make_shared<UnavailableFacebookSdk>();
    return *S().facebook;
}
AppleSignIn& Platform::Apple() {
    if (!S().apple) S().apple = std::make_shared<UnavailableAppleSignIn>();
    return *S().apple;
}
void Platform::SetDevice(std::shared_ptr<DeviceFacts> d) { S().device = std::move(d); }
void Platform::SetFacebook(std::shared_ptr<FacebookSdk> f) { S().facebook = std::move(f); }
void Platform::SetApple(std::shared_ptr<AppleSignIn> a) { S().apple = std::move(a); }
void Platform::Reset() { S() = Slots{}; }

}  // namespace platform
