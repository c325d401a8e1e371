#pragma once
// The pictures of the login screen and of the placeholder scenes, drawn from
// recipes (a table-green felt, the logo plate, the three login buttons).

#include <string_view>

namespace LoginArt {

inline constexpr std::string_view kBackdrop = "LoginFelt";
inline constexpr std::string_view kLogo = "LoginLogoPlate";
inline constexpr std::string_view kPanel = "LoginPanel";
inline constexpr std::string_view kGuestButton = "LoginButtonGuest";
inline constexpr std::string_view kFacebookButton = "LoginButtonFacebook";
inline constexpr std::string_view kAppleButton = "LoginButtonApple";

// Registers the pictures with the sprite library (again: replaces them).
void Register();

}  // namespace LoginArt
