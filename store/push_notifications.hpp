#pragma once
// Push registration, opened notifications and the rate-us dialog.
//
// PushNotificationController (persistent, on the bus for AUTHORIZE)
// initialises the push service with the configured application id, hands
// the device's push token to the attribution SDK, tags the device with the
// user's id when the main menu asks, and turns an opened notification into
// an award request ("/api/push/open/") whose answer's "msg" is shown as a
// toast. A notification opened while the game connection is down waits for
// the next AUTHORIZE answer and is dropped once its request is answered.
// The notification's additional data become form fields after "t"; keys
// the form itself uses are skipped, and values that are not texts are sent
// as their JSON text (objects, arrays and nulls are skipped). It also polls
// the due local notifications once per frame.
//
// RateUsDialog is the popup the main menu shows when the server asks for a
// rating; its rate button marks the session, opens the store page and
// closes the dialog (the core asks for the reward on the next return to
// the foreground).

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/events/isubject.hpp"
#include "core/services/store_services.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "engine/io/http_client.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "platform/notifications.hpp"

namespace Store {

class PushNotificationController : public engine::Component, public Observer::ISubject {
public:
    static constexpr const char* kObjectName = "PushNotificationController";
    static PushNotificationController* sharedInstance() { return slot_.Get(); }

    // The payload opened while the connection was down.
    std::optional<platform::OpenedNotification::Payload> cachedPayload;

    static void PromptForPushNotifications();
    static void SendUserIdTag();
    static void HandleNotificationOpened(const platform::OpenedNotification& result);
    engine::Routine RequestAward(nlohmann::ordered_json additionalData);

    // The award form: "t" then one field per pair of the additional data.
    static std::vector<engine::HttpField> AwardForm(const std::string& token, const nlohmann::ordered_json& data);

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StartAward(const nlohmann::ordered_json& additionalData);
    static inline engine::SingletonSlot<PushNotificationController> slot_;
    bool live_ = false;
};

// The main menu's calls, through the controller's class-wide operations.
class PushRegistration : public Push::PushNotifications {
public:
    void PromptForPushNotifications() override { PushNotificationController::PromptForPushNotifications(); }
    void SendUserIdTag() override { PushNotificationController::SendUserIdTag(); }
};

class RateUsDialog : public PopUp {
public:
    static constexpr const char* kTemplate = "RateUsDialog";
    void RateButton();
    void CloseButton();
};

void RegisterRateUsTemplate();

}  // namespace Store
