#pragma once
// The one rule for drawing a VIP badge, shared by every screen that shows
// one (headers, table cards, seats, friend rows, profiles): a badge id shows
// a badge only when it names a sprite of the badge sheet other than its last
// one. -1, the last index (the plain frame) and anything outside the sheet
// all mean "no badge", so a server id past the sheet can never index it.

#include <cstddef>
#include <vector>

#include "engine/ui/sprite.hpp"

namespace BadgeRule {

// True when `badgeId` shows a badge on a sheet of `sheetSize` sprites.
constexpr bool ShowsBadge(int badgeId, size_t sheetSize) {
    return badgeId >= 0 && sheetSize > 0 && static_cast<size_t>(badgeId) + 1 < sheetSize;
}

// The sprite to draw: the badge itself when it shows, else the sheet's last
// sprite (the plain frame); nullptr for an empty sheet.
inline engine::SpritePtr SpriteFor(int badgeId, const std::vector<engine::SpritePtr>& sheet) {
    if (sheet.empty()) return nullptr;
    if (ShowsBadge(badgeId, sheet.size())) return sheet[static_cast<size_t>(badgeId)];
    return sheet.back();
}

// The badge sheet of the live session state (empty without one).
const std::vector<engine::SpritePtr>& SessionSheet();

}  // namespace BadgeRule
