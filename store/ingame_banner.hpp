#pragma once
// The in-game chip offer: at the table, a player whose chips no longer
// cover the table's bet is offered the cheapest listed chip packet that
// would, on a banner that slides down from the top edge with a two-minute
// countdown and a buy button. The table starts CheckBanner at every game
// start while the login answer's jackpotBanner is set (through the core's
// IngameBanner service, which OfferBannerService implements).
//
// States: hidden (handle hidden, banner up) -> offered (handle shown, banner
// down, countdown running) -> pulled up and down by the handle at will ->
// hidden again when the countdown ends. When no listed packet covers the
// bet (or the catalogue is not loaded), nothing is offered and the handle
// stays hidden.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/store_services.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_transform.hpp"
#include "store/campaign_timer.hpp"

namespace Store {

class IngameBanner : public engine::Component {
public:
    static constexpr float kCheckDelaySeconds = 2;
    static constexpr float kOfferMs = 120'000;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr const char* kObjectName = "IngameBanner";
    static IngameBanner* instance() { return slot_.Get(); }

    engine::Handle<engine::Label> timerText, packet, price;
    engine::Handle<engine::SceneObject> arrow;
    engine::Handle<engine::Button> purchaseButton;
    engine::Handle<engine::Image> bg, timerBg;
    std::vector<engine::SpritePtr> bgs, timerBgs;
    engine::Handle<engine::RectTransform> rectTransform;
    engine::Handle<CampaignTimer> timer;

    engine::Routine CheckBanner();
    void StartCheck();
    void Show();
    void Dismiss(float delay = 0);
    // The cheapest listed chip packet that covers the bet, in catalogue
    // order among equals; nothing when none does.
    static std::optional<nlohmann::json> ChooseOffer(const nlohmann::json& catalogue, int64_t money, int64_t bet);
    bool InitOffer();
    void Init(const nlohmann::json& item);
    void UpdateCountdownTimer(float hours, float minutes, float seconds);
    void TimerComplete();
    // The product the buy button buys ("" before the first offer).
    const std::string& offeredId() const { return offeredId_; }
    bool IsDown() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetBg();
    void SetHandleShown(bool shown);
    void Slide(float dy);
    static inline engine::SingletonSlot<IngameBanner> slot_;
    bool live_ = false;
    std::string offeredId_;
    engine::RoutineHandle check_;
};

class OfferBannerService : public ::IngameBanner {
public:
    void CheckBanner() override;
};

// Adds the banner (hidden) to the current scene's top edge.
void BuildIngameBanner(engine::World& world);

}  // namespace Store
