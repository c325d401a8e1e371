#pragma once
// Room pages (RoomsAdapter: one swipeable page per room of the login answer)
// and the create-table bet slider (RoomSlider: ten steps per room across all
// rooms, capped by the player's chips, naming the room and bet of a step).

#include <cstdint>
#include <vector>

#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_view.hpp"

namespace Lobby::Ui {

class SwitchMenu;

class RoomsAdapter : public engine::Component {
public:
    static constexpr const char* kItemTemplate = "RoomItem";
    engine::Handle<engine::SceneObject> container;
    engine::Handle<engine::PageView> horizontalSlider;
    std::vector<Records::Room> rooms;
    std::vector<engine::Handle<engine::SceneObject>> roomItems;
    std::vector<int32_t> roomCounts;

    // Builds the pages (once, when it starts).
    void Build();

protected:
    void Start() override { Build(); }

private:
    bool built_ = false;
};

// The slider's arithmetic, apart from any scene object.
struct BetSteps {
    const std::vector<Records::Room>* rooms = nullptr;
    int64_t money = 0;

    // The highest affordable step (-1 below the first room's minBet) and
    // whether every step is affordable.
    int TopStep(bool& isMaxValue) const;
    static int StartStep(int top) { return top > 10 ? top - 10 : 0; }
    // The bet of step s on a slider whose top is `max`.
    int64_t BetOf(int s, int max, bool isMaxValue) const;
    // The list index of the room of step s (-1 without rooms).
    int RoomIndexOf(int s, int max, bool isMaxValue) const;
};

class RoomSlider : public engine::Component {
public:
    engine::Handle<engine::Slider> betSlider;
    engine::Handle<engine::Label> roomAndAmountName, roomAndBetName;
    engine::Handle<SwitchMenu> roomCountSwitch;
    std::vector<Records::Room> rooms;
    int32_t isMaxValue = 0;
    int64_t betSelected = 0;
    // The id of the room of the chosen step (the room CREATE_TABLE names).
    int32_t roomID = 1;
    int64_t differenceBetweenMaxBetAndMinBet = 0, divisionOfTen = 0;

    void InitSlider();
    void SetBetSliderText(float value);
    int64_t GetBetSelected() const { return betSelected; }
    int32_t GetRoomId() const { return roomID; }

protected:
    void Awake() override;

private:
    BetSteps Steps() const;
    int max_ = 0;
};

}  // namespace Lobby::Ui
