#pragma once
// Removes its own object a fixed time after it first runs, so that an
// overlay carrying it (the full-screen loading overlay) cannot stay up for
// ever. Timed on the frame clock (unscaled): a change of the device clock
// neither keeps the overlay up nor takes it down early.

#include "engine/scene/world.hpp"

class Loading : public engine::Component {
public:
    static constexpr const char* kTemplate = "Loading";

    double timeout = 4;      // seconds
    double startTime = -1;   // unscaled frame time when it first ran

protected:
    void Start() override;
    void Update() override;
};
