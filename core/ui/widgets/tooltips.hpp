#pragma once
// A tooltip on any screen element: a tap on the element pops up a speech
// bubble with an arrow under the element, and the next press anywhere closes
// it. In tutorial mode the bubble shows at once beside the element and stays
// until its owner destroys it (found by the name "TooltipTutorial").
//
// The bubble container is made from the template "TooltipNew" (bubble as
// child 0, arrow as child 1) and lives beside the element, under the same
// parent, so it shares the element's coordinate space.

#include <string>

#include "core/ui/widgets/tooltip_placement.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/tween/ease.hpp"

class Tooltips : public engine::Component, public engine::IPointerClickHandler {
public:
    enum class Direction { RIGHT = 0, LEFT = 1, MEDIUM = 2 };
    static constexpr const char* kTemplate = "TooltipNew";
    static constexpr const char* kTutorialName = "TooltipTutorial";

    bool tutorialToolTip = false;
    // The object the bubble belongs to (its local position and scale place
    // the bubble); the element itself when not set.
    engine::Handle<engine::SceneObject> referenceSceneObject;
    std::string tip;
    float effectTime = 0.15f;
    engine::Ease easeEffect = engine::Ease::OutBack;
    Direction Directiontype = Direction::RIGHT;

    engine::Handle<engine::SceneObject> toolTipCon;
    engine::Handle<engine::SceneObject> toolTip;
    engine::Handle<engine::SceneObject> arrow;
    bool isAnimating = false;

    // Hides the container and ends a show in progress.
    void CloseTooltip();
    bool IsShowing() const;

    void OnPointerClick(engine::PointerEventData& e) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine ShowOnTap();
    void ShowTutorial();
    engine::SceneObject& Reference();
    void SetText();
    void SettleBubble();

    int64_t shownInFrame_ = -1;
};
