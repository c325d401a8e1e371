#pragma once
// The sliding on/off switch of the settings screens: a two-page snapping
// slider (page 0 on, page 1 off) over a background coloured green or blue.
// The page numbers are the settings store's switch values (0 on, 1 off), so
// an owner stores what its callback receives.

#include <functional>

#include "engine/math/vec.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/scroll_view.hpp"

class OnOffSwitch : public engine::Component {
public:
    static constexpr const char* kTemplate = "OnOffSwitch";
    static constexpr engine::Color GREEN = engine::Color::FromRgba8(95, 222, 32, 255);
    static constexpr engine::Color BLUE = engine::Color::FromRgba8(50, 107, 178, 255);

    // Told of every change with the page after it: 0 on, 1 off.
    using OnStateChanged = std::function<void(int newState)>;

    // The knob track; its page-changed event (once the knob has snapped)
    // calls SetState(int).
    engine::Handle<engine::PageView> slider;
    OnStateChanged newState;
    engine::Handle<engine::Image> image;
    bool State = false;

    void SetCallBack(OnStateChanged callback) { newState = std::move(callback); }
    // Page 0: on and green; any other page: off and blue; then the callback.
    void SetState(int page);
    // true: on and green; false: off and blue; then the callback with 0 or 1.
    void SetState(bool pref);
    // Colours only.
    void SetColor(bool pref);
    // A tap: an on switch slides to its next page (off), an off one back (on).
    void OnClick();
    // Slides to `page` when the slider shows the other one; nothing otherwise.
    void SetPage(int page);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Listen();
    engine::DelegateId pageChanged_ = 0;
    engine::Handle<engine::PageView> listening_;
};
