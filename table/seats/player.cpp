/*
 * Turns what the table knows about one seat into what the seat shows. The table sets the player
 * data, then calls UpdatePlayerInfoUI, which either blanks the seat or fills in its texts, badges,
 * picture and penalty. Scene references are handles looked up at each use, so a missing object is
 * passed over. Turn timing is forwarded to the countdown component, with starts put off to the end
 * of the frame. The hide methods also weigh the game state and whose turn it is, and showing or
 * hiding the seat starts or ends the sit button's loop.
 */
#include "table/seats/player.hpp"

#include <stdexcept>
#include <string>

#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/util/utils.hpp"
#include "core/session/game_state.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/rich_text.hpp"
#include "table/game_controller.hpp"
#include "table/seats/count_down_timer.hpp"

namespace Game {

namespace {

// Without a game state the table counts as not playing, so the hide methods below may show their
// parts.
bool TablePlays() {
    auto* s = GameState::Instance();
    return s && s->_State == GameState::State::PLAYING;
}

bool UsersTurn() {
    auto* f = GameController::instance();
    return f && f->IsPlayersTurnNow();
}

void SetShown(const engine::Handle<engine::SceneObject>& h, bool shown) {
    if (auto* o = h.Get()) o->SetActive(shown);
}

}  // namespace

// A timer wired up beforehand is kept; otherwise the one on the seat's own object is used.
void Player::Start() {
    // (penalty starts at 0 when made: the table may have set it from a
    // replay before the seat's first frame.)
    if (!timer.Get())
        if (auto* t = GetComponent<CountDownTimerForTurn>()) timer = t->HandleAs<CountDownTimerForTurn>();
}

// A spectator has no own side: the sides are compared only once the user has sat down.
bool Player::IsOwnSide() const {
    auto* f = GameController::instance();
    return f && f->PlayerHasSat() && side == f->GetPlayerSide();
}

void Player::UpdatePlayerInfoUI() {
    auto* label = name.Get();
    // Data with an empty name counts as an empty seat, just like no data at all.
    if (!playerData || playerData->name.empty()) {
        if (label) label->SetText("");
        if (auto* m = moneyText.Get()) m->SetText("");
        if (auto* img = profileImage.Get()) {
            img->SetSprite(engine::SpritePtr{});
            img->color = engine::Color::FromRgba8(45, 45, 45, 0);
        }
        SetShown(vipBadgeImage, false);
        if (auto* b = privateBadge.Get()) b->sceneObject().SetActive(false);
        if (auto* loader = imageLoader.Get()) loader->Show({});  // nothing left to load for whoever sat here
        return;
    }
    SetVipBadge(playerData->vip);
    if (auto* b = privateBadge.Get()) b->sceneObject().SetActive(playerData->isOwner);
    // Names are the players' own: shown as they are, never as markup.
    if (label) label->SetText(engine::EscapeRichText(playerData->name));
    if (auto* m = moneyText.Get()) m->SetText(Utils::FormatMoney(playerData->money));
    // The empty-seat branch makes the image fully transparent; without this a newly seated
    // player's picture would stay invisible.
    if (auto* img = profileImage.Get()) img->color.a = 1;
    if (auto* loader = imageLoader.Get()) {
        // Every refresh names the seat's current player, so a wait started
        // for the one before never shows that one's picture; no address
        // keeps the seat's picture. In the tutorial the badge number is the
        // built-in avatar's.
        auto* f = GameController::instance();
        const bool tutorial = f && f->Mode() == GameMode::Tutorial;
        loader->Show(playerData->picURL, tutorial && !playerData->picURL.empty() ? playerData->badgeID : -1);
    }
    UpdatePenalty();
}

// The badge has two looks: the last sprite of the list for a plain VIP, or the sprite the player's
// badge number picks. The picture's parent object is scaled to match.
void Player::SetVipBadge(bool isVip) {
    engine::SceneObject* badge = vipBadgeImage.Get();
    engine::SceneObject* frame = profileImage.Get() ? profileImage.Get()->sceneObject().parent() : nullptr;
    if (!isVip) {
        if (badge) badge->SetActive(false);
        if (frame) frame->SetLocalScale({1, 1, 1});
        return;
    }
    auto* state = GameState::Instance();
    const int count = state ? static_cast<int>(state->badgeSprites.size()) : 0;
    const int id = playerData ? playerData->badgeID : -1;
    // With 5 sprites, badge 2 shows sprite 2, while -1, 4 and 7 all fall to the plain sprite 4.
    // With no sprites every id is plain and the image keeps what it has.
    const bool plainVip = id == -1 || id == count - 1 || id < 0 || id >= count;
    if (badge) {
        badge->SetActive(true);
        if (auto* img = badge->GetComponent<engine::Image>())
            if (count > 0) img->SetSprite(state->badgeSprites[static_cast<size_t>(plainVip ? count - 1 : id)]);
        badge->SetLocalScale(plainVip ? engine::Vec3{0.59f, 0.59f, 1} : engine::Vec3{0.5f, 0.5f, 1});
    }
    if (frame) frame->SetLocalScale(plainVip ? engine::Vec3{1, 1, 1} : engine::Vec3{0.85f, 0.85f, 0.85f});
}

void Player::AddPenalty() {
    ++penalty;
    UpdatePenalty();
}

// Shows or hides the label's whole parent. The text is the count and the localized word, or the
// key itself when the lookup finds nothing.
void Player::UpdatePenalty() {
    auto* label = penaltyText.Get();
    engine::SceneObject* parent = label ? label->sceneObject().parent() : nullptr;
    if (penalty > 0) {
        if (parent) parent->SetActive(true);
        if (label)
            label->SetText(std::to_string(penalty) + " " +
                           LocalizationManager::Lookup("penaltyText").value_or("penaltyText"));
    } else if (parent) {
        parent->SetActive(false);
    }
}

void Player::ClearPenalty() {
    penalty = 0;
    if (auto* label = penaltyText.Get()) {
        label->SetText("");
        if (auto* parent = label->sceneObject().parent()) parent->SetActive(false);
    }
}

void Player::SetPerTotal(int total) {
    // A zero total leaves the label as it is; emptying it is ClearScore's work.
    if (total == 0) return;
    if (auto* l = perTotalText.Get()) l->SetText(std::to_string(total));
}

void Player::ClearScore() {
    if (auto* l = perTotalText.Get()) l->SetText("");
}

void Player::OnGameOver() {
    if (auto* t = timer.Get()) t->StopAnimation();
    ClearScore();
}

void Player::StartAnimation(float remainingSeconds, float total) {
    // The callback holds a handle, not the bare pointer, so a seat destroyed before the frame ends
    // is noticed. The timer is looked up then too.
    auto self = HandleAs<Player>();
    // At the end of the frame, as the seat's routine would.
    InvokeAfter(0, [self, remainingSeconds, total] {
        Player* p = self.Get();
        if (!p) return;
        auto* t = p->timer.Get();
        if (!t) return;
        if (p->IsOwnSide()) SetShown(p->countDownLine, true);
        if (t->GetAnimState() == CountDownTimerForTurn::State::PLAYING)
            t->RefreshAnimation(remainingSeconds, total);
        else
            t->StartAnimation(remainingSeconds, total);
    });
}

void Player::StopAnimation() {
    if (auto* t = timer.Get()) t->StopAnimation();
}

// Hiding is unconditional, but showing needs both a table that is not playing and a turn that is
// not the user's. Otherwise the button stays as it was.
void Player::HideSitButton(bool hide) {
    if (hide) {
        SetShown(sitButton, false);
    } else if (!TablePlays() && !UsersTurn()) {
        SetShown(sitButton, true);
    }
}

void Player::HideInviteButton(bool hide) {
    // The user's own seat ignores both hiding and showing.
    if (IsOwnSide()) return;
    SetShown(inviteButton, !hide);
}

void Player::HideProfileData(bool hide) {
    if (hide) {
        SetShown(profileBlock, false);
    } else if (!TablePlays() || !UsersTurn()) {
        SetShown(profileBlock, true);
    }
}

void Player::OnEnable() {
    InvokeAfter(kSitLoopStart, [this] { BuildSitButtonLoop(); });
}

void Player::OnDisable() { StopSitButtonLoop(); }

void Player::StopSitButtonLoop() {
    // shineHome_ holds a real position only after a loop was built; going on without one would
    // move the shine to the origin.
    if (!sitLoop_) return;
    sitLoop_.Kill();
    // A hidden seat's button rests at its own size, its shine at home.
    if (auto* sit = sitButton.Get()) {
        sit->SetLocalScale({1, 1, 1});
        if (auto* shine = sit->GetChild(0)) shine->SetLocalPosition(shineHome_);
    }
}

void Player::BuildSitButtonLoop() {
    // Ending the old loop first puts the shine back, so the position read below is its home and
    // not a point mid-sweep.
    StopSitButtonLoop();
    auto* sit = sitButton.Get();
    if (!sit) return;
    try {
        if (auto* animator = sit->GetComponent<engine::Animator>()) animator->SetEnabled(false);
        engine::SceneObject* shine = sit->GetChild(0);
        if (!shine) throw std::runtime_error("the sit button has no shine");
        shineHome_ = shine->localPosition();
        const engine::Vec3 home = shineHome_;
        auto shineHandle = shine->GetHandle();
        auto seq = engine::tween::NewSequence(engine::TweenTarget(*sit));
        // One pass takes 1.9 s: three 0.2 s scalings, a 0.2 s wait, the 0.6 s sweep and a 0.5 s
        // return to size. The button stays at 1.17 while the shine crosses.
        seq.Append(engine::tween::Scale(*sit, engine::Vec3{1.1f, 1.1f, 1}, 0.2f).SetEase(engine::Ease::InOutBack))
            .Append(engine::tween::Scale(*sit, engine::Vec3{1, 1, 1}, 0.2f).SetEase(engine::Ease::OutBack))
            .Append(engine::tween::Scale(*sit, engine::Vec3{1.17f, 1.17f, 1}, 0.2f).SetEase(engine::Ease::OutBack))
            .Append(engine::tween::LocalMoveX(*shine, 400, 0.6f).SetDelay(0.2f).OnComplete([shineHandle, home] {
                // Brings the shine back to its start, so that the next pass sweeps from the same
                // place.
                if (auto* s = shineHandle.Get()) s->SetLocalPosition(home);
            }))
            .Append(engine::tween::Scale(*sit, engine::Vec3{1, 1, 1}, 0.5f).SetEase(engine::Ease::InOutBack));
        seq.SetDelay(kSitLoopDelay).SetLoops(-1);
        sitLoop_ = seq;
    } catch (const std::exception& e) {
        spdlog::error("sit button animation: {}", e.what());
    }
}

void Player::OnPause(std::chrono::system_clock::time_point now) { pauseTime = now; }

void Player::OnResume(std::chrono::system_clock::time_point now) {
    // Needs an earlier OnPause, whose time starts the count. The cast drops fractions: 7.9 s away
    // advances the timer by 7.
    const auto away = std::chrono::duration_cast<std::chrono::seconds>(now - pauseTime).count();
    const int seconds = away > 0 ? static_cast<int>(away) : 0;
    if (auto* t = timer.Get()) t->ResumeAnimation(seconds);
}

void Player::OnApplicationPause(bool paused) {
    const auto now = std::chrono::system_clock::now();
    if (paused)
        OnPause(now);
    else
        OnResume(now);
}

}  // namespace Game
