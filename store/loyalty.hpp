#pragma once
// The loyalty award of players who come back day after day: the REST API's
// list of daily awards and the player's day in it. When an award is due the
// main menu shows a panel with one item per day (days reached checked, days
// to come with their chips), the player's name and a collect button; the
// claim goes over REST and its chips reach every screen as UPDATE_MONEY.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/app/rest_records.hpp"
#include "core/services/store_services.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"

namespace Store {

class LoyaltyItemController : public engine::Component {
public:
    static constexpr const char* kSprites[2] = {"button_gray", "button_green"};  // to come, reached

    engine::Handle<engine::Label> _goldValueText;
    engine::Handle<engine::Image> _buttonBGColor;
    engine::Handle<engine::SceneObject> _checker;
    int _dayIndex = 0;

    void Init(int dayIndex, int64_t dailyAward);
    bool Reached() const;
};

class LoyaltyPanel : public engine::Component {
public:
    static LoyaltyPanel* instance() { return slot_.Get(); }

    engine::Handle<engine::Button> _collectButton;
    engine::Handle<engine::Label> _collectButtonValueText, _nameText;
    engine::Handle<engine::SceneObject> _panel;
    std::vector<engine::Handle<LoyaltyItemController>> _loyaltyItemControllers;
    std::optional<Records::DailyBonusResponse> _dailyBonusResponse;

    // Shows the panel for the answer's day; an answer whose day is outside
    // its awards shows nothing.
    void Enable(const Records::DailyBonusResponse& response);
    // The collect button: claims over REST and hides the panel.
    void Collect();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool live_ = false;
    static inline engine::SingletonSlot<LoyaltyPanel> slot_;
};

// The core's loyalty service: Enable opens the scene's panel (dropped
// without one); UpdateMoneyInGame posts UPDATE_MONEY with the chips added.
class LoyaltyService : public Loyalty::LoyaltyController {
public:
    void Enable(const Records::DailyBonusResponse& response) override;
    void UpdateMoneyInGame(int64_t money) override;
};

// The panel (hidden) on its own canvas of the main menu, with seven days.
LoyaltyPanel& AddLoyaltyPanel(engine::World& world);

}  // namespace Store
