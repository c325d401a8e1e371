// The robot discard showcase, rendered: the tile goes from the player's
// throw area to east, north and west, frame by frame on the manual clock.
// The pictures go to the test's temporary folder.
#include <gtest/gtest.h>

#include "engine/sdl/sdl_app.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tutorial/showcase/showcase_scene.hpp"

namespace {

using namespace Tutorial;

TEST(RobotShowcaseScreens, TheTilePassesFromSeatToSeat) {
    engine::World world(std::make_shared<engine::ManualClock>());
    RobotsManager& manager = BuildRobotShowcase(world);
    world.Step(0);
    auto* tile = world.Find(kShowcaseTile);
    ASSERT_NE(tile, nullptr);
    auto where = [&] { return tile->parent() ? tile->parent()->name() : std::string(); };
    int shot = 0;
    std::vector<std::string> seen;
    auto frames = [&](float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f) world.Step(0.1f);
        const std::string path = ::testing::TempDir() + "robot_showcase_" + std::to_string(shot++) + ".png";
        EXPECT_TRUE(engine::sdl::RenderToPng(world, path, 960, 540)) << path;
        seen.push_back(where());
    };
    frames(0.1f);
    manager.drawCardRoboEast();
    frames(0.6f);  // east picks it up and throws
    frames(0.8f);  // on east's pile
    frames(2.6f);  // north picks it up and throws
    frames(0.8f);  // on north's pile
    frames(2.7f);  // west picks it up and throws
    frames(0.8f);  // on west's pile
    EXPECT_EQ(seen, (std::vector<std::string>{kShowcaseFront, kShowcaseFront, kShowcaseEast, kShowcaseEast, kShowcaseNorth,
                                              kShowcaseNorth, kShowcaseWest}));
    // The tile lies where the last throw put it: on west's area.
    const auto local = tile->GetComponent<engine::RectTransform>()->anchoredPosition();
    EXPECT_NEAR(local.x, 0, 1);
    EXPECT_NEAR(local.y, 0, 1);
}

}  // namespace
