/*
 * Turns an opened push notification into an award request and builds the rate-us popup. An opened
 * notification enters through a static callback, which finds the controller through its slot: with
 * the game connected the request starts at once, otherwise the payload waits in cachedPayload
 * until Notify sees AUTHORIZE. Both roads meet in StartAward, which runs RequestAward as a routine
 * that sends the form, waits, queues the answer's message and clears cachedPayload. Awake must
 * claim the slot before Start registers the callback.
 */
#include "store/push_notifications.hpp"

#include <array>

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "core/util/utils.hpp"
#include "engine/io/resources.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "platform/platform.hpp"

namespace Store {
namespace {

namespace Events = Observer::CustomEvents;

// Names the award form sets itself (and the other name of the session
// token): a notification cannot override or repeat them.
constexpr std::array<std::string_view, 2> kReservedFields = {"t", "token"};

bool Reserved(std::string_view key) {
    for (auto r : kReservedFields)
        if (key == r) return true;
    return false;
}

engine::SceneObject* BuildRateUs(engine::World& world, engine::SceneObject* parent) {
    auto parts = Dialogs::BuildPopUp<RateUsDialog>(world, parent, RateUsDialog::kTemplate, 1);
    auto* dialog = parts.root->GetComponent<RateUsDialog>();
    // The button callbacks capture this handle instead of the pointer, so a press after the dialog
    // is gone finds null and does nothing.
    const auto h = dialog->HandleAs<RateUsDialog>();
    Dialogs::Header(*parts.panel, "BİZİ DEĞERLENDİR", "rateUs_title");
    Dialogs::Message(*parts.panel, "Oyunumuzu beğendiysen bize puan ver, hediye çipini kap!", "rateUs_message");
    Dialogs::ButtonAt(*parts.panel, "RateButton", "PUAN VER", "button_green", -200,
                      [h] { if (auto* d = h.Get()) d->RateButton(); }, "rateUs_rateButton");
    Dialogs::ButtonAt(*parts.panel, "CloseButton", "DAHA SONRA", "button_red", 200,
                      [h] { if (auto* d = h.Get()) d->CloseButton(); }, "rateUs_laterButton");
    parts.root->SetActive(true);
    return parts.root;
}

}  // namespace

void PushNotificationController::Awake() {
    // A second controller fails the claim and keeps live_ false, which turns its Start, Update and
    // OnDestroy into no-ops; it neither registers callbacks twice nor releases the first one's
    // slot.
    if (!slot_.Claim(*this)) return;
    live_ = true;
}

void PushNotificationController::OnDestroy() {
    if (live_) slot_.Release(*this);
}

void PushNotificationController::Start() {
    if (!live_) return;
    platform::PushSettings settings;
    // No permission prompt at start-up: it is shown only through PromptForPushNotifications.
    settings.autoPrompt = false;
    settings.openLinksInApp = true;
    settings.foregroundAsSystemNotifications = true;
    auto& push = platform::Platform::Push();
    push.Initialize(DataHolders::Constants::Configuration().pushAppId, settings, &HandleNotificationOpened);
    push.GetPushToken([](const std::string& token) { platform::Platform::Attribution().SetDeviceToken(token); });
    AddObservers();
}

void PushNotificationController::Update() {
    if (live_) platform::Platform::Notifications().Poll(world().clock().MonotonicMs());
}

void PushNotificationController::AddObservers() {
    Observer::ObserverCenter::Get().AddObserver(Events::AUTHORIZE, *this);
}

void PushNotificationController::Notify(const std::string& key, const Observer::EventData&) {
    if (key == Events::AUTHORIZE && cachedPayload && cachedPayload->additionalData)
        StartAward(*cachedPayload->additionalData);
}

void PushNotificationController::PromptForPushNotifications() { platform::Platform::Push().PromptForPermission(); }

void PushNotificationController::SendUserIdTag() {
    const auto& user = Variables::Get().user;
    // Without a loaded user there is no id to send, so the call leaves the tag as it is.
    if (!user) return;
    platform::Platform::Push().SendTag("user_id", user->id);
}

void PushNotificationController::HandleNotificationOpened(const platform::OpenedNotification& result) {
    // The checks run from the outside in, each guarding the next dereference. A notification
    // without additional data asks for no award.
    if (!result.notification || !result.notification->payload || !result.notification->payload->additionalData)
        return;
    auto* self = sharedInstance();
    if (!self) return;
    // There is room for one waiting payload: a second notification opened while disconnected
    // replaces the first.
    if (Network::SocketController::getInstance().IsConnected())
        self->StartAward(*result.notification->payload->additionalData);
    else
        self->cachedPayload = result.notification->payload;
}

void PushNotificationController::StartAward(const nlohmann::ordered_json& additionalData) {
    // RequestAward takes the data by value, so its routine keeps its own copy when the caller's
    // notification or cachedPayload goes away.
    world().Service<engine::RoutineScheduler>().Start(RequestAward(additionalData), this);
}

std::vector<engine::HttpField> PushNotificationController::AwardForm(const std::string& token,
                                                                     const nlohmann::ordered_json& data) {
    std::vector<engine::HttpField> form{{"t", token}};
    // Data that is not a JSON object still gives a valid form holding only the token.
    if (!data.is_object()) return form;
    for (const auto& [key, value] : data.items()) {
        if (Reserved(key)) continue;
        // Texts are taken raw because dump() would wrap them in quotes; the number 500 becomes
        // "500" and true becomes "true".
        if (value.is_string())
            form.push_back({key, value.get<std::string>()});
        else if (value.is_number() || value.is_boolean())
            form.push_back({key, value.dump()});
    }
    return form;
}

engine::Routine PushNotificationController::RequestAward(nlohmann::ordered_json additionalData) {
    // The gateway can be null here, in which case "t" is sent empty.
    const auto gateway = Network::SocketController::getInstance().connectedGame();
    auto op = Utils::Http().PostForm(DataHolders::Constants::PUSH_OPEN(),
                                     AwardForm(gateway ? gateway->token : "", additionalData), Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (r.Succeeded()) {
        // Parsing without exceptions turns a malformed body into a discarded value, which fails
        // is_object() and shows nothing.
        const auto answer = nlohmann::json::parse(r.body, nullptr, false);
        if (answer.is_object() && answer.contains("msg") && answer["msg"].is_string()) {
            const auto msg = answer["msg"].get<std::string>();
            // The four-letter text "null" counts as no message, like an empty one.
            if (!msg.empty() && msg != "null") NotifyMessage::AddToQueue(msg, false);
        }
    } else {
        spdlog::warn("Push: the award request failed");
    }
    // Reached after success and failure alike, so a failed request is not repeated on the next
    // AUTHORIZE.
    cachedPayload.reset();
}

// ------------------------------------------------------------ rate-us

void RateUsDialog::RateButton() {
    // Ignores further presses while the dialog is already closing, so the store page opens once.
    if (IsClosing()) return;
    if (auto* state = Game::GameState::Instance()) state->rateClicked = true;
    Utils::GotoAppStore();
    DismissWithScaleAnimation();
}

void RateUsDialog::CloseButton() {
    if (IsClosing()) return;
    if (auto* sound = Sound::SoundManager::Instance()) sound->PlayCloseDialogSound();
    DismissWithScaleAnimation();
}

void RegisterRateUsTemplate() { engine::Resources::RegisterTemplate(RateUsDialog::kTemplate, BuildRateUs); }

}  // namespace Store
