/*
 * Runs HandUtils against a table built by the fixture, with a fresh one for each test. The checks
 * read the resulting state from the rack, the tile pool and the boards, not just return values,
 * since most of the methods work by side effect.
 */
#include "table/rack/hand_utils.hpp"

#include <gtest/gtest.h>

#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/testing/table_fixture.hpp"

namespace {

using tabletest::Table;

// The input mixes colours and values so that both sort keys matter: K1 must pass K3 within its
// colour, and R5 must precede B1 although its value is higher.
TEST(HandUtils, ColourSortForPairsReplacesTheRackList) {
    Table<> t;
    auto tiles = t.Lay("R5 K3 B1 Y9 K1");
    auto* colourless = t.controller->PlayerDeckTile();  // a tile without colour goes last
    tiles.push_back(colourless);
    t.facade->HandUtils->SortForDoublySort(tiles);
    std::string order;
    // The colourless tile is recognised by its pointer and written as a question mark, so Token is
    // not called for it.
    for (auto& h : t.hand->tilezInHand) order += (order.empty() ? "" : " ") + (h.Get() == colourless ? "?" : t.Token(*h));
    EXPECT_EQ(order, "K1 K3 R5 B1 Y9 ?");
}

TEST(HandUtils, IndicatorAndOkeysOfANewHand) {
    Table<> t;
    auto& utils = *t.facade->HandUtils;
    utils.InitializeGostergeTile(TileType::BLUE, 1, 0);
    // Okey 1 is the wrap-around case: its indicator is 13, not 0.
    auto* indicator = t.Pool(13, 0, TileType::BLUE);
    EXPECT_EQ(indicator->sceneObject().parent(), t.facade->GetGostergePlaceHolder());
    EXPECT_FLOAT_EQ(indicator->sceneObject().localScale().x, 0.75f);
    utils.SetOkeysInDictionary(TileType::BLUE, 1);
    EXPECT_TRUE(t.Pool(1, 0, TileType::BLUE)->tile->isOkey);
    EXPECT_TRUE(t.Pool(1, 1, TileType::BLUE)->tile->isOkey);
    // The loop over the buckets sets the rack's okey twice, and the second copy stays.
    EXPECT_EQ(t.hand->GetOkey()->bucket, 1);
    utils.ResetOkeysInDictionary();
    EXPECT_FALSE(t.Pool(1, 0, TileType::BLUE)->tile->isOkey);
}

TEST(HandUtils, BoardsBySideAndMeldsAlreadyShown) {
    Table<> t;
    auto& utils = *t.facade->HandUtils;
    // Fatal on purpose: the next line dereferences the result.
    ASSERT_NE(utils.GetHandOutAreaBySide(2), nullptr);
    EXPECT_EQ(utils.GetHandOutAreaBySide(2)->side, 2);
    EXPECT_EQ(utils.GetHandOutAreaBySide(7), nullptr);
    EXPECT_EQ(utils.GetDoublesHandOutAreaBySide(3)->Side, 3);
    EXPECT_EQ(utils.GetDoublesHandOutAreaBySide(-1), nullptr);

    Game::HandOutArea& area = *utils.GetHandOutAreaBySide(0);
    // The area recognises shown melds by the index of their views, so bare views carrying only an
    // index are enough.
    for (int index : {3, 5}) {
        auto& view = t.world->CreateObject("Per").AddComponent<Game::PerScript>();
        view.per.index = index;
        area.perList.push_back(view.HandleAs<Game::PerScript>());
    }
    // Index 5 appears twice to show that every match is removed, not just the first.
    std::vector<Per> pers(4);
    pers[0].index = 2;
    pers[1].index = 3;
    pers[2].index = 5;
    pers[3].index = 5;
    Game::HandUtils::RemovePersAlreadyOnBoard(pers, area);
    // Fatal, so that pers[0] is not read from an empty vector.
    ASSERT_EQ(pers.size(), 1u);
    EXPECT_EQ(pers[0].index, 2);
}

}  // namespace
