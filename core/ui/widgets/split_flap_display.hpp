#pragma once
// The rolling chip counter: one falling digit per decimal digit, with a gap
// between groups of three, that rolls each digit forward to its new value
// from right to left; the change then drops in on the chip-change banner
// (MoneyAnimatedText).
//
// A roll started while an older one is still running cancels the older one
// (whose change still reaches the banner) and works from the digits as they
// are; a roll never looks past the end of the digit list. A negative amount
// is shown as 0 (chip counts are never below zero; such a value is logged).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/label.hpp"

// One digit: two number labels inside a mask, the incoming one a step above
// the shown one. Each step slides both down by one step in 0.1 s.
class FallingDigit : public engine::Component {
public:
    // Step distance: 40 units at the table, 18 in every other scene.
    static constexpr float kTableStep = 40;
    static constexpr float kMenuStep = 18;
    static constexpr float kStepSeconds = 0.1f;
    static float StepDistance(const engine::World& world);
    static int Next(int number) { return (number + 1) % 10; }

    engine::Handle<engine::Label> showingNumberText;
    engine::Handle<engine::Label> incomingNumberText;
    int currentNumber = 0;
    int currentDestNumber = 1;
    int destinationNumber = 0;
    bool isRotating = false;

    // Writes `number` into the incoming label and makes it the destination;
    // a number outside 0 to 9 is refused with a log line (false).
    bool SetDestinationNumber(int number);
    // Starts stepping towards the destination unless already there or moving.
    void UpdatePanel();

protected:
    void Start() override;

private:
    void SetLabel(const engine::Handle<engine::Label>& label, int number) const;
    void StepEnded();
};

class SplitFlapDisplay : public engine::Component {
public:
    enum class DisplayType { KQ = 1, CLOCK = 2, SCORE = 3 };
    static constexpr const char* kGapTag = "s";
    static constexpr const char* kDigitTemplate = "DigitContainer";
    static constexpr const char* kGapTemplate = "SplitFlapSpacingNew";

    // The digits, most significant first.
    std::vector<engine::Handle<FallingDigit>> digitList;
    std::optional<DisplayType> type;

    // Decimal digits of a chip amount, most significant first; a negative
    // amount gives {0}.
    static std::vector<int> DigitsOf(int64_t value);
    // Whether a gap follows the digit at `index` of `count` (1234567 reads
    // 1 234 567).
    static bool GapAfter(int index, int count) {
        const int rest = count - 1 - index;
        return rest > 0 && rest % 3 == 0;
    }

    // Records the kind; a KQ counter gets its digits and gaps for `currentData`.
    void CreateDisplay(DisplayType displayType, int64_t currentData);
    // Rolls the counter to `data`, then queues `difference` on the banner
    // when it is not 0. A hidden counter does not roll; the banner still
    // gets the change. Gives the roll (empty when it did not start).
    engine::RoutineHandle UpdateKQ(int64_t data, int64_t difference, float delay);

    // The row as it reads now: the digits' shown numbers with a space for
    // each gap ("1 250").
    std::string Shown() const;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine Roll(int64_t data, int64_t difference, float delay);
    FallingDigit* MakeDigit(int number, bool atFront);
    void MakeGap(bool atFront);
    // The first child that is not on its way out.
    engine::SceneObject* FirstLiveChild() const;
    void DropLeadingGaps();
    static void QueueOnBanner(int64_t difference);

    engine::RoutineHandle roll_;
    int64_t rollDifference_ = 0;  // the running roll's change, until it reaches the banner
};
