#pragma once
// A player's picture at the table (seat panels, score tables, the game-over
// dialog) from the address the server gives, through the shared picture
// cache. Only http and https addresses are fetched; an empty address, any
// other scheme and a failed download show the default picture.

#include <string>
#include <string_view>

#include "engine/scene/handle.hpp"
#include "engine/ui/graphic.hpp"

namespace Game {

// True for an http:// or https:// address with something after the scheme.
bool IsWebPictureAddress(std::string_view url);

// Shows the picture at `url` on `image` (nothing when the image is gone).
// The image keeps one cache reference for the address it shows and gives
// it back when it shows another or is destroyed.
void LoadPlayerPicture(const std::string& url, engine::Handle<engine::Image> image);

}  // namespace Game
