#pragma once
// The robot discard showcase: by animation alone it shows how a discarded
// tile travels round the table (east picks up the player's tile and throws
// it, north picks it up from east, west from north), and how east draws from
// the deck and throws. It changes no game state and sends nothing; its
// operations are the scene's entry points (animation events on the animated
// tile, the scene's controls). The animator graphs with the booleans named
// below belong to the scene.

#include <string_view>

#include "engine/anim/animator.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"

namespace Tutorial {

class RobotsManager : public engine::Component {
public:
    // The first live manager.
    static RobotsManager* instance();

    bool roboEast = false;
    bool roboNorth = false;
    bool roboWest = false;
    engine::Handle<engine::SceneObject> playerTileThrowArea_FRONT;
    engine::Handle<engine::SceneObject> eastPlayerThrowArea;
    engine::Handle<engine::SceneObject> northPlayerThrowArea;
    engine::Handle<engine::SceneObject> westPlayerThrowArea;
    engine::Handle<engine::SceneObject> tileDeckArea_FRONT;
    int indexOfVisibleTileOnDeck = 1;  // 1 + the index of the deck tile east throws
    engine::Handle<engine::Animator> tilePickUpAnimator;
    engine::Handle<engine::SceneObject> tileRef;  // the tile passed from seat to seat
    engine::Handle<engine::SceneObject> eastPlayerMoveableArea;

    // The tile passed from seat to seat.
    void drawCardRoboEast();
    void placeThrownTileOfEastPlayer_FROM_SOUTH();
    void placeThrownTileOfNORTHPlayer_FROM_EAST();
    void placeThrownTileOfWESTPlayer_FROM_NORTH();
    // East draws from the deck and throws.
    void drawCardRoboEastT();
    void ExecuteAfterTime(float time);
    void throwCardRoboEast();
    void performRobotTilePickupThrowAnimation();
    void RoboTileThrow();
    // Kept for the scene's bindings; they do nothing.
    void drawCardRoboNorth() {}
    void drawCardRoboWest() {}
    void updateTileToBeAnimated(engine::SceneObject*) {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Takes and enables the animator of `area`; nullptr when it has none.
    engine::Animator* TakeAnimator(engine::SceneObject* area);
    void SetBools(std::initializer_list<std::string_view> names, bool value);
    static void MoveUnder(engine::SceneObject* object, engine::SceneObject* parent);
};

// On the animated tile: its animation events forward to the manager.
class FrontTile_SouthPlayer : public engine::Component {
public:
    void placeAnimatedTileOnNextPlayerArea();
    void placeAnimatedTileOnEastPlayerArea();
    void placeAnimatedTileOnNorthPlayerArea();
    void placeAnimatedTileOnWestPlayerArea();

protected:
    void Awake() override;
};

}  // namespace Tutorial
