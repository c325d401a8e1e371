#pragma once
// The seat view of one side: the player's name, picture, badges, penalty,
// the total of the melds the side opened, the seat's turn timer and the
// buttons of an empty seat (sit, invite). The table controller tells each
// view which side it shows and who sits there; the seat look-ups read
// `side` and `playerData`.

#include <chrono>
#include <functional>
#include <optional>

#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "table/seats/load_image_when_active.hpp"

namespace Game {

class CountDownTimerForTurn;

class Player : public engine::Component {
public:
    int side = -1;
    std::optional<Records::PlayerResponse> playerData;
    int penalty = 0;

    // Scene references (any may be missing: what uses it then does nothing).
    engine::Handle<engine::Label> name, moneyText, penaltyText, perTotalText;
    engine::Handle<engine::Image> profileImage, privateBadge;
    engine::Handle<engine::SceneObject> vipBadgeImage, profileBlock, sitButton, inviteButton, countDownLine;
    engine::Handle<CountDownTimerForTurn> timer;
    // Loads the seated player's picture into `profileImage` once the seat is
    // shown; unset, the seat keeps the picture it has.
    engine::Handle<LoadImageWhenActive> imageLoader;

    int Side() const { return side; }

    void UpdatePlayerInfoUI();
    void SetVipBadge(bool isVip);
    void AddPenalty();
    void UpdatePenalty();
    void ClearPenalty();
    void SetPerTotal(int total);
    void ClearScore();
    void OnGameOver();
    // From the turn message: starts the seat's timer at the end of the
    // frame, or refreshes it when it already runs.
    void StartAnimation(float remainingSeconds, float total);
    void StopAnimation();
    void HideSitButton(bool hide);
    void HideInviteButton(bool hide);
    void HideProfileData(bool hide);

    // Background: the running timer is advanced by the whole seconds spent
    // away (never by less than 0, should the clock have been set back).
    void OnPause(std::chrono::system_clock::time_point now);
    void OnResume(std::chrono::system_clock::time_point now);

    // The sit button's call for attention, started each time the seat is
    // shown: after 3 s, and then without end, the button pulses up and down
    // while its shine (the button's child 0) sweeps across it.
    static constexpr float kSitLoopStart = 0.2f, kSitLoopDelay = 3.f;
    const engine::Tween& SitButtonLoop() const { return sitLoop_; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    bool IsOwnSide() const;
    void BuildSitButtonLoop();
    void StopSitButtonLoop();
    std::chrono::system_clock::time_point pauseTime{};
    engine::Sequence sitLoop_;
    engine::Vec3 shineHome_{};
};

}  // namespace Game
