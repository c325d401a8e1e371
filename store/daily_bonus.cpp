/*
 * Turns the server's slot list into dialog rows and a chest countdown, and turns a successful
 * claim into money and effects. OnTimers takes a list, gets a row for each entry from MakeRow and
 * fills it with setItems; a click on claim sends the row's id, and OnClaimMulti handles the answer
 * and asks for a new list, which closes the loop. ChangeBackgroundMulti switches the chest between
 * its two looks, with boxAnimating and isShowing keeping repeated calls from starting an animation
 * twice. AddDailyBonus builds the objects first; Start must then record the resting places before
 * the look changes. Waits are in milliseconds.
 */
#include "store/daily_bonus.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/net/socket_controller.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/ui/widgets/coin_spawner.hpp"
#include "core/ui/widgets/split_flap_display.hpp"
#include "core/util/utils.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "lobby/main_menu_controller.hpp"
#include "lobby/options_dialog.hpp"

namespace Store {

using engine::Color;
using engine::Ease;
using engine::Vec3;
namespace ui = engine::ui;
namespace tw = engine::tween;

// ------------------------------------------------------------------ a row

void DailyBonusItemMulti::setItems(const Records::DailyBonusTimerMulti::DailyBonusMulti& slot) {
    // Hides the buttons left from the previous slot, since a refreshed row can go from any state
    // to any other.
    ChangeButton(-1);
    id = slot.id;
    // Plain digits without grouping: 12500 shows as "12500", unlike the claimed amount on the
    // chest, which goes through FormatMoney.
    if (auto* l = money.Get()) l->SetText(std::to_string(slot.value));
    // Zero and negative waits both mean the slot is ready: -40 ms offers a button just as 0 does.
    if (slot.t <= 0) {
        if (auto* c = countDownTimer.Get()) c->StartTimer(0);
        ChangeButton(slot.free ? kClaim : kWatch);
        return;
    }
    // Must come before the activeInHierarchy check below: the timer sits on the Waiting panel
    // itself, so with that panel hidden the row would look inactive even in an open dialog.
    ChangeButton(kWaiting);
    auto* c = countDownTimer.Get();
    if (!c) return;
    // A row in the hidden dialog shows its wait without counting: opening
    // the dialog asks for the list again, whose answer starts the counts.
    if (c->sceneObject().activeInHierarchy()) {
        // StartTimer takes milliseconds, while Split in the other branch takes seconds, hence its
        // division: 90'000 becomes 90.
        c->StartTimer(static_cast<float>(slot.t));
    } else if (auto* l = time.Get()) {
        const auto p = Countdown::Split(static_cast<float>(slot.t) / 1000.f);
        l->SetText(CountDownTimer::Format(p.hours, p.minutes, p.seconds));
    }
}

// Walks over the three buttons and activates the one whose index equals val, so a value outside 0
// to 2 hides them all. Handles that no longer resolve are skipped.
void DailyBonusItemMulti::ChangeButton(int val) {
    for (int i = 0; i < static_cast<int>(Buttons.size()); ++i)
        if (auto* b = Buttons[static_cast<size_t>(i)].Get()) b->SetActive(i == val);
}

// Looks at each button's own active flag and not at its parents, so the answer holds while the
// dialog is closed too.
int DailyBonusItemMulti::ShownButton() const {
    for (int i = 0; i < static_cast<int>(Buttons.size()); ++i)
        if (auto* b = Buttons[static_cast<size_t>(i)].Get(); b && b->activeSelf()) return i;
    return -1;
}

// Sends the claim under the id stored by the last setItems. The buttons are hidden at once, so the
// same slot can't be clicked again while the answer is on its way; they stay hidden until the next
// list refills the row.
void DailyBonusItemMulti::OnClaimClickMulti() {
    Records::ClaimAwardMultiRequest r;
    r.type = Records::ClaimAwardMultiResponse::ClaimAwardMultiType::DAILY_BONUS;
    r.bonusId = id;
    Network::SocketController::getInstance().SendClaimAwardMulti(r);
    ChangeButton(-1);
}

// ---------------------------------------------------------------- the chest

void DailyBonus::Awake() { live_ = slot_.Claim(*this, engine::SingletonMode::Unique); }

// live_ keeps the result of Claim, so an instance that did not get the slot leaves the holder's
// entry alone.
void DailyBonus::OnDestroy() {
    if (live_) slot_.Release(*this);
}

// Records where the plate and the shine rest, for ChangeBackgroundMulti and StopBoxAnimations to
// restore. The plate's place is a world position, the shine's a local one, and each must be put
// back with the matching setter. AddDailyBonus has already raised the plate by then, so the place
// recorded is the one above the window.
void DailyBonus::Start() {
    if (auto* t = timer.Get()) timerInitialPosition_ = t->position();
    if (auto* s = shineImageTransform.Get()) localPositionShineImage_ = s->localPosition();
}

// Asks for a fresh list on every opening. Until OnTimers gets the answer, the rows show what the
// last list left in them.
void DailyBonus::ShowDailyDialog() {
    Network::SocketController::getInstance().SendDailyBonusTimerMulti();
    if (auto* d = DailyBonusDialog.Get()) d->SetActive(true);
}

void DailyBonus::CloseDailyDialog() {
    if (auto* d = DailyBonusDialog.Get()) d->SetActive(false);
}

// Killing a sequence leaves its object wherever the tween had brought it, so the shine's place and
// turn and the box's scale are reset by hand. boxAnimating is left to the caller to clear.
void DailyBonus::StopBoxAnimations() {
    boxAnimSequence_.Kill();
    seq_.Kill();
    if (auto* s = shineImageTransform.Get()) {
        s->SetLocalPosition(localPositionShineImage_);
        s->SetLocalEulerAngles({});
    }
    if (auto* g = dailyBonusGiftBox.Get()) g->SetLocalScale({1, 1, 1});
}

void DailyBonus::StartBoxAnimations() {
    // Repeated calls with the bonus still ready must not stack a second pair of endless sequences
    // on the same objects.
    if (boxAnimating) return;
    boxAnimating = true;
    if (auto* g = dailyBonusGiftBox.Get()) {
        boxAnimSequence_ = tw::NewSequence(engine::TweenTarget(*g));
        // Squash and stretch: 5% narrower and taller, then 5% wider and flatter, 0.35 s each, so a
        // full pulse takes 0.7 s. It loops until StopBoxAnimations kills it.
        boxAnimSequence_.Append(tw::Scale(*g, Vec3{0.95f, 1.05f, 1}, kPulseSeconds).SetEase(Ease::OutBack))
            .Append(tw::Scale(*g, Vec3{1.05f, 0.95f, 1}, kPulseSeconds).SetEase(Ease::OutBack));
        boxAnimSequence_.SetLoops(-1);
    }
    if (auto* s = shineImageTransform.Get()) {
        const auto shine = shineImageTransform;
        // Makes a callback that sets the shine's turn about the y axis. It captures the handle and
        // not the pointer, so a shine destroyed before the callback runs is simply skipped.
        auto turn = [shine](float y) {
            return [shine, y] {
                if (auto* o = shine.Get()) o->SetLocalEulerAngles({0, y, 0});
            };
        };
        seq_ = tw::NewSequence(engine::TweenTarget(*s));
        // Moves right to x 290, flips the picture, moves left to x -290 and flips it back, so the
        // shine is mirrored on the way back.
        seq_.Append(tw::LocalMoveX(*s, kShineX, kSweepSeconds).SetEase(Ease::Linear))
            .AppendCallback(turn(180))
            .Append(tw::LocalMoveX(*s, -kShineX, kSweepSeconds).SetEase(Ease::Linear))
            .AppendCallback(turn(0));
        seq_.SetLoops(-1);
    }
}

// Applies one of the two looks in full, so it may be called again in the same state. The chest
// button stays enabled in both, since the dialog can be opened while waiting too.
void DailyBonus::ChangeBackgroundMulti(bool isClaimed, float) {
    if (isClaimed) {
        StopBoxAnimations();
        if (auto* c = claimImage.Get()) {
            c->sceneObject().SetActive(true);
            c->SetSprite(kBlueButton);
        }
        if (auto* t = claimImageText.Get()) t->SetText("BONUS");
        if (auto* b = chestButton.Get()) b->interactable = true;
        if (auto* t = claimText.Get()) {
            t->SetText("");
            t->color = Color::White();
        }
        if (auto* t = toolTipForDailyBonus.Get()) t->SetActive(true);
        if (auto* g = giftImage.Get()) g->SetSprite(kChestClosed);
        // Cleared together with the stop above; left set, it would make StartBoxAnimations return
        // early the next time a bonus is ready.
        boxAnimating = false;
        // The slide's target is relative to the plate's current place, so it may start only once
        // per wait: a second start from y - 175 would end at y - 350, below the window.
        if (!isShowing) {
            isShowing = true;
            if (auto* t = timer.Get())
                tw::LocalMoveY(*t, t->localPosition().y - kPlateDrop, kPlateDropSeconds).SetEase(Ease::OutBounce);
        }
        return;
    }
    StartBoxAnimations();
    if (auto* c = claimImage.Get()) {
        c->SetSprite(kYellowButton);
        c->sceneObject().SetActive(true);
    }
    if (auto* t = claimImageText.Get()) {
        const auto* texts = LocalizationManager::Get();
        // Falls back to the English word when there is no localization manager or it has no entry
        // for the key.
        const auto text = texts ? texts->GetLocalizedValue("collect") : std::nullopt;
        t->SetText(text.value_or("COLLECT"));
    }
    if (auto* t = timer.Get()) {
        // A slide still running has to end first, or it would go on moving the plate after it is
        // put back.
        tw::Kill(world(), engine::TweenTarget(*t), false);
        t->SetPosition(timerInitialPosition_);
    }
    if (auto* b = chestButton.Get()) b->interactable = true;
    if (auto* g = giftImage.Get()) g->SetSprite(kChestClosed);
    if (auto* t = toolTipForDailyBonus.Get()) t->SetActive(false);
    if (auto* t = claimText.Get()) t->SetText("");
    if (auto* bg = claimBg.Get()) tw::FadeColor(*bg, Color::White(), 0.8f);
    // Lets the next wait slide the plate down again from its restored place.
    isShowing = false;
}

// Applies the server's answer to a claim. For example, 500 chips leaving 300 is ignored, while 500
// leaving exactly 500 is accepted. The menu, the sound and the coins are optional: where one is
// missing its effect is skipped, and the money is still set.
void DailyBonus::OnClaimMulti(const Records::ClaimAwardMultiResponse& response) {
    // The money is set to finalMoney: a claim without chips, or leaving less
    // money than it brought, is a broken answer and must not wipe the money.
    if (response.amount <= 0 || response.finalMoney < response.amount) {
        spdlog::warn("daily bonus: claim answer of {} chips to {} ignored", response.amount, response.finalMoney);
        return;
    }
    if (auto* s = Sound::SoundManager::Instance()) s->PlayClaimBonusSound();
    if (auto* g = giftImage.Get()) g->SetSprite(kChestOpen);
    // The plate stays hidden and the chest open until ChangeBackgroundMulti next sets a look.
    if (auto* c = claimImage.Get()) c->sceneObject().SetActive(false);
    auto* menu = Lobby::Ui::MainMenuController::instance();
    if (auto* spawner = CoinSpawner::instance(); spawner && menu && startPoint) {
        auto* options = menu->optionsDialog.Get();
        auto* to = menu->kqPoint.Get();
        if (options && to)
            spawner->SpawnPileOfCoins(*startPoint.Get(), options->sceneObject(), *to, CoinSpawner::CoinAmount::BIG);
    }
    auto& user = Variables::Get().user;
    if (user) user->money = response.finalMoney;
    if (menu)
        if (auto* d = menu->displayKQOfPlayer.Get()) d->UpdateKQ(response.finalMoney, response.amount, kRollSeconds);
    // The new list also brings back the buttons of the claimed row, which OnClaimClickMulti hid.
    // The callback captures nothing, so it doesn't touch this object.
    InvokeAfter(kRefreshAfterClaim, [] { Network::SocketController::getInstance().SendDailyBonusTimerMulti(); });
    if (auto* t = claimText.Get()) {
        t->SetText("+" + Utils::FormatMoney(response.amount));
        tw::PunchScale(t->sceneObject(), Vec3{1, 1, 1}, 0.3f, 6, 0.5f).SetEase(Ease::OutBack);
    }
}

// Matches rows to slots by position in the list and not by id: setItems overwrites the row's id,
// so a row may stand for another slot after a refresh.
void DailyBonus::OnTimers(const Records::DailyBonusTimerMulti& timers) {
    const auto& list = timers.bonusTimerList;
    // An empty list leaves the rows and the chest's countdown as they were; front() below also
    // relies on this check.
    if (list.empty()) return;
    for (size_t i = 0; i < list.size(); ++i)
        if (auto* row = MakeRow(i)) row->setItems(list[i]);
    // Rows of slots no longer in the list go.
    for (size_t i = list.size(); i < rows.size(); ++i)
        if (auto* r = rows[i].Get()) r->sceneObject().SetActive(false);
    // Past waits take part as well: among 0, -40 and 90'000 the smallest is -40, and the chest
    // shows 00:00:00.
    int64_t smallest = list.front().t;
    for (const auto& s : list) smallest = std::min(smallest, s.t);
    if (auto* c = dailyBonusTimer.Get()) c->StartTimer(static_cast<float>(smallest));
}

// Returns the row at this index, building it on first use. A new row is appended, so indexes must
// come in ascending order without gaps, as OnTimers passes them. Gives null when the row's object
// is gone or there is no parent to build in.
DailyBonusItemMulti* DailyBonus::MakeRow(size_t index) {
    if (index < rows.size()) {
        auto* r = rows[index].Get();
        // An earlier, shorter list may have hidden this row.
        if (r) r->sceneObject().SetActive(true);
        return r;
    }
    auto* parent = rowsParent.Get();
    if (!parent) return nullptr;
    // Rows are 76 high, so a step of 84 leaves a gap of 8: the first three sit at y 180, 96 and
    // 12.
    constexpr float kRowHeight = 84;
    auto& row = ui::CreatePanel(*parent, fmt::format("DailyBonusItem{}", index), "row_border", {760, 76},
                                {0, 180 - kRowHeight * static_cast<float>(index)});
    auto& o = row.sceneObject();
    ui::CreateImage(o, "Coin", "coin", {56, 56}, {-330, 0});
    auto& item = o.AddComponent<DailyBonusItemMulti>();
    item.money =
        ui::CreateLabel(o, "Money", "", 34, {260, 70}, {-150, 0}, Color::White()).Fit(engine::TextOverflow::Shrink, 14).HandleAs<engine::Label>();
    auto& waiting = ui::CreatePanel(o, "Waiting", "text_bg", {240, 64}, {240, 0});
    auto& time = ui::CreateLabel(waiting.sceneObject(), "Time", "", 30, {240, 64}, {0, 0}, Color::White());
    item.time = time.HandleAs<engine::Label>();
    // The timer shares its label with the row, so setItems can write a wait there itself when the
    // count is not started.
    auto& count = waiting.sceneObject().AddComponent<CountDownTimer>();
    count.timeText = item.time;
    item.countDownTimer = count.HandleAs<CountDownTimer>();
    // The click handlers keep this handle and look the row up on each click, so they do nothing
    // once the row is gone.
    const auto h = item.HandleAs<DailyBonusItemMulti>();
    auto& claim = ui::CreateButton(o, "ClaimButton", "", {240, 64}, "button_green", {240, 0});
    if (auto* t = claim.sceneObject().Find("Text")) Dialogs::Localize(*t->GetComponent<engine::Label>(), "collect");
    claim.onClick.Add([h] {
        if (auto* r = h.Get()) r->OnClaimClickMulti();
    });
    auto& watch = ui::CreateButton(o, "WatchButton", "", {240, 64}, "button_orange", {240, 0});
    if (auto* t = watch.sceneObject().Find("Text")) Dialogs::Localize(*t->GetComponent<engine::Label>(), "dailyBonus_watch");
    watch.onClick.Add([h] {
        if (auto* r = h.Get()) r->WatchAdsButton();
    });
    // The order must follow ButtonIndex (waiting, claim, watch), because ChangeButton and
    // ShownButton use these positions as its values.
    item.Buttons = {waiting.sceneObject().GetHandle(), claim.sceneObject().GetHandle(),
                    watch.sceneObject().GetHandle()};
    item.ChangeButton(-1);
    rows.push_back(h);
    return &item;
}

// ----------------------------------------------------------------- building

DailyBonus* AddDailyBonus(engine::World& world) {
    auto* panel = world.Find("DailyBonus");
    if (!panel) return nullptr;
    auto& bonus = panel->AddComponent<DailyBonus>();
    // The whole bonus panel is the button that opens the dialog, with its background picture as
    // the target graphic if it has one.
    auto& button = panel->AddComponent<engine::Button>();
    bonus.chestButton = button.HandleAs<engine::Button>();
    if (auto* bg = panel->GetComponent<engine::Image>()) {
        bonus.claimBg = bg->HandleAs<engine::Image>();
        button.targetGraphic = bg->HandleAs<engine::Graphic>();
    }
    // The gift and the shine are children of this box, so the pulse, which scales the box, carries
    // both. The box is also where the coins of a claim start from.
    auto& box = ui::CreateRect(*panel, "GiftBox", {120, 120}, {-330, 10});
    bonus.dailyBonusGiftBox = box.GetHandle();
    auto& gift = ui::CreateImage(box, "Gift", DailyBonus::kChestClosed, {120, 120});
    bonus.giftImage = gift.HandleAs<engine::Image>();
    auto& shine = ui::CreateImage(box, "Shine", "light", {60, 120});
    shine.SetAlpha(0.5f);
    bonus.shineImageTransform = shine.sceneObject().GetHandle();
    bonus.startPoint = box.GetHandle();
    auto& plate = ui::CreateImage(*panel, "ClaimImage", DailyBonus::kBlueButton, {200, 50}, {-330, -60});
    bonus.claimImage = plate.HandleAs<engine::Image>();
    bonus.claimImageText =
        ui::CreateLabel(plate.sceneObject(), "Text", "BONUS", 28, {200, 50}, {0, 0}, Color::White()).HandleAs<engine::Label>();
    bonus.claimText =
        ui::CreateLabel(*panel, "ClaimText", "", 40, {240, 60}, {-330, 90}, Color::White()).Fit(engine::TextOverflow::Shrink, 14).HandleAs<engine::Label>();
    auto& tip = ui::CreateImage(*panel, "ToolTip", "tooltip_bubble", {320, 60}, {0, 100});
    auto& tipText = ui::CreateLabel(tip.sceneObject(), "Text", "", 24, {300, 56}, {0, 0}, Color::Black());
    Dialogs::Localize(tipText, "dailyBonus_tooltip");
    tip.sceneObject().SetActive(false);
    bonus.toolTipForDailyBonus = tip.sceneObject().GetHandle();
    if (auto* t = panel->Find("Timer")) {
        // The countdown plate rests above a clipping window at its place in
        // the chest's plate and comes into view when it slides down; slid
        // from its own place it would stand over the menu's bottom row.
        if (auto* rt = t->GetComponent<engine::RectTransform>()) {
            auto& window = ui::CreateRect(*panel, "TimerWindow", rt->sizeDelta(), rt->anchoredPosition());
            window.AddComponent<engine::Mask>();
            t->SetParent(&window, false);
            // Raised by exactly the length of the slide, so the plate ends at 0, filling the
            // window. The window has the plate's own size, so a plate 90 high raised by 175 is
            // fully clipped at rest.
            rt->SetAnchoredPosition({0, DailyBonus::kPlateDrop});
        }
        bonus.timer = t->GetHandle();
        auto& count = t->AddComponent<CountDownTimer>();
        count.timeText = t->GetComponentHandle<engine::Label>();
        bonus.dailyBonusTimer = count.HandleAs<CountDownTimer>();
    }

    // The dialog with the rows, over the scene.
    auto& canvas = ui::CreateCanvas(world, "DailyBonusCanvas", 30);
    auto& root = ui::CreateStretched(canvas.sceneObject(), "DailyBonusDialog");
    Dialogs::Backdrop(root, false);
    auto& body = Dialogs::Panel(root, {900, 620});
    Dialogs::Header(body, "DAILY BONUS", "lobby_dailyBonus");
    auto& rowsParent = ui::CreateRect(Dialogs::BodyOf(body), "Rows", {800, 500}, {0, -20});
    bonus.rowsParent = rowsParent.GetHandle();
    auto& close = ui::CreateButton(Dialogs::BodyOf(body), "CloseButton", "", {70, 70}, "close_button", {420, 280});
    root.SetActive(false);
    bonus.DailyBonusDialog = root.GetHandle();
    // Both click handlers go through a handle, so a click after the component is destroyed has no
    // effect.
    const auto h = bonus.HandleAs<DailyBonus>();
    button.onClick.Add([h] {
        if (auto* b = h.Get()) b->ShowDailyDialog();
    });
    close.onClick.Add([h] {
        if (auto* b = h.Get()) b->CloseDailyDialog();
    });
    return &bonus;
}

}  // namespace Store
