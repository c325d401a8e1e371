// Lobby frame costs: a GET_ROOM_TABLES answer of 50 tables read and put on
// the room scene's three cards, with the frame that shows them
// (BM_RoomTables), and one frame of a finger dragging the table-card
// carousel, with its recycling and darkening (BM_CarouselDrag).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/app/variables.hpp"
#include "core/net/records/records.hpp"
#include "core/ui/widgets/widget_templates.hpp"
#include "engine/input/input_system.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/scroll_view.hpp"
#include "lobby/lobby_scenes.hpp"
#include "lobby/table_boards.hpp"

namespace {

// Each record is written with WriteRecord and parsed back, so the array holds the same JSON form
// the reader gets. Seats 0 and 2 are named and seats 1 and 3 have an empty name: table 3 gives
// "Oyuncu 12", "", "Oyuncu 14", "".
std::string FiftyTables() {
    auto list = nlohmann::json::array();
    for (int i = 0; i < 50; ++i) {
        Records::RoomTablesResponse t;
        t.tableInfo.id = i;
        t.tableInfo.pot = 1000 * i;
        t.tableInfo.totalGameCount = 3;
        t.bet = 500;
        t.roomId = 1;
        for (int s = 0; s < 4; ++s) {
            Records::UserShortDataResponse u;
            u.name = s % 2 ? "" : "Oyuncu " + std::to_string(i * 4 + s);
            u.badgeID = s;
            t.players.push_back(u);
        }
        list.push_back(nlohmann::json::parse(Records::WriteRecord(t)));
    }
    return list.dump();
}

// The user and the room list go into the global Variables before LoadScene, so the scene is built
// with them already in place. The three steps at the end let it settle before a benchmark asks for
// its displayer.
struct RoomScene {
    engine::World world{std::make_shared<engine::ManualClock>()};
    RoomScene() {
        Widgets::RegisterWidgetTemplates();
        Lobby::Ui::RegisterLobbyTemplates();
        Records::UserModel user;
        user.name = "Misafir";
        user.money = 1'000'000;
        Variables::Get().user = user;
        Records::Room room;
        room.id = 1;
        room.name = "Acemi";
        room.minBet = 100;
        room.maxBet = 1000;
        Variables::Get().rooms = {room};
        world.RegisterScene(2, "_SCENE_ROOM", Lobby::Ui::BuildRoomScene);
        world.LoadScene(2);
        for (int i = 0; i < 3; ++i) world.Step(1.f / 60.f);
    }
    // Variables outlives the world, so it is reset here to keep this user and room out of the next
    // benchmark. The body runs before the world member is destroyed.
    ~RoomScene() { Variables::Reset(); }
};

void BM_RoomTables(benchmark::State& state) {
    RoomScene scene;
    const std::string body = FiftyTables();
    // Looked up only after RoomScene has loaded the scene; a null result skips the benchmark.
    auto* displayer = Lobby::Ui::TableBoardsDisplayer::instance();
    if (!displayer) {
        state.SkipWithError("no table cards");
        return;
    }
    for (auto _ : state) {
        // Wrapping the body in its object is part of the timed work, as are the parse, the
        // hand-over and the frame.
        auto answer = Records::ReadRecord<Records::GetRoomTablesResponse>("{\"dataRef\":" + body + "}");
        displayer->OnGetRoomTables(*answer);
        scene.world.Step(1.f / 60.f);
        benchmark::DoNotOptimize(displayer->tablesInfo.data());
    }
}
BENCHMARK(BM_RoomTables)->Unit(benchmark::kMillisecond);

void BM_CarouselDrag(benchmark::State& state) {
    RoomScene scene;
    auto* displayer = Lobby::Ui::TableBoardsDisplayer::instance();
    auto answer = Records::ReadRecord<Records::GetRoomTablesResponse>("{\"dataRef\":" + FiftyTables() + "}");
    if (!displayer || !answer) {
        state.SkipWithError("no table cards");
        return;
    }
    // The tables are loaded and shown once, outside the timing, so the loop measures dragging
    // alone.
    displayer->OnGetRoomTables(*answer);
    scene.world.Step(1.f / 60.f);
    engine::InputInjector input(scene.world);
    const engine::Vec2 start{960, 540};
    // The press gets a frame of its own, so the first move arrives as a drag of a finger already
    // down.
    input.Press(start);
    scene.world.Step(1.f / 60.f);
    float x = start.x;
    float step = -37;
    for (auto _ : state) {
        // Back and forth across the screen, so cards keep wrapping.
        x += step;
        // From 960 the 24th move reaches 72 and turns the step to +37; 48 moves later x is 1848
        // and it turns back. One step back from either end is inside the limits again (109 or
        // 1811), so the direction can't flip twice in a row.
        if (x < 100 || x > 1820) step = -step;
        input.Move({x, start.y});
        scene.world.Step(1.f / 60.f);
    }
    input.Release();
    scene.world.Step(1.f / 60.f);
}
BENCHMARK(BM_CarouselDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
