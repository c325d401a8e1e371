/*
 * Works out tooltip positions from plain numbers, without touching the scene. BelowElement hangs
 * the bubble under a tapped element and uses EdgeShift to keep it on screen, while TutorialBeside
 * sets it to one side with no edge check.
 */
#include "core/ui/widgets/tooltip_placement.hpp"

namespace TooltipPlacement {

float EdgeShift(float containerX, float bubbleWidth) {
    const float right = containerX + bubbleWidth / 2;
    const float left = containerX - bubbleWidth / 2;
    // At x 850 with a width of 400 the right edge is 1050, so the shift is -100 and the edge ends
    // at 950.
    if (right > kHalfScreenWidth) return -(right - kHalfScreenWidth + kEdgeMargin);
    if (left < -kHalfScreenWidth) return -kHalfScreenWidth - left + kEdgeMargin;
    return 0;
}

Layout BelowElement(const Measure& m) {
    Layout out;
    out.containerScale = m.referenceScale;
    // The reference's place, corrected for the element's pivot so that the
    // bubble hangs under the element's centre.
    out.containerPosition = {
        m.referencePosition.x - (m.elementPivot.x - 0.5f) * m.elementSize.x * out.containerScale.x,
        m.referencePosition.y - (m.elementPivot.y - 0.5f) * m.elementSize.y * out.containerScale.y,
        m.referencePosition.z,
    };
    out.shift = EdgeShift(out.containerPosition.x, m.bubbleSize.x);
    // The drop is scaled like the container: a bubble 100 high at scale 2 lowers it by (50 + 20) *
    // 2 = 140.
    out.containerPosition.y -= (m.bubbleSize.y / 2 + 20) * out.containerScale.y;
    out.arrowPosition = {0, -(m.arrowHeight / 2) - 5, 0};
    out.bubblePosition = {out.shift, -(m.bubbleSize.y / 2) - m.arrowHeight, 0};
    return out;
}

Layout TutorialBeside(Side side, engine::Vec3 elementPosition, float referenceScaleY, float bubbleHeight,
                      float arrowHeight, float preferredTextWidth) {
    Layout out;
    out.containerPosition = elementPosition;
    // The scale is added as an offset, not multiplied: scale 1 and height 120 give 1 + 60 - 20 =
    // 41.
    const float bubbleY = referenceScaleY + bubbleHeight / 2 - 20;
    float bubbleX = 0;
    switch (side) {
        case Side::RIGHT: bubbleX = -preferredTextWidth / 2; break;  // extends to the left
        case Side::LEFT: bubbleX = preferredTextWidth / 2; break;    // extends to the right
        case Side::MEDIUM: bubbleX = 0; break;
    }
    out.bubblePosition = {bubbleX, bubbleY, 0};
    out.arrowPosition = {0, referenceScaleY - arrowHeight - 20, 0};
    return out;
}

}  // namespace TooltipPlacement
