#pragma once
// Controls: buttons, toggles, sliders, input fields and dropdowns.
//
// Every control is a Selectable: it can be switched off (interactable), is
// locked by a canvas group that is not interactable, and tints its target
// graphic by state (normal, highlighted, pressed, disabled) through the
// graphic's stateTint. Callbacks are Delegates (engine/scene/delegate.hpp);
// the "...WithoutNotify" setters change a value without calling them.

#include <string>
#include <vector>

#include "engine/input/pointer_events.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"

namespace engine {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;
    ColorBlock colors;

    void SetInteractable(bool on) { interactable = on; }
    // Switched on and not locked by a canvas group.
    bool IsInteractable() const;
    SelectionState state() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    bool pointerDown_ = false;
    bool hovered_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Delegate<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    // What a click does (for code that presses the button itself).
    void Press();
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    // The mark shown while on (its graphic is enabled and disabled).
    Handle<Graphic> graphic;
    Delegate<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* group() const { return group_.Get(); }

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowMark();
    bool isOn_ = false;
    Handle<ToggleGroup> group_;
};

// At most one toggle of the group is on; with allowSwitchOff none may be.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void TurnedOn(Toggle* t, bool notify);
    std::vector<Handle<Toggle>> toggles_;
};

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    Delegate<float> onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

protected:
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    float Clamped(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ITextInputHandler {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Pin, Password };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    // Most code points the player can type (0: no limit). Text set by code
    // is cut to it as well.
    int characterLimit = 0;
    Handle<Label> textComponent;
    Handle<Graphic> placeholder;
    Delegate<const std::string&> onValueChanged;
    Delegate<const std::string&> onEndEdit;  // focus lost (Enter, Escape, a press elsewhere)
    Delegate<const std::string&> onSubmit;   // Enter, before onEndEdit

    const std::string& text() const { return text_; }
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);
    bool isFocused() const { return focused_; }
    // Takes and gives back the keyboard focus.
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& utf8) override;
    bool OnKey(KeyCode key) override;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    bool Accepts(char32_t c, const std::string& current) const;
    void Set(std::string t, bool notify);
    void ShowText();
    std::string text_;
    std::string original_;
    bool focused_ = false;
    bool cancelled_ = false;
};

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        SpritePtr image;
    };
    std::vector<OptionData> options;
    Handle<Label> captionText;
    Handle<Image> captionImage;
    Delegate<int> onValueChanged;
    // Look of the list that opens.
    float itemHeight = 64;
    int maxVisibleItems = 6;
    float fontSize = 32;

    int value() const { return value_; }
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& list);
    void ClearOptions();
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    // The open list's object (for tests and styling), or nullptr.
    SceneObject* listObject() const { return list_.Get(); }

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnDisable() override;

private:
    void Set(int v, bool notify);
    int value_ = 0;
    Handle<SceneObject> list_;
    Handle<SceneObject> blocker_;
};

}  // namespace engine
