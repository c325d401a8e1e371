#pragma once
// The main menu scene's controller: chips, online count, inbox badge,
// daily-bonus timers and the local notifications for coming bonuses, the
// way on to the rooms, the two-player mode, the options window and the
// leaderboards, and the table-joining operations the table cards use.

#include <cstdint>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"
#include "lobby/lobby_scene_controller.hpp"

namespace Lobby::Ui {

// What the daily-bonus timers of one DAILY_BONUS_TIMER_MULTI answer lead to.
struct DailyBonusPlan {
    std::vector<int32_t> times;   // every entry's wait, in list order (ms)
    std::vector<int32_t> delays;  // notifications to schedule, ascending (ms)
    bool anyClaimableNow = false;
    int32_t smallest = 0;  // the nearest bonus (ms); 0 for an empty list
};

class MainMenuController : public LobbySceneController {
public:
    static MainMenuController* instance();

    engine::Handle<engine::Label> kqText, onlineCountText, messageCountText, storeButtonText, dailyBonusTimerText;
    engine::Handle<engine::SceneObject> dailyBonusContent;
    engine::Handle<engine::Button> QuickPlayBtn, SelectRoomBtn;
    // The nearest bonus in ms at the last timer answer (-1 before one).
    int64_t dailyBonusNearestMs = -1;

    // Scene controls.
    void SelectRoomButton();
    void OpenLeaderBoardButton();
    void CloseLeaderBoardButton();
    // Two-player bet dialog.
    void OnQuickPlaySettings(int betId) { StartMatchmaking(betId); }
    void SetUnreadMessageCount();

    // Table joining (used by the table cards, with or without a main menu).
    static void SendSitTableRequest(int32_t tableId, int32_t side, int32_t roomId);
    static void SendEnterTableRequest(int32_t tableId, int32_t roomId);

    // The timers, delays and claim state of a list of bonus waits.
    static DailyBonusPlan PlanDailyBonuses(const std::vector<int64_t>& waitsMs);
    // The stored quick-play filter in the form GameState keeps (2 -> -1).
    static Records::QuickPlayRequest ToSessionFilter(Records::QuickPlayRequest stored);

    void AddObservers() override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    const char* SceneName() const override { return "_SCENE_MAINMENU"; }
    void OnSceneLoaded() override;
    bool AcceptsInvitation() const override;
    void NotifyScene(const std::string& key, const Observer::EventData& response) override;
    void ReloadAfterLoginChange() override;

private:
    void ShowOnlineCount();
    void OnDailyBonusTimers(const Records::DailyBonusTimerMulti& timers);
    engine::Routine InboxRoutine();
    engine::Routine RateUsRoutine();
    engine::Routine ButtonRoutine(float wait);
};

}  // namespace Lobby::Ui
