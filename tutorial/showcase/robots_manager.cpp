/*
 * Drives the robot showcase by setting animator booleans and reparenting tiles. In the passing
 * chain a draw starts an animation, an event on the animated tile calls back into the manager, and
 * the manager moves the tile and, after a delay, starts the next robot. tilePickUpAnimator is
 * shared by both sequences and names the animator that SetBools acts on, so an animator must be
 * taken before booleans are set.
 */
#include "tutorial/showcase/robots_manager.hpp"

#include <spdlog/spdlog.h>

namespace Tutorial {

namespace {

engine::Handle<RobotsManager> g_instance;

}  // namespace

RobotsManager* RobotsManager::instance() { return g_instance.Get(); }

void RobotsManager::Awake() {
    // A handle whose manager is gone no longer counts, so a new manager can register after the old
    // one.
    if (g_instance && g_instance.Get() != this) {
        // One manager per scene: a second one removes itself.
        world().Destroy(*this);
        // Leaving here keeps the duplicate from taking over the instance handle.
        return;
    }
    g_instance = HandleAs<RobotsManager>();
    roboEast = roboNorth = roboWest = true;
}

void RobotsManager::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here, and must not clear the registered
    // manager's handle.
    if (g_instance.Get() == this) g_instance.Reset();
}

// Replaces the shared animator even on failure: with no area or no animator the handle becomes
// empty, and later SetBools calls do nothing.
engine::Animator* RobotsManager::TakeAnimator(engine::SceneObject* area) {
    auto* animator = area ? area->GetComponent<engine::Animator>() : nullptr;
    tilePickUpAnimator = animator ? animator->HandleAs<engine::Animator>() : engine::Handle<engine::Animator>();
    if (!animator) {
        spdlog::warn("robot showcase: no animator on {}", area ? area->name() : "an area that is gone");
        return nullptr;
    }
    animator->SetEnabled(true);
    return animator;
}

void RobotsManager::SetBools(std::initializer_list<std::string_view> names, bool value) {
    if (auto* animator = tilePickUpAnimator.Get())
        for (auto name : names) animator->SetBool(name, value);
}

void RobotsManager::MoveUnder(engine::SceneObject* object, engine::SceneObject* parent) {
    if (object && parent) object->SetParent(parent, true);
}

// ------------------------------------------------------------------ the passed tile

void RobotsManager::drawCardRoboEast() {
    auto* area = playerTileThrowArea_FRONT.Get();
    if (area && area->ChildCount() > 0) tileRef = area->children().front()->GetHandle();
    // The animator is taken and enabled before roboEast is tested, so with the flag off it is
    // enabled but no boolean is set.
    if (TakeAnimator(area) && roboEast) SetBools({"EastPlayer_PickupTile_From_South", "EastPlayer_ThrowTile"}, true);
}

void RobotsManager::placeThrownTileOfEastPlayer_FROM_SOUTH() {
    // The booleans are cleared first, while the handle still points at the animator that played
    // this leg; the delayed TakeAnimator below replaces it.
    SetBools({"EastPlayer_PickupTile_From_South", "EastPlayer_ThrowTile"}, false);
    MoveUnder(tileRef.Get(), eastPlayerThrowArea.Get());
    // The flag is read when the tile lands, so switching roboNorth off during the delay does not
    // stop north's leg.
    if (!roboNorth) return;
    InvokeAfter(2, [this] {
        if (TakeAnimator(eastPlayerThrowArea.Get()))
            SetBools({"NorthPlayer_PickupTile_From_East", "NorthPlayer_ThrowTile"}, true);
    });
}

void RobotsManager::placeThrownTileOfNORTHPlayer_FROM_EAST() {
    SetBools({"NorthPlayer_PickupTile_From_East", "NorthPlayer_ThrowTile"}, false);
    MoveUnder(tileRef.Get(), northPlayerThrowArea.Get());
    if (!roboWest) return;
    InvokeAfter(2, [this] {
        if (TakeAnimator(northPlayerThrowArea.Get()))
            SetBools({"WESTPlayer_PickupTile_From_North", "WESTPlayer_ThrowTile"}, true);
    });
}

// Last leg of the chain: nothing further is scheduled, and the tile stays under west's area.
void RobotsManager::placeThrownTileOfWESTPlayer_FROM_NORTH() {
    SetBools({"WESTPlayer_PickupTile_From_North", "WESTPlayer_ThrowTile"}, false);
    MoveUnder(tileRef.Get(), westPlayerThrowArea.Get());
}

// ------------------------------------------------------------------ east draws and throws

void RobotsManager::drawCardRoboEastT() {
    auto* area = playerTileThrowArea_FRONT.Get();
    // Takes the second child of the area. With fewer than two children the handle is emptied,
    // TakeAnimator logs a warning and no animation starts.
    eastPlayerMoveableArea = area && area->ChildCount() > 1 ? area->children()[1]->GetHandle()
                                                            : engine::Handle<engine::SceneObject>();
    if (TakeAnimator(eastPlayerMoveableArea.Get()) && roboEast)
        SetBools({"EastPlayer_PickupTile_From_South", "EastPlayer_ThrowTile"}, true);
}

// The delays are nested, so they add up: with time = 1 the pick-up starts at 1, the throw at 3 and
// the reparenting at 6. No animator is taken here; each stage uses the one held when it fires.
void RobotsManager::ExecuteAfterTime(float time) {
    InvokeAfter(time, [this] {
        SetBools({"pickUpTileFromDeckEastPlayer"}, true);
        InvokeAfter(2, [this] {
            throwCardRoboEast();
            InvokeAfter(3, [this] {
                // Disabled before the tile is moved, so the animator no longer drives it under its
                // new parent.
                if (auto* animator = tilePickUpAnimator.Get()) animator->SetEnabled(false);
                auto* deck = tileDeckArea_FRONT.Get();
                // The field counts from 1: its default 1 selects child 0, while 0 gives -1 and is
                // rejected by the range check below.
                const int index = indexOfVisibleTileOnDeck - 1;
                if (deck && index >= 0 && index < deck->ChildCount())
                    MoveUnder(deck->children()[static_cast<std::size_t>(index)].get(), eastPlayerThrowArea.Get());
            });
        });
    });
}

void RobotsManager::throwCardRoboEast() { SetBools({"throwTileEastPlayer"}, true); }

void RobotsManager::performRobotTilePickupThrowAnimation() { SetBools({"pickUpTileEastPlayer"}, true); }

// Relies on drawCardRoboEastT having set eastPlayerMoveableArea; if that handle is empty,
// MoveUnder leaves everything in place.
void RobotsManager::RoboTileThrow() {
    SetBools({"throwTileEastPlayer"}, true);
    InvokeAfter(2, [this] {
        if (auto* animator = tilePickUpAnimator.Get()) animator->SetEnabled(false);
        MoveUnder(eastPlayerMoveableArea.Get(), eastPlayerThrowArea.Get());
    });
}

// ------------------------------------------------------------------ the animated tile

void FrontTile_SouthPlayer::Awake() {
    // Operations are registered under strings, so renaming a method does not change the name
    // callers must use.
    RegisterOperation("placeAnimatedTileOnNextPlayerArea", [this] { placeAnimatedTileOnNextPlayerArea(); });
    RegisterOperation("placeAnimatedTileOnEastPlayerArea", [this] { placeAnimatedTileOnEastPlayerArea(); });
    RegisterOperation("placeAnimatedTileOnNorthPlayerArea", [this] { placeAnimatedTileOnNorthPlayerArea(); });
    RegisterOperation("placeAnimatedTileOnWestPlayerArea", [this] { placeAnimatedTileOnWestPlayerArea(); });
}

void FrontTile_SouthPlayer::placeAnimatedTileOnNextPlayerArea() {
    if (auto* m = RobotsManager::instance()) m->placeThrownTileOfEastPlayer_FROM_SOUTH();
}
// Has the same effect as the next-player event above: both finish east's leg.
void FrontTile_SouthPlayer::placeAnimatedTileOnEastPlayerArea() {
    if (auto* m = RobotsManager::instance()) m->placeThrownTileOfEastPlayer_FROM_SOUTH();
}
void FrontTile_SouthPlayer::placeAnimatedTileOnNorthPlayerArea() {
    if (auto* m = RobotsManager::instance()) m->placeThrownTileOfNORTHPlayer_FROM_EAST();
}
void FrontTile_SouthPlayer::placeAnimatedTileOnWestPlayerArea() {
    if (auto* m = RobotsManager::instance()) m->placeThrownTileOfWESTPlayer_FROM_NORTH();
}

}  // namespace Tutorial
