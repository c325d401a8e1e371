#pragma once
// The single-pointer input pipeline (the world service InputSystem, run in
// Phase::Input at the start of every frame).
//
// The front end (engine/sdl) or a test (InputInjector) queues raw events:
// pointer down, move and up at screen points, wheel, keys, typed text, the
// back key. Each frame the queue is worked through in order (consecutive
// moves merged into one) and turned into handler calls:
//
//   press:    pointer down (on the nearest down handler from the hit up),
//             initialise potential drag (on the nearest drag handler)
//   move:     begin drag once the pointer is dragThreshold pixels from the
//             press (or at once when a handler turned the threshold off),
//             then drag on every move while dragging; a drag that starts on
//             another object than the press sends that one pointer up and
//             cancels its click
//   release:  pointer up, click (when released over the pressed object and
//             no drag started elsewhere), drop (on the nearest drop handler
//             from the topmost hit up), end drag
//
// A release at a new place first moves there. Hits are tested in draw order
// over raycast targets: the last drawn graphic under the point wins; canvas
// groups that do not block raycasts, masks and disabled canvases are
// respected. A disabled handler component gets nothing (the event goes on to
// the parents), which is how a control or a tile is locked.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/input/pointer_events.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class InputSystem final : public Service {
public:
    explicit InputSystem(World& world);

    int Order() const override { return 0; }
    bool RunsIn(Phase p) const override { return p == Phase::Input; }
    void Run(Phase phase, World& world) override;

    // Raw events, handled at the start of the next frame (any thread).
    void PushPointerDown(Vec2 screen);
    void PushPointerMove(Vec2 screen);
    void PushPointerUp(Vec2 screen);
    void PushScroll(Vec2 screen, Vec2 wheel);
    void PushKey(KeyCode key);
    void PushText(std::string utf8);
    void PushBackKey();

    // What happened in this frame's input.
    bool PointerWentDownThisFrame() const { return downThisFrame_; }
    bool PointerWentUpThisFrame() const { return upThisFrame_; }
    bool BackKeyPressedThisFrame() const { return backThisFrame_; }
    bool IsPointerPressed() const { return pressed_; }
    Vec2 PointerPosition() const { return pointer_.position; }
    // The live pointer state (press, drag, what is under it).
    const PointerEventData& pointer() const { return pointer_; }
    bool IsDragging() const { return pointer_.dragging; }
    // The on-screen keyboard's area in screen pixels; empty on the desktop.
    Rect KeyboardArea() const { return {}; }

    // Drag threshold in screen pixels.
    float dragThreshold = 10;
    // Two clicks this close in time (seconds) count as a double click.
    float multiClickTime = 0.3f;

    // Keyboard focus.
    SceneObject* selected() const { return selected_.Get(); }
    void SetSelected(SceneObject* object);

    // The topmost raycast target under a screen point, and all of them from
    // the top down.
    RaycastResult Raycast(Vec2 screen);
    std::vector<RaycastResult> RaycastAll(Vec2 screen);
    bool IsPointerOverUi() { return Raycast(pointer_.position).IsValid(); }

    // Handler plumbing, usable by controls that forward events (a scroll
    // view inside a button, ...).
    template <class H>
    static SceneObject* GetEventHandler(SceneObject* start) {
        for (SceneObject* o = start; o; o = o->parent())
            if (HasHandler<H>(*o)) return o;
        return nullptr;
    }
    template <class H>
    static bool HasHandler(const SceneObject& o) {
        for (const auto& c : o.components())
            if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
        return false;
    }
    // Calls fn on every active, enabled H of the object; false when none.
    template <class H, class Fn>
    static bool Execute(SceneObject* target, Fn&& fn) {
        if (!target) return false;
        const auto comps = target->components();  // handlers may add components
        bool any = false;
        for (const auto& c : comps) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<H*>(c.get())) {
                any = true;
                fn(*h);
            }
        }
        return any;
    }
    // Execute on the nearest object from `start` up that has an H.
    template <class H, class Fn>
    static SceneObject* ExecuteHierarchy(SceneObject* start, Fn&& fn) {
        SceneObject* target = GetEventHandler<H>(start);
        if (target) Execute<H>(target, fn);
        return target;
    }

    struct RawEvent {
        enum class Kind { Down, Move, Up, Scroll, Key, Text, Back } kind = Kind::Move;
        Vec2 position{0, 0};
        Vec2 wheel{0, 0};
        KeyCode key = KeyCode::None;
        std::string text;
    };

private:
    void Push(RawEvent e);
    // Moves the pointer to `p` and hit-tests there (position, delta, hover).
    RaycastResult MovePointer(Vec2 p);
    void HandleDown(Vec2 p);
    void HandleMove(Vec2 p);
    void HandleUp(Vec2 p);
    void HandleScroll(Vec2 p, Vec2 wheel);
    void HandleKey(KeyCode key);
    void HandleText(const std::string& text);
    void UpdateHover(SceneObject* now);
    void ProcessDrag();
    PointerEventData& Data();  // refreshes the raw pointers from the handles
    // The raycast targets under a screen point from the top down (only the
    // topmost with topmostOnly).
    std::vector<RaycastResult> Hits(Vec2 screen, bool topmostOnly);

    World& world_;
    std::mutex mutex_;
    std::deque<RawEvent> queue_;
    PointerEventData pointer_;
    Handle<SceneObject> enter_, press_, lastPress_, rawPress_, drag_, currentHit_, pressHit_;
    std::vector<Handle<SceneObject>> hovered_;
    Handle<SceneObject> selected_;
    bool pressed_ = false;
    bool downThisFrame_ = false, upThisFrame_ = false, backThisFrame_ = false;
    double lastClickTime_ = -1;
    // Kept between raycasts: the pointer asks on every move.
    std::vector<OrderedGraphic> graphics_;
    std::vector<Rect> clips_;
};

// Scripted input for tests: queues pointer events at screen points; they
// are handled in the next World::Step.
class InputInjector {
public:
    explicit InputInjector(World& world);
    InputInjector& Press(Vec2 screen);
    InputInjector& Move(Vec2 screen);
    InputInjector& Release(Vec2 screen);
    InputInjector& Release();  // where the pointer is
    // Press, then release at the same point.
    InputInjector& Tap(Vec2 screen);
    InputInjector& Scroll(Vec2 screen, Vec2 wheel);
    InputInjector& Key(KeyCode key);
    InputInjector& Type(std::string utf8);
    InputInjector& Back();

    // The screen point of a world point, and of a rectangle's centre.
    Vec2 ScreenPoint(Vec3 world) const;
    Vec2 CenterOf(const RectTransform& rect) const;

private:
    World& world_;
    InputSystem& input_;
    Vec2 last_{0, 0};
};

}  // namespace engine
