#pragma once
// The analytics reporter and the install-attribution manager.
//
// AnalyticsReporter is the store's AnalyticsDataSender (the core's
// interface): one operation per tracked moment, each an app event, an
// analytics-SDK event or both (platform/event_sinks.hpp), a few also an
// attribution event through the AdjustManager. App events are sent only
// while the app-event log is ready. UpdateMoneyNotification may come from
// any thread: it touches no scene object, and the SDK layer is thread safe.
//
// AdjustManager is the persistent attribution component: it starts the
// attribution SDK with the configured app token, sends the attribution id
// to the REST API ("/api/adid/") once the game server connection is up (or
// at every later login answer when the id came before), and turns bus
// events into attribution events. Tokens come from the configuration file;
// an event whose token is not configured is skipped. No token or id is
// ever logged.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/events/isubject.hpp"
#include "core/services/store_services.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"

namespace Records {
struct GameOverResponse;
struct LevelUpResponse;
struct AdjustPurchaseEvent;
}  // namespace Records

namespace Store {

class AnalyticsReporter : public Analytics::AnalyticsDataSender {
public:
    void Login() override;
    void SignUp() override;
    void TutorialComplete() override;
    void LoginTypeLogger(int loggedInWithFacebook) override;
    void LevelUp(const std::string& character, int level) override;
    void GameplayButtonsPressedCount(const std::string& buttonPressed) override;
    void TimePassedBeforeGameStartsLogger(int64_t timePassedRecv) override;
    void LeftTableBeforeGameStartsCountLogger() override;
    void LeftTableCountLogger() override;
    void RoundEndedCountLogger() override;
    void GameWonCountLogger() override;
    void GameLostCountLogger() override;
    void ChipWonAmountLogger(int64_t chipWonAmountRecv) override;
    void WonChipsByRoomLogger(const std::string& nameOfRoomEnteredRecv, int64_t chipsRecv) override;
    void WinsInARowLogger(int amountOfWinsInARow) override;
    void PotBreakCountLogger() override;
    void JackpotCountByRoomLogger(const std::string& nameOfRoomEnteredRecv) override;
    void marketButtonClickLOGGER() override;
    void GameplayMarketButtonPressedCount() override;
    void PurchaseButtonClickCountLogger() override;
    void PurchaseSuccessCountLogger(const std::string& transIDRecv, int64_t amountSpentRecv,
                                    const std::string& currency) override;
    void NumberOfFriendsCountLogger(int numberOfFriendsCountRecv) override;
    void ChatUsageCountLogger() override;
    void WayPlayerJoinsGameLogger(const std::string& joinButtonName) override;
    void UpdateMoneyNotification(double currentMoney, double updateMoney) override;
    // The tutorial's standard events: "first_interaction" and
    // "tutorial_start" together, "tutorial_step" with its "step_index",
    // "tutorial_skip" with the step's name as its "tutorial_id".
    void TutorialStart() override;
    void TutorialStep(int step) override;
    void TutorialSkip(const std::string& tutorialId) override;

    // An event of the game's own name with no parameters (the local game
    // server's "start_game").
    static void CustomEvent(const std::string& name);

    void EarnVirtualCurrency(double value);
    void SpendVirtualCurrency(const std::string& itemName, double value);

protected:
    void PlayedGamesCount() override;

private:
    static void AppEvent(const std::string& name, double value = 1);
};

class AdjustManager : public engine::Component, public Observer::ISubject {
public:
    static constexpr const char* kObjectName = "AdjustManager";
    static AdjustManager* sharedInstance() { return slot_.Get(); }

    // The attribution id reported while the game connection was down.
    bool isAdjustSessionSuccess = false;
    std::string adjustId;

    // Event names of the configuration's token table.
    static constexpr const char* kGameStart = "GameStart";
    static constexpr const char* kGameEnd = "GameEnd";
    static constexpr const char* kPurchaseComplete = "PurchaseComplete";
    static constexpr const char* kPurchaseCancelled = "PurchaseCancelled";
    static constexpr const char* kLevelAchieved = "LevelAchieved";
    static constexpr const char* kIAPScreen = "IAPScreen";
    static constexpr const char* kIAPPackageClick = "IAPPackageClick";
    static constexpr const char* kLoginGuest = "LoginGuest";
    static constexpr const char* kLoginFacebook = "LoginFacebook";
    static constexpr const char* kTutorialStart = "TutorialStart";
    static constexpr const char* kTutorialSkip = "TutorialSkip";
    static constexpr const char* kTutorialCompleted = "TutorialCompleted";

    void TrackIAPScreen() { Track(kIAPScreen); }
    void TrackIAPPackageClick() { Track(kIAPPackageClick); }
    void TrackGuestLogin() { Track(kLoginGuest); }
    void TrackFacebookLogin() { Track(kLoginFacebook); }
    void OnTutorialStart() { Track(kTutorialStart); }
    void OnTutorialSkip() { Track(kTutorialSkip); }
    void OnTutorialCompleted() { Track(kTutorialCompleted); }

    void SessionSuccessCallback(const std::string& attributionId);
    void OnLogin();
    void OnPurchaseSuccess(const Records::AdjustPurchaseEvent& newPurchase);
    void OnPurchaseUserCancelled() { Track(kPurchaseCancelled); }
    void OnGameStart() { Track(kGameStart); }
    void OnGameEnd(const Records::GameOverResponse& obj);
    void OnLevelUp(const Records::LevelUpResponse& response);

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Track(const char* event);
    static std::optional<std::string> TokenOf(const char* event);
    void SetAdjustId(const std::string& id);
    static engine::Routine SendAdjustId(std::string token, std::string id);

    static inline engine::SingletonSlot<AdjustManager> slot_;
    bool live_ = false;
};

// The tutorial's attribution events, through the live AdjustManager.
class TutorialAttribution : public Analytics::AttributionEvents {
public:
    void OnTutorialStart() override;
    void OnTutorialSkip() override;
    void OnTutorialCompleted() override;
};

}  // namespace Store
