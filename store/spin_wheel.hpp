#pragma once
// The reward wheel. Its slices, labels, picture, layout and outcome come
// from the REST API ("/api/spinwheelreward"): the server has picked the
// winning slice before the wheel turns. The client builds the wheel (border
// dots and slice labels, clockwise from the top), lets the player swipe it
// once, spins it for 6 s so that the winning slice stops under the pointer
// at the top, and then lights that slice. Nothing is credited and nothing
// is sent after the spin: the server has already booked the reward.
//
// A wheel that cannot be spun as sent (no slices, a slice that is not
// readable, slice widths that do not fit on a wheel, a winning index outside
// the slices) is not built: the screen shows an error line instead.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"
#include "engine/util/random.hpp"

namespace Store {

// The REST answer of the wheel.
struct SpinWheelRewards {
    struct rewardItems {
        std::string id;
        std::string reward;  // the slice's label (a number sent as one is written in full)
        int angle = 0;       // the slice's width in degrees
        bool readable = true;  // false: a field of the slice had a type or value no wheel can show
    };
    struct WheelElementPosition {
        float posX = 0, posY = 0;
    };
    struct WheelElementSize {
        float width = 0, height = 0;
    };

    bool active = false;
    std::vector<rewardItems> rewards;
    int result = -1;
    // Radii of the border dots, the labels and the outer shine; absent keys
    // keep these defaults of the screen's template.
    int distanceFromDot = 236;
    int distanceFromText = 165;
    int distanceFromShineAnim = 250;
    float shineLength = 0;
    bool animSetActive = false;
    std::string wheelImageUrl;
    std::optional<WheelElementPosition> wheelPosition;
    std::optional<WheelElementSize> wheelSize;

    // Reads an answer; nothing when the body is not a JSON object. A key of
    // the wrong type reads as absent.
    static std::optional<SpinWheelRewards> Parse(std::string_view body);
    // Why this wheel cannot be spun; empty when it can.
    std::string Fault() const;
};

class SpinWheelReward : public engine::Component {
public:
    // Builds one copy of a template under `parent` (dot, label or effect).
    using Template = std::function<engine::SceneObject&(engine::SceneObject& parent)>;
    static constexpr float kSpinSeconds = 6;
    static constexpr float kSwipePixels = 100;
    static constexpr float kDotSeconds = 2;
    static constexpr const char* kErrorKey = "spinWheel_error";
    static constexpr const char* kErrorText = "Çark şu an çevrilemiyor.";

    // Settings.
    engine::Handle<engine::SceneObject> Wheel;  // its parent is the wheel's container
    Template SpinWheelKnob, SpinWheelRewardText;
    Template particleObjectShineCircle, particleObjectShineCircleOut, particleObjectShineEdge;
    engine::Handle<engine::Button> SpinButton;  // bound by the screen, not driven here
    engine::Handle<engine::Label> errorText;    // on a plate (its parent), shown for a wheel that cannot be spun
    std::vector<engine::Handle<engine::SceneObject>> spinControls;  // the pointer and button, hidden with the error
    engine::Random* random = nullptr;            // the shared source when unset

    // State.
    std::optional<SpinWheelRewards> activeRewards;
    std::vector<int> angleArray;
    std::vector<engine::Handle<engine::SceneObject>> knobArray;
    std::vector<engine::Handle<engine::SceneObject>> effects;  // the shine effects made after the spin
    engine::Vec2 pressPosition{0, 0}, swipeVector{0, 0};
    bool swipe = false;
    bool time = false;
    float timeLeft = kDotSeconds;
    int knobAnimInt = 1;
    bool built = false;
    bool spinning = false;
    bool stopped = false;

    // Bound in the scene: starts the dot chase; closes nothing.
    void Dismiss() { time = true; }
    void CoinAnimation() {}
    // Spins to the server's slice (once per fetch); a wheel that is not
    // built, or already spun, stays as it is.
    void Spin(int direction);

    // The z angle the wheel turns to for slice `r` of `angles`, with the
    // random offset c and turn count d (whole-number halves and thirds cut
    // toward zero, as the slices are whole degrees).
    static int TargetAngle(const std::vector<int>& angles, int r, int direction, int c, int d);
    // The range [low, high) of the random offset for a slice of width A.
    static std::pair<int, int> OffsetRange(int sliceAngle) { return {sliceAngle / -3, sliceAngle / 3}; }
    // The spin direction of a swipe (0: none), from where it was pressed
    // against the wheel's screen x.
    static int SwipeDirection(engine::Vec2 press, engine::Vec2 release, float wheelScreenX);

    // Reads a fetch answer (also for tests that hand one in directly).
    void OnRewards(const SpinWheelRewards& rewards);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine Fetch();
    engine::Routine LoadPicture(std::string url);
    void PlaceWheel();
    void BuildWheel();
    void ShowError(const std::string& why);
    void ShowEffects(int r, int rightAngle, int leftAngle);
    engine::Random& Rng() { return random ? *random : engine::Random::Shared(); }
    engine::Tween spin_;
};

// The wheel's screen (hidden until an active wheel arrives) on its own
// canvas of the main menu: the wheel and its pointer, the spin button and a
// close button. Its component fetches the wheel when it starts.
SpinWheelReward& AddSpinWheel(engine::World& world);

}  // namespace Store
