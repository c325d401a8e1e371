#pragma once
// What the rack and the drop rules read of the tutorial while the facade is
// in tutorial mode: the current step, whether the step accepts an action,
// and the tutorial table's mode (its local game server's). The tutorial
// installs its implementation; without one the step is None and nothing is
// accepted.

#include <memory>
#include <optional>

#include "core/net/records/records.hpp"

namespace Game {

class TutorialSteps {
public:
    // The tutorial's steps (None, then STEP_1 to STEP_16).
    enum Step : int { None = 0, STEP_1 = 1, STEP_2, STEP_3, STEP_4, STEP_5, STEP_6, STEP_7, STEP_8, STEP_9, STEP_10,
                      STEP_11, STEP_12, STEP_13, STEP_14, STEP_15, STEP_16 };
    // The actions the rack reports.
    enum Action : int { HAND_OUT_ADDITIONALS_BUTTON = 6, PLACE_SERIAL = 7 };

    virtual ~TutorialSteps() = default;
    virtual int step() const { return None; }
    virtual bool checkNext(Action) { return false; }
    // The table mode of the tutorial table, when it has one.
    virtual std::optional<Records::TableModeResponse> TableMode() const { return std::nullopt; }

    static void Install(std::shared_ptr<TutorialSteps> steps);
    static TutorialSteps& Get();
};

}  // namespace Game
