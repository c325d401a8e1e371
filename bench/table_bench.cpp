// Table costs: replaying a stored mid-hand table into a fresh table scene,
// one opponent's throw from its dispatch to the start of its glide, one rack
// change (meld scan of both rows, highlights and labels) and one frame of
// the table scene with the 106 tiles of the pool, 22 tiles on the rack and one tile being dragged, headless and drawn in
// software at 1920x1080; one board message laying twelve melds on the four
// boards, and the drop-target lighting of one drag step.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include "engine/input/input_system.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "engine/sdl/sdl_renderer.hpp"
#include "engine/sdl/sdl_text.hpp"
#include "core/session/game_state.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/boards/hand_out_table.hpp"
#include "table/game_manager.hpp"
#include "table/testing/table_fixture.hpp"

namespace {

using tabletest::Table;

// 22 tiles over both rows with runs, sets and pairs, an okey and a false okey.
void DealRack(Table<>& t) {
    t.Seat();
    t.SetOkey("Y7");
    t.Lay("R1 R2 R3 R4 _ K9 Y9 B9 _ ok B11 B12 _ FO K5 K5");
    t.Lay("Y1 Y2 Y3 _ R10 K10 B10 Y10 _ R12 R13", 16);
    t.hand->prepareHand();
}

// A stored mid-hand table: four seats, the user's 21 tiles, 16 tiles on the
// four piles, the user's turn.
void StoreMidHand(Game::GameState& s) {
    Records::TableModeResponse mode;
    mode.totalGameCount = 3;
    mode.bet = 5000;
    s.TableMode = mode;
    Records::TableUsersResponse users;
    for (int side = 0; side < 4; ++side) {
        Records::PlayerResponse p;
        p.id = "p" + std::to_string(side);
        p.name = "Oyuncu " + std::to_string(side);
        p.money = 100000;
        users.players.push_back(p);
        users.punishments.push_back(side % 2);
    }
    s.TableUsers = users;
    std::vector<Tile> tiles;
    for (int bucket = 0; bucket < 2; ++bucket)
        for (TileType colour : {TileType::BLACK, TileType::RED, TileType::YELLOW, TileType::BLUE})
            for (int number = 1; number <= 13; ++number) tiles.emplace_back(number, bucket, colour);
    Records::TableCurrentData d;
    d.startGameResponse.okey = Tile(5, 1, TileType::BLUE);
    d.startGameResponse.hand.assign(tiles.begin(), tiles.begin() + 21);
    d.startGameResponse.remainingCardCount = 30;
    d.startGameResponse.limits = {101, 5};
    size_t next = 21;
    for (int taker = 0; taker < 4; ++taker) {
        Records::SideCardsResponse pile;
        pile.side = taker;
        for (int k = 0; k < 4; ++k) pile.cards.push_back(tiles[next++]);
        d.sideCards.push_back(pile);
    }
    d.currentSide = 0;
    d.currentTime = 20;
    d.totalTime = 30;
    s.TableCurrentData = d;
    s.SideCards = d.sideCards;
    s.StartGameData = d.startGameResponse;
    s.CountDownForTurn = Records::CountDownForTurnResponse{20, 0, 0, 30, false};
}

void BM_TableReplay(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<Table<Game::GameManager>>();
        StoreMidHand(*Game::GameState::Instance());
        t->controller->playerSide = 0;
        state.ResumeTiming();
        t->controller->LoadGameState();
        t->Step();
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TableReplay)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OpponentThrow(benchmark::State& state) {
    Table<Game::GameManager> t;
    StoreMidHand(*Game::GameState::Instance());
    t.controller->playerSide = 0;
    t.controller->LoadGameState();
    t.Step();
    Records::ThrowCardResponse r;
    r.card = Tile(9, 1, TileType::RED);
    r.side = 1;
    r.nextSide = 2;
    const auto message = Observer::EventData::Of(r);
    const std::string key = "THROW_CARD";
    for (auto _ : state) {
        t.controller->Notify(key, message);
        benchmark::DoNotOptimize(t.controller->lerpingTileRef[Game::GameManager::EAST]);
    }
}
BENCHMARK(BM_OpponentThrow)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RackChange(benchmark::State& state) {
    Table<> t;
    DealRack(t);
    for (auto _ : state) {
        t.hand->SetPersInHand();
        benchmark::DoNotOptimize(t.hand->serialScore);
    }
}
BENCHMARK(BM_RackChange)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A tile of slot 2 is being dragged: the finger goes to and fro over the
// middle of the table, one move per frame.
struct DraggingTable {
    Table<> t;
    engine::InputInjector input{*t.world};
    engine::Vec2 from;
    bool flip = false;
    DraggingTable() {
        DealRack(t);
        from = input.CenterOf(*engine::RectTransform::Of(t.hand->Slot(2)->sceneObject()));
        input.Press(from);
        t.Step();
        input.Move(from + engine::Vec2{0, 40});
        t.Step();
    }
    void Frame() {
        flip = !flip;
        input.Move(from + engine::Vec2{flip ? 200.f : 120.f, 300});
        t.world->Step(1.f / 60.f);
        t.clock->Advance(16);
    }
};

void BM_TableFrame(benchmark::State& state) {
    DraggingTable d;
    for (auto _ : state) d.Frame();
    state.counters["dragging"] = d.t.hand->CurrentTileBeingDragged ? 1 : 0;
}
BENCHMARK(BM_TableFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TableFrameDrawnSoftware1080p(benchmark::State& state) {
    engine::sdl::InstallFontsAndImages();
    DraggingTable d;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        engine::sdl::CanvasRenderer canvas(renderer, engine::sdl::InstallFonts(), [surface] { return surface; });
        const SDL_Rect viewport{0, 0, 1920, 1080};
        canvas.Render(*d.t.world, viewport);  // paints and caches the pictures once
        for (auto _ : state) {
            d.Frame();
            canvas.Render(*d.t.world, viewport);
            SDL_RenderPresent(renderer);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_TableFrameDrawnSoftware1080p)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Twelve server melds, three for each side, as one board message.
Records::BoardCardsResponse FourSidesMessage() {
    const char* melds[4][3] = {{"R1 R2 R3 R4", "K9 Y9 B9", "B11 B12 B13"},
                               {"Y1 Y2 Y3", "R10 K10 B10 Y10", "K5 K6 K7 K8"},
                               {"B2 B3 B4", "R12 Y12 K12", "Y6 Y7 Y8"},
                               {"K1 K2 K3", "R7 B7 Y7", "B6 B7 B8 B9"}};
    std::map<std::string, int> used;
    Records::BoardCardsResponse r;
    int index = 0;
    for (int side = 0; side < 4; ++side)
        for (const char* text : melds[side]) {
            Per per;
            per.index = index++;
            per.boardSide = side;
            per.perType = PerSortType::SERIAL;
            for (const auto& token : notation::Tokens(text)) {
                auto [type, number] = notation::Face(token);
                per.cards.push_back(std::make_shared<Tile>(number, used[token]++, type));
            }
            r.pers.push_back(per);
        }
    r.side = 1;
    return r;
}

void BM_BoardMessage(benchmark::State& state) {
    Table<> t;
    t.Seat();
    t.controller->playerSide = 2;  // no side's melds come off the rack
    t.controller->SetBoardSides();
    t.SetOkey("R5");
    const auto message = FourSidesMessage();
    for (auto _ : state) {
        state.PauseTiming();
        t.controller->ClearBoards();
        t.Step();
        state.ResumeTiming();
        auto routine = t.hand->StartRoutine(t.hand->ProcessBoardCards(message, false));
        // One fixed step per side's group.
        for (int i = 0; i < 5; ++i) t.world->Step(1.f / 60.f);
    }
    size_t laid = 0;
    for (auto* area : t.controller->GetHandOutAreas()) laid += area->perList.size();
    state.counters["melds"] = static_cast<double>(laid);
}
BENCHMARK(BM_BoardMessage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A tile over the north board (three melds): the frame shows the tile's add
// zones on every meld view of its rows, and the first meld colours them.
void BM_DropTargets(benchmark::State& state) {
    Table<> t;
    t.Seat();
    t.SetOkey("R5");
    auto message = FourSidesMessage();
    t.hand->StartRoutine(t.hand->ProcessBoardCards(message, false));
    t.Settle();
    auto* tile = t.Lay("B10", 20).front();
    tile->SetUsableCardPositions(std::make_shared<Tile::PositionList>(Tile::PositionList{
        {2, 6, 0, UsableCardPositionType::LEFT}, {1, 5, 0, UsableCardPositionType::RIGHT}}));
    auto* area = t.facade->HandUtils->GetHandOutAreaBySide(2);
    auto* frame = area->sceneObject().GetComponentInParent<Game::HandOutTable>();
    auto* view = area->GetPerById(6);
    for (auto _ : state) {
        frame->EnableDroppableAreas(*tile);
        view->HighlightDropArea({400, 300}, *tile);
    }
    state.counters["zoneShown"] = view->leftDroppableArea->sceneObject().activeSelf() ? 1 : 0;
}
BENCHMARK(BM_DropTargets)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
