#pragma once
// What the table's result dialogs show of a seated player: name, picture
// address and badge, looked up by the player's id among the seats. A row
// whose id no seat holds (the player left) shows "-", no picture and no
// badge.

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/world.hpp"
#include "engine/ui/graphic.hpp"

namespace Game {

class Player;

namespace SeatInfo {

// The seated player with `id`, or nullptr.
const Player* Find(const std::vector<Player*>& players, const std::string& id);
// The seated player's name; "-" when there is none (or it is empty).
std::string Name(const std::vector<Player*>& players, const std::string& id);
// The seated player's picture address, or nothing.
std::optional<std::string> PictureUrl(const std::vector<Player*>& players, const std::string& id);
// The user's id, or "" before the login answer.
std::string UserId();

// The badge rule of a result row: badge number −1 (or no such player) or the
// last badge picture (the VIP badge) shows the picture frame at full size
// and hides the badge; any other number shrinks the frame to 0.73 and shows
// the badge picture of that number. On the user's own row the picture comes
// from the user's record (only for a VIP with a badge), else stays as it is.
void SetBadge(const std::vector<Player*>& players, const std::string& id, engine::SceneObject* frame,
              engine::Image* badge);

}  // namespace SeatInfo
}  // namespace Game
