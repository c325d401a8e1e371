/*
 * Fills the room pages once and turns a slider position into a bet and a room. Each room
 * contributes ten steps, and its end falls on the next room's step 0, so the rooms form one line
 * of steps. InitSlider fixes the range from the player's chips and passes the start step to
 * SetBetSliderText, which later slider moves also reach through the listener added in Awake.
 * BetSteps does the arithmetic on the slider's own copy of the rooms.
 */
#include "lobby/room_pages.hpp"

#include <cmath>

#include <spdlog/spdlog.h>

#include "core/app/money_text.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "lobby/switch_menu.hpp"
#include "platform/platform.hpp"

namespace Lobby::Ui {

// ------------------------------------------------------------- room pages

void RoomsAdapter::Build() {
    if (built_) return;
    // Set before the work, so a second caller, such as the room scene's Start, adds no second set
    // of pages.
    built_ = true;
    roomItems.clear();
    rooms = Variables::Get().rooms;
    auto* parent = container.Get();
    for (const auto& room : rooms) {
        try {
            auto* item = SceneLoad::SceneLoaderManager::CreateTemplate(kItemTemplate, parent);
            if (!item) throw std::runtime_error("no RoomItem template");
            item->SetActive(true);
            auto* label = item->GetChild(1) ? item->GetChild(1)->GetComponent<engine::Label>() : nullptr;
            if (!label) throw std::runtime_error("RoomItem without a name label");
            label->SetText(room.name);
            roomItems.push_back(item->GetHandle());
        } catch (const std::exception& e) {
            // A room that fails is logged and the loop goes on, so roomItems can be shorter than
            // rooms.
            spdlog::error("room page {}: {}", room.id, e.what());
        }
    }
    if (auto* pv = horizontalSlider.Get()) {
        pv->DistributePages();
        pv->JumpToPage(0);
    }
}

// ------------------------------------------------------------- bet steps

int BetSteps::TopStep(bool& isMax) const {
    // Returns the step before the first one that costs more than the money. With rooms 100-1100
    // and 2000-12000, 350 chips stop at 400 and give step 2; 4500 chips stop at 5000 in the second
    // room and give 12. From 12000 chips on nothing stops the loop, so isMax is set and the top is
    // 20.
    isMax = false;
    if (!rooms) return -1;
    for (size_t i = 0; i < rooms->size(); ++i) {
        const auto& r = (*rooms)[i];
        const int64_t div = (r.maxBet - r.minBet) / 10;
        for (int j = 0; j <= 10; ++j)
            if (money < r.minBet + j * div) return static_cast<int>(10 * i) + j - 1;
    }
    isMax = true;
    return static_cast<int>(10 * rooms->size());
}

int64_t BetSteps::BetOf(int s, int max, bool isMax) const {
    if (!rooms || rooms->empty()) return 0;
    // The top step stands for all the player's chips, not a tenth: with 4500 chips and top 12,
    // step 12 bets 4500 while step 11 bets 3000.
    if (s == max) {
        if (max == 0) return rooms->front().minBet;
        if (!isMax) return money;
        const size_t last = static_cast<size_t>(std::max(0, s / 10 - 1));
        return (*rooms)[std::min(last, rooms->size() - 1)].maxBet;
    }
    const size_t r = std::min(static_cast<size_t>(std::max(0, s / 10)), rooms->size() - 1);
    const auto& room = (*rooms)[r];
    return room.minBet + (s % 10) * ((room.maxBet - room.minBet) / 10);
}

int BetSteps::RoomIndexOf(int s, int max, bool isMax) const {
    if (!rooms || rooms->empty()) return -1;
    // With everything affordable the top is one past the last room's steps: 20 of two rooms must
    // name index 1, not 2.
    int r = (s == max && isMax) ? s / 10 - 1 : s / 10;
    return std::clamp(r, 0, static_cast<int>(rooms->size()) - 1);
}

// ------------------------------------------------------------- the slider

void RoomSlider::Awake() {
    if (auto* s = betSlider.Get()) {
        s->SetWholeNumbers(true);
        s->onValueChanged.Add([this](float v) { SetBetSliderText(v); });
    }
}

BetSteps RoomSlider::Steps() const {
    BetSteps steps;
    // Points at the member vector, so the result must not outlive this slider.
    steps.rooms = &rooms;
    const auto& u = Variables::Get().user;
    steps.money = u ? u->money : 0;
    return steps;
}

void RoomSlider::InitSlider() {
    isMaxValue = 0;
    rooms = Variables::Get().rooms;
    bool isMax = false;
    const int top = Steps().TopStep(isMax);
    isMaxValue = isMax ? 1 : 0;
    if (!rooms.empty()) {
        const auto& last = rooms.back();
        differenceBetweenMaxBetAndMinBet = last.maxBet - last.minBet;
        divisionOfTen = differenceBetweenMaxBetAndMinBet / 10;
    }
    // A player below the first room's bet has no affordable step: the slider
    // still needs a range, so it stays on step 0.
    max_ = std::max(top, 0);
    const int start = BetSteps::StartStep(top);
    if (auto* s = betSlider.Get()) {
        s->SetMinValue(0);
        s->SetMaxValue(static_cast<float>(max_));
        // Set without notifying; the call below then updates the texts, after max_ and isMaxValue,
        // which it reads, are in place.
        s->SetValueWithoutNotify(static_cast<float>(start));
    }
    SetBetSliderText(static_cast<float>(start));
}

void RoomSlider::SetBetSliderText(float value) {
    const int s = static_cast<int>(std::trunc(value));
    const BetSteps steps = Steps();
    betSelected = steps.BetOf(s, max_, isMaxValue == 1);
    const int r = steps.RoomIndexOf(s, max_, isMaxValue == 1);
    if (r < 0) {
        if (auto* l = roomAndAmountName.Get()) l->SetText("");
        if (auto* l = roomAndBetName.Get()) l->SetText("");
        return;
    }
    const auto& room = rooms[static_cast<size_t>(r)];
    roomID = room.id;
    if (auto* sw = roomCountSwitch.Get()) sw->SetMinIndex(room.minRounds);
    if (auto* l = roomAndAmountName.Get()) l->SetText(room.name);
    if (auto* l = roomAndBetName.Get())
        l->SetText(MoneyText::FormatGrouped(betSelected, platform::Platform::Device().NumberGroupSeparator()));
}

}  // namespace Lobby::Ui
