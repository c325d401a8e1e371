/*
 * Answers login calls where the phone SDKs do not exist: a given callback runs before the call
 * returns, and a login reports failure through its error text.
 */
#include "platform/social_login.hpp"

#include <spdlog/spdlog.h>

namespace platform {

// The hide callback is dropped, since no SDK screen will cover the game.
void UnavailableFacebookSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)>) {
    if (onInitComplete) onInitComplete();
}

void UnavailableFacebookSdk::LogInWithReadPermissions(const std::vector<std::string>&,
                                                      std::function<void(const FacebookLoginResult&)> callback) {
    FacebookLoginResult r;
    r.error = "the social login is not available on this platform";
    if (callback) callback(r);
}

void UnavailableAppleSignIn::SignIn(std::function<void(const AppleSignInResult&)> callback) {
    // ok stays false by default; only the reason is filled in.
    AppleSignInResult r;
    r.error = "Sign in with Apple is not available on this platform";
    if (callback) callback(r);
}

}  // namespace platform
