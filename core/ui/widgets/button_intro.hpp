#pragma once
// Moves its object onto the scene's dialog canvas when it first runs, so
// that it draws above the rest of the screen.

#include "engine/scene/world.hpp"

class ButtonIntro : public engine::Component {
protected:
    void Start() override;
};
