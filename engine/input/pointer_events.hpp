#pragma once
// Pointer events and the handler interfaces components implement to get
// them. The input service (engine/input/input_system.hpp) finds the object
// under the pointer and hands each event to the nearest object, from there up
// through the parents, that has an active and enabled component with the
// handler; every such component of that object gets it.
//
// Objects in the event data are valid during the call (destroys are deferred
// to the end of the frame); keep a Handle to hold on to them longer.

#include <cstdint>
#include <string>

#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"

namespace engine {

struct RaycastResult {
    SceneObject* object = nullptr;   // the graphic's object that was hit
    Vec2 screenPosition{0, 0};
    Vec3 worldPosition{0, 0, 0};
    bool IsValid() const { return object != nullptr; }
};

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0, 0};       // screen pixels, origin lower left
    Vec2 delta{0, 0};          // since the previous pointer event
    Vec2 pressPosition{0, 0};  // where the pointer went down
    Vec2 scrollDelta{0, 0};    // mouse wheel steps of a scroll event (y up)
    double clickTime = 0;      // unscaled time of the last click
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    // A handler of the potential-drag event may switch this off to start
    // dragging at the first movement.
    bool useDragThreshold = true;
    bool used = false;

    SceneObject* pointerEnter = nullptr;  // topmost object under the pointer
    SceneObject* pointerPress = nullptr;  // the object that received the press
    SceneObject* rawPointerPress = nullptr;
    SceneObject* pointerDrag = nullptr;   // the object being dragged
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    void Use() { used = true; }
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};
// Mouse wheel (scrollDelta of the event).
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
// Keyboard focus (input fields, dropdowns).
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

enum class KeyCode { None, Backspace, Delete, Return, Escape, Tab, Left, Right, Home, End };

// Typed text and editing keys for the selected object.
class ITextInputHandler {
public:
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
    // True when the key was used (an Escape used here is not the back key).
    virtual bool OnKey(KeyCode key) = 0;
};

}  // namespace engine
