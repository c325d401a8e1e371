#pragma once
// The tutorial's connection object: the socket controller's moves in tutorial
// mode (seat 0) and the robots' moves (their own seat) become request
// envelopes for the local game server instead of frames on the network. Its
// `gameConnection` is the server made by the latest ConnectToServer; the
// server's answers go back through the socket controller's OnLocalData.

#include <memory>
#include <optional>

#include "core/services/tutorial_services.hpp"
#include "tutorial/server/local_game_server.hpp"

namespace engine {
class SceneObject;
}

namespace Tutorial {

class TutorialSocketController : public Network::TutorialSocketController {
public:
    // The process-wide instance (the core's tutorial connection), made on
    // first use; the factory that makes it is installed by Install().
    static std::shared_ptr<TutorialSocketController> getInstance();
    // Installs this class as the core's tutorial connection factory.
    static void Install();

    // Makes a new local game server (the newest becomes its `instance`);
    // its turn clock runs on `clockHost`, or, without one, on the current
    // scene's clock object.
    void ConnectToServer(engine::SceneObject* clockHost = nullptr);
    std::shared_ptr<LocalGameServer> gameConnection() const { return gameConnection_; }

    void SendThrowCardRequest(const Records::Tile& tileResponse, int side) override;
    void SendTakeCardFromDeckRequest(int side) override;
    void SendPullLeftCardFromPlayerRequest(int side) override;
    void SendTakeBackRequest(int side) override;
    void SendAddPerRequest(const Records::AddPerRequest& addPer, int side) override;
    void SendAddCardRequest(const Records::AddCardRequestNew& addCard, int side) override;
    void SendAutoPlaceAdditionalsRequest(int side) override;
    void SendAppOnBackground(int side) override;
    void SendAppOnForeground(int side) override;
    // The server ignores this command; kept so that the table can send it.
    void SendSwapOkeyRequest(const Records::SwapOkeyRequest& swapOkey, int side);
    void SendStartGame(const std::optional<Records::TableModeResponse>& response);

private:
    void Send(const Network::Request& request, int side);

    std::shared_ptr<LocalGameServer> gameConnection_;
};

}  // namespace Tutorial
