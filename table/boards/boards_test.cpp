#include <gtest/gtest.h>

#include "engine/physics/trigger.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/boards/hand_out_table.hpp"
#include "table/drag/row_trigger.hpp"
#include "table/meld_handlers.hpp"
#include "table/testing/table_fixture.hpp"

namespace {

using Game::AreaType;
using Game::HandOutRow;
using Game::PerScript;
using tabletest::Table;

// A table with the user seated at side 0, okey R1, and helpers that lay
// server melds (records written as rack text) on the boards.
struct Boards {
    Boards() {
        t.Seat();
        t.SetOkey("R1");
    }

    // A server meld: fresh records (no okey flags) of the next unused
    // copies of the tiles.
    Per Meld(std::string_view tokens, int index, int side, PerSortType family = PerSortType::SERIAL) {
        std::vector<Game::TileObject*> tiles;
        for (const auto& token : notation::Tokens(tokens)) tiles.push_back(t.Take(token));
        return MeldOf(tiles, index, side, family);
    }
    Per MeldOf(const std::vector<Game::TileObject*>& tiles, int index, int side,
               PerSortType family = PerSortType::SERIAL) {
        Per per;
        per.index = index;
        per.boardSide = side;
        per.side = side;
        per.perType = family;
        for (auto* pool : tiles)
            if (pool) per.cards.push_back(std::make_shared<Tile>(pool->tile->number, pool->tile->bucket, pool->tile->type));
        return per;
    }
    void Open(std::vector<Per> pers, int side, bool animated = false) {
        Records::BoardCardsResponse r;
        r.pers = std::move(pers);
        r.side = side;
        t.hand->StartRoutine(t.hand->ProcessBoardCards(r, animated));
        t.Settle();
    }
    Game::HandOutArea& Area(int side) { return *t.facade->HandUtils->GetHandOutAreaBySide(side); }
    Game::DoublesHandOutArea& Pairs(int side) { return *t.facade->HandUtils->GetDoublesHandOutAreaBySide(side); }
    HandOutRow& Row(int side, int row) { return *Area(side).Rows[static_cast<size_t>(row)].Get(); }

    // A row as text: H leading holder, S spacer, [..] a meld view; then its size.
    std::string Describe(HandOutRow& row) {
        std::string out;
        for (int i = 0; i < row.sceneObject().ChildCount(); ++i) {
            engine::SceneObject* c = row.sceneObject().GetChild(i);
            if (c->IsDestroyed()) continue;
            if (!out.empty()) out += ' ';
            if (auto* v = c->GetComponent<PerScript>()) {
                std::string tiles;
                for (auto& h : v->tileObjects) tiles += (tiles.empty() ? "" : " ") + t.Token(*h);
                out += "[" + tiles + "]";
            } else {
                out += c->name() == "firstSlotHolder" ? "H" : "S";
            }
        }
        return out + " /" + std::to_string(row.size);
    }

    Table<> t;
};

TEST(SerialBoard, LeadingHoldersSpacersAndRows) {
    Boards b;
    b.Open({b.Meld("B4 B5 B6", 0, 1), b.Meld("K8 R8 Y8", 1, 1), b.Meld("Y1 Y2 Y3", 2, 1)}, 1);
    // Each meld takes the first row without a meld; a run from 1 gets no holder.
    EXPECT_EQ(b.Describe(b.Row(1, 0)), "H [B4 B5 B6] S /5");
    EXPECT_EQ(b.Describe(b.Row(1, 1)), "H [K8 R8 Y8] S /5");
    EXPECT_EQ(b.Describe(b.Row(1, 2)), "[Y1 Y2 Y3] S /4");
    EXPECT_EQ(b.Area(1).KindType(), AreaType::SERIAL);
    EXPECT_EQ(b.Area(1).perList.size(), 3u);

    // Every row holds a meld: a run joins the first row with room, without
    // holder; a set gets one in any row; a meld filling a row to 13 gets no spacer.
    // (All three rules show in the rows below.)
    b.Open({b.Meld("K2 K3 K4 K5", 3, 1), b.Meld("B9 K9 R9", 4, 1)}, 1);
    b.Open({b.Meld("B7 B8 B9 B10 B11", 5, 1), b.Meld("K10 B10 R10", 6, 1)}, 1);
    EXPECT_EQ(b.Describe(b.Row(1, 3)), "H [K2 K3 K4 K5] S /6");  // the fourth row was still empty
    // The five-tile run passes row 1 (it would reach 15) for row 2; the set
    // fills row 1 to 13 with its holder counted beside it (14), no spacer.
    EXPECT_EQ(b.Describe(b.Row(1, 0)), "H [B4 B5 B6] S H [B9 K9 R9] S H [K10 B10 R10] /14");
    EXPECT_EQ(b.Describe(b.Row(1, 1)), "H [K8 R8 Y8] S [B7 B8 B9 B10 B11] S /11");

    // A repeated message lays nothing twice.
    b.Open({b.Meld("Y4 Y5 Y6", 2, 1)}, 1);
    EXPECT_EQ(b.Area(1).perList.size(), 7u);
}

TEST(SerialBoard, TakeBackLeavesTheHolderAndALongMeldStillFindsARow) {
    Boards b;
    auto run = b.Meld("B4 B5 B6", 0, 2);
    b.Open({run}, 2);
    b.Area(2).RemovePerFromTable(run);
    // The holder stays, counted; the row has no meld view any more.
    EXPECT_EQ(b.Describe(b.Row(2, 0)), "H /1");
    EXPECT_EQ(b.Area(2).perList.size(), 0u);

    // A thirteen-tile run does not fit beside the ghost holder: it must go
    // to another row instead of being lost.
    b.Open({b.Meld("K1 K2 K3 K4 K5 K6 K7 K8 K9 K10 K11 K12 K13", 1, 2)}, 2);
    EXPECT_EQ(b.Describe(b.Row(2, 0)), "H /1");
    EXPECT_EQ(b.Describe(b.Row(2, 1)), "[K1 K2 K3 K4 K5 K6 K7 K8 K9 K10 K11 K12 K13] /13");

    // The emptied row counts as empty for the next lay: no second holder.
    b.Open({b.Meld("Y5 Y6 Y7", 2, 2)}, 2);
    EXPECT_EQ(b.Describe(b.Row(2, 0)), "H [Y5 Y6 Y7] S /5");

    // Removing a meld that is on no row changes nothing.
    b.Area(2).RemovePerFromTable(b.Meld("R3 R4 R5", 9, 2));
    EXPECT_EQ(b.Area(2).perList.size(), 2u);
}

TEST(SerialBoard, OwnOpeningTakesTheTilesOffTheRackAndMarksTheUser) {
    Boards b;
    auto rack = b.t.Lay("B4 B5 B6 _ K8 R8 Y8 _ R9");
    b.Open({b.MeldOf({rack[0], rack[1], rack[2]}, 0, 0), b.MeldOf({rack[4], rack[5], rack[6]}, 1, 0)}, 0);
    EXPECT_TRUE(b.t.hand->handedOutSerial);
    EXPECT_EQ(b.t.hand->tilezInHand.size(), 1u);
    EXPECT_EQ(b.t.Row(0, 8), "_ _ _ _ _ _ _ _ R9");
    EXPECT_TRUE(b.t.facade->GetSerialCountArrowImage()->activeSelf());
}

TEST(SerialBoard, KindsUseTheTablesOkeyFlags) {
    // Records from the server carry no flags; a run holding a false okey or
    // the okey (another colour's tile) stays a run.
    struct Case {
        const char* meld;
        PerType kind;
    } cases[] = {
        {"K3 FO K5", PerType::CONSECUTIVE},
        {"B4 ok B6", PerType::CONSECUTIVE},
        {"B5 K5 R5", PerType::EQUAL_NUMBERS},
        {"ok ok B6", PerType::EQUAL_NUMBERS},
    };
    for (const auto& c : cases) {
        Boards b;
        b.t.SetOkey("K4");  // the false okey stands for K4
        Per per = b.Meld(c.meld, 0, 3);
        per.perEqualConsequtiveType = PerType::CONSECUTIVE;
        b.Open({per}, 3);
        auto* view = b.Area(3).GetPerById(0);
        ASSERT_NE(view, nullptr) << c.meld;
        EXPECT_EQ(view->per.perEqualConsequtiveType, c.kind) << c.meld;
    }
}

TEST(SerialBoard, ClearingTheBoardsAndTakingMeldsOffKeepEveryTile) {
    Boards b;
    auto run = b.Meld("B4 B5 B6", 0, 1);
    b.Open({run, b.Meld("K8 R8 Y8", 1, 1), b.Meld("Y2 Y2", 0, 2, PerSortType::DOUBLE)}, 1);
    b.Area(1).RemovePerFromTable(run);  // a view goes while its tiles still lie in it
    b.t.Step(2);
    b.t.controller->ClearBoards();
    b.t.Step(2);
    size_t alive = 0;
    for (auto& [id, h] : b.t.controller->tileDictionary) alive += h.Get() != nullptr;
    EXPECT_EQ(alive, 106u);
    EXPECT_EQ(b.Area(1).KindType(), AreaType::NONE);
    EXPECT_TRUE(b.Area(1).perList.empty());
    EXPECT_TRUE(b.Pairs(2).persOnBoard.empty());
    EXPECT_EQ(b.Describe(b.Row(1, 0)), " /0");
}

TEST(SerialBoard, SidesFollowTheUsersSeat) {
    Boards b;
    b.t.controller->playerSide = 2;
    b.t.controller->SetBoardSides();
    const int expected[] = {2, 3, 0, 1};
    for (size_t place = 0; place < 4; ++place) {
        EXPECT_EQ(b.t.controller->handOutAreas[place]->side, expected[place]);
        EXPECT_EQ(b.t.controller->doubleHandOutAreas[place]->Side, expected[place]);
        EXPECT_EQ(b.t.controller->areaTypes[place]->boardIndex, expected[place]);
    }
    b.t.controller->playerSide = -1;
    b.t.controller->SetBoardSides();
    EXPECT_EQ(b.t.controller->handOutAreas[1]->side, 1);
}

// ------------------------------------------------------------- meld view

struct MeldView : Boards {
    MeldView() {
        Open({Meld("B4 ok B6 ok B8", 0, 1)}, 1);
        view = Area(1).GetPerById(0);
    }
    Game::TileObject* Usable(std::string_view token, std::vector<UsableCardPosition> positions) {
        auto* tile = t.Lay(token, 20).front();
        tile->SetUsableCardPositions(std::make_shared<Tile::PositionList>(std::move(positions)));
        return tile;
    }
    static UsableCardPosition At(UsableCardPositionType type, int cardIndex = 0, int board = 1, int per = 0) {
        return {board, per, cardIndex, type};
    }
    PerScript* view = nullptr;
};

TEST(MeldOnBoard, ZonesForEveryOkeyAndBothEnds) {
    MeldView m;
    ASSERT_NE(m.view, nullptr);
    EXPECT_EQ(m.view->swappableAreaDictionary.size(), 2u);
    EXPECT_EQ(m.view->swapOkeyDroppableArea.Get(), m.view->swappableAreaDictionary[3].Get());
    EXPECT_FLOAT_EQ(m.view->rightDroppableArea->sceneObject().localPosition().x, 5 * 107.f);
    EXPECT_FLOAT_EQ(m.view->leftDroppableArea->sceneObject().localPosition().x, -107.f);

    // Only the zones of this meld's positions show.
    auto* tile = m.Usable("B3", {m.At(UsableCardPositionType::LEFT), m.At(UsableCardPositionType::RIGHT, 0, 2),
                                 m.At(UsableCardPositionType::RIGHT, 0, 1, 5)});
    m.view->EnableDropIfPossible(*tile);
    EXPECT_TRUE(m.view->leftDroppableArea->sceneObject().activeSelf());
    EXPECT_FALSE(m.view->rightDroppableArea->sceneObject().activeSelf());
    m.view->ShowDroppableAreas(nullptr, {});
    EXPECT_FALSE(m.view->leftDroppableArea->sceneObject().activeSelf());
}

TEST(MeldOnBoard, HighlightColoursTheZoneOfTheChosenOkey) {
    MeldView m;
    // The tile stands for the okey at index 1, not for the one made last (3).
    auto* tile = m.Usable("B5", {m.At(UsableCardPositionType::SWAP_OKEY, 1)});
    m.view->EnableDropIfPossible(*tile);
    m.t.Step(2);
    m.view->HighlightDropArea({0, 0}, *tile);
    EXPECT_TRUE(m.view->swappableAreaDictionary[1]->IsGreen());
    EXPECT_FALSE(m.view->swappableAreaDictionary[3]->IsGreen());
    EXPECT_FALSE(m.view->leftDroppableArea->IsGreen());

    // A tile for both ends: the nearer zone turns green, the okeys' stay red.
    auto* both = m.Usable("B9", {m.At(UsableCardPositionType::LEFT), m.At(UsableCardPositionType::RIGHT)});
    m.view->EnableDropIfPossible(*both);
    m.t.Step(2);  // zones take colours once they have first run
    const engine::Vec3 right = engine::WorldToScreenPoint(*m.t.world, m.view->rightDroppableArea->sceneObject().position());
    m.view->HighlightDropArea({right.x, right.y}, *both);
    EXPECT_TRUE(m.view->rightDroppableArea->IsGreen());
    EXPECT_FALSE(m.view->leftDroppableArea->IsGreen());
    EXPECT_FALSE(m.view->swappableAreaDictionary[1]->IsGreen());
    m.view->ResetDroppableAreaColors();
    EXPECT_FALSE(m.view->rightDroppableArea->IsGreen());
}

TEST(MeldOnBoard, RefusedAdditionGoesBackToTheRackASecondLater) {
    MeldView m;
    const int sizeBefore = m.Row(1, 0).size;
    auto* tile = m.Usable("B9", {m.At(UsableCardPositionType::RIGHT)});
    m.view->DropTile(*tile, &(*tile->tile->usablePositions)[0], nullptr);
    m.t.Settle();
    EXPECT_EQ(m.view->tileObjects.back().Get(), tile);
    EXPECT_EQ(m.view->per.GetSize(), 6);
    EXPECT_EQ(m.Row(1, 0).size, sizeBefore + 1);

    Game::MeldSeats seats;
    Game::MeldHandlers handlers(*m.t.controller, seats);
    Records::AddCardResponseNew refusal;
    refusal.card = Tile(9, 0, TileType::BLUE);
    refusal.position = m.At(UsableCardPositionType::RIGHT);
    refusal.side = 0;
    handlers.OnAddCard(refusal);
    m.t.Step(30);  // half a second: still in the meld
    EXPECT_EQ(m.view->tileObjects.back().Get(), tile);
    m.t.Step(70);
    EXPECT_EQ(m.view->tileObjects.size(), 5u);
    EXPECT_EQ(m.view->per.GetSize(), 5);
    EXPECT_EQ(m.Row(1, 0).size, sizeBefore);
    EXPECT_EQ(m.t.SlotOf(tile), 31);
}

TEST(MeldOnBoard, OkeySwapBringsTheOkeyToTheRack) {
    MeldView m;
    auto* tile = m.Usable("B5", {m.At(UsableCardPositionType::SWAP_OKEY, 1)});
    Game::TileObject* okey = m.view->tileObjects[1].Get();
    m.view->DropTile(*tile, &(*tile->tile->usablePositions)[0], nullptr);
    m.t.Settle();
    EXPECT_EQ(m.view->tileObjects[1].Get(), tile);
    EXPECT_EQ(m.t.SlotOf(okey), 31);
    EXPECT_EQ(m.view->per.GetSize(), 5);
}

// ----------------------------------------------------------- pairs board

TEST(PairsBoard, CursorFillsGridsAndMovesBackOnTakeBack) {
    Boards b;
    std::vector<Per> pairs;
    const char* faces[] = {"K2 K2", "K3 K3", "K4 K4", "K5 K5", "K6 K6", "K7 K7", "B2 B2"};
    for (int i = 0; i < 7; ++i) pairs.push_back(b.Meld(faces[i], i, 2, PerSortType::DOUBLE));
    b.Open({pairs.begin(), pairs.begin() + 5}, 2);
    auto& board = b.Pairs(2);
    EXPECT_EQ(board.currentGridIndex, 0);
    EXPECT_EQ(board.currentGridChildIndex, 10);
    b.Open(pairs, 2);
    EXPECT_EQ(board.persOnBoard.size(), 7u);  // the first five are not laid twice
    EXPECT_EQ(board.currentGridIndex, 1);
    EXPECT_EQ(board.currentGridChildIndex, 2);
    EXPECT_EQ(Game::KindMarkerOf(board.sceneObject())->type, AreaType::DOUBLE);

    struct Case {
        size_t taken;
        int grid, cell;
    } cases[] = {{1, 1, 0}, {6, 0, 0}, {3, 0, 0}};  // the last takes back more than is laid: clamped at 0
    for (const auto& c : cases) {
        std::vector<Per> back(pairs.end() - static_cast<long>(std::min(c.taken, pairs.size())), pairs.end());
        if (c.taken == 3) back = {pairs[0], pairs[1], pairs[2]};
        board.RemovePersFromList(back);
        EXPECT_EQ(board.currentGridIndex, c.grid) << c.taken;
        EXPECT_EQ(board.currentGridChildIndex, c.cell) << c.taken;
    }
}

TEST(PairsBoard, OkeySwapOnTheBoardOfTheSideItShows) {
    // The user sits at side 2, so board place 1 shows side 3: the zone search
    // must compare positions with side 3.
    Boards b;
    b.t.controller->playerSide = 2;
    b.t.controller->SetBoardSides();
    b.Open({b.Meld("Y7 ok", 0, 3, PerSortType::DOUBLE)}, 3);
    auto& board = b.Pairs(3);
    ASSERT_EQ(board.dropAreas.size(), 1u);
    Game::TileObject* okey = board.childs[1].Get();

    auto* tile = b.t.Lay("Y7").front();
    tile->SetUsableCardPositions(std::make_shared<Tile::PositionList>(
        Tile::PositionList{{3, 0, 1, UsableCardPositionType::SWAP_OKEY}}));
    ASSERT_EQ(board.GetDropArea(*tile), board.dropAreas[0].Get());
    auto* draggable = tile->sceneObject().GetComponent<Game::SlotDraggable>();
    board.SwapOkeyIfEnabled(*tile, *draggable);
    b.t.Settle();
    EXPECT_EQ(okey->sceneObject().parent()->parent(), b.t.hand->Slot(31)->sceneObject().parent());
    EXPECT_EQ(b.t.SlotOf(okey), 31);

    // A position on another side's board finds no zone.
    tile->SetUsableCardPositions(std::make_shared<Tile::PositionList>(
        Tile::PositionList{{1, 0, 1, UsableCardPositionType::SWAP_OKEY}}));
    EXPECT_EQ(board.GetDropArea(*tile), nullptr);
}

// -------------------------------------------------------------- handlers

TEST(MeldHandlers, RefusalsWithMissingPartsChangeNothing) {
    MeldView m;
    m.Open({m.Meld("K5 K5", 0, 2, PerSortType::DOUBLE)}, 2);
    Game::MeldSeats seats;
    Game::MeldHandlers handlers(*m.t.controller, seats);
    struct Case {
        const char* what;
        Records::AddCardResponseNew r;
        // The refused tile itself stays where it is (a swap refused on a run
        // sends the user's tile back to the rack whatever the okey's index).
        bool tileStays = true;
    };
    auto make = [](Tile card, UsableCardPosition p, Tile okey) {
        Records::AddCardResponseNew r;
        r.card = card;
        r.position = p;
        r.swappedOkey = okey;
        return r;
    };
    const Tile b9(9, 0, TileType::BLUE), none;
    Case cases[] = {
        {"no tile", make(none, MeldView::At(UsableCardPositionType::RIGHT), none)},
        {"swap without okey", make(b9, MeldView::At(UsableCardPositionType::SWAP_OKEY, 1), none)},
        {"pairs swap without okey", make(b9, MeldView::At(UsableCardPositionType::SWAP_OKEY, 1, 2), none)},
        {"unknown meld", make(b9, MeldView::At(UsableCardPositionType::RIGHT, 0, 1, 7), none)},
        {"board index 4", make(b9, MeldView::At(UsableCardPositionType::RIGHT, 0, 4), none)},
        {"board index -1", make(b9, MeldView::At(UsableCardPositionType::LEFT, 0, -1), none)},
        {"okey index outside", make(b9, MeldView::At(UsableCardPositionType::SWAP_OKEY, 9), Tile(1, 0, TileType::RED)),
         false},
    };
    // Where every tile of the two boards lies.
    auto where = [&] {
        std::vector<const engine::SceneObject*> at;
        for (const auto& h : m.view->tileObjects) at.push_back(h->sceneObject().parent());
        for (const auto& h : m.Pairs(2).childs) at.push_back(h->sceneObject().parent());
        return at;
    };
    const auto before = where();
    engine::SceneObject& refused = m.t.Pool(9, 0, TileType::BLUE)->sceneObject();
    for (const auto& c : cases) {
        const engine::SceneObject* tileWas = refused.parent();
        const size_t rack = m.t.hand->tilezInHand.size();
        handlers.OnAddCard(c.r);
        m.t.Step(90);
        EXPECT_EQ(m.view->tileObjects.size(), 5u) << c.what;
        EXPECT_EQ(where(), before) << c.what << ": a board tile moved";
        if (!c.tileStays) continue;
        EXPECT_EQ(refused.parent(), tileWas) << c.what;
        EXPECT_EQ(m.t.hand->tilezInHand.size(), rack) << c.what;
    }
}

TEST(MeldHandlers, AutomaticAdditionsNeedABoardThatExists) {
    MeldView m;
    Game::MeldSeats seats;
    Game::MeldHandlers handlers(*m.t.controller, seats);
    auto* b9 = m.t.Lay("B9 B3", 10).front();
    Records::AutoAddCardResponse r;
    r.side = 0;
    auto entry = [](int board, int per, UsableCardPositionType type, int number) {
        Records::AddCardResponseNew e;
        e.card = Tile(number, 0, TileType::BLUE);
        e.position = {board, per, 0, type};
        return e;
    };
    r.cards = {entry(4, 0, UsableCardPositionType::RIGHT, 9), entry(-1, 0, UsableCardPositionType::RIGHT, 9),
               entry(3, 0, UsableCardPositionType::SWAP_OKEY, 9), entry(1, 0, UsableCardPositionType::RIGHT, 9)};
    handlers.OnAutoAddCards(r);
    m.t.Step(12 * 3);  // three entries skipped, 0.2 s apart
    EXPECT_EQ(m.view->tileObjects.size(), 5u);
    m.t.Step(40);
    ASSERT_EQ(m.view->tileObjects.size(), 6u);
    EXPECT_EQ(m.view->tileObjects.back().Get(), b9);
    EXPECT_EQ(m.t.hand->tilezInHand.size(), 1u);
}

// Seats as a test sees them: two players, the user is "me".
struct RecordingSeats : Game::MeldSeats {
    std::vector<std::string> penalties;
    std::vector<std::pair<int, int>> totals;
    bool raisable = false;
    bool Raisable() const override { return raisable; }
    void SetPerTotal(int side, int total) override { totals.emplace_back(side, total); }
    void AddPenalty(const std::string& id) override { penalties.push_back(id); }
    std::optional<std::string> SeatName(const std::string& id) const override {
        if (id == "me") return "Sen";
        if (id == "p2") return "Kuzey";
        return std::nullopt;
    }
    std::string OwnUserId() const override { return "me"; }
};

TEST(MeldHandlers, NoticesTotalsAndLimits) {
    Boards b;
    RecordingSeats seats;
    Game::MeldHandlers handlers(*b.t.controller, seats);
    for (const char* id : {"me", "p2", "stranger"}) {
        Records::NotifyForPunish punish;
        punish.id = id;
        handlers.OnNotifyForPunish(punish);
    }
    EXPECT_EQ(seats.penalties, (std::vector<std::string>{"me", "p2"}));

    // An opening's total shows only at a raisable table.
    Records::BoardCardsResponse open;
    open.side = 2;
    open.perTotal = 54;
    open.isFirstOpen = true;
    handlers.OnBoardCards(open);
    seats.raisable = true;
    handlers.OnBoardCards(open);
    EXPECT_EQ(seats.totals, (std::vector<std::pair<int, int>>{{2, 54}}));
    EXPECT_FALSE(handlers.IsFirstOpen());  // another seat's opening

    engine::Label& pairsLimit = engine::ui::CreateLabel(*b.t.facade->GetCanvas(), "doubleLimitText", "", 20, {60, 30});
    b.t.controller->doubleLimitText = pairsLimit.HandleAs<engine::Label>();
    handlers.OnGameLimits({121, 6});
    EXPECT_EQ(b.t.facade->GetSerialLimitText()->text, "121");
    EXPECT_EQ(pairsLimit.text, "6");
}

// A take-back may reset the user's board marker to NONE (its first opening
// goes back) before it undoes an okey swap on that board: the swap is undone
// on the pairs board all the same. A refusal of an addition to a NONE board
// stays a no-op.
TEST(MeldHandlers, TakeBackUndoesASwapOnAPairsBoardWhoseMarkerWasReset) {
    Boards b;
    Game::MeldSeats seats;
    Game::MeldHandlers handlers(*b.t.controller, seats);
    b.Open({b.Meld("Y7 ok", 0, 0, PerSortType::DOUBLE)}, 0);
    auto& pairs = b.Pairs(0);
    Game::TileObject* okey = nullptr;
    for (const auto& h : pairs.childs)
        if (h->tile->isOkey) okey = h.Get();
    ASSERT_NE(okey, nullptr);
    engine::SceneObject* cell = okey->sceneObject().parent();
    Game::TileObject* mine = b.t.Lay("Y7", 5).front();  // the other Y7, from the rack
    pairs.SwapOkey(okey, mine, 0);
    b.t.Settle();
    ASSERT_EQ(mine->sceneObject().parent(), cell);
    ASSERT_GE(b.t.SlotOf(okey), 0);
    b.Area(0).Kind()->type = Game::AreaType::NONE;

    Records::ActionsResponse swap;
    swap.actionType = Records::TakeBackActionType::ADD_CARD;
    swap.card = *mine->tile;
    swap.swappedOkey = *okey->tile;
    swap.position = {0, 0, 1, UsableCardPositionType::SWAP_OKEY};
    Records::AddCardResponseNew refused;
    refused.card = swap.card;
    refused.swappedOkey = swap.swappedOkey;
    refused.position = swap.position;
    handlers.OnAddCard(refused);
    b.t.Settle();
    EXPECT_EQ(mine->sceneObject().parent(), cell) << "a refusal on a NONE board undoes nothing";

    Records::TakeBackResponse back;
    back.side = 0;
    back.actions = {swap};
    handlers.OnTakeBack(back);
    b.t.Settle();
    EXPECT_EQ(okey->sceneObject().parent(), cell) << "the okey is back in its cell";
    EXPECT_GE(b.t.SlotOf(mine), 0) << "the tile is back on the rack";
}

TEST(MeldHandlers, TakeBackOfTheFirstOpeningResetsTheBoard) {
    Boards b;
    Game::MeldSeats seats;
    Game::MeldHandlers handlers(*b.t.controller, seats);
    auto rack = b.t.Lay("B4 B5 B6 _ K8 R8 Y8");
    auto run = b.MeldOf({rack[0], rack[1], rack[2]}, 0, 0), set = b.MeldOf({rack[4], rack[5], rack[6]}, 1, 0);
    Records::BoardCardsResponse open;
    open.pers = {run, set};
    open.side = 0;
    open.isFirstOpen = true;
    handlers.OnBoardCards(open);
    b.t.Settle();
    ASSERT_TRUE(handlers.IsFirstOpen());
    ASSERT_EQ(b.t.hand->tilezInHand.size(), 0u);

    Records::TakeBackResponse back;
    back.side = 0;
    for (const auto& per : {run, set}) {
        Records::ActionsResponse a;
        a.actionType = Records::TakeBackActionType::ADD_PER;
        a.boardPer = per;
        back.actions.push_back(a);
    }
    handlers.OnTakeBack(back);
    b.t.Settle();
    EXPECT_FALSE(handlers.IsFirstOpen());
    EXPECT_FALSE(b.t.hand->handedOutSerial);
    EXPECT_EQ(b.Area(0).KindType(), AreaType::NONE);
    EXPECT_EQ(b.Area(0).perList.size(), 0u);
    EXPECT_EQ(b.t.hand->tilezInHand.size(), 6u);
    EXPECT_EQ(b.t.Row(0, 7), "B4 B5 B6 _ K8 R8 Y8 _");
}

TEST(MeldHandlers, TakeBackSendsConsecutiveOpeningsBackTogetherOneStepPerAction) {
    Boards b;
    Game::MeldSeats seats;
    Game::MeldHandlers handlers(*b.t.controller, seats);
    auto rack = b.t.Lay("B4 B5 B6 _ K8 R8 Y8 _ Y1 Y2 Y3");
    std::vector<Per> melds = {b.MeldOf({rack[0], rack[1], rack[2]}, 0, 0), b.MeldOf({rack[4], rack[5], rack[6]}, 1, 0),
                              b.MeldOf({rack[8], rack[9], rack[10]}, 2, 0)};
    b.Open(melds, 0);
    ASSERT_EQ(b.Area(0).perList.size(), 3u);

    Records::TakeBackResponse back;
    back.side = 0;
    auto action = [](Records::TakeBackActionType type, const Per& per) {
        Records::ActionsResponse a;
        a.actionType = type;
        a.boardPer = per;
        a.position = {0, 9, 0, UsableCardPositionType::RIGHT};  // an addition to no meld: nothing to undo
        return a;
    };
    using Type = Records::TakeBackActionType;
    back.actions = {action(Type::ADD_PER, melds[0]), action(Type::ADD_PER, melds[1]), action(Type::ADD_CARD, melds[0]),
                    action(Type::ADD_PER, melds[2])};
    handlers.OnTakeBack(back);
    b.t.Step(18);  // 0.3 s: the two first openings wait for the addition's step
    EXPECT_EQ(b.Area(0).perList.size(), 3u);
    b.t.Step(6);  // 0.4 s: they go back together
    EXPECT_EQ(b.Area(0).perList.size(), 1u);
    b.t.Step(12);  // 0.6 s: the last one alone
    EXPECT_EQ(b.Area(0).perList.size(), 0u);
    b.t.Settle();
    EXPECT_EQ(b.t.hand->tilezInHand.size(), 9u);
}

TEST(BoardMessages, UsableMarksReplaceTheOldOnesAndStopAtATileTheTableLacks) {
    Boards b;
    auto rack = b.t.Lay("B9 K6 R3");
    rack[0]->SetUsableCardPositions(std::make_shared<Tile::PositionList>(
        Tile::PositionList{{1, 0, 0, UsableCardPositionType::RIGHT}}));
    Records::UsableCardsResponse r;
    auto entry = [](Tile card) {
        Records::UsableCard u;
        u.card = card;
        u.positions = {{2, 1, 0, UsableCardPositionType::LEFT}};
        return u;
    };
    r.cards = {entry(*rack[1]->tile), entry(Tile(20, 0, TileType::RED)), entry(*rack[2]->tile)};
    b.t.hand->StartRoutine(b.t.hand->SetUsableCards(r));
    b.t.Step(3);
    auto count = [](Game::TileObject* t) { return t->tile->usablePositions ? t->tile->usablePositions->size() : 0u; };
    EXPECT_EQ(count(rack[0]), 0u);
    EXPECT_EQ(count(rack[1]), 1u);
    EXPECT_EQ(count(rack[2]), 0u);
}

}  // namespace
