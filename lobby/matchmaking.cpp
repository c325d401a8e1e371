/*
 * Runs the two-player screens: choosing a stake, then waiting for an opponent. A click on a stake
 * goes to the active LobbySceneController, and the waiting screen reports back to that controller
 * when it is destroyed. The picture columns roll through tweens that start their own successors,
 * while the timer counts down in Update and a separate routine writes the clock. Tween callbacks
 * hold handles instead of pointers, since the screen can close in the middle of a tween.
 */
#include "lobby/matchmaking.hpp"

#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/app/variables.hpp"
#include "core/net/socket_controller.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/ui_factory.hpp"
#include "lobby/infinite_scroll.hpp"
#include "lobby/lobby_scene_controller.hpp"
#include "lobby/lobby_text.hpp"

namespace Lobby::Ui {

// -------------------------------------------------------------- bet dialog

void BetItem::InitItem(const Records::BetResponse& bet) {
    betId = bet.bet_id;
    if (auto* l = betText.Get()) l->SetText(bet.bet_name);
    if (auto* l = nameText.Get()) l->SetText(bet.name);
}

void BetItem::MouseDown() { engine::tween::Scale(sceneObject(), engine::Vec3{0.95f, 0.95f, 0.59f}, 0.1f); }
void BetItem::MouseUp() { engine::tween::Scale(sceneObject(), engine::Vec3{1, 1, 1}, 0.1f); }

void QuickPlayDialog::Start() {
    BetItems.clear();
    for (auto* item : sceneObject().GetComponentsInChildren<BetItem>(true)) {
        BetItems.push_back(item->HandleAs<BetItem>());
        // The item's parent is its slot on screen. Slots are hidden first and shown again below
        // only for a stake: with 3 bets and 5 items the last 2 stay hidden, and bets beyond the
        // items are left out.
        if (auto* slot = item->sceneObject().parent()) slot->SetActive(false);
    }
    const auto& v = Variables::Get();
    if (auto* l = howToPlayText.Get()) l->SetText(v.howToPlayVyrso);
    for (size_t i = 0; i < v.bets.size() && i < BetItems.size(); ++i) {
        auto* item = BetItems[i].Get();
        if (!item) continue;
        if (auto* slot = item->sceneObject().parent()) slot->SetActive(true);
        item->InitItem(v.bets[i]);
        if (auto* button = item->GetComponent<engine::Button>()) {
            // Copied, so that the click handler does not depend on the bets list still being the
            // same later.
            const int betId = v.bets[i].bet_id;
            button->onClick.Add([betId] {
                if (auto* c = LobbySceneController::Active()) c->StartMatchmaking(betId);
            });
        }
    }
}

// Without an active controller to close the panel, the dialog destroys itself.
void QuickPlayDialog::Close() {
    if (auto* c = LobbySceneController::Active())
        c->CloseBetPanel();
    else
        world().Destroy(sceneObject());
}

// ------------------------------------------------------------------ timer

void MatchingTimer::StartTimer(float from) {
    if (from > 0) {
        // Cleared before the routine starts, since WriteText loops only while stop is false.
        stop = false;
        timeLeft = from;
        // Without this, a second start would leave two routines writing the same label.
        if (writer_.IsRunning()) StopRoutine(writer_);
        writer_ = StartRoutine(WriteText());
    } else {
        timeLeft = 0;
        stop = true;
    }
}

std::string MatchingTimer::Clock() const {
    return fmt::format("{:02}:{:02}", std::lround(minutes), std::lround(seconds));
}

engine::Routine MatchingTimer::WriteText() {
    // Writes about five times a second. Once Update sets stop, the loop ends at its next check and
    // so does not overwrite the waiting text.
    while (!stop) {
        if (auto* l = timeText.Get()) l->SetText(Localize("estimated_time") + " " + Clock());
        co_await engine::WaitForSeconds(0.2f);
    }
}

void MatchingTimer::Update() {
    if (stop) return;
    timeLeft -= world().time().deltaTime;
    hours = std::floor(timeLeft / 3600);
    minutes = std::fmod(std::floor(timeLeft / 60), 60.f);
    // With 125.4 s left this gives 2 minutes and 5.4 seconds, shown as 02:05. The cap at 59 keeps
    // Clock from rounding 59.7 up to 60.
    seconds = std::min(std::fmod(timeLeft, 60.f), 59.f);
    // Just below zero the floor gives -1 minutes, so the countdown ends on the first frame past
    // zero, not at zero itself.
    if (minutes < 0) {
        minutes = seconds = 0;
        stop = true;
        if (auto* l = timeText.Get()) l->SetText(Localize("waiting_opponent"));
    }
}

// ------------------------------------------------------------ matchmaking

void MatchingCanvas::Start() {
    searchImage.clear();
    verticalPosition = {0, 0, 0, 0};
    const auto& u = Variables::Get().user;
    if (u) {
        if (auto* p = profileImage.Get()) p->LoadImage(u->picURL);
        if (auto* l = playerName.Get()) l->SetText(u->name);
    }
    for (auto& col : Content) {
        // A row is added even for a missing column, so searchImage keeps the same indexes as
        // Content; handles past the fourth stay empty.
        std::vector<engine::Handle<engine::SceneObject>> row(pictures.size());
        if (auto* content = col.Get()) {
            for (size_t k = 0; k < 4 && k < pictures.size(); ++k) {
                // Pictures 200 high at steps of 220 leave gaps of 20: their y positions are -110,
                // -330, -550 and -770.
                auto& img = engine::ui::CreateImage(*content, "searchProfileImage", "", {200, 200},
                                                    {0, -110.f - 220.f * static_cast<float>(k)});
                img.SetSprite(pictures[k]);
                row[k] = img.sceneObject().GetHandle();
            }
        }
        searchImage.push_back(std::move(row));
    }
    for (auto& h : scroolRect)
        if (auto* s = h.Get(); s && !s->GetComponent<UI_InfiniteScroll>()) s->sceneObject().AddComponent<UI_InfiniteScroll>();
    for (size_t p = 0; p < scroolRect.size() && p < verticalPosition.size(); ++p) Roll(p);
    if (scroolRect.size() <= 1) SlidePanel();
}

// Each run lowers the column's target by 1 and takes one second, and its completion calls Roll
// again. The targets thus go -1, -2, -3 for as long as animation is set and both canvas and column
// exist. Linear easing keeps the speed even where two tweens meet.
void MatchingCanvas::Roll(size_t p) {
    if (p >= scroolRect.size() || p >= verticalPosition.size()) return;
    auto* s = scroolRect[p].Get();
    if (!s) return;
    verticalPosition[p] -= 1;
    auto h = scroolRect[p];
    auto self = HandleAs<MatchingCanvas>();
    engine::tween::To(
        *s, [h] { return h ? h->verticalNormalizedPosition() : 0.f; },
        [h](float v) {
            if (auto* x = h.Get()) x->SetVerticalNormalizedPosition(v);
        },
        verticalPosition[p], 1.f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, p] {
            if (auto* c = self.Get(); c && c->animation) c->Roll(p);
        });
}

void MatchingCanvas::SlidePanel() {
    auto* panel = redPanelTransform.Get();
    if (!panel) return;
    auto self = HandleAs<MatchingCanvas>();
    engine::tween::LocalMoveX(*panel, 0, 0.2f).SetEase(engine::Ease::Linear).OnComplete([self] {
        auto* c = self.Get();
        if (!c) return;
        for (size_t p = 0; p < c->scroolRect.size(); ++p) c->Roll(p);
        if (auto* v = c->vIcon.Get()) engine::tween::LocalMove(*v, {-35, 5, 0}, 0.5f).SetEase(engine::Ease::InExpo);
        if (auto* s = c->sIcon.Get()) engine::tween::LocalMove(*s, {32, -56, 0}, 0.5f).SetEase(engine::Ease::InExpo);
    });
}

void MatchingCanvas::StartTimer(int64_t time) {
    if (auto* t = timeLabel.Get()) t->SetActive(true);
    if (auto* m = matchingtimer.Get()) m->StartTimer(static_cast<float>(time));
}

void MatchingCanvas::Cancel() {
    // Leave the server's queue too, or a match could still seat the player.
    Network::SocketController::getInstance().SendQuickPlayCancelRequest();
    Dismiss();
}

void MatchingCanvas::Dismiss() { world().Destroy(sceneObject()); }

// Cancel and Dismiss both end here through Destroy, so the controller is told in one place.
void MatchingCanvas::OnDestroy() {
    if (auto* c = LobbySceneController::Active()) c->MatchingClosed();
}

}  // namespace Lobby::Ui
