/*
 * Decides whether a player short of chips gets an offer, fills the banner with one packet, and
 * slides it in and out. StartCheck runs CheckBanner as a routine; after its wait it goes through
 * InitOffer, ChooseOffer and Init, then shows the handle, slides the banner down and starts the
 * timer. The timer calls back into UpdateCountdownTimer and finally TimerComplete, which undoes
 * the display. Whether the banner is up or down is stored nowhere but in the arrow's vertical
 * scale, which Show, Dismiss and IsDown share.
 */
#include "store/ingame_banner.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/app/variables.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "engine/util/random.hpp"
#include "store/purchase_assistant.hpp"

namespace Store {
namespace {

using engine::Color;
using nlohmann::json;

// The height is also the distance of a slide, read back from the rectangle by Show and Dismiss.
constexpr engine::Vec2 kBannerSize{900, 190};

// A missing key and a null both give "". A string comes back without quotes and other values as
// their JSON text, so an id of 15 and an id of "15" both become 15.
std::string TextOf(const json& item, const char* key) {
    auto it = item.find(key);
    if (it == item.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// "amount_kq" as a 64-bit whole number (a text or a number); nothing when
// it is not one.
std::optional<int64_t> Amount(const json& item) {
    // Unsigned and signed JSON integers pass directly. A number with a fraction part, such as
    // 1500.0, is neither an integer nor a string here and gives nothing.
    auto it = item.find("amount_kq");
    if (it == item.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (!it->is_string()) return std::nullopt;
    const auto s = it->get<std::string>();
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: "1500" gives 1500, while "1500 kq" stops at the space and
    // "12.5" at the point, and both are refused. A value beyond 64 bits is refused through ec.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::string TwoDigits(float minutes, float seconds) {
    return fmt::format("{:02}:{:02}", static_cast<long>(std::lround(minutes)), static_cast<long>(std::lround(seconds)));
}

}  // namespace

// A banner that fails to claim the slot keeps live_ false, which turns its Start and OnDestroy
// into no-ops. It therefore can't release the slot held by the first one.
void IngameBanner::Awake() {
    if (!slot_.Claim(*this, engine::SingletonMode::Unique)) return;
    live_ = true;
}

void IngameBanner::OnDestroy() {
    if (!live_) return;
    if (auto* t = timer.Get()) {
        // The callbacks are taken off before the slot is released, so a timer that outlives this
        // component no longer calls into it.
        t->OnTime = nullptr;
        t->OnTimerComplete = nullptr;
    }
    slot_.Release(*this);
}

void IngameBanner::Start() {
    if (!live_) return;
    // Slide does nothing until this handle is set, so the banner can't move before Start has run.
    rectTransform = sceneObject().GetComponentHandle<engine::RectTransform>();
    if (auto* t = timer.Get()) {
        // The callbacks hold a handle rather than this, and look the banner up at each tick in
        // case it has gone.
        const auto self = HandleAs<IngameBanner>();
        t->OnTime = [self](float h, float m, float s) { if (auto* b = self.Get()) b->UpdateCountdownTimer(h, m, s); };
        t->OnTimerComplete = [self] { if (auto* b = self.Get()) b->TimerComplete(); };
    }
    SetBg();
}

void IngameBanner::SetBg() {
    if (bgs.empty()) return;
    // One index picks both pictures, so a background and its timer plate stay a pair. With a
    // shorter timerBgs the plate keeps the sprite it has.
    const int r = engine::Random::Shared().Range(0, static_cast<int>(bgs.size()));
    if (auto* b = bg.Get()) b->SetSprite(bgs[static_cast<size_t>(r)]);
    if (auto* t = timerBg.Get(); t && static_cast<size_t>(r) < timerBgs.size()) t->SetSprite(timerBgs[static_cast<size_t>(r)]);
}

void IngameBanner::StartCheck() {
    auto& scheduler = world().Service<engine::RoutineScheduler>();
    // Stopping the earlier routine leaves one check waiting at a time; a second call within the
    // delay starts the wait again.
    scheduler.Stop(check_);
    check_ = scheduler.Start(CheckBanner(), this);
}

engine::Routine IngameBanner::CheckBanner() {
    co_await engine::WaitForSeconds(kCheckDelaySeconds);
    // Chips and bet are read after the wait, so the decision rests on their values at that moment
    // and not on those at the call.
    auto* state = Game::GameState::Instance();
    const auto& user = Variables::Get().user;
    if (!state || !user || user->money >= state->Bet) co_return;
    // The labels and the buy button are filled before the handle appears; without an offer the
    // routine ends with nothing shown.
    if (!InitOffer()) co_return;
    SetHandleShown(true);
    Show();
    if (auto* t = timer.Get()) t->StartTimer(kOfferMs);
}

// "Cheapest" is measured in chips: the smallest sufficient amount_kq wins and the price plays no
// part. With 300 chips and a bet of 1000, packets of 500, 900 and 700 go like this: 500 reaches
// 800 and is skipped, 900 is taken, then 700 reaches exactly 1000 and replaces it.
std::optional<json> IngameBanner::ChooseOffer(const json& catalogue, int64_t money, int64_t bet) {
    std::optional<json> best;
    int64_t bestAmount = 0;
    if (!catalogue.is_array()) return best;
    for (const auto& item : catalogue) {
        if (!item.is_object()) continue;
        // An absent is_hidden counts as listed. When present it must read 0, as a number or a
        // text; null reads as "" and false as "false", so both hide the packet.
        if (item.contains("is_hidden") && TextOf(item, "is_hidden") != "0") continue;
        const auto type = item.find("type");
        if (type == item.end() || !type->is_object() || TextOf(*type, "name") != "kq_pack") continue;
        const auto amount = Amount(item);
        if (!amount || *amount < 0) continue;
        // In 128 bits: the sum of two 64-bit counts cannot overflow.
        const bool covers = static_cast<__int128>(money) + *amount >= static_cast<__int128>(bet);
        if (!covers) continue;
        // The strict comparison keeps the earlier of two equal amounts. bestAmount means something
        // only once best is set, hence the test of best first.
        if (!best || *amount < bestAmount) {
            best = item;
            bestAmount = *amount;
        }
    }
    return best;
}

// On false the labels, the button and offeredId_ are left as they were.
bool IngameBanner::InitOffer() {
    auto* manager = PurchaseAssistant::main();
    auto* state = Game::GameState::Instance();
    const auto& user = Variables::Get().user;
    if (!manager || !state || !user) return false;
    const auto products = manager->GetProducts();
    if (!products) {
        spdlog::info("In-game offer: the chip catalogue is not ready; no offer");
        return false;
    }
    const auto offer = ChooseOffer(*products, user->money, state->Bet);
    if (!offer) {
        spdlog::info("In-game offer: no listed packet covers the bet");
        return false;
    }
    Init(*offer);
    return true;
}

void IngameBanner::Init(const json& item) {
    if (auto* l = price.Get()) l->SetText(TextOf(item, "price"));
    if (auto* l = packet.Get()) l->SetText(TextOf(item, "text") + " Çip");
    offeredId_ = TextOf(item, "id");
    if (auto* b = purchaseButton.Get()) {
        // Without the clear, handlers from earlier offers would stay on the button and one press
        // would buy several packets.
        b->onClick.Clear();
        // The press works on its own copy of the id, so it needs nothing from the banner, and it
        // looks up the assistant at that moment.
        const std::string id = offeredId_;
        b->onClick.Add([id] {
            if (auto* m = PurchaseAssistant::main()) m->PurchaseItem(id);
        });
    }
}

bool IngameBanner::IsDown() const {
    auto* a = arrow.Get();
    // The exact comparison works because the scale is written as a literal 1 or -1. Without an
    // arrow the banner counts as up.
    return a && a->localScale().y != -1;
}

void IngameBanner::Slide(float dy) {
    auto* rt = rectTransform.Get();
    if (!rt) return;
    // The new target is relative to the position left after this call, so the earlier tween must
    // go first. From 0, a dy of -190 ends at -190, and +190 brings it back to 0.
    engine::tween::Kill(world(), engine::TweenTarget(*rt), true);
    engine::tween::AnchorPosY(*rt, rt->anchoredPosition().y + dy, kSlideSeconds);
}

// This is a toggle: the handle's button calls it both to pull the banner down and to push it up.
void IngameBanner::Show() {
    if (IsDown()) {
        Dismiss(0);
        return;
    }
    auto* rt = rectTransform.Get();
    Slide(rt ? -rt->sizeDelta().y : 0);
    if (auto* a = arrow.Get()) a->SetLocalScale({1, 1, 1});
}

// The delay is ignored. Called while the banner is up, it would still move it one more height
// upwards, so the callers test IsDown first.
void IngameBanner::Dismiss(float) {
    auto* rt = rectTransform.Get();
    Slide(rt ? rt->sizeDelta().y : 0);
    if (auto* a = arrow.Get()) a->SetLocalScale({1, -1, 1});
}

void IngameBanner::UpdateCountdownTimer(float, float minutes, float seconds) {
    if (auto* l = timerText.Get()) l->SetText(TwoDigits(minutes, seconds));
}

void IngameBanner::TimerComplete() {
    if (auto* l = timerText.Get()) l->SetText(TwoDigits(0, 0));
    SetHandleShown(false);
    if (IsDown()) Dismiss(0);
}

// The handle is reached as the arrow's parent, so the arrow must stay a direct child of the handle
// button.
void IngameBanner::SetHandleShown(bool shown) {
    if (auto* a = arrow.Get(); a && a->parent()) a->parent()->SetActive(shown);
}

void OfferBannerService::CheckBanner() {
    if (auto* b = Store::IngameBanner::instance()) b->StartCheck();
}

void BuildIngameBanner(engine::World& world) {
    auto& canvas = engine::ui::CreateCanvas(world, "IngameBannerCanvas", 35);
    auto& root = canvas.sceneObject();
    auto& panel = engine::ui::CreatePanel(root, IngameBanner::kObjectName, "panel_dark", kBannerSize);
    auto& rt = *panel.sceneObject().GetComponent<engine::RectTransform>();
    // Pivot on the bottom edge at the top of the screen: up, the banner is
    // just out of sight; down, it hangs from the top edge.
    rt.SetAnchors({0.5f, 1}, {0.5f, 1});
    rt.SetPivot({0.5f, 0});
    rt.SetAnchoredPosition({0, 0});
    auto& o = panel.sceneObject();
    // Awake reads none of the handles, so they can be set after the component is added. Start
    // reads timer, bg and the sprite lists, which must be in place by then.
    auto& banner = o.AddComponent<IngameBanner>();
    banner.bg = panel.HandleAs<engine::Image>();

    auto& timerPanel = engine::ui::CreatePanel(o, "TimerBg", "panel_light", {200, 80}, {-330, 0});
    banner.timerBg = timerPanel.HandleAs<engine::Image>();
    // The text shown before the first tick matches kOfferMs: 120000 ms is two minutes.
    banner.timerText = engine::ui::CreateLabel(timerPanel.sceneObject(), "Timer", "02:00", 44, {190, 70}, {0, 0},
                                               Color::FromRgba8(200, 40, 60))
                           .HandleAs<engine::Label>();
    banner.packet = engine::ui::CreateLabel(o, "Packet", "", 44, {360, 70}, {-20, 30},
                                            Color::FromRgba8(255, 214, 92))
                        .Fit(engine::TextOverflow::Shrink, 16)
                        .HandleAs<engine::Label>();
    banner.price = engine::ui::CreateLabel(o, "Price", "", 36, {360, 60}, {-20, -40}).Fit(engine::TextOverflow::Shrink, 14).HandleAs<engine::Label>();
    auto& buy = engine::ui::CreateButton(o, "OfferBuyButton", "SATIN AL", {240, 100}, "button_green", {310, 0});
    if (auto* t = buy.sceneObject().Find("Text")) Dialogs::Localize(*t->GetComponent<engine::Label>(), "offer_buy");
    banner.purchaseButton = buy.HandleAs<engine::Button>();

    // The pull handle hangs below the banner; its arrow points down while
    // the banner is up.
    auto& handle = engine::ui::CreateButton(o, "BannerHandle", "", {160, 60}, "button_orange", {0, -30});
    auto& handleRt = *handle.sceneObject().GetComponent<engine::RectTransform>();
    // Anchored to the banner's bottom edge, which lies on the screen's top edge while the banner
    // is up, the handle stays on screen to be pulled.
    handleRt.SetAnchors({0.5f, 0}, {0.5f, 0});
    auto& arrowLabel = engine::ui::CreateLabel(handle.sceneObject(), "Arrow", "▲", 40, {60, 50});
    // This -1 is the "up" state that IsDown tests and must agree with the starting position above;
    // with 1 the first Show would dismiss instead.
    arrowLabel.sceneObject().SetLocalScale({1, -1, 1});
    banner.arrow = arrowLabel.sceneObject().GetHandle();
    const auto bh = banner.HandleAs<IngameBanner>();
    handle.onClick.Add([bh] { if (auto* b = bh.Get()) b->Show(); });
    handle.sceneObject().SetActive(false);

    banner.timer = o.AddComponent<CampaignTimer>().HandleAs<CampaignTimer>();
    auto& lib = engine::SpriteLibrary::Instance();
    banner.bgs = {lib.Get("panel_dark"), lib.Get("panel")};
    // SetBg uses one index for both lists, so this one needs an entry for each background, even
    // though the two are the same picture.
    banner.timerBgs = {lib.Get("panel_light"), lib.Get("panel_light")};
}

}  // namespace Store
