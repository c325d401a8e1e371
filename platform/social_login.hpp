#pragma once
// The social-network login SDK and Sign in with Apple. Both are phone SDKs
// that the desktop build does not have: their desktop versions say so
// (IsAvailable() is false, a login attempt fails with a reason) and never
// make up a token. Tests drive the login flows through fakes of the same
// interfaces.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FacebookLoginResult {
    bool cancelled = false;
    std::string error;  // empty on success
};

class FacebookSdk {
public:
    virtual ~FacebookSdk() = default;
    // Whether this build has the SDK at all.
    virtual bool IsAvailable() const = 0;
    virtual bool IsInitialized() const = 0;
    // onHide(true) while the game is shown, onHide(false) while the SDK's own
    // screen covers it.
    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHide) = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsLoggedIn() const = 0;
    // The text of the current access token, when there is one.
    virtual std::optional<std::string> CurrentAccessToken() const = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const FacebookLoginResult&)> callback) = 0;
    virtual void LogOut() = 0;
};

struct AppleSignInResult {
    bool ok = false;
    std::string identityToken;
    std::string userId;
    std::string displayName;
    std::string error;
};

class AppleSignIn {
public:
    virtual ~AppleSignIn() = default;
    virtual bool IsAvailable() const = 0;
    virtual void SignIn(std::function<void(const AppleSignInResult&)> callback) = 0;
};

// Desktop versions: not available.
class UnavailableFacebookSdk final : public FacebookSdk {
public:
    bool IsAvailable() const override { return false; }
    bool IsInitialized() const override { return false; }
    // Completes at once; the SDK stays uninitialised.
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHide) override;
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return false; }
    std::optional<std::string> CurrentAccessToken() const override { return std::nullopt; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const FacebookLoginResult&)> callback) override;
    void LogOut() override {}
};

class UnavailableAppleSignIn final : public AppleSignIn {
public:
    bool IsAvailable() const override { return false; }
    void SignIn(std::function<void(const AppleSignInResult&)> callback) override;
};

}  // namespace platform
