/*
 * Builds the robot showcase in code: it registers three throw animations, lays out the areas,
 * tiles and deck on a canvas, and binds them to a RobotsManager. Each throw moves the tile by the
 * distance between two area centres, and its closing event has the tile handed on to the next
 * area, where the next controller finds it by the same name. The controllers are registered before
 * the areas that ask for them by name.
 */
#include "tutorial/showcase/showcase_scene.hpp"

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/tiles/tile_object.hpp"

namespace Tutorial {

namespace {

// The centres of the four areas. The throws are computed from these same values, so moving an area
// here moves the landing point of its throws too.
constexpr engine::Vec2 kFront{0, -330};
constexpr engine::Vec2 kEast{720, 0};
constexpr engine::Vec2 kNorth{0, 330};
constexpr engine::Vec2 kWest{-720, 0};
constexpr float kThrowSeconds = 1.2f;

// One robot's pick-up and throw: the tile, a child of the area the animator
// is on, glides by `delta` and the throw's end calls `event` on the area.
void RegisterThrow(const std::string& name, engine::Vec2 delta, const char* pickUp, const char* thrown,
                   const char* event) {
    engine::AnimatorController c;
    c.name = name;
    c.defaultState = "Idle";
    // Both booleans start false, so an animator that is switched on rests in Idle until the
    // manager sets them.
    c.bools = {{pickUp, false}, {thrown, false}};
    engine::AnimState idle;
    idle.name = "Idle";
    idle.loop = true;
    engine::AnimState move;
    move.name = "Throw";
    // With 1.2 s the tile lands at 0.96 s, and its tilt peaks at 12 halfway there, at 0.48 s,
    // before it comes back to 0.
    move.duration = kThrowSeconds;
    // The tile lands a little before the throw's end, so that it lies in
    // place when the end's event hands it to the next area.
    const float land = kThrowSeconds * 0.8f;
    // The tracks find the tile by name below the animator's object and start from 0, the area's
    // centre. Renaming the tile without changing the tracks would leave it lying still.
    move.tracks = {
        {kShowcaseTile, engine::AnimProperty::AnchoredPositionX, {{0, 0}, {land, delta.x}}},
        {kShowcaseTile, engine::AnimProperty::AnchoredPositionY, {{0, 0}, {land, delta.y}}},
        {kShowcaseTile, engine::AnimProperty::RotationZ, {{0, 0}, {land / 2, 12}, {land, 0}}},
    };
    // The event's name must match an operation of FrontTile_SouthPlayer, the component that Area
    // puts beside the animator.
    move.events = {{0.99f, event}};
    c.states = {idle, move};
    engine::AnimTransition go;
    go.from = "Idle";
    go.to = "Throw";
    go.conditions = {{engine::AnimCondition::Mode::IfTrue, pickUp}, {engine::AnimCondition::Mode::IfTrue, thrown}};
    engine::AnimTransition back;
    back.from = "Throw";
    back.to = "Idle";
    // Clearing the throw boolean is enough to return to Idle; the pick-up boolean may still be
    // set.
    back.conditions = {{engine::AnimCondition::Mode::IfFalse, thrown}};
    c.transitions = {go, back};
    engine::animator_controllers::Register(std::move(c));
}

// A null controller marks the end of the road: the west area gets neither an animator nor the
// component that receives events, since nothing is thrown on from there.
engine::SceneObject& Area(engine::SceneObject& root, const char* name, engine::Vec2 at, const char* controller) {
    auto& image = engine::ui::CreatePanel(root, name, "panel_dark", {170, 190}, at);
    auto& area = image.sceneObject();
    if (controller) {
        auto& animator = area.AddComponent<engine::Animator>();
        animator.SetController(controller);
        animator.SetEnabled(false);
        area.AddComponent<FrontTile_SouthPlayer>();
    }
    return area;
}

Game::TileObject& Tile(engine::SceneObject& parent, const char* name, TileType type, int number) {
    auto& tile = Game::CreateTileObject(parent, name);
    tile.InitTile(static_cast<int>(type), number, 0);
    tile.sceneObject().GetComponent<engine::RectTransform>()->SetSizeDelta(
        {static_cast<float>(Game::TileObject::TILE_WIDTH), static_cast<float>(Game::TileObject::TILE_HEIGHT)});
    return tile;
}

}  // namespace

RobotsManager& BuildRobotShowcase(engine::World& world) {
    // East's throw goes from (0, -330) to (720, 0), so its delta is (720, 330); north's is (-720,
    // 330) and west's (-720, -330).
    RegisterThrow("ShowcaseEast", {kEast.x - kFront.x, kEast.y - kFront.y}, "EastPlayer_PickupTile_From_South",
                  "EastPlayer_ThrowTile", "placeAnimatedTileOnEastPlayerArea");
    RegisterThrow("ShowcaseNorth", {kNorth.x - kEast.x, kNorth.y - kEast.y}, "NorthPlayer_PickupTile_From_East",
                  "NorthPlayer_ThrowTile", "placeAnimatedTileOnNorthPlayerArea");
    RegisterThrow("ShowcaseWest", {kWest.x - kNorth.x, kWest.y - kNorth.y}, "WESTPlayer_PickupTile_From_North",
                  "WESTPlayer_ThrowTile", "placeAnimatedTileOnWestPlayerArea");

    auto& canvas = engine::ui::CreateCanvas(world, "RobotShowcaseCanvas", 0);
    auto& root = canvas.sceneObject();
    auto& felt = engine::ui::CreateImage(root, "Felt", "white", {1920, 1080}, {0, 0}, engine::Color::FromRgba8(22, 92, 58));
    // Anchors at opposite corners with a zero size delta make the felt fill its parent, in place
    // of the fixed 1920 by 1080 it was created with.
    felt.rectTransform().SetAnchors({0, 0}, {1, 1});
    felt.rectTransform().SetSizeDelta({0, 0});

    auto& front = Area(root, kShowcaseFront, kFront, "ShowcaseEast");
    Tile(front, kShowcaseTile, TileType::YELLOW, 5);
    engine::ui::CreateRect(front, "EastMoveable", {98, 132}, {0, 0});
    auto& east = Area(root, kShowcaseEast, kEast, "ShowcaseNorth");
    auto& north = Area(root, kShowcaseNorth, kNorth, "ShowcaseWest");
    auto& west = Area(root, kShowcaseWest, kWest, nullptr);
    auto& deck = engine::ui::CreateRect(root, "TileDeckArea_FRONT", {400, 140}, {0, 0});
    Tile(deck, "DeckTile0", TileType::BLUE, 1).sceneObject().GetComponent<engine::RectTransform>()->SetAnchoredPosition({-110, 0});
    Tile(deck, "DeckTile1", TileType::RED, 7).sceneObject().GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, 0});
    Tile(deck, "DeckTile2", TileType::BLACK, 12).sceneObject().GetComponent<engine::RectTransform>()->SetAnchoredPosition({110, 0});

    auto& manager = world.CreateObject("RobotsManager").AddComponent<RobotsManager>();
    manager.playerTileThrowArea_FRONT = front.GetHandle();
    manager.eastPlayerThrowArea = east.GetHandle();
    manager.northPlayerThrowArea = north.GetHandle();
    manager.westPlayerThrowArea = west.GetHandle();
    manager.tileDeckArea_FRONT = deck.GetHandle();
    // The position counts from one, so 2 stands for DeckTile1, the red 7 in the middle of the
    // deck.
    manager.indexOfVisibleTileOnDeck = 2;
    return manager;
}

}  // namespace Tutorial
