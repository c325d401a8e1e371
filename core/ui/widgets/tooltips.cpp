/*
 * Shows a text bubble with an arrow for an element, either after a tap until the next press or, in
 * tutorial mode, from the start. Awake creates the hidden container and Start moves it next to the
 * element, which has to happen before anything is placed. Both ways of showing write the text,
 * settle the bubble's size, measure it and take the positions from TooltipPlacement. The
 * container's active flag is the record of whether the tooltip is open, and isAnimating holds off
 * further taps while it opens.
 */
#include "core/ui/widgets/tooltips.hpp"

#include <spdlog/spdlog.h>

#include "engine/input/input_system.hpp"
#include "engine/io/resources.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"

namespace {

// A missing object or one without a rect counts as zero size, so the placement arithmetic still
// gets usable numbers.
engine::Vec2 SizeOf(const engine::SceneObject* o) {
    if (!o) return {};
    const engine::RectTransform* rt = engine::RectTransform::Of(*o);
    return rt ? rt->size() : engine::Vec2{};
}

engine::Label* LabelIn(engine::SceneObject* o) {
    return o ? o->GetComponentInChildren<engine::Label>(true) : nullptr;
}

}  // namespace

void Tooltips::Awake() {
    engine::SceneObject* con = engine::Resources::Instantiate(kTemplate, &sceneObject());
    if (!con) {
        spdlog::error("Tooltips: template \"{}\" is missing", kTemplate);
        // The handles stay empty here, and the other methods check them before showing or closing
        // anything.
        return;
    }
    con->SetActive(false);
    toolTipCon = con->GetHandle();
    // The template's child order matters: the bubble comes first and the arrow second.
    if (engine::SceneObject* bubble = con->GetChild(0)) toolTip = bubble->GetHandle();
    if (engine::SceneObject* a = con->GetChild(1)) arrow = a->GetHandle();
}

engine::SceneObject& Tooltips::Reference() {
    if (engine::SceneObject* r = referenceSceneObject.Get()) return *r;
    return sceneObject();
}

bool Tooltips::IsShowing() const {
    const engine::SceneObject* con = toolTipCon.Get();
    return con && con->activeSelf();
}

void Tooltips::Start() {
    engine::SceneObject* con = toolTipCon.Get();
    if (!con) return;
    // Beside the element, drawn just above it.
    if (engine::SceneObject* parent = sceneObject().parent()) {
        // Placement uses local positions of the element and its reference for the container, so
        // the container has to leave the element and share its parent's space.
        con->SetParent(parent, false);
        con->SetSiblingIndex(sceneObject().GetSiblingIndex() + 1);
    }
    // Comes after the move to the new parent, because ShowTutorial sets a local position.
    if (tutorialToolTip) ShowTutorial();
}

void Tooltips::SetText() {
    if (engine::Label* label = LabelIn(toolTip.Get())) {
        label->richText = true;
        label->SetText(tip);
    }
}

// Call this after SetText and before SizeOf; otherwise the measured size may still belong to the
// earlier text.
void Tooltips::SettleBubble() {
    // The bubble takes the size of its text now rather than at the next
    // layout pass.
    if (engine::SceneObject* bubble = toolTip.Get())
        if (auto* rt = engine::RectTransform::Of(*bubble))
            world().Service<engine::LayoutService>().ForceRebuildLayoutImmediate(*rt);
}

void Tooltips::ShowTutorial() {
    engine::SceneObject* con = toolTipCon.Get();
    engine::SceneObject* bubble = toolTip.Get();
    engine::SceneObject* a = arrow.Get();
    if (!con || !bubble || !a) return;
    con->SetName(kTutorialName);
    con->SetActive(true);
    con->SetLocalPosition(sceneObject().localPosition());
    bubble->SetLocalPosition({0, 0, 0});
    a->SetLocalPosition({0, 0, 0});
    SetText();
    SettleBubble();
    const engine::Label* label = LabelIn(bubble);
    // The direction's number is read as a Side: 0 is RIGHT, 1 is LEFT and 2 is MEDIUM. The
    // container position in the result isn't applied, since the container was already given that
    // same position above.
    const TooltipPlacement::Layout layout = TooltipPlacement::TutorialBeside(
        static_cast<TooltipPlacement::Side>(Directiontype), sceneObject().localPosition(),
        Reference().localScale().y, SizeOf(bubble).y, SizeOf(a).y, label ? label->preferredWidth() : 0);
    bubble->SetLocalPosition(layout.bubblePosition);
    a->SetLocalPosition(layout.arrowPosition);
}

void Tooltips::OnPointerClick(engine::PointerEventData& /*e*/) {
    // isAnimating covers the wait and the pop-in, IsShowing the time after it, so a second tap
    // can't start another routine on the same container.
    if (!enabled() || tutorialToolTip || isAnimating || IsShowing()) return;
    if (!toolTipCon.Get()) return;
    // Noted before the routine makes the container active, since Update begins to watch for
    // presses as soon as it is.
    shownInFrame_ = world().time().frameCount;
    StartRoutine(ShowOnTap());
}

engine::Routine Tooltips::ShowOnTap() {
    engine::SceneObject* con = toolTipCon.Get();
    isAnimating = true;
    con->SetActive(true);
    con->SetLocalPosition({-5000, -5000, 0});  // parked off screen while it takes its size
    SetText();
    co_await engine::WaitForEndOfFrame();

    // Fetched again because the objects may have been destroyed during the wait. An inactive
    // container means CloseTooltip ran meanwhile; it doesn't stop this routine, so the routine has
    // to notice by itself.
    con = toolTipCon.Get();
    engine::SceneObject* bubble = toolTip.Get();
    engine::SceneObject* a = arrow.Get();
    if (!con || !bubble || !a || !con->activeSelf()) {
        // Without this reset, every later tap would be refused.
        isAnimating = false;
        co_return;  // closed (or gone) in the meantime
    }
    SettleBubble();
    a->SetLocalPosition({0, 0, 0});
    engine::SceneObject& reference = Reference();
    const engine::RectTransform* element = engine::RectTransform::Of(sceneObject());

    TooltipPlacement::Measure m;
    m.referencePosition = reference.localPosition();
    m.referenceScale = reference.localScale();
    // Without a rect, a centred pivot and zero size make the pivot correction zero, so the
    // container keeps the reference's x.
    m.elementPivot = element ? element->pivot() : engine::Vec2{0.5f, 0.5f};
    m.elementSize = element ? element->size() : engine::Vec2{};
    m.bubbleSize = SizeOf(bubble);
    m.arrowHeight = SizeOf(a).y;
    const TooltipPlacement::Layout layout = TooltipPlacement::BelowElement(m);

    con->SetLocalScale(layout.containerScale);
    con->SetLocalPosition(layout.containerPosition);
    a->SetLocalPosition(layout.arrowPosition);
    bubble->SetLocalPosition(layout.bubblePosition);

    // Pop in from nothing to the reference's scale.
    con->SetLocalScale({0, 0, 0});
    // isAnimating stays set until this tween completes. The callback goes through a handle, so it
    // does nothing if the component is gone by then.
    engine::tween::Scale(*con, layout.containerScale, effectTime)
        .SetEase(easeEffect)
        .SetLink(engine::TweenTarget(*this))
        .OnComplete([self = HandleAs<Tooltips>()] {
            if (Tooltips* t = self.Get()) t->isAnimating = false;
        });
}

void Tooltips::CloseTooltip() {
    if (engine::SceneObject* con = toolTipCon.Get()) {
        // Stops a pop-in still under way, so it doesn't go on scaling a hidden container.
        engine::tween::Kill(world(), engine::TweenTarget(*con));
        con->SetActive(false);
    }
    // Cleared here as well, because a pop-in cut short may not reach the completion that would
    // clear it.
    isAnimating = false;
}

void Tooltips::Update() {
    if (tutorialToolTip || !IsShowing()) return;
    // The press of the tap that opened it is not the next press.
    if (shownInFrame_ == world().time().frameCount) return;
    const engine::InputSystem* input = world().FindService<engine::InputSystem>();
    // A press anywhere closes the tooltip, on the bubble too. Without an input system it stays
    // open.
    if (input && input->PointerWentDownThisFrame()) CloseTooltip();
}
