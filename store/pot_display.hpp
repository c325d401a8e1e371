#pragma once
// The jackpot pot's displays outside the dialogs: the main menu's pot
// display (strips of rolling digits and a bar filled to the pot's share of
// its cap, pressed to open the information dialog) and, at the table, the
// pot under the money panel, which opens the same dialog and gets the
// sparkles the table shows while the pot is full.
//
// The main menu's display follows the pot: it shows the pot of the login
// and rolls to every JACKPOT_INFO, the emptied pot after a win included.

#include <cstdint>
#include <string>
#include <vector>

#include "core/events/isubject.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "store/jackpot.hpp"

namespace Store {

// One vertical strip of the digits 0 to 9 (and 0 again below the 9, so
// that 9 rolls on to 0 downwards); the strip's rectangle clips it.
class TovelDigitController : public engine::Component {
public:
    static constexpr float kRollSeconds = 0.6f;

    engine::Handle<engine::SceneObject> contentTransform;
    int currentValue = 0;
    int nextValue = 0;
    float contentHeight = 70;
    engine::Rect rect;  // its own rectangle, taken when it starts
    bool isAnimating = false;

    // Rolls on (always forward through the digits) to `digit`; without
    // animation it jumps there.
    void SetDigit(int digit, bool animate = true);

protected:
    void Start() override;

private:
    engine::Tween roll_;
};

class TovelController : public engine::Component, public Observer::ISubject {
public:
    engine::Handle<engine::SceneObject> slotsParent;
    // The strips under slotsParent, least significant digit first.
    std::vector<engine::Handle<TovelDigitController>> tovelDigits;
    engine::Handle<engine::Image> fillImage;
    bool inited = false;
    engine::Handle<JackPotInfoDialog> jackpotInfoDialog;

    // The display's controls: show or hide the information dialog's object
    // directly, without its scale animation.
    void Show();
    void Dismiss();

    // Shows a pot: each strip one digit, the bar the share of the cap. The
    // first pot jumps there, later ones roll.
    void SetPot(int64_t value, int64_t cap);
    // The digits of `value` for `count` strips, least significant first; a
    // negative value shows 0 and one too long for the strips shows 9s.
    static std::vector<int> Digits(int64_t value, size_t count);
    // The bar's fill for a pot (0 to 1; 0 without a cap).
    static float Fill(int64_t value, int64_t cap);

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& data) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Tween fill_;
};

// The main menu's pot display with its information dialog (on its own
// canvas); at `position` of the scene canvas. Nothing without a scene canvas.
TovelController* AddPotDisplay(engine::World& world, engine::Vec2 position);
// The table's pot ("Jackpot" under the money panel): opens the information
// dialog. Returns the sparkles (hidden) made over it for the table to show
// while the pot is full; nothing without such a pot.
engine::SceneObject* AddTablePot(engine::World& world);

}  // namespace Store
