/*
 * Fetches the badge sheet from the shared sprite library by name.
 */
#include "core/ui/widgets/badge_rule.hpp"

namespace BadgeRule {

const std::vector<engine::SpritePtr>& SessionSheet() { return engine::SpriteLibrary::Instance().Sheet("badgesheet"); }

}  // namespace BadgeRule
