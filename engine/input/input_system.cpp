/*
 * Turns queued raw input into handler calls on scene objects, once per frame. The Push functions
 * append to a queue under a mutex; Run takes the whole queue and dispatches it in order to the
 * Handle functions, which hit-test, update the press, drag and hover state and call the handlers.
 * Objects are remembered between events as handles, because a handler may remove them, and Data()
 * turns those handles back into raw pointers just before a pointer handler is called.
 * InputInjector feeds the same queue, so scripted input takes the same path as real input.
 */
#include "engine/input/input_system.hpp"

#include <algorithm>

#include "engine/ui/canvas.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

namespace {
// A null object gives an empty handle, so "nothing hit" can be stored like any other target.
Handle<SceneObject> HandleOf(SceneObject* o) { return o ? o->GetHandle() : Handle<SceneObject>{}; }
}  // namespace

InputSystem::InputSystem(World& world) : world_(world) {}

void InputSystem::Push(RawEvent e) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(e));
}

namespace {
InputSystem::RawEvent Event(InputSystem::RawEvent::Kind kind, Vec2 p = {0, 0}) {
    InputSystem::RawEvent e;
    e.kind = kind;
    e.position = p;
    return e;
}
}  // namespace

void InputSystem::PushPointerDown(Vec2 p) { Push(Event(RawEvent::Kind::Down, p)); }
void InputSystem::PushPointerMove(Vec2 p) { Push(Event(RawEvent::Kind::Move, p)); }
void InputSystem::PushPointerUp(Vec2 p) { Push(Event(RawEvent::Kind::Up, p)); }
void InputSystem::PushScroll(Vec2 p, Vec2 wheel) {
    RawEvent e = Event(RawEvent::Kind::Scroll, p);
    e.wheel = wheel;
    Push(std::move(e));
}
void InputSystem::PushKey(KeyCode key) {
    RawEvent e = Event(RawEvent::Kind::Key);
    e.key = key;
    Push(std::move(e));
}
void InputSystem::PushText(std::string utf8) {
    RawEvent e = Event(RawEvent::Kind::Text);
    e.text = std::move(utf8);
    Push(std::move(e));
}
void InputSystem::PushBackKey() { Push(Event(RawEvent::Kind::Back)); }

// Called inside the handler lambdas, so it runs again for each component and a later one sees what
// an earlier one changed. A handle that no longer resolves becomes null here. Of the two raycast
// results only the object is refreshed; their positions stay as they were at the hit test.
PointerEventData& InputSystem::Data() {
    pointer_.pointerEnter = enter_.Get();
    pointer_.pointerPress = press_.Get();
    pointer_.rawPointerPress = rawPress_.Get();
    pointer_.pointerDrag = drag_.Get();
    pointer_.pointerCurrentRaycast.object = currentHit_.Get();
    pointer_.pointerPressRaycast.object = pressHit_.Get();
    return pointer_;
}

void InputSystem::Run(Phase, World&) {
    // The flags describe one frame, so they are cleared before this frame's events can set them
    // again.
    downThisFrame_ = upThisFrame_ = backThisFrame_ = false;
    std::deque<RawEvent> events;
    {
        // Swapping the queue out keeps the lock short and lets handlers run without it. A handler
        // may therefore push events itself, which would deadlock under this non-recursive mutex;
        // they wait for the next Run.
        std::lock_guard lock(mutex_);
        events.swap(queue_);
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const RawEvent& e = events[i];
        switch (e.kind) {
            case RawEvent::Kind::Move:
                // Handles just the last move of an unbroken run: Move A, Move B, Up skips A. No
                // distance is lost, since delta is measured from the last handled position. A move
                // followed by a press or release is kept, so the order around them holds.
                if (i + 1 < events.size() && events[i + 1].kind == RawEvent::Kind::Move) continue;
                HandleMove(e.position);
                break;
            case RawEvent::Kind::Down: HandleDown(e.position); break;
            case RawEvent::Kind::Up: HandleUp(e.position); break;
            case RawEvent::Kind::Scroll: HandleScroll(e.position, e.wheel); break;
            case RawEvent::Kind::Key: HandleKey(e.key); break;
            case RawEvent::Kind::Text: HandleText(e.text); break;
            case RawEvent::Kind::Back: backThisFrame_ = true; break;
        }
    }
}

std::vector<RaycastResult> InputSystem::RaycastAll(Vec2 screen) { return Hits(screen, false); }

RaycastResult InputSystem::Raycast(Vec2 screen) {
    // Only the topmost: the pointer asks on every move, and the graphics
    // under the top one need no hit test.
    auto top = Hits(screen, true);
    return top.empty() ? RaycastResult{} : top.front();
}

std::vector<RaycastResult> InputSystem::Hits(Vec2 screen, bool topmostOnly) {
    std::vector<RaycastResult> out;
    // Clearing keeps the capacity, so repeated raycasts seldom allocate.
    graphics_.clear();
    clips_.clear();
    CollectGraphics(world_, graphics_, clips_);
    const Vec3 world = ScreenToWorldPoint(world_, {screen.x, screen.y, 0});
    const Vec2 p = world.xy();
    // The list is in draw order, so walking it backwards meets the topmost graphic first, and the
    // first match is enough for topmostOnly.
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
        const OrderedGraphic& og = *it;
        if (!og.raycastable || !og.graphic->raycastTarget) continue;
        // A negative clip index means the graphic is not clipped; otherwise the point must also
        // lie in that rectangle.
        if (og.clip >= 0 && !clips_[static_cast<size_t>(og.clip)].Contains(p)) continue;
        if (!og.graphic->HitTest(p)) continue;
        RaycastResult r;
        r.object = &og.graphic->sceneObject();
        r.screenPosition = screen;
        r.worldPosition = {p.x, p.y, og.graphic->sceneObject().position().z};
        out.push_back(r);
        if (topmostOnly) break;
    }
    return out;
}

// selected_ changes before the calls, so both handlers already see the new selection. Selecting
// the current object again calls nothing, and null just clears the focus.
void InputSystem::SetSelected(SceneObject* object) {
    SceneObject* old = selected_.Get();
    if (old == object) return;
    selected_ = HandleOf(object);
    if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (object) Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

// Hover covers the hit object and all its parents. The new chain is compared with the old one, and
// objects in both hear nothing: going from child B to child C of the same parent A sends exit to B
// and enter to C, none to A. Exits run from the child up, enters from the parent down.
void InputSystem::UpdateHover(SceneObject* now) {
    std::vector<SceneObject*> newChain;
    for (SceneObject* o = now; o; o = o->parent()) newChain.push_back(o);
    std::vector<Handle<SceneObject>> kept;
    std::vector<SceneObject*> exits;
    for (auto& h : hovered_) {
        SceneObject* o = h.Get();
        // An object that is gone drops out of the hover list without an exit call.
        if (!o) continue;
        if (std::find(newChain.begin(), newChain.end(), o) == newChain.end())
            exits.push_back(o);
        else
            kept.push_back(h);
    }
    std::vector<SceneObject*> enters;
    for (SceneObject* o : newChain) {
        const bool had = std::any_of(kept.begin(), kept.end(), [o](const Handle<SceneObject>& h) { return h.Get() == o; });
        if (!had) enters.push_back(o);
    }
    // The new hover state is stored before any handler runs, so the handlers see it in the event
    // data.
    enter_ = HandleOf(now);
    hovered_.clear();
    for (SceneObject* o : newChain) hovered_.push_back(o->GetHandle());
    // Handles: a handler may destroy the next object in the list.
    std::vector<Handle<SceneObject>> exitHandles, enterHandles;
    for (SceneObject* o : exits) exitHandles.push_back(o->GetHandle());
    for (auto it = enters.rbegin(); it != enters.rend(); ++it) enterHandles.push_back((*it)->GetHandle());
    for (auto& h : exitHandles)
        Execute<IPointerExitHandler>(h.Get(), [this](IPointerExitHandler& x) { x.OnPointerExit(Data()); });
    for (auto& h : enterHandles)
        Execute<IPointerEnterHandler>(h.Get(), [this](IPointerEnterHandler& x) { x.OnPointerEnter(Data()); });
}

// The delta has to be taken before the position is overwritten: from (10, 0) to (14, 0) it is (4,
// 0). currentHit_ is set before the hover update because the enter and exit handlers read it
// through Data().
RaycastResult InputSystem::MovePointer(Vec2 p) {
    pointer_.delta = p - pointer_.position;
    pointer_.position = p;
    const RaycastResult hit = Raycast(p);
    currentHit_ = HandleOf(hit.object);
    pointer_.pointerCurrentRaycast = hit;
    UpdateHover(hit.object);
    return hit;
}

// Picks the targets for the whole gesture: the pressed object and the drag object are looked up
// separately from the same hit, so they can differ, as with a button inside a list. The focus
// stays when the nearest select handler from the hit up is the selected object.
void InputSystem::HandleDown(Vec2 p) {
    // Ending the old press first gives its objects their pointer up and end drag before press_ and
    // drag_ are overwritten.
    if (pressed_) HandleUp(pointer_.position);  // a lost release
    const RaycastResult hit = MovePointer(p);

    // Reset before any handler of this press runs. A potential-drag handler that turns the
    // threshold off thus does so for one press, and the jump to the press point does not show up
    // as a delta.
    pointer_.eligibleForClick = true;
    pointer_.delta = {0, 0};
    pointer_.dragging = false;
    pointer_.useDragThreshold = true;
    pointer_.used = false;
    pointer_.pressPosition = p;
    pointer_.pointerPressRaycast = hit;
    pressHit_ = currentHit_;
    pressed_ = true;
    downThisFrame_ = true;

    // Pressing somewhere else takes the keyboard focus away.
    if (SceneObject* sel = selected_.Get())
        if (GetEventHandler<ISelectHandler>(hit.object) != sel) SetSelected(nullptr);

    SceneObject* newPressed = ExecuteHierarchy<IPointerDownHandler>(
        currentHit_.Get(), [this](IPointerDownHandler& h) { h.OnPointerDown(Data()); });
    // An object with a click handler but no down handler still counts as pressed; otherwise the
    // release would find nothing to click.
    if (!newPressed) newPressed = GetEventHandler<IPointerClickHandler>(currentHit_.Get());

    const double now = world_.time().unscaledTime;
    // The time runs from press to press, as lastClickTime_ holds the press time of the last
    // completed click. With 0.3 s, presses at 5.0 and 5.2 on the same object count 2, while 5.0
    // and 5.4 start again at 1. lastPress_ is needed because press_ is cleared on release.
    if (newPressed && newPressed == lastPress_.Get() && now - lastClickTime_ < multiClickTime)
        ++pointer_.clickCount;
    else
        pointer_.clickCount = 1;
    pointer_.clickTime = now;

    press_ = HandleOf(newPressed);
    lastPress_ = press_;
    rawPress_ = currentHit_;
    drag_ = HandleOf(GetEventHandler<IDragHandler>(currentHit_.Get()));
    if (SceneObject* d = drag_.Get())
        Execute<IInitializePotentialDragHandler>(
            d, [this](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(Data()); });
}

// Begins the drag once, then sends a drag for each handled movement. The distance is measured from
// the press point, so small moves add up.
void InputSystem::ProcessDrag() {
    SceneObject* drag = drag_.Get();
    if (!drag) return;
    if (!pointer_.dragging) {
        const Vec2 d = pointer_.position - pointer_.pressPosition;
        // Compares squares to avoid a root: with a threshold of 10, an offset of (6, 8) gives 36 +
        // 64 = 100 and starts the drag, while (4, 0) gives 16 and does not.
        const bool start = !pointer_.useDragThreshold || d.x * d.x + d.y * d.y >= dragThreshold * dragThreshold;
        if (!start) return;
        Execute<IBeginDragHandler>(drag, [this](IBeginDragHandler& h) { h.OnBeginDrag(Data()); });
        pointer_.dragging = true;
    }
    // Looked up again because the begin-drag handler may have removed the object.
    drag = drag_.Get();
    if (!drag) return;
    // The drag takes over from a press on another object. With press_ cleared, later moves pass
    // through here without sending a second pointer up.
    if (press_.Get() != drag) {
        if (SceneObject* pr = press_.Get())
            Execute<IPointerUpHandler>(pr, [this](IPointerUpHandler& h) { h.OnPointerUp(Data()); });
        pointer_.eligibleForClick = false;
        press_.Reset();
        rawPress_.Reset();
    }
    Execute<IDragHandler>(drag, [this](IDragHandler& h) { h.OnDrag(Data()); });
}

void InputSystem::HandleMove(Vec2 p) {
    MovePointer(p);
    // A move to the same point updates the hover but is no drag movement.
    if (pressed_ && (pointer_.delta.x != 0 || pointer_.delta.y != 0)) ProcessDrag();
}

void InputSystem::HandleUp(Vec2 p) {
    // A release without a press is ignored and does not set upThisFrame_.
    if (!pressed_) return;
    // Goes through the move path, so a gesture whose only motion is in its release still begins
    // and drags before it ends.
    if (p != pointer_.position) HandleMove(p);
    // Tested again because the drag handlers may have changed what blocks raycasts, and the drop
    // must go to what is under the pointer now.
    const RaycastResult hit = Raycast(p);
    currentHit_ = HandleOf(hit.object);
    pointer_.pointerCurrentRaycast = hit;

    if (SceneObject* pr = press_.Get())
        Execute<IPointerUpHandler>(pr, [this](IPointerUpHandler& h) { h.OnPointerUp(Data()); });
    SceneObject* upHandler = GetEventHandler<IPointerClickHandler>(currentHit_.Get());
    // A click needs the pressed object to still exist, to be the nearest click handler under the
    // release, and not to have lost its click to a drag elsewhere.
    if (SceneObject* pr = press_.Get(); pr && pr == upHandler && pointer_.eligibleForClick) {
        Execute<IPointerClickHandler>(pr, [this](IPointerClickHandler& h) { h.OnPointerClick(Data()); });
        lastClickTime_ = pointer_.clickTime;
    }
    // Sent while drag_ is still set, so the drop handler can read the dragged object from
    // pointerDrag.
    if (drag_.Get() && pointer_.dragging)
        ExecuteHierarchy<IDropHandler>(currentHit_.Get(), [this](IDropHandler& h) { h.OnDrop(Data()); });
    pointer_.eligibleForClick = false;
    press_.Reset();
    rawPress_.Reset();
    // The end-drag handler still sees dragging and pointerDrag, but no pressed object; the drag
    // state is cleared after it.
    if (SceneObject* d = drag_.Get(); d && pointer_.dragging)
        Execute<IEndDragHandler>(d, [this](IEndDragHandler& h) { h.OnEndDrag(Data()); });
    pointer_.dragging = false;
    drag_.Reset();
    pressHit_.Reset();
    pressed_ = false;
    upThisFrame_ = true;
    // Drops the old press and drag pointers from pointer_, which pointer() exposes between events.
    Data();
    // What is under the pointer may have changed with the release.
    const RaycastResult after = Raycast(p);
    currentHit_ = HandleOf(after.object);
    pointer_.pointerCurrentRaycast = after;
    UpdateHover(after.object);
}

void InputSystem::HandleScroll(Vec2 p, Vec2 wheel) {
    pointer_.position = p;
    const RaycastResult hit = Raycast(p);
    currentHit_ = HandleOf(hit.object);
    pointer_.pointerCurrentRaycast = hit;
    pointer_.scrollDelta = wheel;
    ExecuteHierarchy<IScrollHandler>(currentHit_.Get(), [this](IScrollHandler& h) { h.OnScroll(Data()); });
    // Cleared after the call, so later events do not carry old wheel steps.
    pointer_.scrollDelta = {0, 0};
}

void InputSystem::HandleKey(KeyCode key) {
    bool used = false;
    if (SceneObject* s = selected_.Get())
        Execute<ITextInputHandler>(s, [&](ITextInputHandler& h) { used = h.OnKey(key) || used; });
    // With nothing selected, or no component using it, Escape acts as the back key.
    if (key == KeyCode::Escape && !used) backThisFrame_ = true;
}

void InputSystem::HandleText(const std::string& text) {
    if (SceneObject* s = selected_.Get())
        Execute<ITextInputHandler>(s, [&](ITextInputHandler& h) { h.OnTextInput(text); });
}

// ----------------------------------------------------------- InputInjector

InputInjector::InputInjector(World& world) : world_(world), input_(world.Service<InputSystem>()) {}

InputInjector& InputInjector::Press(Vec2 p) {
    input_.PushPointerDown(p);
    last_ = p;
    return *this;
}
InputInjector& InputInjector::Move(Vec2 p) {
    input_.PushPointerMove(p);
    last_ = p;
    return *this;
}
InputInjector& InputInjector::Release(Vec2 p) {
    input_.PushPointerUp(p);
    last_ = p;
    return *this;
}
// Uses the last point queued by Press, Move or Release; Scroll does not change it.
InputInjector& InputInjector::Release() { return Release(last_); }
InputInjector& InputInjector::Tap(Vec2 p) { return Press(p).Release(p); }
InputInjector& InputInjector::Scroll(Vec2 p, Vec2 wheel) {
    input_.PushScroll(p, wheel);
    return *this;
}
InputInjector& InputInjector::Key(KeyCode key) {
    input_.PushKey(key);
    return *this;
}
InputInjector& InputInjector::Type(std::string utf8) {
    input_.PushText(std::move(utf8));
    return *this;
}
InputInjector& InputInjector::Back() {
    input_.PushBackKey();
    return *this;
}

Vec2 InputInjector::ScreenPoint(Vec3 world) const { return WorldToScreenPoint(world_, world).xy(); }

// The rectangle is in the object's local space, so its centre goes through the object's transform
// to the world and then to the screen.
Vec2 InputInjector::CenterOf(const RectTransform& rect) const {
    const Rect r = rect.rect();
    return ScreenPoint(rect.sceneObject().TransformPoint({r.center().x, r.center().y, 0}));
}

}  // namespace engine
