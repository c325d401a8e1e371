/*
 * Checks the tile's pictures, highlight, order and initial data, and the glides, on a table built
 * by the fixture. Where the okey matters it is set before drawing, because it decides which tile
 * is blank and which may not be lit. The glide cases move the world forward by frames or through a
 * pause, then read the position and the number of moves in flight.
 */
#include "table/tiles/tile_object.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "table/testing/table_fixture.hpp"
#include "table/tiles/tile_glide.hpp"

namespace {

using tabletest::Table;

TEST(TileObject, PicturesFollowTheSheetIndexRule) {
    Table<> t;
    // Red 4 becomes the okey and so expects 53. The faces fill 0 to 51 in four runs of 13, with
    // blue 13 as the last, and the false joker follows at 52.
    t.SetOkey("R4");
    struct Case {
        Game::TileObject* tile;
        int index;
    } cases[] = {
        {t.Pool(4, 0, TileType::RED), 53},                              // an okey shows the empty face
        {t.Pool(13, 1, TileType::BLUE), 51},
        {t.Pool(1, 0, TileType::RED), 0},
        {t.Pool(1, 0, TileType::BLACK), 13},
        {t.Pool(Tile::FALSE_JOKER_NUMBER, 0, TileType::FALSE_OKEY), 52},
    };
    for (const auto& c : cases) {
        c.tile->SetResourceImage(false, false);
        EXPECT_EQ(c.tile->shownSpriteIndex(), c.index) << c.tile->tile->dictID;
        // The sprite is compared as well, since the index is recorded even when no sprite could be
        // set.
        EXPECT_EQ(c.tile->GetComponent<engine::Image>()->sprite, t.facade->TileSprites()[static_cast<size_t>(c.index)]);
    }
    // A false okey wearing the okey's face on the rack keeps its picture.
    auto* fo = t.Pool(Tile::FALSE_JOKER_NUMBER, 1, TileType::FALSE_OKEY);
    // Only type and number change; the false-joker flag stays set, and it alone now leads to
    // picture 52.
    fo->tile->type = TileType::RED;
    fo->tile->number = 4;
    fo->SetResourceImage(false, true);
    EXPECT_EQ(fo->shownSpriteIndex(), 52);
    EXPECT_EQ(fo->GetComponent<engine::Image>()->sprite, t.facade->BoardTileSprites()[52]);
}

TEST(TileObject, HelpHighlightOnlyAtTablesWithHelpAndNeverOnAnOkey) {
    Table<> t;
    t.SetOkey("Y7");
    auto* plain = t.Pool(3, 0, TileType::RED);
    auto* okey = t.Pool(7, 0, TileType::YELLOW);
    // Makes a new one-entry list for each call, because the tile empties a list it held before.
    auto positions = [] {
        auto list = std::make_shared<Tile::PositionList>();
        list->push_back(UsableCardPosition{});
        return list;
    };
    auto lit = [](Game::TileObject* o) { return o->islekImage->activeSelf(); };

    plain->SetUsableCardPositions(positions());  // no help at this table
    EXPECT_FALSE(lit(plain));
    Records::TableModeResponse mode;
    mode.withHelp = true;
    Game::GameState::Instance()->TableMode = mode;
    // The positions are set again because the highlight is decided while drawing; changing the
    // table mode alone redraws nothing.
    plain->SetUsableCardPositions(positions());
    EXPECT_TRUE(lit(plain));
    // A list that exists but is empty counts as no positions.
    plain->SetUsableCardPositions(std::make_shared<Tile::PositionList>());
    EXPECT_FALSE(lit(plain));
    okey->SetUsableCardPositions(positions());
    EXPECT_FALSE(lit(okey));
    // The old list object is emptied when a new one comes.
    auto old = positions();
    plain->SetUsableCardPositions(old);
    plain->SetUsableCardPositions(positions());
    EXPECT_TRUE(old->empty());
}

TEST(TileObject, SortsHighestValueFirst) {
    Table<> t;
    std::vector<Game::TileObject*> tiles = {t.Pool(3, 0, TileType::RED), t.Pool(11, 0, TileType::RED),
                                            t.Pool(7, 0, TileType::BLUE), t.Pool(11, 1, TileType::RED)};
    // Two red 11s from different buckets are equal in order; the bucket plays no part.
    EXPECT_EQ(tiles[1]->CompareTo(*tiles[3]), 0);
    // A negative result means "comes before", so equal tiles give false both ways, as std::sort
    // requires.
    std::sort(tiles.begin(), tiles.end(), [](auto* a, auto* b) { return a->CompareTo(*b) < 0; });
    EXPECT_EQ(tiles.front()->tile->number, 11);
    EXPECT_EQ(tiles.back()->tile->number, 3);
}

TEST(TileObject, InitTileKeepsOnlyKnownColours) {
    Table<> t;
    auto* o = t.Pool(1, 0, TileType::RED);
    o->InitTile(-1, 0, 0);
    EXPECT_EQ(o->tile->type, TileType::NO_COLOR);
    // 4 is not among the accepted types and falls back to red, while number and bucket are kept.
    o->InitTile(4, 9, 1);
    EXPECT_EQ(o->tile->type, TileType::RED);
    EXPECT_EQ(o->tile->number, 9);
    EXPECT_EQ(o->tile->bucket, 1);
}

TEST(TileGlide, FollowShareIsClampedToTheWholeWay) {
    // One frame at 60 per second covers a third of the way; half a second would give 10 and is cut
    // to 1, and a negative time gives 0.
    EXPECT_FLOAT_EQ(Game::TileGlide::FollowFactor(1.f / 60.f, 20), 20.f / 60.f);
    EXPECT_FLOAT_EQ(Game::TileGlide::FollowFactor(0.5f, 20), 1.f);  // a long frame after a pause
    EXPECT_FLOAT_EQ(Game::TileGlide::FollowFactor(-1.f, 20), 0.f);
}

TEST(TileGlide, AFollowGlideNeverOvershootsItsTarget) {
    Table<> t;
    auto* tile = t.Pool(5, 0, TileType::RED);
    auto* target = t.facade->ObjectOf(Game::TableObject::eastPlayerTilePlaceArea);
    tile->sceneObject().SetParent(t.facade->GetCanvas(), true);
    tile->sceneObject().SetPosition({-500, -300, 0});
    bool arrived = false;
    Game::TileGlide::Follow(tile->sceneObject(), *target, 20, [&] { arrived = true; });
    t.world->Step(0.5f);  // one long frame: dt x 20 is 10 without the clamp
    EXPECT_TRUE(arrived);
    // With a share of 1 the step ends on the target, so Update calls Finish in the same frame and
    // the callback has already run.
    EXPECT_FLOAT_EQ(tile->sceneObject().position().x, target->position().x);
}

TEST(TileGlide, ResumeFinishesTheMovesInFlightBeforeInput) {
    Table<> t;
    t.Seat();
    auto* tile = t.Take("R5");
    auto* slot = t.hand->Slot(7);
    tile->sceneObject().SetParent(t.facade->GetCanvas(), true);
    tile->sceneObject().SetPosition({0, 300, 0});
    slot->PlaceTile(tile, 0.2f);
    t.Step(2);
    // Without a move in flight at this point, the zero expected after the resume would prove
    // nothing.
    ASSERT_GT(Game::TileGlide::InFlight(*t.world), 0u);
    // No frame is stepped between the resume and the checks, so the moves must be finished within
    // the resume itself.
    t.world->SetApplicationPaused(true);
    t.world->SetApplicationPaused(false);
    EXPECT_EQ(Game::TileGlide::InFlight(*t.world), 0u);
    // Zero in local coordinates means the tile ended on its parent's origin, not somewhere on the
    // way from its start.
    EXPECT_EQ(tile->sceneObject().localPosition().x, 0.f);
    EXPECT_EQ(tile->sceneObject().localPosition().y, 0.f);
}

}  // namespace
