// The opened-meld boards as drawn: all four sides with runs and sets, one
// side's board with pairs, a tile dragged over the north board with the add
// zone it would use lit. Drawn in software at 1920x1080; the zone's pixel
// must be the application green. With OKEY_SCREENSHOT_DIR set, the picture
// is also written there as boards.png for review.

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/app/constants.hpp"
#include "engine/input/input_system.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/sprite_painter.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/testing/table_fixture.hpp"

namespace {

using tabletest::Table;

Per Meld(Table<>& t, std::string_view tokens, int index, int side, PerSortType family = PerSortType::SERIAL) {
    Per per;
    per.index = index;
    per.boardSide = side;
    per.perType = family;
    for (const auto& token : notation::Tokens(tokens)) {
        Game::TileObject* pool = t.Take(token);
        per.cards.push_back(std::make_shared<Tile>(pool->tile->number, pool->tile->bucket, pool->tile->type));
    }
    return per;
}

TEST(BoardScreenshot, FourOpenedBoardsAndALitAddZone) {
    engine::sdl::InstallFontsAndImages();
    Table<> t;
    t.Seat();
    t.SetOkey("B13");
    t.controller->SetBoardSides();
    t.Lay("R8 R9 R10 _ K6 K7 _ Y3 Y4 Y5 Y6");
    t.Lay("B2 B3 _ K11 K12", 16);
    Records::BoardCardsResponse r;
    r.side = 1;
    r.pers = {Meld(t, "R4 R5 R6 R7", 0, 0), Meld(t, "K3 Y3 B3", 1, 0),
              Meld(t, "Y9 Y10 Y11", 0, 1), Meld(t, "B5 R5 K5 Y5", 1, 1), Meld(t, "K1 K2 K3", 2, 1),
              Meld(t, "B7 B8 B9 B10", 0, 2), Meld(t, "R12 K12 Y12", 1, 2),
              Meld(t, "K8 K8", 0, 3, PerSortType::DOUBLE), Meld(t, "Y2 Y2", 1, 3, PerSortType::DOUBLE),
              Meld(t, "R1 ok", 2, 3, PerSortType::DOUBLE), Meld(t, "B6 B6", 3, 3, PerSortType::DOUBLE)};
    t.hand->StartRoutine(t.hand->ProcessBoardCards(r, false));
    t.Settle();
    auto& north = *t.facade->HandUtils->GetHandOutAreaBySide(2);
    auto* run = north.GetPerById(0);
    ASSERT_NE(run, nullptr);

    // B11 fits at the right end of B7-B10 on the north board.
    auto* tile = t.Lay("B11", 30).front();
    tile->SetUsableCardPositions(std::make_shared<Tile::PositionList>(
        Tile::PositionList{{2, 0, 0, UsableCardPositionType::RIGHT}}));
    engine::InputInjector input(*t.world);
    const engine::Vec2 from = input.CenterOf(*engine::RectTransform::Of(t.hand->Slot(30)->sceneObject()));
    auto screenOf = [&](engine::SceneObject& o) {
        const engine::Vec3 s = engine::WorldToScreenPoint(*t.world, o.position());
        return engine::Vec2{s.x, s.y};
    };
    input.Press(from);
    t.Step();
    input.Move(from + engine::Vec2{0, 12});
    t.Step();
    for (int k = 1; k <= 4; ++k) {
        input.Move(from + (screenOf(run->tileObjects[0]->sceneObject()) - from) * (k / 4.f));
        t.Step();
    }
    t.Step(15);  // the frame grows
    const engine::Vec3 zoneWorld = run->rightDroppableArea->sceneObject().position();
    // The tile keeps the finger's offset from the drag's first move (12 up);
    // it is held right of the zone, still over the row, so the zone shows.
    const engine::Vec2 zone = screenOf(run->rightDroppableArea->sceneObject());
    input.Move(zone + engine::Vec2{60, 12});
    t.Step(3);
    ASSERT_TRUE(run->rightDroppableArea->sceneObject().activeInHierarchy());
    // The colours follow the finger: one more move over the lit row.
    input.Move(zone + engine::Vec2{61, 12});
    t.Step();
    ASSERT_TRUE(run->rightDroppableArea->IsGreen());

    engine::PixelBuffer pixels;
    ASSERT_TRUE(engine::sdl::RenderToPixels(*t.world, 1920, 1080, pixels));
    if (const char* dir = std::getenv("OKEY_SCREENSHOT_DIR")) {
        EXPECT_TRUE(engine::sdl::RenderToPng(*t.world, (std::filesystem::path(dir) / "boards.png").string()));
    }
    // The zone's left part shows beside the dragged tile: sample there.
    const engine::Vec3 top = engine::WorldToScreenPoint(*t.world, {zoneWorld.x - 10, zoneWorld.y, zoneWorld.z});
    const engine::Color c = pixels.At(static_cast<int>(top.x), 1080 - static_cast<int>(top.y));
    EXPECT_GT(c.g, c.r) << c.r << " " << c.g << " " << c.b;
    EXPECT_GT(c.g, c.b);
}

}  // namespace
