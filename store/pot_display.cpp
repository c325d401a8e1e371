/*
 * Shows the pot as a row of rolling digits with a bar for how near it is to its cap.
 * TovelController takes the stored pot at Start and later ones from JACKPOT_INFO, splits the value
 * into digits and gives one to each strip. The first value is placed at once and later ones roll,
 * which the flag inited decides. AddPotDisplay builds this display switched off, then wakes it
 * once it is wired. AddTablePot instead equips a pot object the scene already has.
 */
#include "store/pot_display.hpp"

#include <algorithm>

#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/records/records.hpp"
#include "engine/anim/particles.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/ui_factory.hpp"

namespace Store {

using engine::Color;
using engine::Ease;
using engine::Vec2;
namespace tw = engine::tween;
namespace ui = engine::ui;

// ------------------------------------------------------------ digit strip

void TovelDigitController::Start() {
    if (auto* rt = sceneObject().GetComponent<engine::RectTransform>()) rect = rt->rect();
}

// nextValue takes the target at once, while currentValue changes when the strip has settled. A
// digit outside 0 to 9 is clamped, and without a content object both values are simply set.
void TovelDigitController::SetDigit(int digit, bool animate) {
    digit = std::clamp(digit, 0, 9);
    auto* content = contentTransform.Get();
    nextValue = digit;
    if (!content) {
        currentValue = digit;
        return;
    }
    // A roll still under way is dropped first, otherwise two tweens would move the same strip.
    roll_.Kill();
    // Row r is built r heights below the top, so raising the content by r heights brings it into
    // the window: with a height of 44, digit 7 stands at 308.
    const auto place = [this](float row) { return row * contentHeight; };
    if (!animate || digit == currentValue) {
        content->SetLocalPosition({0, place(static_cast<float>(digit)), 0});
        currentValue = digit;
        isAnimating = false;
        return;
    }
    // Forward through the digits: past the 9 it runs onto the 0 below it.
    const int row = digit > currentValue ? digit : digit + 10;
    isAnimating = true;
    const auto h = HandleAs<TovelDigitController>();
    roll_ = tw::LocalMoveY(*content, place(static_cast<float>(row)), kRollSeconds)
                .SetEase(Ease::OutCubic)
                .OnComplete([h, digit] {
                    auto* s = h.Get();
                    if (!s) return;
                    // From 9 to 0 the roll ends on row 10, a second 0 at 440. Putting the content
                    // back to row 0 shows the same digit and gives the next roll its full run.
                    if (auto* c = s->contentTransform.Get()) c->SetLocalPosition({0, static_cast<float>(digit) * s->contentHeight, 0});
                    s->currentValue = digit;
                    s->isAnimating = false;
                });
}

// ------------------------------------------------------------ pot display

void TovelController::Awake() {
    // The list is rebuilt from nothing, so a repeated call doesn't double the strips.
    tovelDigits.clear();
    if (auto* parent = slotsParent.Get()) {
        for (auto* d : parent->GetComponentsInChildren<TovelDigitController>(true))
            tovelDigits.push_back(d->HandleAs<TovelDigitController>());
        // The strips are built from left to right. Reversed, index 0 is the rightmost one, which
        // matches Digits, where index 0 holds the units.
        std::reverse(tovelDigits.begin(), tovelDigits.end());
    }
    inited = false;
}

void TovelController::Start() {
    // Observing comes before the stored pot is read. Without a stored pot the strips keep their
    // first look until a JACKPOT_INFO arrives.
    AddObservers();
    const auto& pot = Variables::Get().jackpot;
    if (pot) SetPot(pot->value, pot->cap);
}

void TovelController::AddObservers() { Observer::ObserverCenter::Get().AddObserver(Observer::CustomEvents::JACKPOT_INFO, *this); }

void TovelController::Notify(const std::string& key, const Observer::EventData& data) {
    if (key != Observer::CustomEvents::JACKPOT_INFO) return;
    if (auto* r = data.As<Records::JackpotInfoResponse>()) SetPot(r->value, r->cap);
}

// The lowest digit comes first and the rest is filled with zeros: 1234 over nine strips gives 4,
// 3, 2, 1, 0, 0, 0, 0, 0. Zero and negative values give zeros.
std::vector<int> TovelController::Digits(int64_t value, size_t count) {
    std::vector<int> out(count, 0);
    if (value <= 0) return out;
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<int>(value % 10);
        value /= 10;
    }
    // Something is left over when the value has more digits than strips. Nines are shown then, as
    // the low digits alone would look like a much smaller pot.
    if (value > 0) std::fill(out.begin(), out.end(), 9);  // more digits than strips
    return out;
}

// The test of cap also prevents a division by zero. The division is done in double, before the
// narrowing: 250 of 1000 gives 0.25, and a pot above its cap stays at 1.
float TovelController::Fill(int64_t value, int64_t cap) {
    if (cap <= 0 || value <= 0) return 0;
    return static_cast<float>(std::min(1.0, static_cast<double>(value) / static_cast<double>(cap)));
}

void TovelController::SetPot(int64_t value, int64_t cap) {
    // The digits are asked for by the number of strips, so one index is valid in both lists.
    const auto digits = Digits(value, tovelDigits.size());
    for (size_t i = 0; i < tovelDigits.size(); ++i)
        if (auto* d = tovelDigits[i].Get()) d->SetDigit(digits[i], inited);
    if (auto* bar = fillImage.Get()) {
        fill_.Kill();
        const float to = Fill(value, cap);
        if (!inited) {
            bar->fillAmount = to;
        } else {
            const auto h = bar->HandleAs<engine::Image>();
            // The tween reads and writes the bar through a handle, because it may still run after
            // the bar is destroyed. It lasts as long as a digit's roll, so bar and digits move
            // together.
            fill_ = tw::FillAmount(*bar, [h] { return h.Get() ? h.Get()->fillAmount : 0.f; },
                                   [h](float v) {
                                       if (auto* b = h.Get()) b->fillAmount = v;
                                   },
                                   to, TovelDigitController::kRollSeconds);
        }
    }
    // This comes last: the strips and the bar both read the flag above to tell the first value
    // from later ones.
    inited = true;
}

void TovelController::Show() {
    auto* info = jackpotInfoDialog.Get();
    if (!info) return;
    // Shown directly: a panel left at scale 0 by the dialog's own closing
    // would leave a dimmed screen without a panel or a close button.
    if (auto* panel = info->dialog.Get()) panel->SetLocalScale({1, 1, 1});
    info->sceneObject().SetActive(true);
}

// The dialog is switched off directly, without its shrinking, so its panel keeps the full scale
// set by Show.
void TovelController::Dismiss() {
    if (auto* info = jackpotInfoDialog.Get()) info->sceneObject().SetActive(false);
}

// ------------------------------------------------------------ scene set-up

namespace {

// Nine strips can show up to 999999999; beyond that Digits gives nines.
constexpr int kStrips = 9;
constexpr float kStripWidth = 34;
constexpr float kDigitHeight = 44;

TovelDigitController& BuildStrip(engine::SceneObject& parent, int index, float x) {
    auto& window = ui::CreateImage(parent, "Digit" + std::to_string(index), "panel_dark", {kStripWidth, kDigitHeight + 6}, {x, 0});
    window.color = Color{0, 0, 0, 0.55f};
    auto& o = window.sceneObject();
    // The mask cuts the column of digits down to this window, which is little more than one row
    // high.
    o.AddComponent<engine::Mask>();
    auto& strip = o.AddComponent<TovelDigitController>();
    // This must equal the spacing of the labels below, since SetDigit multiplies it by the row.
    strip.contentHeight = kDigitHeight;
    auto& content = ui::CreateRect(o, "Content", {kStripWidth, kDigitHeight});
    // Eleven rows: 0 to 9 and a second 0 in row 10, so that a roll from 9 to 0 can go on in the
    // same direction.
    for (int i = 0; i <= 10; ++i) {
        auto& l = ui::CreateLabel(content, std::to_string(i % 10), std::to_string(i % 10), 36, {kStripWidth, kDigitHeight},
                                  {0, -kDigitHeight * static_cast<float>(i)}, Color::FromRgba8(255, 220, 120),
                                  engine::TextAnchor::MiddleCenter);
        l.bold = true;
        // The digits let the press through, so that it reaches the plate, which is the button's
        // target.
        l.raycastTarget = false;
    }
    strip.contentTransform = content.GetHandle();
    return strip;
}

}  // namespace

TovelController* AddPotDisplay(engine::World& world, Vec2 position) {
    auto* scene = world.Find("SceneCanvas");
    // This comes before anything is built, so a scene without that canvas gets no dialog either.
    if (!scene) return nullptr;
    auto& canvas = ui::CreateCanvas(world, "JackpotCanvas", 26);
    auto& info = BuildJackpotInfoDialog(canvas.sceneObject());

    auto& plate = ui::CreatePanel(*scene, "JackpotDisplay", "jackpot_bg", {420, 110}, position);
    auto& o = plate.sceneObject();
    o.SetActive(false);  // the controller collects its strips when it wakes
    auto& caption = ui::CreateLabel(o, "Caption", "JACKPOT", 22, {400, 28}, {0, 36}, Color::FromRgba8(255, 235, 180),
                                    engine::TextAnchor::MiddleCenter);
    caption.bold = true;
    caption.raycastTarget = false;
    auto& slots = ui::CreateRect(o, "Slots", {kStrips * (kStripWidth + 4), kDigitHeight}, {0, 2});
    for (int i = 0; i < kStrips; ++i) {
        // The strips are centred with a step of 38: strip 0 at (0 - 4) * 38 = -152, strip 4 at 0
        // and strip 8 at 152.
        const float x = (static_cast<float>(i) - (kStrips - 1) / 2.f) * (kStripWidth + 4);
        BuildStrip(slots, i, x);
    }
    auto& track = ui::CreateImage(o, "FillTrack", "timer_bar", {380, 12}, {0, -40});
    track.color = Color{0, 0, 0, 0.5f};
    track.raycastTarget = false;
    auto& fill = ui::CreateImage(o, "Fill", "timer_bar", {380, 12}, {0, -40}, Color::FromRgba8(246, 206, 90));
    fill.type = engine::ImageType::Filled;
    fill.fillAmount = 0;
    fill.raycastTarget = false;

    auto& c = o.AddComponent<TovelController>();
    // This must be set before the object is activated below, because Awake collects the strips
    // through it.
    c.slotsParent = slots.GetHandle();
    c.fillImage = fill.HandleAs<engine::Image>();
    c.jackpotInfoDialog = info.HandleAs<JackPotInfoDialog>();
    auto& button = o.AddComponent<engine::Button>();
    button.targetGraphic = plate.HandleAs<engine::Graphic>();
    const auto h = c.HandleAs<TovelController>();
    button.onClick.Add([h] {
        if (auto* t = h.Get()) t->Show();
    });
    // Activation comes after the strips, the bar and the dialog are wired; switched on earlier,
    // the controller would wake with no strips to collect.
    o.SetActive(true);
    return &c;
}

engine::SceneObject* AddTablePot(engine::World& world) {
    auto* pot = world.Find("Jackpot");
    if (!pot) return nullptr;
    // The pot is a bare rectangle: a clear picture over it takes the press.
    if (!pot->GetComponent<engine::Image>()) pot->AddComponent<engine::Image>().color = Color{1, 1, 1, 0};
    // This looks up the same "Jackpot" object and makes it a button, so the picture above must
    // exist by now to become its target.
    AddJackpotInfo(world);
    // Sparkles over the pot while it is full (the table shows and hides them).
    auto& fx = ui::CreateRect(*pot, "jackpotParticles", {300, 40});
    // The sparkles are hidden before the particle system is added and stay so until the caller
    // activates the returned object.
    fx.SetActive(false);
    auto& ps = fx.AddComponent<engine::ParticleSystem>();
    ps.startSpeed = 12;
    ps.startSize = 18;
    ps.rateOverTime = 14;
    ps.shapeRadius = 120;
    ps.startLifetime = 0.9f;
    ps.startColor = Color::FromRgba8(255, 220, 120);
    ps.startColor2 = Color::White();
    ps.sprite = engine::LoadSprite("spark");
    return &fx;
}

}  // namespace Store
