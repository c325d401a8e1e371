#pragma once
// Tile moves that must be able to end at once: the timed moves of tiles
// into slots, back to where a drag began and onto piles, and the
// follow-glides of tiles that fly to a pile (each frame a share of the way,
// the share being the frame time times a rate, at most the whole way).
//
// When the application comes back from the background, the table finishes
// every move in flight (FinishAll) before the next frame's input is taken,
// so that no tile is caught half-way under the user's finger.

#include <functional>
#include <vector>

#include "engine/scene/world.hpp"
#include "engine/tween/tween.hpp"

namespace Game {

class TileGlide final : public engine::Component {
public:
    // The share of the remaining way a glide covers in a frame of `dt`
    // seconds: dt x rate, never more than the whole way (a long frame after
    // a pause must not carry a tile past its target).
    static float FollowFactor(float dt, float rate) {
        const float f = dt * rate;
        return f < 0 ? 0 : (f > 1 ? 1 : f);
    }

    // Remembers a timed move so that FinishAll can complete it; gives it back.
    static engine::Tween Track(engine::World& world, engine::Tween move);
    // Starts (or restarts) a follow-glide of `tile` towards `target`; when it
    // arrives (within half a unit) `onArrive` runs once and the glide ends.
    static TileGlide& Follow(engine::SceneObject& tile, engine::SceneObject& target, float rate,
                             std::function<void()> onArrive = {});
    // Completes every tracked move and lands every follow-glide now.
    static void FinishAll(engine::World& world);
    // Moves still in flight (tracked moves and follow-glides).
    static size_t InFlight(engine::World& world);

    engine::Handle<engine::SceneObject> target;
    float rate = 20;
    std::function<void()> onArrive;

    // Lands the tile on its target now.
    void Finish();
    bool Active() const { return active_; }

protected:
    void Update() override;

private:
    bool active_ = false;
};

}  // namespace Game
