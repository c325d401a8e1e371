/*
 * Keeps two lists per world, timed tweens and follow-glides, so that moves in flight can be ended
 * in one call. Track and Follow drop finished entries and then add their own. Update carries a
 * glide towards its target frame by frame and hands over to Finish once it is near; FinishAll
 * empties both lists and calls the same Finish.
 */
#include "table/tiles/tile_glide.hpp"

#include <algorithm>

#include "engine/math/vec.hpp"

namespace Game {

namespace {

// The moves in flight of one world.
class TileMoves final : public engine::Service {
public:
    explicit TileMoves(engine::World&) {}
    std::vector<engine::Tween> tweens;
    std::vector<engine::Handle<TileGlide>> glides;

    void Prune() {
        std::erase_if(tweens, [](const engine::Tween& t) { return !t.IsActive(); });
        std::erase_if(glides, [](const engine::Handle<TileGlide>& g) { return !g.Get() || !g->Active(); });
    }
};

}  // namespace

engine::Tween TileGlide::Track(engine::World& world, engine::Tween move) {
    auto& moves = world.Service<TileMoves>();
    moves.Prune();
    moves.tweens.push_back(move);
    return move;
}

TileGlide& TileGlide::Follow(engine::SceneObject& tile, engine::SceneObject& target, float rate,
                             std::function<void()> onArrive) {
    TileGlide* glide = tile.GetComponent<TileGlide>();
    // A tile keeps one glide component: following again replaces target, rate and callback, and
    // the earlier callback is dropped without running.
    if (!glide) glide = &tile.AddComponent<TileGlide>();
    glide->target = target.GetHandle();
    glide->rate = rate;
    glide->onArrive = std::move(onArrive);
    glide->active_ = true;
    auto& moves = tile.world().Service<TileMoves>();
    moves.Prune();
    moves.glides.push_back(glide->HandleAs<TileGlide>());
    return *glide;
}

void TileGlide::FinishAll(engine::World& world) {
    auto* moves = world.FindService<TileMoves>();
    if (!moves) return;
    // Completing a move may start another (a placement's end); finish those too.
    for (int round = 0; round < 4; ++round) {
        // The lists are moved out first because a completed move may call Track or Follow, which
        // change the member vectors during the loop. What they add is taken in the next round, and
        // four rounds bound a chain that keeps starting moves.
        auto tweens = std::move(moves->tweens);
        auto glides = std::move(moves->glides);
        moves->tweens.clear();
        moves->glides.clear();
        if (tweens.empty() && glides.empty()) break;
        for (auto& t : tweens)
            if (t.IsActive()) t.Complete();
        for (auto& g : glides)
            if (auto* glide = g.Get()) glide->Finish();
    }
}

size_t TileGlide::InFlight(engine::World& world) {
    auto* moves = world.FindService<TileMoves>();
    if (!moves) return 0;
    moves->Prune();
    return moves->tweens.size() + moves->glides.size();
}

void TileGlide::Finish() {
    // A restarted glide can stand in the list twice; this check keeps the second call from landing
    // it again.
    if (!active_) return;
    // Cleared before the callback, so that a Follow started from it stays active.
    active_ = false;
    if (auto* t = target.Get()) sceneObject().SetPosition(t->position());
    if (auto done = std::move(onArrive)) done();
}

void TileGlide::Update() {
    if (!active_) return;
    engine::SceneObject* t = target.Get();
    if (!t) {
        // With the target gone the glide stops where it is and onArrive does not run.
        active_ = false;
        return;
    }
    const engine::Vec3 from = sceneObject().position();
    const engine::Vec3 to = t->position();
    // At rate 20 and 1/60 s a frame the share is 1/3: 90 units to go become 60, then 40.
    const float f = FollowFactor(world().time().deltaTime, rate);
    const engine::Vec3 next{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, from.z + (to.z - from.z) * f};
    sceneObject().SetPosition(next);
    const float dx = to.x - next.x, dy = to.y - next.y;
    // 0.25 is half a unit squared; z does not count towards arrival.
    if (dx * dx + dy * dy <= 0.25f) Finish();
}

}  // namespace Game
