// What the client draws, end to end: the table mid-hand of the scripted
// online session (tests/whole_hand_session.hpp, on the loopback fakes),
// drawn in software at 1920x1080 frame by frame while the player carries a
// tile from the rack over east's board, which grows under it, holds it
// there and carries it back. The renderer draws only what changed; every
// frame is the one drawn whole, pixel for pixel, and the growing board
// paints its pictures a few times, not at every size it passes through.

#include <memory>

#include <gtest/gtest.h>

#include "engine/input/input_system.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/boards/hand_out_table.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_object.hpp"
#include "tests/drawn_frames.hpp"
#include "tests/e2e_fixture.hpp"
#include "tests/whole_hand_session.hpp"

namespace {

namespace wh = okeytest::whole_hand;
using Network::Commands;

TEST(DrawingE2E, TheTableIsDrawnFrameByFrameAsItIsWholeWhileATileIsCarriedOverABoard) {
    engine::sdl::InstallFontsAndImages();
    wh::Session session(wh::Script(), okeytest::FreshTestFolder());
    ASSERT_TRUE(session.Start()) << session.error();
    // Mid-hand: the user has opened, added to its run and taken east's okey.
    ASSERT_TRUE(session.PlayThrough(Commands::ADD_CARD) && session.PlayThrough(Commands::ADD_CARD)) << session.error();
    session.Frames(wh::Session::kSettleFrames);
    engine::World& world = session.world();
    // A frame of the table at rest draws little more than its running
    // clocks (the turn's time bar).
    constexpr int64_t kStill = 1920 * 1080 / 100;

    okeytest::SoftwarePicture drawn, whole;
    ASSERT_TRUE(drawn.ok() && whole.ok());
    int frame = 0;
    auto step = [&] {
        session.Frame();
        drawn.Draw(world);
        whole.DrawWhole(world);
        ++frame;
        return okeytest::DifferingPixels(drawn.surface(), whole.surface());
    };
    // The first frames paint the table and make its tinted looks.
    ASSERT_EQ(step(), 0);
    ASSERT_EQ(step(), 0);
    ASSERT_EQ(step(), 0);
    EXPECT_LT(drawn.canvas().lastFrame().pixels, kStill);

    Game::Hand* rack = session.Rack();
    ASSERT_NE(rack, nullptr);
    Game::TileObject* tile = nullptr;
    for (int i = 0; !tile && i < Game::Hand::NUM_OF_SLOTS; ++i) tile = rack->Slot(i)->TileInSlot();
    ASSERT_NE(tile, nullptr);
    Game::HandOutArea* east = session.Board(1);
    ASSERT_NE(east, nullptr);
    auto* board = east->sceneObject().GetComponentInParent<Game::HandOutTable>();
    ASSERT_NE(board, nullptr);

    const engine::Vec2 from = session.CentreOf(tile->sceneObject());
    const engine::Vec2 over = session.CentreOf(east->sceneObject());
    engine::InputInjector input(world);
    const uint64_t painted = drawn.canvas().Painted();
    bool grew = false;
    input.Press(from);
    ASSERT_EQ(step(), 0) << "frame " << frame;
    for (int k = 1; k <= 8; ++k) {
        input.Move(from + (over - from) * (static_cast<float>(k) / 8.f));
        ASSERT_EQ(step(), 0) << "frame " << frame;
        EXPECT_FALSE(drawn.canvas().lastFrame().whole) << "frame " << frame;
    }
    for (int k = 0; k < 30; ++k) {
        // The finger trembles over the board.
        input.Move(over + engine::Vec2{static_cast<float>(k % 3), 0});
        ASSERT_EQ(step(), 0) << "frame " << frame;
        grew = grew || board->scaledUp;
    }
    for (int k = 1; k <= 8; ++k) {
        input.Move(over + (from - over) * (static_cast<float>(k) / 8.f));
        ASSERT_EQ(step(), 0) << "frame " << frame;
    }
    input.Release(from);
    for (int k = 0; k < 30; ++k) ASSERT_EQ(step(), 0) << "frame " << frame;
    EXPECT_TRUE(grew) << "the board did not grow under the tile";
    EXPECT_EQ(rack->Slot(session.SlotOf(tile))->TileInSlot(), tile) << "the tile went back to the rack";
    // The board grew and shrank with its tiles, frame and lights: a few
    // looks each, not one at every frame of its two 0.2 s tweens.
EXPECT_LE(drawn.canvas().Painted() - painted, 40u);
    // Back at rest, only the turn's time bar moves.
    EXPECT_LT(drawn.canvas().lastFrame().pixels, kStill);
}

}  // namespace
