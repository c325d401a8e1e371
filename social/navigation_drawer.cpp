/*
 * Slides a panel between a closed and an open position and fades its backdrop along with it.
 * Opening, closing, backdrop taps and the end of a drag all pass through Begin, which records the
 * start time and the state; Update then does the moving frame by frame until the window has
 * passed. A drag sets the state back to idle, so that Update only clamps while the finger moves
 * the panel. The add-friends panel runs its own pair of tweens instead and uses the effect for
 * locking and unlocking the buttons.
 */
#include "social/navigation_drawer.hpp"

#include <algorithm>
#include <cmath>

#include "core/ui/dialogs/dialog_host.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace Chat {

void NavigationDrawerEffect::Awake() { thisRectTransform = sceneObject().GetComponentHandle<engine::RectTransform>(); }

void NavigationDrawerEffect::Start() {
    if (computeRangeOnStart) ComputeRange();
}

// On both sides maxPosition is the open target and minPosition the closed one. A 600 wide panel
// gets -300..0 from the right and 0..300 from the left. The width is read once, so a panel resized
// later needs another call.
void NavigationDrawerEffect::ComputeRange() {
    auto* rt = Panel();
    const float w = rt ? rt->width() : 0;
    if (navigationType == NavigationDrawerType::FROM_RIGHT_SIDE) {
        maxPosition = 0;
        minPosition = -0.5f * w;
    } else {
        maxPosition = 0.5f * w;
        minPosition = 0;
    }
}

engine::RectTransform* NavigationDrawerEffect::Panel() const { return thisRectTransform.Get(); }

// Null when the image is gone or carries no CanvasGroup; callers check for that and then move the
// panel without a fade.
engine::CanvasGroup* NavigationDrawerEffect::BackdropGroup() const {
    auto* img = backgroundImage.Get();
    return img ? img->sceneObject().GetComponent<engine::CanvasGroup>() : nullptr;
}

// Unscaled time, so slowing or pausing the game's time does not stretch the window.
float NavigationDrawerEffect::Now() const { return static_cast<float>(world().time().unscaledTime); }

void NavigationDrawerEffect::SetButtonsInteractable(bool on) {
    if (auto* b = closeNavigationButton.Get()) b->SetInteractable(on);
    if (auto* b = blockUserNavigationButton.Get()) b->SetInteractable(on);
}

void NavigationDrawerEffect::activateButtons() { SetButtonsInteractable(true); }

// A call during a running move restarts the window in the new direction, so the last call wins.
// The backdrop starts or stops catching taps here at once, not when the move ends: a closing
// drawer lets taps through from its first frame.
void NavigationDrawerEffect::Begin(uint8_t newState, bool blocks) {
    if (auto* rt = Panel()) currentPos = rt->anchoredPosition();
    if (auto* g = BackdropGroup()) {
        currentBackgroundAlpha = g->alpha;
        g->blocksRaycasts = blocks;
    }
    animStartTime = Now();
    state = newState;
}

void NavigationDrawerEffect::Open() { Begin(1, true); }
void NavigationDrawerEffect::Close() { Begin(2, false); }

void NavigationDrawerEffect::BackgroundTap() {
    if (tapBackgroundToClose) Close();
}

DialogHost* NavigationDrawerEffect::Host() const {
    // The canvas of the popup that encloses the panel (a persistent drawer
    // has its own), else the scene's dialog canvas.
    auto* popup = sceneObject().GetComponentInParent<PopUp>();
    if (popup) return DialogHost::Resolve(popup->host);
    engine::Handle<DialogHost> none;
    return DialogHost::Resolve(none);
}

// Without an enclosing PopUp the panel's direct parent is handed over instead; with no parent
// either, nothing happens.
void NavigationDrawerEffect::HandBackPopup() {
    auto* popup = sceneObject().GetComponentInParent<PopUp>();
    auto* popupObject = popup ? &popup->sceneObject() : sceneObject().parent();
    if (!popupObject) return;
    if (auto* h = Host()) h->RemoveDialog(*popupObject);
}

void NavigationDrawerEffect::Update() {
    auto* rt = Panel();
    if (!rt) return;
    if (state == 1 || state == 2) {
        animDeltaTime = Now() - animStartTime;
        // Repeated in every frame of the window, so a completion from an earlier move cannot leave
        // the buttons open. The last move started in the window outlasts it by up to 0.4 s, and
        // its OnComplete unlocks them, roughly 0.9 s after Begin.
        SetButtonsInteractable(false);
        const bool opening = state == 1;
        if (animDeltaTime <= animationDuration) {
            // The callback may run after the drawer was destroyed; the handle then yields null,
            // where a captured this would dangle.
            const auto self = HandleAs<NavigationDrawerEffect>();
            engine::tween::AnchorPosX(*rt, opening ? maxPosition : minPosition, kMoveSeconds).OnComplete([self] {
                if (auto* d = self.Get()) d->activateButtons();
            });
            if (auto* g = BackdropGroup()) engine::tween::Fade(*g, opening ? 1.f : 0.f, kMoveSeconds);
        } else {
            // Each restart covers only part of the distance that is left, so the panel is set
            // exactly onto its target when the window is over.
            state = 0;
            auto* g = BackdropGroup();
            if (opening) {
                if (navigationType == NavigationDrawerType::FROM_RIGHT_SIDE) HandBackPopup();
                rt->SetAnchoredPosition({maxPosition, rt->anchoredPosition().y});
                if (g) g->alpha = 1;
            } else {
                if (navigationType == NavigationDrawerType::FROM_LEFT_SIDE) {
                    HandBackPopup();
                    if (g) g->alpha = 0;
                    if (auto* img = backgroundImage.Get()) {
                        // Read after HandBackPopup, so the grandparent is the one the popup has
                        // after being moved. As first sibling there, the backdrop lies behind the
                        // other children.
                        auto* panelParent = sceneObject().parent();
                        auto* grand = panelParent ? panelParent->parent() : nullptr;
                        if (grand) {
                            img->sceneObject().SetParent(grand, false);
                            img->sceneObject().SetAsFirstSibling();
                        }
                    }
                }
                rt->SetAnchoredPosition({minPosition, rt->anchoredPosition().y});
            }
        }
    }
    // Runs in the idle state too, since OnDrag moves the panel without any limit of its own. The
    // ends are sorted because a host may set the range itself and std::clamp requires lo <= hi.
    const auto p = rt->anchoredPosition();
    const float lo = std::min(minPosition, maxPosition), hi = std::max(minPosition, maxPosition);
    rt->SetAnchoredPosition({std::clamp(p.x, lo, hi), p.y});
}

void NavigationDrawerEffect::OnBeginDrag(engine::PointerEventData&) {
    // Idle keeps Update from restarting the move against the finger.
    state = 0;
    if (navigationType == NavigationDrawerType::FROM_LEFT_SIDE) {
        if (auto* img = backgroundImage.Get()) {
            img->SetEnabled(true);
            img->sceneObject().SetActive(true);
            if (auto* h = Host()) img->sceneObject().SetParent(&h->HostObject(), false);
        }
    }
    if (auto* popup = sceneObject().GetComponentInParent<PopUp>()) popup->ChangeCanvasOfPopUpForNavigationDrawer();
}

void NavigationDrawerEffect::OnDrag(engine::PointerEventData& e) {
    auto* rt = Panel();
    if (!rt) return;
    tempVector2 = {e.delta.x, 0};
    auto pos = sceneObject().position();
    sceneObject().SetPosition({pos.x + e.delta.x, pos.y, pos.z});
    // The backdrop follows the finger: with the range -300..0 and the panel at -75, alpha is 1 -
    // 75/300 = 0.75. An empty range would divide by zero and leaves alpha alone.
    const float range = maxPosition - minPosition;
    if (auto* g = BackdropGroup(); g && range != 0)
        g->alpha = 1 - (maxPosition - rt->anchoredPosition().x) / range;
    SetButtonsInteractable(false);
}

// Only the last delta counts as a flick, not the whole drag. A slower release goes to the nearer
// end: with the range 0..300, x = 160 opens since 160 > 140, and the exact middle closes. Either
// way Begin starts a new window, whose move unlocks the buttons that OnDrag locked.
void NavigationDrawerEffect::OnEndDrag(engine::PointerEventData& e) {
    auto* rt = Panel();
    if (!rt) return;
    const float dx = e.delta.x;
    if (std::fabs(dx) >= 0.5f) {
        if (dx > 0.5f)
            Open();
        else
            Close();
        return;
    }
    const float x = rt->anchoredPosition().x;
    if ((x - minPosition) > (maxPosition - x))
        Open();
    else
        Close();
}

// ------------------------------------------------------------ add-friends panel

NavigationDrawerEffect* chatAddFriendsDialog::Effect() const {
    auto* body = dialog.Get();
    return body ? body->GetComponent<NavigationDrawerEffect>() : nullptr;
}

void chatAddFriendsDialog::ActivateButtons() {
    if (auto* e = Effect()) e->activateButtons();
}

void chatAddFriendsDialog::StopMoves() {
    // A move still running (a quick close and open) must not finish the
    // other way.
    if (auto* rt = dialogRectTransform.Get()) engine::tween::Kill(world(), *rt);
    if (auto* g = backgroundCanvasGroup.Get()) engine::tween::Kill(world(), *g);
}

// The order matters: old tweens are stopped before new ones start, and the backdrop changes its
// parent before the panel becomes last sibling, which keeps the panel in front. The slide ends at
// half the panel's width, 300 for a 600 wide one, and only then are the buttons unlocked.
void chatAddFriendsDialog::Show() {
    open_ = true;
    StopMoves();
    auto* h = DialogHost::Resolve(host);
    if (auto* bg = transparentBgImage.Get(); bg && h) bg->sceneObject().SetParent(&h->HostObject(), false);
    if (auto* e = Effect()) e->SetButtonsInteractable(false);
    PopUp::Show();
    // Over its backdrop: a canvas that holds the panel already keeps its place.
    sceneObject().SetAsLastSibling();
    const auto self = HandleAs<chatAddFriendsDialog>();
    if (auto* rt = dialogRectTransform.Get())
        engine::tween::AnchorPosX(*rt, 0.5f * rt->width(), animDuration).OnComplete([self] {
            if (auto* d = self.Get()) d->ActivateButtons();
        });
    if (auto* g = backgroundCanvasGroup.Get()) engine::tween::Fade(*g, 1.f, animDuration);
}

void chatAddFriendsDialog::Dismiss() {
    open_ = false;
    StopMoves();
    if (auto* e = Effect()) e->SetButtonsInteractable(false);
    if (auto* rt = dialogRectTransform.Get()) {
        auto* root = engine::RectTransform::Of(sceneObject());
        // Goes left by half the width of the dialog's root, so -960 for a root of 1920; without a
        // root rect the panel's own width is used.
        engine::tween::AnchorPosX(*rt, -0.5f * (root ? root->width() : rt->width()), animDuration);
    }
    if (auto* g = backgroundCanvasGroup.Get()) {
        const auto self = HandleAs<chatAddFriendsDialog>();
        // Leaving the canvas waits for the fade, so the panel stays in place while it slides out.
        // A Show in the meantime kills this fade and with it the detaching.
        engine::tween::Fade(*g, 0.f, animDuration).OnComplete([self] {
            if (auto* d = self.Get()) d->DetachFromCanvas();
        });
    }
}

void chatAddFriendsDialog::DetachFromCanvas() {
    if (auto* h = DialogHost::Resolve(host)) h->RemoveDialog(sceneObject());
    if (auto* bg = transparentBgImage.Get())
        if (auto* parent = sceneObject().parent()) {
            bg->sceneObject().SetParent(parent, false);
            bg->sceneObject().SetAsFirstSibling();
        }
    SetBackdropBlocks(false);
    // Dismiss locked the buttons and its slide has no completion of its own, so they are unlocked
    // here for the next showing.
    ActivateButtons();
}

}  // namespace Chat
