// The connection-data request of the shared helpers (Utils): the form POST
// to /api/auth/ whose answer, the Gateway record, says where the game server
// is and carries the session token. It lives with the login code because its
// answer reaches the socket controller, the session state and the dialogs.
//
// Nothing of the request or its answer is logged beyond its outcome: the form
// carries the device id, a login token and the signature, the answer the
// session token.

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/session/session_ui.hpp"
#include "core/util/utils.hpp"


engine::Routine Utils::GetConnectionData(int isGuest) {
    const int loginType = isGuest;
    auto form = ConnectionDataForm(loginType);
    _isGuest = loginType;
    auto op = Http().PostForm(DataHolders::Constants::LOGIN_URL(), std::move(form), RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    // The instance again, not `this`: the helpers may have been reset while
    // the request was out.
    Utils::getInstance().OnConnectionDataAnswer(loginType, op->Response());
}

void Utils::OnConnectionDataAnswer(int loginType, const engine::HttpResponse& response) {
    std::optional<Records::Gateway> gateway;
    if (response.IsNetworkError()) {
        spdlog::warn("connection data: request failed ({})", engine::HttpErrorName(response.error));
    } else {
        try {
            gateway = Records::ReadRecord<Records::Gateway>(response.body);
            if (!gateway) spdlog::warn("connection data: empty answer (HTTP {})", response.status);
        } catch (const std::exception&) {
            spdlog::warn("connection data: unreadable answer (HTTP {})", response.status);
        }
    }

    // An accepted answer that names no game server the client can reach (no
    // host, a port outside 1..65535) is no better than an unreadable one.
    if (gateway && gateway->success && !Network::IsUsableGateway(*gateway)) {
        spdlog::warn("connection data: the answer names no usable game server (port {})", gateway->port);
        gateway.reset();
    }

    auto& socket = Network::SocketController::getInstance();
    socket.SetConnectedGame(gateway);

    const bool accepted = gateway && gateway->success;
    if (accepted) {
        spdlog::info("connection data: login accepted");
        Variables::Get().jackpot = gateway->jackpot;
        if (auto* state = Game::GameState::Instance()) state->IsFacebookUser = loginType == LOGIN_FACEBOOK;
        _isGuest = loginType;
        PlayerPreferences::Get().SaveFacebookLogin(0);
    } else {
        if (gateway) spdlog::info("connection data: login refused");
        if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->StopLoadingAnimation();
        const std::string text = gateway ? gateway->error : SessionUi::ConnectionFailedText();
        SessionUi::ShowAuthErrorDialog(text);
    }

    // Only an accepted answer goes on to connect: a refusal or a failure ends
    // the attempt with its one dialog, and the login screen stays usable.
    if (accepted && onGatewayFetched) {
        auto callback = onGatewayFetched;  // the callback may replace itself
        callback();
    }
}

bool Utils::IsAudience(std::string_view id) const {
    const auto* state = Game::GameState::Instance();
    if (!state || !state->TableUsers) return false;
    for (const auto& p : state->TableUsers->players)
        if (p.id == id) return false;
    return true;
}
