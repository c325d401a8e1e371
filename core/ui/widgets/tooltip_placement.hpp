#pragma once
// Where a tooltip's container, bubble and arrow go. Kept apart from the
// component so that the arithmetic can be checked on its own.

#include "engine/math/vec.hpp"

namespace TooltipPlacement {

// Half of the 1920-unit reference width the screens are laid out for.
inline constexpr float kHalfScreenWidth = 960;
// How far inside the screen edge a shifted bubble ends.
inline constexpr float kEdgeMargin = 10;

// What the tap placement reads from the scene once the bubble has taken the
// size of its text.
struct Measure {
    engine::Vec3 referencePosition;         // local position of the reference object
    engine::Vec3 referenceScale{1, 1, 1};   // its local scale
    engine::Vec2 elementPivot{0.5f, 0.5f};  // pivot of the element carrying the tooltip
    engine::Vec2 elementSize;               // its width and height
    engine::Vec2 bubbleSize;                // the bubble's width and height
    float arrowHeight = 0;
};

struct Layout {
    engine::Vec3 containerPosition;  // local, in the element's parent space
    engine::Vec3 containerScale{1, 1, 1};
    engine::Vec3 bubblePosition;     // local, in the container
    engine::Vec3 arrowPosition;      // local, in the container
    float shift = 0;                 // horizontal shift of the bubble alone
};

// The horizontal shift that keeps a bubble of width `bubbleWidth` centred at
// `containerX` on the screen: negative moves it left.
float EdgeShift(float containerX, float bubbleWidth);

// The placement under the element after a tap.
Layout BelowElement(const Measure& m);

enum class Side { RIGHT = 0, LEFT = 1, MEDIUM = 2 };

// The tutorial placement beside the element: `elementPosition` is the
// element's own local position, `referenceScaleY` the reference's vertical
// scale, `preferredTextWidth` the preferred width of the text.
Layout TutorialBeside(Side side, engine::Vec3 elementPosition, float referenceScaleY, float bubbleHeight,
                      float arrowHeight, float preferredTextWidth);

}  // namespace TooltipPlacement
