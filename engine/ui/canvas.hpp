#pragma once
// Screen, camera and canvases.
//
// The screen is the game's view in pixels (the window's letterboxed 16:9
// area, or the offscreen picture), origin at the lower left, y up, as the
// pointer reports it. Canvases are laid out in canvas units against the
// 1920x1080 reference resolution; one canvas unit is one world unit, and the
// world origin is the middle of the screen. The one orthographic camera maps
// between screen pixels and world units, so a screen point at any depth has
// a world point (the depth becomes the world z).
//
// Every root canvas (a Canvas with no Canvas above it) covers the whole
// screen, centred on the world origin. Canvases draw in sortingOrder (then in
// hierarchy order); a nested canvas with overrideSorting draws on its own at
// its sortingOrder, otherwise it draws in place with its parent.

#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

inline constexpr Vec2 kReferenceResolution{1920, 1080};

class Screen final : public Service {
public:
    explicit Screen(World& world);

    int width() const { return width_; }
    int height() const { return height_; }
    // Resizes the screen; root canvases follow in the next layout pass.
    void SetSize(int width, int height);

    // Screen pixels per canvas unit (the geometric mean of the two axis
    // ratios against the reference resolution; equal for a 16:9 screen).
    float scaleFactor() const { return scale_; }
    // The screen's size in canvas units (1920x1080 on a 16:9 screen).
    Vec2 canvasSize() const;

    // The main camera. It looks at `cameraPosition` (world units); its
    // screen-to-world conversion puts the given depth into world z.
    Vec3 cameraPosition{0, 0, 0};
    Vec3 ScreenToWorldPoint(Vec3 screenPoint) const;
    Vec3 WorldToScreenPoint(Vec3 worldPoint) const;

    // Counts screen size changes (the renderer and layout watch it).
    uint64_t revision() const { return revision_; }

private:
    int width_ = static_cast<int>(kReferenceResolution.x);
    int height_ = static_cast<int>(kReferenceResolution.y);
    float scale_ = 1;
    uint64_t revision_ = 0;
};

// Shortcuts for the world's screen and camera.
Screen& ScreenOf(World& world);
Vec3 ScreenToWorldPoint(World& world, Vec3 screenPoint);
Vec3 WorldToScreenPoint(World& world, Vec3 worldPoint);

class Canvas final : public Component {
public:
    int sortingOrder = 0;
    // A nested canvas that draws by its own sortingOrder instead of in place.
    bool overrideSorting = false;
    // Whether pointer hit tests look at this canvas's graphics.
    bool raycastEnabled = true;

    // No Canvas among the parents.
    bool IsRootCanvas() const;
    // The topmost canvas above (this one when it is a root).
    Canvas* rootCanvas();
    // Draws on its own (a root canvas, or nested with overrideSorting).
    bool DrawsSeparately() const { return IsRootCanvas() || overrideSorting; }

    // Puts a root canvas over the whole screen (done when it wakes and in
    // every layout pass).
    void FitToScreen();

protected:
    void Awake() override;
    void OnEnable() override;
};

// Fades and locks a subtree: alpha multiplies into every graphic below,
// interactable=false makes every control below non-interactable, and
// blocksRaycasts=false lets pointer hits pass through the subtree.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the effect of groups further up.
    bool ignoreParentGroups = false;

    // What the groups above and on `object` make of it (enabled groups only).
    static float EffectiveAlpha(const SceneObject& object);
    static bool AllowsRaycasts(const SceneObject& object);
    static bool AllowsInteraction(const SceneObject& object);
};

// Clips the drawing and the pointer hits of its children to its rectangle
// (axis-aligned in world space). The mask object's own graphic is drawn
// unless showMaskGraphic is off.
class Mask final : public Component {
public:
    bool showMaskGraphic = true;
};

}  // namespace engine
