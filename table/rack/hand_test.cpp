#include "table/rack/hand.hpp"

#include <gtest/gtest.h>

#include "core/app/sound_clips.hpp"
#include "core/app/sound_manager.hpp"
#include "engine/audio/audio_output.hpp"
#include "rules/per_manager.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/testing/table_fixture.hpp"
#include "table/tutorial_steps.hpp"

namespace {

using tabletest::Table;

// Melds and loose tiles written as text, for the layout.
Per Meld(Table<>& t, std::string_view text) {
    // The order of the text becomes the order of the meld. Each token takes a tile from the table,
    // so "R1 R1" asks for two.
    Per p;
    for (const auto& token : notation::Tokens(text)) p.AddTile(Game::Hand::GetRefTile(*t.Take(token)->tile));
    return p;
}

// The melds the finder sees on the rack now must be the rack's, and the
// labels must show their points and count.
void ExpectMeldsMatchFinder(Table<>& t) {
    PerManager finder;
    // The two rows are searched apart, so no expected meld runs from slot 15 into slot 16. The
    // first row's melds come first, because the comparison below goes by index.
    auto serial = finder.FindPersInHand(t.hand->RowTiles(0), *t.hand->GetOkey(), PerSortType::SERIAL);
    auto serial2 = finder.FindPersInHand(t.hand->RowTiles(1), *t.hand->GetOkey(), PerSortType::SERIAL);
    serial.insert(serial.end(), serial2.begin(), serial2.end());
    // Okeys need their values in the melds before the total is worked out for the score label.
    PerManager::SetOkeyValuesInPers(serial);
    auto pairs = finder.FindPersInHand(t.hand->RowTiles(0), *t.hand->GetOkey(), PerSortType::DOUBLE);
    auto pairs2 = finder.FindPersInHand(t.hand->RowTiles(1), *t.hand->GetOkey(), PerSortType::DOUBLE);
    // A failed size check must stop here, since the loop below reads both lists by the same index.
    // Runs are compared card by card and in order, pairs by their count.
    ASSERT_EQ(t.hand->perListSerial.size(), serial.size());
    for (size_t i = 0; i < serial.size(); ++i) EXPECT_EQ(t.hand->perListSerial[i].cards, serial[i].cards);
    EXPECT_EQ(t.hand->perListDouble.size(), pairs.size() + pairs2.size());
    EXPECT_EQ(t.facade->GetSerialScore()->text, std::to_string(PerManager::FindPerTotal(serial)));
    EXPECT_EQ(t.facade->GetDoubleCount()->text, std::to_string(pairs.size() + pairs2.size()));
}

// One layout: the melds in the order they are handed over, the loose tiles, and the expected text
// of both rows of 16 slots.
struct LayoutCase {
    const char* name;
    std::vector<const char*> melds;
    const char* loose;
    const char* row1;  // slots 0..15
    const char* row2;  // slots 16..31
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, MeldsAndLooseTilesLandInTheirSlots) {
    const LayoutCase& c = GetParam();
    Table<> t;
    // Y13 appears in none of the cases, so no tile in them is an okey.
    t.SetOkey("Y13");
    std::vector<Per> melds;
    for (const char* m : c.melds) melds.push_back(Meld(t, m));
    std::vector<Tile::Ptr> loose;
    for (const auto& token : notation::Tokens(c.loose)) loose.push_back(Game::Hand::GetRefTile(*t.Take(token)->tile));
    t.hand->PlacePersOnRack(melds, loose);
    t.Settle();
    EXPECT_EQ(t.Row(0, 15), c.row1);
    EXPECT_EQ(t.Row(16, 31), c.row2);
    // The rows show where tiles ended up; this also checks that the layout itself named no slot
    // outside the rack.
    for (const auto& p : t.hand->lastLayout()) {
        EXPECT_GE(p.slot, 0);
        EXPECT_LT(p.slot, Game::Hand::NUM_OF_SLOTS);
    }
}

// In the first case 4, 5 and 3 tiles with gaps fill slots 0 to 13, so the last meld starts the
// second row and Y11 takes slot 15. In the second, eleven tiles and a gap leave four slots: five
// do not fit, but the later meld of three does. In the third, five pairs with gaps use up each
// row, and the eleventh pair, due at 31 and 32, ends in 30 and 31.
INSTANTIATE_TEST_SUITE_P(
    Rack, LayoutTest,
    ::testing::Values(
        LayoutCase{"FourFiveThreeThree",
                   {"K4 K5 K6 K7", "R1 R2 R3 R4 R5", "Y7 B7 K7", "B1 B2 B3"},
                   "Y11 Y12 R13",
                   "K4 K5 K6 K7 _ R1 R2 R3 R4 R5 _ Y7 B7 K7 _ Y11",
                   "B1 B2 B3 _ Y12 R13 _ _ _ _ _ _ _ _ _ _"},
        LayoutCase{"ElevenThenFiveThenThree",
                   {"R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11", "K1 K2 K3 K4 K5", "Y1 B1 K1"},
                   "",
                   "R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 _ Y1 B1 K1 _",
                   "K1 K2 K3 K4 K5 _ _ _ _ _ _ _ _ _ _ _"},
        // Eleven pairs need slot 32 for the last tile: it takes the highest
        // slot the layout leaves empty.
        LayoutCase{"ElevenPairsStayOnTheRack",
                   {"R1 R1", "R2 R2", "R3 R3", "R4 R4", "R5 R5", "K1 K1", "K2 K2", "K3 K3", "K4 K4", "K5 K5", "B6 B6"},
                   "",
                   "R1 R1 _ R2 R2 _ R3 R3 _ R4 R4 _ R5 R5 _ _",
                   "K1 K1 _ K2 K2 _ K3 K3 _ K4 K4 _ K5 K5 B6 B6"}),
    [](const auto& info) { return std::string(info.param.name); });

// secondForm picks PlaceDoubly2 instead of PlaceDoubly. The expected text covers slots 0 to 8, and
// the test expects the second row to be empty.
struct PairsCase {
    const char* name;
    const char* okey;
    const char* rack;
    bool secondForm;
    const char* row1;
};

class PairsTest : public ::testing::TestWithParam<PairsCase> {};

TEST_P(PairsTest, ArrangesByPairs) {
    const PairsCase& c = GetParam();
    Table<> t;
    t.Seat();
    t.SetOkey(c.okey);
    t.Lay(c.rack);
    t.hand->prepareHand();  // a dealt hand: false okeys wear the okey's face
    if (c.secondForm) t.hand->PlaceDoubly2();
    else t.hand->PlaceDoubly();
    t.Settle();
    EXPECT_EQ(t.Row(0, 8), c.row1);
    EXPECT_EQ(t.Row(16, 31), "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _");
    ExpectMeldsMatchFinder(t);
}

// With okey Y7 a prepared false okey also shows Y7, so it can pair with an okey. In the second
// form okeys complete loose tiles from the highest down: with R2 and B13 the first pair is B13 and
// the next R2, while with R2 alone the second okey finds no partner and lies loose.
INSTANTIATE_TEST_SUITE_P(
    Rack, PairsTest,
    ::testing::Values(
        PairsCase{"FirstFormOnePairOneLoose", "Y3", "K4 R9 K4", false, "K4 K4 _ R9 _ _ _ _ _"},
        // An okey, a false okey and the other okey: the okey and the false
        // okey pair; the two okeys are never swapped together as a "pair".
        PairsCase{"FirstFormNeverPairsTwoOkeys", "Y7", "ok FO ok B2 B2", false, "B2 B2 _ ok FO _ ok _ _"},
        PairsCase{"FirstFormTwoOkeysAloneStayLoose", "Y7", "ok ok R3", false, "R3 ok ok _ _ _ _ _ _"},
        PairsCase{"SecondFormFalseOkeysPair", "Y7", "FO R5 FO K9", true, "FO FO _ R5 K9 _ _ _ _"},
        PairsCase{"SecondFormOkeysTakeTheHighestLoose", "Y7", "ok R2 ok B13", true, "ok B13 _ ok R2 _ _ _ _"},
        PairsCase{"SecondFormLoneSecondOkeyIsLaidLoose", "Y7", "ok R2 ok", true, "ok R2 _ ok _ _ _ _ _"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rack, ArrangeBySeriesLaysTheSearchsMeldsAndCountsThem) {
    Table<> t;
    t.Seat();
    t.SetOkey("B4");
    t.Lay("K12 Y7 R2 K7 R1 B7 R3");
    t.hand->PlaceSerial();
    t.Settle();
    ASSERT_EQ(t.hand->perListSerial.size(), 2u);
    // R1 R2 R3 give 6 and the three sevens give 21. The melds take slots 0 to 2 and 4 to 6, which
    // puts the loose K12 in slot 8 after another gap.
    EXPECT_EQ(t.hand->serialScore, 6 + 21);
    EXPECT_EQ(t.Row(8, 8), "K12");  // two melds of three, then the loose tile
    EXPECT_EQ(t.Row(3, 3), "_");
    ExpectMeldsMatchFinder(t);
}

// No okey is set here, so the tiles must stay in place while the sorting sound is still played
// once.
TEST(Rack, ArrangeBySeriesWithoutOkeyOnlyPlaysTheSound) {
    auto output = std::make_shared<engine::SilentAudioOutput>();
    engine::audio::SetOutput(output);
    {
        // The inner block ends the table and its sound manager before the shared audio output is
        // reset for later tests.
        Table<> t;
        t.world->CreateObject("SoundManager").AddComponent<Sound::SoundManager>();
        t.Seat();
        t.Lay("K12 Y7 R2");
        // Setting up the table may already have played something, so the test counts from here.
        const size_t before = output->played().size();
        t.hand->PlaceSerial();
        t.Settle();
        EXPECT_EQ(t.Row(0, 2), "K12 Y7 R2");
        const auto played = output->played();
        ASSERT_EQ(played.size(), before + 1);
        EXPECT_EQ(played.back().clip, Sound::kSortTiles);
    }
    engine::audio::SetOutput(nullptr);
}

TEST(Rack, PreparedHandReFacesEveryFalseOkeyFromTheNewOkey) {
    Table<> t;
    t.Seat();
    t.SetOkey("Y9");
    auto tiles = t.Lay("FO R3 FO");
    // The first false okey stayed on the rack from a hand whose okey was K5.
    Tile& kept = *tiles[0]->tile;
    // Gives the first false okey the old face by hand. Preparing the hand must overwrite it as
    // well as the fresh one, and both must remain false okeys.
    kept.type = TileType::BLACK;
    kept.number = 5;
    kept.valueInPer = 5;
    t.hand->prepareHand();
    for (auto* fo : {tiles[0], tiles[2]}) {
        EXPECT_EQ(fo->tile->type, TileType::YELLOW);
        EXPECT_EQ(fo->tile->number, 9);
        EXPECT_EQ(fo->tile->valueInPer, 9);
        EXPECT_TRUE(fo->tile->isFalseJoker);
    }
}

TEST(Rack, DealFillsTheSlotsFromZeroAndListsEachTileOnce) {
    Table<> t;
    t.Seat();
    Records::StartGameResponse start;
    // The named okey is one of two black fives. Both the marking of its twin and the black four as
    // indicator, one below the okey, are checked at the end.
    start.okey = Tile(5, 1, TileType::BLACK);
    for (int n = 1; n <= 11; ++n) {
        start.hand.push_back(Tile(n, 0, TileType::RED));
        start.hand.push_back(Tile(n, 0, TileType::BLUE));
    }
    start.hand.push_back(Tile(3, 0, TileType::RED));  // the same tile again
    start.remainingCardCount = 48;
    t.controller->DealHand(start);
    t.Settle();
    // Eleven numbers in two colours make 22 tiles. The repeated red three adds neither an entry
    // nor a slot, so slots 0 to 21 are filled and the other ten stay empty.
    EXPECT_EQ(t.hand->tilezInHand.size(), 22u);
    for (int i = 0; i < 22; ++i) EXPECT_NE(t.hand->Slot(i)->TileInSlot(), nullptr) << i;
    for (int i = 22; i < 32; ++i) EXPECT_EQ(t.hand->Slot(i)->TileInSlot(), nullptr) << i;
    EXPECT_EQ(t.facade->GetNumberOfTilesLeftOnDeckCount()->text, "48");
    // The okey and the indicator are marked and shown.
    EXPECT_TRUE(t.Pool(5, 0, TileType::BLACK)->tile->isOkey);
    EXPECT_EQ(t.hand->GetOkey().get(), t.Pool(5, 1, TileType::BLACK)->tile.get());
    EXPECT_EQ(t.Pool(4, 1, TileType::BLACK)->sceneObject().parent(), t.facade->GetGostergePlaceHolder());
}

TEST(Rack, RemainingPointsCountOnlyAfterOpeningAndTwiceForPairs) {
    Table<> t;
    t.Seat();
    t.SetOkey("Y7");
    t.Lay("R3 B10 ok");
    auto* label = t.facade->GetRemainingTotalText();
    t.hand->SetRemainingCardsTotal();
    EXPECT_EQ(label->text, "0");
    EXPECT_FALSE(label->sceneObject().activeSelf());
    t.hand->handedOutSerial = true;
    t.hand->SetRemainingCardsTotal();
    // 3 and 10, plus 7 for the okey, which counts as the Y7 it stands for. After opening with
    // pairs the same tiles count double, giving 40.
    EXPECT_EQ(label->text, "20");
    EXPECT_TRUE(label->sceneObject().activeSelf());
    EXPECT_FALSE(t.facade->GetSerialLimitText()->sceneObject().parent()->activeSelf());
    t.hand->handedOutSerial = false;
    t.hand->handedOutDoubly = true;
    t.hand->SetRemainingCardsTotal();
    EXPECT_EQ(label->text, "40");
}

TEST(Rack, TileLaidOnTheRackTakesTheHighestEmptySlot) {
    Table<> t;
    t.Seat();
    auto* first = t.Take("R1");
    t.hand->PlaceTileOnRack(first);
    EXPECT_EQ(t.SlotOf(first), 31);
    auto* second = t.Take("R2");
    t.hand->PlaceTileOnRack(second);
    EXPECT_EQ(t.SlotOf(second), 30);

    Table<> full;
    // 13 red, 13 black and 6 blue tiles fill all 32 slots, so the extra tile finds no place and
    // must keep its parent.
    full.Lay("R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12 R13 K1 K2 K3 "
             "K4 K5 K6 K7 K8 K9 K10 K11 K12 K13 B1 B2 B3 B4 B5 B6");
    auto* extra = full.Take("Y1");
    engine::SceneObject* before = extra->sceneObject().parent();
    full.hand->PlaceTileOnRack(extra);
    EXPECT_EQ(extra->sceneObject().parent(), before);
}

TEST(Rack, TileAddedTwiceIsListedOnce) {
    Table<> t;
    auto tiles = t.Lay("R1 R2");
    // Adding a listed tile and removing an absent one must both change nothing.
    t.hand->AddTileToHand(tiles[0]);
    EXPECT_EQ(t.hand->tilezInHand.size(), 2u);
    t.hand->RemoveTileFromHand(tiles[0]);
    t.hand->RemoveTileFromHand(tiles[0]);
    EXPECT_EQ(t.hand->tilezInHand.size(), 1u);
}

TEST(Rack, RefusedTakeGoesBackToTheWestPileWhenItsPlaceWasCleared) {
    Table<> t;
    t.Seat();
    auto tiles = t.Lay("R1 R2");
    // The origin mark tells the rack which of its tiles was taken from the pile, so R2 goes back
    // and R1 stays.
    tiles[1]->tile->updateOriginOfTile("LEFT_PLAYER_TILE");
    // The pool was reset in between: the drag no longer knows where it began.
    tiles[1]->GetComponent<Game::SlotDraggable>()->ClearDraggableState();
    t.hand->ReturnRefusedLeftTake();
    EXPECT_EQ(tiles[1]->sceneObject().parent(), t.facade->GetNorthPlayerTilePlaceArea()->GetChild(2));
    EXPECT_EQ(t.hand->tilezInHand.size(), 1u);
    // -1 means the tile lies in no slot of the rack.
    EXPECT_EQ(t.SlotOf(tiles[1]), -1);
}

}  // namespace

namespace {

// Plays the tutorial: the test sets the current step and whether an action is accepted.
class Steps final : public Game::TutorialSteps {
public:
    int current = None;
    bool accept = false;
    int asked = 0;
    int step() const override { return current; }
    bool checkNext(Action a) override {
        // Only questions about arranging by series are counted, so other actions do not disturb
        // the expected numbers.
        asked += a == PLACE_SERIAL;
        return accept;
    }
};

// The test keeps a share in the installed steps and can change them while the rack uses them. They
// are removed afterwards so that no later test runs with them.
struct TutorialRack : ::testing::Test {
    std::shared_ptr<Steps> steps = std::make_shared<Steps>();
    void SetUp() override { Game::TutorialSteps::Install(steps); }
    void TearDown() override { Game::TutorialSteps::Install(nullptr); }
};

TEST_F(TutorialRack, ArrangingBySeriesOnlyAtItsStepsAndOncePerTwoSeconds) {
    Table<> t(Game::GameMode::Tutorial);
    t.Seat();
    t.SetOkey("B4");
    const char* rack = "K12 Y7 R2 K7 R1 B7 R3";
    t.Lay(rack);
    steps->current = Game::TutorialSteps::STEP_3;
    t.hand->PlaceSerial();
    t.Settle();
    EXPECT_EQ(t.Row(0, 6), "K12 Y7 R2 K7 R1 B7 R3");  // not a step that arranges

    steps->current = Game::TutorialSteps::STEP_2;
    t.hand->PlaceSerial();  // the tutorial does not take the action: nothing moves
    t.Settle();
    EXPECT_EQ(steps->asked, 1);
    EXPECT_EQ(t.Row(0, 6), "K12 Y7 R2 K7 R1 B7 R3");
    // The cool-down starts even though the tutorial refused, so the next press is stopped before
    // the tutorial is asked again and the count stays at 1.
    EXPECT_TRUE(t.hand->sendPlaceSerial);
    steps->accept = true;
    t.hand->PlaceSerial();  // still cooling down
    EXPECT_EQ(steps->asked, 1);
    // 120 steps make 2 s, the length of the cool-down. The press after it is asked about and
    // accepted, and the melds are laid.
    t.Step(120);  // 2 s
    EXPECT_FALSE(t.hand->sendPlaceSerial);
    t.hand->PlaceSerial();
    t.Settle();
    EXPECT_EQ(steps->asked, 2);
    EXPECT_EQ(t.hand->perListSerial.size(), 2u);
    EXPECT_EQ(t.Row(8, 8), "K12");
}

}  // namespace
