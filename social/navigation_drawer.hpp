#pragma once
// A panel that slides in from one side over a darkening backdrop and can be
// dragged by hand. Open and Close start a half-second window (real time)
// during which every frame restarts a 0.4 s move of the panel towards its
// target and a fade of the backdrop; the panel's anchored x is clamped into
// its range in every frame. The panel's two buttons stay locked while it
// moves.

#include <cstdint>

#include "core/ui/dialogs/dialog_host.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace Chat {

class NavigationDrawerEffect : public engine::Component,
                               public engine::IBeginDragHandler,
                               public engine::IDragHandler,
                               public engine::IEndDragHandler {
public:
    enum class NavigationDrawerType : int { FROM_LEFT_SIDE = 0, FROM_RIGHT_SIDE = 1 };
    static constexpr float kMoveSeconds = 0.4f;

    NavigationDrawerType navigationType = NavigationDrawerType::FROM_LEFT_SIDE;
    float maxPosition = 0, minPosition = 0;
    engine::Handle<engine::Image> backgroundImage;
    bool tapBackgroundToClose = true;
    bool darkenBackground = true;
    uint8_t state = 0;  // 0 idle, 1 opening, 2 closing
    float animStartTime = 0, animDeltaTime = 0;
    float animationDuration = 0.5f;
    engine::Vec2 currentPos{0, 0};
    float currentBackgroundAlpha = 0;
    engine::Vec2 tempVector2{0, 0};
    engine::Handle<engine::Button> closeNavigationButton, blockUserNavigationButton;
    // Off for a host that sets the range itself (its anchors give other
    // open and closed positions).
    bool computeRangeOnStart = true;

    void Open();
    void Close();
    void BackgroundTap();
    void activateButtons();
    void SetButtonsInteractable(bool on);

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // The range from the panel's width and side (done when it starts; a
    // host whose anchors mean other targets sets the range afterwards).
    void ComputeRange();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::RectTransform* Panel() const;
    engine::CanvasGroup* BackdropGroup() const;
    void Begin(uint8_t newState, bool blocks);
    float Now() const;
    // Moves the popup that holds the panel back to "DialogContainer".
    void HandBackPopup();
    DialogHost* Host() const;
    engine::Handle<engine::RectTransform> thisRectTransform;
};

// The add-friends panel of the private-chat canvas, a second sliding panel
// on the same effect: it slides in from the left over its own backdrop,
// which then sits under the canvas just behind the panel, and back out,
// after which the backdrop returns behind everything and stops catching
// taps. The effect's two buttons are locked while it moves.
class chatAddFriendsDialog : public PopUp {
public:
    void Show() override;
    void Dismiss() override;
    void DetachFromCanvas();
    void ActivateButtons();
    bool IsOpen() const { return open_; }

private:
    NavigationDrawerEffect* Effect() const;
    void StopMoves();
    bool open_ = false;
};

}  // namespace Chat
