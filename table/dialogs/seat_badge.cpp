/*
 * Answers questions about a seat from the live player list and paints a badge from the game
 * state's shared pictures. Each lookup by id goes through Find, which skips empty seats and seats
 * without data, so the callers test only for a null player.
 */
#include "table/dialogs/seat_badge.hpp"

#include "core/app/variables.hpp"
#include "core/session/game_state.hpp"
#include "table/seats/player.hpp"

namespace Game::SeatInfo {

const Player* Find(const std::vector<Player*>& players, const std::string& id) {
    for (const Player* p : players)
        if (p && p->playerData && p->playerData->id == id) return p;
    return nullptr;
}

std::string Name(const std::vector<Player*>& players, const std::string& id) {
    const Player* p = Find(players, id);
    if (!p || p->playerData->name.empty()) return "-";
    return p->playerData->name;
}

std::optional<std::string> PictureUrl(const std::vector<Player*>& players, const std::string& id) {
    if (const Player* p = Find(players, id)) return p->playerData->picURL;
    return std::nullopt;
}

std::string UserId() {
    const auto& user = Variables::Get().user;
    return user ? user->id : std::string();
}

void SetBadge(const std::vector<Player*>& players, const std::string& id, engine::SceneObject* frame,
              engine::Image* badge) {
    // With five pictures last is 4, so badges 0 to 3 show and 4 hides. Without a game state, or
    // with an empty list, last is -1 and every number hides, so the code below can dereference
    // sprites.
    const Player* p = Find(players, id);
    const int number = p ? p->playerData->badgeID : -1;
    const std::vector<engine::SpritePtr>* sprites = nullptr;
    if (auto* state = GameState::Instance()) sprites = &state->badgeSprites;
    const int last = sprites ? static_cast<int>(sprites->size()) - 1 : -1;
    if (number < 0 || number >= last) {
        // -1, the VIP badge, or a number past the badge pictures: no badge.
        if (frame) frame->SetLocalScale({1, 1, 1});
        if (badge) badge->sceneObject().SetActive(false);
        return;
    }
    if (frame) frame->SetLocalScale({0.73f, 0.73f, 0.73f});
    if (!badge) return;
    badge->sceneObject().SetActive(true);
    if (id == UserId()) {
        const auto& user = Variables::Get().user;
        // This bound is the whole list, not last, so the user's own record may pick the final
        // picture.
        if (user && user->isVip && user->badgeID >= 0 && user->badgeID < static_cast<int>(sprites->size()))
            badge->SetSprite((*sprites)[static_cast<size_t>(user->badgeID)]);
        return;
    }
    badge->SetSprite((*sprites)[static_cast<size_t>(number)]);
}

}  // namespace Game::SeatInfo
