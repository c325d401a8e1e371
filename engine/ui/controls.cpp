/*
 * Turns pointer, key and text events into state changes of the controls and shows the result on
 * their graphics. Input handlers check that the control is enabled and interactable before they
 * change a value; setters called from code skip the interactable check, so a locked control can
 * still be changed by the program. Both ways end in the control's private Set, which corrects the
 * value, stores it, updates the visuals and only then calls the delegate, so a callback reads the
 * control in its new state. Other objects are held as handles and looked up at each use, and a
 * part that is null is skipped.
 */
#include "engine/ui/controls.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/input/input_system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine {

// -------------------------------------------------------------- Selectable

void Selectable::Awake() {
    // A graphic assigned before Awake is kept; the object's own graphic is only the fallback.
    if (!targetGraphic) targetGraphic = sceneObject().GetComponentHandle<Graphic>();
}

// Nothing is cached, so a change to the flag or to a canvas group counts from the next query.
bool Selectable::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(sceneObject()); }

SelectionState Selectable::state() const {
    // The order is the priority: a locked control shows as disabled even while held, and a held
    // one stays pressed after the pointer leaves it, since OnPointerExit clears only hovered_.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::LateUpdate() {
    // The tint is worked out here and not in the pointer handlers, because interactable is a plain
    // public field and a canvas group can change without an event reaching this control.
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    switch (state()) {
        case SelectionState::Normal: g->stateTint = colors.normal; break;
        case SelectionState::Highlighted: g->stateTint = colors.highlighted; break;
        case SelectionState::Pressed: g->stateTint = colors.pressed; break;
        case SelectionState::Disabled: g->stateTint = colors.disabled; break;
    }
}

void Selectable::OnDisable() {
    // Without this reset, a control disabled in the middle of a press would still count as pressed
    // when it is enabled again.
    pointerDown_ = hovered_ = false;
    if (Graphic* g = targetGraphic.Get()) g->stateTint = colors.normal;
}

void Selectable::OnPointerDown(PointerEventData&) { pointerDown_ = true; }
void Selectable::OnPointerUp(PointerEventData&) { pointerDown_ = false; }
void Selectable::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { hovered_ = false; }

// ------------------------------------------------------------------ Button

void Button::OnPointerClick(PointerEventData&) { Press(); }

// Clicks come through here too, so code that presses a locked or disabled button gets the same
// silent refusal as the player.
void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

// ------------------------------------------------------------------ Toggle

void Toggle::OnEnable() { ShowMark(); }

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

// Leaves the old group before joining the new one, so a toggle is listed in one group at a time;
// null just leaves. A toggle that is already on wins over the members of the group it joins: they
// are switched off, with callbacks.
void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get()) old->Unregister(this);
    group_ = group ? group->HandleAs<ToggleGroup>() : Handle<ToggleGroup>{};
    if (group) {
        group->Register(this);
        if (isOn_) group->TurnedOn(this, true);
    }
}

void Toggle::ShowMark() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::Set(bool on, bool notify) {
    // Setting the present value again ends here, so callbacks report real changes only.
    if (on == isOn_) return;
    ToggleGroup* g = group_.Get();
    // The last toggle that is on in a group that must keep one stays on.
    if (!on && g && !g->allowSwitchOff && IsActiveAndEnabled()) {
        // The request is dropped without a callback when no other member is on: if only b is on,
        // tapping b leaves it on. A toggle that is not active and enabled is exempt and can always
        // be switched off.
        bool otherOn = false;
        for (Toggle* t : g->ActiveToggles())
            if (t != this) otherOn = true;
        if (!otherOn) return;
    }
    // isOn_ must be true before TurnedOn runs, since the callbacks of the other toggles run in
    // there. Listeners therefore hear the old toggle go off before the new one goes on: with a on,
    // switching b on reports a false, then b true.
    isOn_ = on;
    ShowMark();
    if (on && g) g->TurnedOn(this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    // The result is a snapshot of raw pointers, meant for use at once; handles whose toggle is
    // gone are skipped.
    std::vector<Toggle*> out;
    for (const auto& h : toggles_)
        if (Toggle* t = h.Get(); t && t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    // The flag is raised for the length of the loop, because Set would otherwise refuse to switch
    // off the last toggle that is on. Afterwards the group may have none on even where
    // allowSwitchOff is false.
    const bool keep = allowSwitchOff;
    allowSwitchOff = true;
    for (const auto& h : toggles_)
        if (Toggle* t = h.Get()) t->Set(false, notify);
    allowSwitchOff = keep;
}

void ToggleGroup::Register(Toggle* t) {
    // Registering a toggle twice leaves a single entry.
    for (auto& h : toggles_)
        if (h.Get() == t) return;
    toggles_.push_back(t->HandleAs<Toggle>());
}

void ToggleGroup::Unregister(Toggle* t) {
    // Handles to toggles that no longer exist are dropped in the same pass.
    std::erase_if(toggles_, [t](const Handle<Toggle>& h) { return !h.Get() || h.Get() == t; });
}

void ToggleGroup::TurnedOn(Toggle* on, bool notify) {
    // Callbacks below may add or remove members, which would invalidate iterators into toggles_;
    // the loop runs over a copy and looks each handle up again when its turn comes.
    auto copy = toggles_;
    for (const auto& h : copy) {
        Toggle* t = h.Get();
        if (!t || t == on || !t->isOn()) continue;
        // Written directly instead of through Set, so the rule that keeps one toggle on is not
        // consulted for the toggles being replaced.
        t->isOn_ = false;
        t->ShowMark();
        if (notify) t->onValueChanged.Invoke(false);
    }
}

// ------------------------------------------------------------------ Slider

void Slider::OnEnable() { UpdateVisuals(); }

float Slider::Clamped(float v) const {
    // NaN would pass through the comparisons of std::clamp unchanged. Infinity of either sign also
    // becomes min_, not the nearer end.
    if (!std::isfinite(v)) v = min_;
    // min_ may be larger than max_, for instance between two setter calls, and std::clamp needs
    // its bounds in order.
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    // Rounding goes to the nearest whole number, halves away from zero: 7.6 becomes 8 and 2.5
    // becomes 3.
    if (whole_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    const float c = Clamped(v);
    // The visuals are refreshed even for an equal value, because the range may have moved under
    // it: 5 in 0 to 10 sits at 0.5, but at 0.25 once the maximum is 20.
    if (c == value_) {
        UpdateVisuals();
        return;
    }
    value_ = c;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    // The value is applied again under the new bound and reported if it had to move. Changing both
    // bounds can report twice: from 0 to 1 with value 0, setting the minimum to 5 gives 1, and
    // setting the maximum to 10 then gives 5.
    min_ = v;
    Set(value_, true);
}
void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool on) {
    whole_ = on;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed range works with the same formula: 8 between
    // min 10 and max 0 gives 0.2.
    if (max_ == min_) return 0;
    return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}

// Goes through SetValue, so whole-number rounding and the callback apply: 0.75 of 0 to 20 sets 15.
void Slider::SetNormalizedValue(float v) { SetValue(Lerp(min_, max_, std::clamp(v, 0.f, 1.f))); }

void Slider::UpdateVisuals() {
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        // The fill starts as the full parent area and one edge is pulled in. At n = 0.25,
        // LeftToRight spans x from 0 to 0.25 and RightToLeft spans 0.75 to 1.
        Vec2 amin{0, 0}, amax{1, 1};
        if (vertical) {
            if (reverse)
                amin.y = 1 - n;
            else
                amax.y = n;
        } else {
            if (reverse)
                amin.x = 1 - n;
            else
                amax.x = n;
        }
        fill->SetAnchors(amin, amax);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vec2 amin = handle->anchorMin(), amax = handle->anchorMax();
        const float at = reverse ? 1 - n : n;
        // Both anchors share one point along the sliding axis and span the whole parent across it.
        if (vertical) {
            amin = {0, at};
            amax = {1, at};
        } else {
            amin = {at, 0};
            amax = {at, 1};
        }
        handle->SetAnchors(amin, amax);
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // The handle's anchors are fractions of its parent, so the pointer is measured against that
    // same parent; the slider's own rectangle serves when there is no handle or the handle has no
    // parent.
    const RectTransform* area = RectTransform::Of(sceneObject());
    if (const RectTransform* h = handleRect.Get())
        if (const SceneObject* p = h->sceneObject().parent()) area = RectTransform::Of(*p);
    if (!area) return;
    const Vec3 w = ScreenToWorldPoint(world(), {e.position.x, e.position.y, 0});
    const Vec2 local = area->WorldToLocal(w.xy());
    const Rect r = area->rect();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float size = vertical ? r.height : r.width;
    // An area without extent would cause a division by zero.
    if (size <= 0) return;
    // Measured from the area's lower edge: with r.x = -500 and a width of 1000, local.x = 250
    // gives 0.75. Points beyond the ends are clamped, so a drag may leave the track.
    float t = vertical ? (local.y - r.y) / size : (local.x - r.x) / size;
    t = std::clamp(t, 0.f, 1.f);
    SetNormalizedValue(reverse ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    // This override hides the base handler, which must still run to record the press for the tint.
    Selectable::OnPointerDown(e);
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    UpdateDrag(e);
}

// Without the threshold the handle follows from the first small movement.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e) {
    // Checked at every event, so locking the slider during a drag stops it at once.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    UpdateDrag(e);
}

// -------------------------------------------------------------- InputField

void InputField::Set(std::string t, bool notify) {
    // The limit counts code points, not bytes, and the cut falls between code points. It comes
    // before the comparison, so text that is cut back to the present text reports nothing. The
    // content type is not applied here; it filters typed input only.
    if (characterLimit > 0 && utf8::CountCodepoints(t) > static_cast<size_t>(characterLimit))
        t = std::string(utf8::Prefix(t, static_cast<size_t>(characterLimit)));
    if (t == text_) return;
    text_ = std::move(t);
    ShowText();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string t) { Set(std::move(t), true); }
void InputField::SetTextWithoutNotify(std::string t) { Set(std::move(t), false); }

bool InputField::Accepts(char32_t c, const std::string& current) const {
    // Line breaks are decided first, because the control character test below would reject them.
    if (c == U'\n' || c == U'\r') return lineType == LineType::MultiLineNewline;
    if (c < 32) return false;
    switch (contentType) {
        // A minus sign is taken only as the first character, so typing "-12a3-4" leaves "-1234".
        case ContentType::IntegerNumber: return (c >= U'0' && c <= U'9') || (c == U'-' && current.empty());
        case ContentType::DecimalNumber:
            return (c >= U'0' && c <= U'9') || (c == U'-' && current.empty()) ||
                   (c == U'.' && current.find('.') == std::string::npos);
        case ContentType::Pin: return c >= U'0' && c <= U'9';
        case ContentType::Alphanumeric:
            // Every code point above 127 passes, which admits letters such as Ş along with other
            // non-ASCII characters.
            return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c > 127;
        default: return true;
    }
}

void InputField::OnTextInput(const std::string& in) {
    if (!focused_ || !IsInteractable()) return;
    // Characters are collected in a copy and set once, so one batch gives at most one callback.
    // Accepts sees the copy, so a second decimal point within the same batch is refused as well.
    // Refused characters do not use up the limit.
    std::string t = text_;
    size_t count = utf8::CountCodepoints(t);
    for (size_t i = 0; i < in.size();) {
        const size_t n = utf8::SequenceLength(in, i);
        const char32_t c = utf8::Decode(in, i);
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        if (Accepts(c, t)) {
            t.append(in, i, n);
            ++count;
        }
        i += n;
    }
    Set(std::move(t), true);
}

bool InputField::OnKey(KeyCode key) {
    // The return value says whether the field used the key; Backspace counts as used even when
    // there is nothing to delete.
    if (!focused_) return false;
    switch (key) {
        case KeyCode::Backspace: {
            if (!IsInteractable() || text_.empty()) return true;
            // UTF-8 characters differ in length, so the loop walks to the start of the last one.
            // In "aŞ" the starts are bytes 0 and 1, and cutting at 1 removes both bytes of Ş.
            size_t last = 0;
            for (size_t i = 0; i < text_.size(); i += utf8::SequenceLength(text_, i)) last = i;
            Set(text_.substr(0, last), true);
            return true;
        }
        case KeyCode::Return:
            if (lineType == LineType::MultiLineNewline) {
                // Passing the line break on as typed text applies the character limit to it.
                OnTextInput("\n");
                return true;
            }
            onSubmit.Invoke(text_);
            DeactivateInputField();
            return true;
        case KeyCode::Escape:
            // Must be set before the call, which reads it to decide whether to restore the old
            // text.
            cancelled_ = true;
            DeactivateInputField();
            return true;
        default: return false;
    }
}

void InputField::ActivateInputField() {
    if (focused_ || !IsActiveAndEnabled() || !IsInteractable()) return;
    // Set before SetSelected, because OnSelect calls this method again and the check above then
    // ends the second call.
    focused_ = true;
    cancelled_ = false;
    original_ = text_;
    InputSystem& input = world().Service<InputSystem>();
    if (input.selected() != &sceneObject()) input.SetSelected(&sceneObject());
    ShowText();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared first for the same reason: losing the selection leads to OnDeselect, which calls
    // back in here.
    focused_ = false;
    // The restored text is reported as a change, ahead of onEndEdit; if nothing was typed, Set
    // returns without a callback.
    if (cancelled_) Set(original_, true);
    cancelled_ = false;
    InputSystem* input = world().FindService<InputSystem>();
    // The selection is given up only while it is still this field's, so a control selected in the
    // meantime keeps it.
    if (input && input->selected() == &sceneObject()) input->SetSelected(nullptr);
    ShowText();
    if (!world().IsShuttingDown()) onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    ActivateInputField();
}

void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::ShowText() {
    std::string shown;
    if (contentType == ContentType::Password)
        shown.assign(utf8::CountCodepoints(text_), '*');
    else
        shown = text_;
    if (Label* l = textComponent.Get()) {
        // The player's text is shown as typed, never as markup.
        l->text = l->richText ? EscapeRichText(shown) : shown;
        if (focused_) {
            // The caret shows for the first half of each second. Unscaled time keeps it
            // independent of the game's time scale.
            const bool caretOn = std::fmod(world().time().unscaledTime, 1.0) < 0.5;
            l->text += caretOn ? "|" : " ";
        }
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty() && !focused_);
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // Redrawn while focused for the blinking caret; otherwise the label changes only with the text
    // or the focus.
    if (focused_) ShowText();
}

// ---------------------------------------------------------------- Dropdown

void Dropdown::Set(int v, bool notify) {
    const int n = static_cast<int>(options.size());
    // With three options, 7 becomes 2 and -1 becomes 0; an empty list gives 0.
    v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
    const bool changed = v != value_;
    value_ = v;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& list) {
    options.insert(options.end(), list.begin(), list.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // The return to 0 is not reported through onValueChanged.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // options is public and can shrink without value_ following, so the index is checked again
    // here; out of range shows an empty caption.
    const OptionData* o =
        value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[static_cast<size_t>(value_)] : nullptr;
    if (Label* l = captionText.Get()) l->text = o ? o->text : std::string();
    if (Image* img = captionImage.Get()) {
        img->sprite = o ? o->image : nullptr;
        img->SetEnabled(o && o->image);
    }
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::OnDisable() {
    // The list hangs under the root canvas, not under this control, so it has to be removed
    // explicitly.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::Show() {
    if (IsExpanded() || !IsActiveAndEnabled() || !IsInteractable()) return;
    Canvas* own = GetComponentInParent<Canvas>();
    if (!own) return;
    Canvas* root = own->rootCanvas();
    SceneObject& canvas = root->sceneObject();
    const RectTransform* self = RectTransform::Of(sceneObject());
    if (!self) return;

    // A see-through blocker over the whole screen closes the list when
    // pressed anywhere else.
    SceneObject& blocker = ui::CreateRect(canvas, "Blocker", {0, 0});
    RectTransform::Of(blocker)->StretchToParent();
    // Above every other canvas, so that the open list and its blocker take
    // every press until the list closes.
    auto& blockCanvas = blocker.AddComponent<Canvas>();
    blockCanvas.overrideSorting = true;
    blockCanvas.sortingOrder = 29999;
    auto& blockImage = blocker.AddComponent<Image>();
    blockImage.color = Color::Clear();
    auto& blockButton = blocker.AddComponent<Button>();
    // The callbacks belong to the blocker and the items, so they hold a handle and do nothing once
    // the dropdown is gone.
    Handle<Dropdown> me = HandleAs<Dropdown>();
    blockButton.onClick.Add([me] {
        if (Dropdown* d = me.Get()) d->Hide();
    });
    blocker_ = blocker.GetHandle();

    const int n = static_cast<int>(options.size());
    // At least one row is shown, even with no options. With 64-unit rows and a maximum of 6, three
    // options give 3 * 64 + 8 = 200 and ten give 6 * 64 + 8 = 392.
    const int visible = std::max(1, std::min(n, maxVisibleItems));
    const float width = self->width();
    const float height = itemHeight * static_cast<float>(visible) + 8;
    SceneObject& list = ui::CreateRect(canvas, "Dropdown List", {width, height});
    auto& listCanvas = list.AddComponent<Canvas>();
    listCanvas.overrideSorting = true;
    listCanvas.sortingOrder = 30000;
    auto& bg = list.AddComponent<Image>();
    bg.SetSprite("dropdown_list");
    bg.type = ImageType::Sliced;
    // Under the control, flush with its left edge.
    const auto corners = self->WorldCorners();
    RectTransform* lrt = RectTransform::Of(list);
    // With the pivot at the top left corner, the list grows downward from the point set below.
    lrt->SetPivot({0, 1});
    const Vec3 below = corners[0];
    list.SetPosition({below.x, below.y, below.z});
    list_ = list.GetHandle();

    // Taking the 8 units off again leaves the scroll view exactly the visible rows high, such as
    // 192 for three.
    ScrollRect& scroll = ui::CreateScrollView(list, "Scroll", {width - 8, height - 8}, false, true);
    RectTransform* content = scroll.content.Get();
    for (int i = 0; i < n && content; ++i) {
        const std::string& text = options[static_cast<size_t>(i)].text;
        Button& item = ui::CreateButton(content->sceneObject(), "Item " + std::to_string(i),
                                        text, {width - 8, itemHeight},
                                        i == value_ ? "dropdown_item_selected" : "dropdown_item");
        if (Label* l = item.GetComponentInChildren<Label>()) {
            l->fontSize = fontSize;
            l->alignment = TextAnchor::MiddleLeft;
            l->richText = false;
        }
        item.onClick.Add([me, i] {
            if (Dropdown* d = me.Get()) {
                // Closed first, so a listener of onValueChanged already finds the dropdown
                // collapsed. The index is the one from when the list opened; SetValue clamps it if
                // options has shrunk.
                d->Hide();
                d->SetValue(i);
            }
        });
    }
    if (content) {
        // The content is as tall as all rows together, so ten rows make 640 units that scroll
        // within 384.
        content->SetSizeDelta({content->sizeDelta().x, itemHeight * static_cast<float>(n)});
        auto& group = content->sceneObject().AddComponent<VerticalLayoutGroup>();
        group.childControlWidth = true;
        group.childControlHeight = false;
        group.childForceExpandHeight = false;
    }
}

void Dropdown::Hide() {
    if (SceneObject* l = list_.Get()) world().Destroy(*l);
    if (SceneObject* b = blocker_.Get()) world().Destroy(*b);
    // Resetting the handles makes IsExpanded false at once. On a closed dropdown the whole method
    // has no effect.
    list_.Reset();
    blocker_.Reset();
}

}  // namespace engine
