// The table controller's invite list and seat profiles: an empty seat's
// invite button asks the server for the users that can be invited, the
// answer goes to the invite panel (built by the social subsystem, reached
// through the core's social services), and a seat's picture asks for the
// profile of the player sitting there.

#include "core/app/variables.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/social_services.hpp"
#include "core/session/game_state.hpp"
#include "table/game_manager.hpp"
#include "table/seats/player.hpp"

namespace Game {

void GameManager::InviteButton(int /*side*/) { GetOnlines("friend"); }

void GameManager::GetOnlines(const std::string& type) {
    Records::OnlinesRequest request;
    request.type = type;
    if (auto* state = GameState::Instance()) request.bet = state->Bet;
    if (const auto& user = Variables::Get().user) {
        request.level = user->level;
        request.isVip = user->isVip;
    }
    Network::SocketController::getInstance().SendGetOnlines(request);
}

void GameManager::OnGetOnlines(const Records::OnlinesResponse* response) {
    Social::TableInvitePanel::instance().OnGetOnlines(response);
}

void GameManager::RequestProfile(int seat) {
    if (seat < 0) return;
    Player* panel = PlayerBySide(SideOfSeat(seat % 4));
    if (!panel || !panel->playerData || panel->playerData->id.empty()) return;
    Network::SocketController::getInstance().SendRequestProfile(panel->playerData->id);
}

}  // namespace Game
