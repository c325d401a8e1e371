/*
 * Turns the tutorial's moves into requests for a local game server held in gameConnection_. Each
 * Send… method builds one envelope and hands it, with a seat number, to the private Send, which
 * forwards it to the current server. Install has to run before the core first makes its connection
 * object, and ConnectToServer before a move can get through.
 */
#include "tutorial/server/tutorial_socket_controller.hpp"

#include <spdlog/spdlog.h>


namespace Tutorial {

std::shared_ptr<TutorialSocketController> TutorialSocketController::getInstance() {
    // The core keeps the instance under its base type. The cast gives null when that instance was
    // made by a factory other than the one from Install.
    return std::dynamic_pointer_cast<TutorialSocketController>(Network::TutorialSocketController::getInstance());
}

void TutorialSocketController::Install() {
    Network::TutorialSocketController::SetFactory([] { return std::make_shared<TutorialSocketController>(); });
}

void TutorialSocketController::ConnectToServer(engine::SceneObject* clockHost) {
    spdlog::info("Create to Local Server....");
    // Connecting again replaces the held server, so later moves go to the new one.
    gameConnection_ = LocalGameServer::Create();
    if (clockHost)
        gameConnection_->AttachClock(*clockHost);
    else
        gameConnection_->AttachClockToCurrentScene();
}

void TutorialSocketController::Send(const Network::Request& request, int side) {
    // A move sent before ConnectToServer is logged and dropped; it is not queued for later.
    if (!gameConnection_) {
        spdlog::warn("tutorial move before the local server was made");
        return;
    }
    gameConnection_->Send(request, side);
}

void TutorialSocketController::SendThrowCardRequest(const Records::Tile& tileResponse, int side) {
    Send(Requests::ThrowCard(tileResponse), side);
}
void TutorialSocketController::SendTakeCardFromDeckRequest(int side) { Send(Requests::TakeCardFromDeck(), side); }
// The seat argument is ignored: this move goes out for seat 0 whichever side the caller passes.
void TutorialSocketController::SendPullLeftCardFromPlayerRequest(int) { Send(Requests::PullLeftCardFromPlayer(), 0); }
void TutorialSocketController::SendTakeBackRequest(int side) { Send(Requests::TakeBack(), side); }
void TutorialSocketController::SendAddPerRequest(const Records::AddPerRequest& addPer, int side) {
    Send(Requests::AddPer(addPer), side);
}
void TutorialSocketController::SendAddCardRequest(const Records::AddCardRequestNew& addCard, int side) {
    Send(Requests::AddCard(addCard), side);
}
void TutorialSocketController::SendAutoPlaceAdditionalsRequest(int side) { Send(Requests::AutoPlaceAdditionals(), side); }
void TutorialSocketController::SendAppOnBackground(int side) { Send(Requests::AppOnBackground(), side); }
void TutorialSocketController::SendAppOnForeground(int side) { Send(Requests::AppOnForeground(), side); }
void TutorialSocketController::SendSwapOkeyRequest(const Records::SwapOkeyRequest& swapOkey, int side) {
    Send(Requests::SwapOkey(swapOkey), side);
}
void TutorialSocketController::SendStartGame(const std::optional<Records::TableModeResponse>& response) {
    Send(Requests::StartGame(response), 0);
}

}  // namespace Tutorial
