/*
 * Shows the daily award and sends the claim for it. LoyaltyService::Enable hands the answer to the
 * scene's one LoyaltyPanel, which checks the day, shows itself and passes the day and an amount to
 * each item. Collect starts the claim routine and hides the panel. The panel component sits on the
 * canvas object, while _panel is the child that is shown and hidden.
 */
#include "store/loyalty.hpp"

#include <spdlog/spdlog.h>

#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/records/records.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/util/utils.hpp"
#include "engine/ui/ui_factory.hpp"

namespace Store {

using engine::Color;
namespace ui = engine::ui;

// The parameter is the player's day and _dayIndex the item's own, both counted from 0. On day 2,
// items 0 to 2 are reached and show the check, while items 3 to 6 show their chips.
void LoyaltyItemController::Init(int dayIndex, int64_t dailyAward) {
    if (auto* l = _goldValueText.Get()) l->SetText(std::to_string(dailyAward));
    const bool reached = dayIndex >= _dayIndex;
    if (auto* c = _checker.Get()) c->SetActive(reached);
    if (auto* l = _goldValueText.Get()) l->sceneObject().SetActive(!reached);
    if (auto* bg = _buttonBGColor.Get()) bg->SetSprite(kSprites[reached ? 1 : 0]);
}

// The state is read back from the check mark and so reflects the last Init. Before that it is
// false, because AddLoyaltyPanel builds the mark hidden.
bool LoyaltyItemController::Reached() const {
    auto* c = _checker.Get();
    return c && c->activeSelf();
}

void LoyaltyPanel::Awake() {
    live_ = slot_.Claim(*this, engine::SingletonMode::Unique);
    if (!live_) {
        // The component sits on the canvas, so a second panel removes its whole canvas. With live_
        // false its OnDestroy leaves the first panel's slot alone.
        world().Destroy(sceneObject());
        return;
    }
    // AddLoyaltyPanel sets _panel after adding the component and hides the root itself; this line
    // serves a handle that is already set.
    if (auto* p = _panel.Get()) p->SetActive(false);
}

void LoyaltyPanel::OnDestroy() {
    if (live_) slot_.Release(*this);
}

void LoyaltyPanel::Start() {
    if (auto* b = _collectButton.Get()) {
        const auto h = HandleAs<LoyaltyPanel>();
        b->onClick.Add([h] {
            if (auto* p = h.Get()) p->Collect();
        });
    }
    const auto& user = Variables::Get().user;
    // The name is written once, from the user known when Start runs; an empty first name falls
    // back to name.
    if (auto* n = _nameText.Get(); n && user) n->SetText(user->firstName.empty() ? user->name : user->firstName);
}

void LoyaltyPanel::Enable(const Records::DailyBonusResponse& response) {
    // This guards the index into awards below. With seven awards, days 0 to 6 pass; an empty list
    // refuses every day. The panel's present state is left alone on refusal.
    if (response.index < 0 || static_cast<size_t>(response.index) >= response.awards.size()) {
        spdlog::warn("loyalty: day {} outside the {} awards, no panel", response.index, response.awards.size());
        return;
    }
    if (auto* p = _panel.Get()) p->SetActive(true);
    _dailyBonusResponse = response;
    if (auto* t = _collectButtonValueText.Get())
        t->SetText(std::to_string(response.awards[static_cast<size_t>(response.index)]));
    // The loop ends with the shorter list: five awards leave the last two items as they were, and
    // awards beyond the items have no place, though the button can still show their amount.
    for (size_t i = 0; i < _loyaltyItemControllers.size() && i < response.awards.size(); ++i)
        if (auto* item = _loyaltyItemControllers[i].Get()) item->Init(response.index, response.awards[i]);
}

// The panel closes without waiting for the claim's answer.
void LoyaltyPanel::Collect() {
    // The claim runs on the panel's canvas, which stays active while the
    // panel itself hides now.
    StartRoutine(Utils::getInstance().ClaimDailyBonusMoney());
    if (auto* p = _panel.Get()) p->SetActive(false);
}

void LoyaltyService::Enable(const Records::DailyBonusResponse& response) {
    if (auto* p = LoyaltyPanel::instance()) p->Enable(response);
    else spdlog::info("loyalty: no panel in this scene, the award status is dropped");
}

void LoyaltyService::UpdateMoneyInGame(int64_t money) {
    const auto& user = Variables::Get().user;
    Records::MoneyResponse r;
    // The event carries the new total and not the gain: 1000 chips and an award of 250 post 1250.
    // The user's record isn't changed here, and without a user the total is the award alone.
    r.money = (user ? user->money : 0) + money;
    r.isAward = true;
    r.type = Records::AwardType::GENERAL;
    Observer::ObserverCenter::Post(Observer::CustomEvents::UPDATE_MONEY, Observer::EventData::Of(r));
}

LoyaltyPanel& AddLoyaltyPanel(engine::World& world) {
    auto& canvas = ui::CreateCanvas(world, "LoyaltyCanvas", 28);
    auto& host = canvas.sceneObject();
    auto& root = ui::CreateStretched(host, "LoyaltyPanel");
    Dialogs::Backdrop(root, false);
    auto& panel = Dialogs::Panel(root, {1400, 620});
    auto& body = Dialogs::BodyOf(panel);
    Dialogs::Header(panel, "GÜNLÜK ÖDÜL", "loyalty_title");
    auto& c = host.AddComponent<LoyaltyPanel>();
    c._panel = root.GetHandle();
    c._nameText =
        ui::CreateLabel(body, "Name", "", 36, {800, 60}, {0, 200}, Color::White()).Fit(engine::TextOverflow::Shrink, 18).HandleAs<engine::Label>();
    for (int i = 0; i < 7; ++i) {
        // Seven items 180 apart are centred on the panel: day 0 at -540, day 3 at 0, day 6 at 540.
        // With a width of 160 that leaves gaps of 20.
        const float x = -540 + 180.f * static_cast<float>(i);
        auto& bg = ui::CreateImage(body, "Day" + std::to_string(i), LoyaltyItemController::kSprites[0], {160, 200}, {x, 20});
        auto& o = bg.sceneObject();
        auto& item = o.AddComponent<LoyaltyItemController>();
        // The index counts from 0 to match the answer's day, while the label shows it plus one.
        item._dayIndex = i;
        item._buttonBGColor = bg.HandleAs<engine::Image>();
        auto& day = ui::CreateLabel(o, "Day", std::to_string(i + 1), 30, {150, 40}, {0, 70}, Color::White());
        day.bold = true;
        ui::CreateImage(o, "Coin", "coin", {60, 60}, {0, 10});
        item._goldValueText =
            ui::CreateLabel(o, "Value", "", 28, {150, 40}, {0, -60}, Color::White()).Fit(engine::TextOverflow::Shrink, 12).HandleAs<engine::Label>();
        // The check lies almost where the value label does, so Init shows one and hides the other.
        auto& check = ui::CreateImage(o, "Checker", "checkmark", {70, 70}, {0, -55});
        check.color = Color{0.35f, 0.35f, 0.35f, 1};  // a dark check, readable on the green of a reached day
        check.sceneObject().SetActive(false);
        item._checker = check.sceneObject().GetHandle();
        // The order of this list ties items to awards: Enable gives entry i the award i.
        c._loyaltyItemControllers.push_back(item.HandleAs<LoyaltyItemController>());
    }
    auto& collect = ui::CreateButton(body, "CollectButton", "", {360, 100}, "button_yellow", {0, -210});
    c._collectButton = collect.HandleAs<engine::Button>();
    // The button is made without text because Enable writes the day's amount into this label.
    if (auto* t = collect.sceneObject().Find("Text")) c._collectButtonValueText = t->GetComponentHandle<engine::Label>();
    root.SetActive(false);
    return c;
}

}  // namespace Store
