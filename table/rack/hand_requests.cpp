// The rack's buttons: opening with runs and sets or with pairs, taking back
// the last move and adding every usable tile, each with its guard (a seat
// at the table, a 2 s cool-down, a tutorial step gate, having drawn first).

#include <algorithm>
#include <initializer_list>

#include "core/app/localization_manager.hpp"
#include "core/app/sound_manager.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/store_services.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_utils.hpp"
#include "table/tutorial_steps.hpp"

namespace Game {

namespace {

constexpr float kCooldown = 2;

// Moves are a seated user's: a watcher's rack sends nothing.
bool Seated() {
    auto* f = GameController::instance();
    return f && f->PlayerHasSat();
}

bool InTutorialMode() {
    auto* f = GameController::instance();
    return f && f->Mode() == GameMode::Tutorial;
}

bool TutorialStepIs(std::initializer_list<int> steps) {
    const int step = TutorialSteps::Get().step();
    for (int s : steps)
        if (s == step) return true;
    return false;
}

void Click() {
    if (auto* sound = Sound::SoundManager::Instance()) sound->PlayButtonClickSound();
}

void Log(const std::string& name) { Analytics::AnalyticsDataSender::instance().GameplayButtonsPressedCount(name); }

void RestoreOkeyData(std::vector<Per>& pers) {
    auto* f = GameController::instance();
    if (auto* utils = f ? f->TileUtils.Get() : nullptr) utils->RestoreDataOfOkeyTiles(pers);
}

}  // namespace

std::vector<Per> Hand::SerialOpeningRequest() {
    // A copy of the list whose runs are turned for the wire: the melds' tile
    // lists are the copy's own, so the rack's melds keep their order. The
    // tiles are shared: their okey data is restored in place.
    std::vector<Per> pers = perListSerial;
    RestoreOkeyData(pers);
    for (auto& per : pers)
        if (per.increaseType == IncreaseType::NEGATIVE) std::reverse(per.cards.begin(), per.cards.end());
    return pers;
}

void Hand::SendSerialPers() {
    if (!Seated()) return;
    if (InTutorialMode() && !TutorialStepIs({TutorialSteps::STEP_6, TutorialSteps::STEP_11, TutorialSteps::STEP_15}))
        return;
    Click();
    if (!sendSerialButtonCooldown) {
        sendSerialButtonCooldown = true;
        auto self = HandleAs<Hand>();
        InvokeAfter(kCooldown, [self] {
            if (auto* h = self.Get()) h->ResetSendSerialsButtonCooldown();
        });
        if (!perListSerial.empty()) {
            Records::AddPerRequest request;
            request.pers = SerialOpeningRequest();
            request.type = 1;
            Network::SocketController::getInstance().SendAddPerRequest(request);
        }
    }
    Log("SERI_AC");
}

void Hand::SendDoublePers() {
    if (!Seated()) return;
    if (InTutorialMode() && !TutorialStepIs({TutorialSteps::STEP_12})) return;
    Click();
    if (!sendDoublesButtonCooldown) {
        sendDoublesButtonCooldown = true;
        auto self = HandleAs<Hand>();
        InvokeAfter(kCooldown, [self] {
            if (auto* h = self.Get()) h->sendDoublesButtonCooldown = false;
        });
        if (!perListDouble.empty()) {
            std::vector<Per> pers = perListDouble;
            RestoreOkeyData(pers);
            perListDouble = pers;
            Records::AddPerRequest request;
            request.pers = std::move(pers);
            request.type = 0;
            Network::SocketController::getInstance().SendAddPerRequest(request);
        }
    }
    Log("CIFT_AC");
}

void Hand::SendTakeBackRequest() {
    if (!Seated()) return;
    if (!InTutorialMode() || TutorialStepIs({TutorialSteps::STEP_4}))
        Network::SocketController::getInstance().SendTakeBackRequest();
    Log("GERI_AL");
}

void Hand::AutoPlaceAdditionalsButton() {
    if (!Seated()) return;
    if ((InTutorialMode() && !TutorialStepIs({TutorialSteps::STEP_13})) || additionalButtonCooldown) return;
    additionalButtonCooldown = true;
    auto self = HandleAs<Hand>();
    InvokeAfter(kCooldown, [self] {
        if (auto* h = self.Get()) h->ResetCooldown();
    });
    auto* f = GameController::instance();
    if (f && f->GetPickedUpTileFromDeck()) {
        Network::SocketController::getInstance().SendAutoPlaceAdditionalsRequest();
        return;
    }
    NotifyMessage::AddToQueue(LocalizationManager::Lookup("notification_pickedUpTileFromDeck").value_or(""), false);
}

}  // namespace Game
