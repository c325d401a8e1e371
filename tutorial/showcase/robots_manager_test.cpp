/*
 * Drives RobotsManager in a small world on a manual clock, so that its delays pass by stepping and
 * not by waiting. The fixture builds the throw areas, one tile to pass and a deck of three, binds
 * them to the manager and steps once before a test begins. The tests then call the manager's
 * methods, and the tile's placing methods in the role of the animation events. They judge the
 * outcome by the animators' booleans and by which area is the tile's parent.
 */
#include "tutorial/showcase/robots_manager.hpp"

#include <gtest/gtest.h>

#include "engine/time/clock.hpp"

namespace {

using namespace Tutorial;

class ShowcaseTest : public ::testing::Test {
public:
    // Members are initialised in the order they are declared: the world comes first because Area
    // creates objects in it, and front comes before the two objects parented to it.
    engine::World world{std::make_shared<engine::ManualClock>()};
    engine::SceneObject& front = Area("PlayerTileThrowArea_FRONT");
    engine::SceneObject& tile = world.CreateObject("Tile", &front);
    engine::SceneObject& eastMovable = Area("EastMoveable", &front);
    engine::SceneObject& east = Area("EastThrowArea");
    engine::SceneObject& north = Area("NorthThrowArea");
    engine::SceneObject& west = Area("WestThrowArea");
    engine::SceneObject& deck = world.CreateObject("TileDeckArea_FRONT");
    RobotsManager* manager = nullptr;

    engine::SceneObject& Area(const char* name, engine::SceneObject* parent = nullptr) {
        auto& o = world.CreateObject(name, parent);
        // The animators start disabled, so a later enabled() that is true can be put down to the
        // manager. They get no controller here, which is why the tests call the end-of-throw
        // methods themselves.
        o.AddComponent<engine::Animator>().SetEnabled(false);
        return o;
    }
    void SetUp() override {
        tile.AddComponent<FrontTile_SouthPlayer>();
        for (int i = 0; i < 3; ++i) world.CreateObject("DeckTile" + std::to_string(i), &deck);
        manager = &world.CreateObject("RobotsManager").AddComponent<RobotsManager>();
        // The references are bound after AddComponent but before the Step(0) below, so that the
        // first step already finds them set.
        manager->playerTileThrowArea_FRONT = front.GetHandle();
        manager->eastPlayerThrowArea = east.GetHandle();
        manager->northPlayerThrowArea = north.GetHandle();
        manager->westPlayerThrowArea = west.GetHandle();
        manager->tileDeckArea_FRONT = deck.GetHandle();
        manager->indexOfVisibleTileOnDeck = 2;
        world.Step(0);
    }
    engine::Animator& Anim(engine::SceneObject& o) { return *o.GetComponent<engine::Animator>(); }
    // Steps by half seconds, rounding up: 1.5 gives three steps (t = 0, 0.5, 1), and 1.2 would
    // give three as well.
    void Seconds(float s) {
        for (float t = 0; t < s; t += 0.5f) world.Step(0.5f);
    }
};

TEST_F(ShowcaseTest, TheTileTravelsFromEastToNorthToWestByTheAnimationEvents) {
    EXPECT_EQ(RobotsManager::instance(), manager);
    EXPECT_TRUE(manager->roboEast && manager->roboNorth && manager->roboWest);
    manager->drawCardRoboEast();
    EXPECT_TRUE(Anim(front).enabled());
    EXPECT_TRUE(Anim(front).GetBool("EastPlayer_PickupTile_From_South"));
    EXPECT_TRUE(Anim(front).GetBool("EastPlayer_ThrowTile"));

    // East's throw ends: the tile's event.
    tile.GetComponent<FrontTile_SouthPlayer>()->CallOperation("placeAnimatedTileOnEastPlayerArea");
    EXPECT_FALSE(Anim(front).GetBool("EastPlayer_ThrowTile"));
    EXPECT_EQ(tile.parent(), &east);
    // Checks at 1.5 s and at 2.5 s bracket the pause between the tile's landing and the next
    // robot's move.
    Seconds(1.5f);
    EXPECT_FALSE(Anim(east).GetBool("NorthPlayer_ThrowTile"));
    Seconds(1);
    EXPECT_TRUE(Anim(east).enabled());
    EXPECT_TRUE(Anim(east).GetBool("NorthPlayer_PickupTile_From_East"));

    tile.GetComponent<FrontTile_SouthPlayer>()->placeAnimatedTileOnNorthPlayerArea();
    EXPECT_EQ(tile.parent(), &north);
    Seconds(2.5f);
    EXPECT_TRUE(Anim(north).GetBool("WESTPlayer_ThrowTile"));
    tile.GetComponent<FrontTile_SouthPlayer>()->placeAnimatedTileOnWestPlayerArea();
    EXPECT_EQ(tile.parent(), &west);
    EXPECT_FALSE(Anim(north).GetBool("WESTPlayer_ThrowTile"));
}

TEST_F(ShowcaseTest, WithoutNorthTheTileStopsAtEast) {
    manager->roboNorth = false;
    manager->drawCardRoboEast();
    manager->placeThrownTileOfEastPlayer_FROM_SOUTH();
    // Longer than the 2.5 s by which east's animator runs in the test above, so a hand-over that
    // still took place would be seen.
    Seconds(3);
    EXPECT_FALSE(Anim(east).enabled());
    EXPECT_EQ(tile.parent(), &east);
}

TEST_F(ShowcaseTest, EastDrawsFromTheDeckAndThrowsOnItsTimes) {
    manager->drawCardRoboEastT();
    EXPECT_TRUE(Anim(eastMovable).enabled());
    // The steps below add up: the pick-up is set by 1 s, the throw by 3 s, and the animator is off
    // again by 6 s.
    manager->ExecuteAfterTime(1);
    Seconds(1);
    EXPECT_TRUE(Anim(eastMovable).GetBool("pickUpTileFromDeckEastPlayer"));
    EXPECT_FALSE(Anim(eastMovable).GetBool("throwTileEastPlayer"));
    Seconds(2);
    EXPECT_TRUE(Anim(eastMovable).GetBool("throwTileEastPlayer"));
    Seconds(3);
    EXPECT_FALSE(Anim(eastMovable).enabled());
    // The second deck tile (indexOfVisibleTileOnDeck 2) lies on east's pile.
    EXPECT_EQ(east.ChildCount(), 1);
    EXPECT_EQ(east.children().front()->name(), "DeckTile1");

    manager->RoboTileThrow();
    Seconds(2);
    EXPECT_EQ(eastMovable.parent(), &east);
}

TEST_F(ShowcaseTest, ASecondManagerRemovesItselfAndTheFirstStays) {
    // Kept as a handle, not a reference, because the component is expected to be gone after the
    // next step and the handle can then be tested.
    auto second = world.CreateObject("RobotsManager2").AddComponent<RobotsManager>().HandleAs<RobotsManager>();
    world.Step(0);
    EXPECT_FALSE(second);
    EXPECT_EQ(RobotsManager::instance(), manager);
}

TEST_F(ShowcaseTest, AreasThatAreGoneAreSkipped) {
    // The tile and the movable part are children of front, so neither is touched after this; the
    // last check reads east, which has no parent.
    world.Destroy(front);
    world.Step(0);
    manager->drawCardRoboEast();
    manager->drawCardRoboEastT();
    manager->placeThrownTileOfEastPlayer_FROM_SOUTH();
    manager->ExecuteAfterTime(0);
    Seconds(6);
    EXPECT_EQ(east.ChildCount(), 1);  // the deck's tile still arrives
}

}  // namespace
