#pragma once
// The two-player mode: the bet dialog (QuickPlayDialog with its BetItems,
// template "BetCanvasNew") lists the stakes of the login answer and starts
// matchmaking with the chosen stake's bet_id; the matchmaking screen
// (MatchingCanvas with its MatchingTimer, template
// "MatchingCanvasFor4Players") shows the player, rolling pictures for the
// opponent being searched and the server's wait estimate.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/sprite.hpp"

class ProfileImage;

namespace Lobby::Ui {

class BetItem : public engine::Component {
public:
    engine::Handle<engine::Label> betText, nameText;
    int32_t betId = 0;
    void InitItem(const Records::BetResponse& bet);
    void MouseDown();
    void MouseUp();
};

class QuickPlayDialog : public engine::Component {
public:
    static constexpr const char* kTemplate = "BetCanvasNew";
    std::vector<engine::Handle<BetItem>> BetItems;
    engine::Handle<engine::Label> howToPlayText;
    void Close();

protected:
    void Start() override;
};

class MatchingTimer : public engine::Component {
public:
    float timeLeft = 10;
    bool stop = true;
    float hours = 0, minutes = 0, seconds = 0;
    engine::Handle<engine::Label> timeText;

    void StartTimer(float from);
    // "mm:ss" of the last computed minutes and seconds (nearest whole numbers).
    std::string Clock() const;

protected:
    void Update() override;

private:
    engine::Routine WriteText();
    engine::RoutineHandle writer_;
};

class MatchingCanvas : public engine::Component {
public:
    static constexpr const char* kTemplate = "MatchingCanvasFor4Players";
    engine::Handle<engine::Label> playerName;
    engine::Handle<ProfileImage> profileImage;
    engine::Handle<engine::SceneObject> redPanelTransform, vIcon, sIcon;
    std::vector<engine::SpritePtr> pictures;
    std::vector<engine::Handle<engine::SceneObject>> Content;
    std::vector<engine::Handle<engine::ScrollRect>> scroolRect;
    std::vector<std::vector<engine::Handle<engine::SceneObject>>> searchImage;
    std::array<float, 4> verticalPosition{0, 0, 0, 0};
    bool animation = true;
    engine::Handle<engine::SceneObject> timeLabel;
    engine::Handle<MatchingTimer> matchingtimer;
    engine::Handle<engine::SceneObject> cancelButton;

    void StartTimer(int64_t time);
    // Leaves the server's queue (QUICKPLAY_1VS1_MATCHMAKING_ABORT) and closes.
    void Cancel();
    // Closes without a message to the server.
    void Dismiss();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Roll(size_t column);
    void SlidePanel();
};

}  // namespace Lobby::Ui
