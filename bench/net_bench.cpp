// Throughput of frame reassembly, the cost of reading and posting the two
// heaviest table messages (a START_GAME hand, a 50-table list), and the
// memory a hostile server can make the client hold: a flood of frames of the
// longest length while nothing is delivered, and one message of a huge list.
// The memory figures are counters (MiB), not times.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <random>

#include <spdlog/spdlog.h>

#include "core/events/observer_bus.hpp"
#include "core/net/dispatcher.hpp"
#include "core/net/frame.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_connection.hpp"
#include "engine/scene/world.hpp"

namespace {

using namespace Network;
using namespace Records;

std::string StartGameBody() {
    StartGameResponse s;
    s.dealer = 2;
    // Numbers run 1 to 13 and start over: i = 13 gives number 1 again, now with second argument 1
    // and type 1.
    for (int i = 0; i < 21; ++i) s.hand.emplace_back(1 + i % 13, i % 2, static_cast<TileType>(i % 4));
    s.okey = Tile(7, 1, TileType::YELLOW);
    s.remainingCardCount = 48;
    s.pot = 12000;
    s.limits = {101, 5};
    s.gameNumber = 3;
    s.openedTotals = {0, 0, 0, 0};
    return WriteRecord(s);
}

// Builds the JSON list with three players at each table. Ids advance by four per table, so table 2
// has user8 to user10 and no id repeats across tables.
std::string TablesBody(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        RoomTablesResponse t;
        t.tableInfo = {1000 + i, 50000, 1000, i % 2 == 0, true, true, 5};
        t.bet = 1000;
        t.roomId = 3;
        t.vip = i % 5 == 0;
        for (int p = 0; p < 3; ++p)
            t.players.push_back(
                {"user" + std::to_string(i * 4 + p), "Oyuncu " + std::to_string(p), 1234567, p == 0, "android", "", 4,
                 "https://cdn.example/pictures/" + std::to_string(i * 4 + p) + ".png"});
        Json j;
        to_json(j, t);
        list.push_back(std::move(j));
    }
    return DumpJson(list);
}

// The fixed seed makes the same sequence of frames on every run, so timings can be compared.
// Frames are added whole until the stream holds at least 4 MiB, so it ends on a frame boundary and
// may run over by part of the last frame.
Bytes MixedStream() {
    std::mt19937 rng(42);
    const std::string start = StartGameBody();
    const std::string tables = TablesBody(50);
    Bytes stream;
    int64_t ts = 1'767'225'600'000'000'000;
    while (stream.size() < (4u << 20)) {
        ServerFrame f;
        // Raised before use, so each frame's timestamp is 1,000,000 above the one before.
        f.timestamp = (ts += 1'000'000);
        switch (rng() % 6) {
            // Sets the protocol only; command and body keep their defaults.
            case 0: f.protocol = 0; break;
            case 1: f.cmd = 5, f.body = start; break;
            case 2: f.cmd = 57, f.body = tables; break;
            case 3: f.cmd = 7, f.body = R"({"card":{"number":12,"bucket":0,"type":3},"side":2,"nextSide":3,"remainedCount":40})"; break;
            case 4: f.cmd = 58, f.body = R"({"id":"u1","message":"İyi oyunlar herkese!","name":"Ayşe"})"; break;
            default: f.cmd = 6, f.body = R"({"count":12,"side":1,"gameNumber":1,"total":30,"canLeave":false})"; break;
        }
        AppendServerFrame(stream, f);
    }
    return stream;
}

// Chunks are cut at fixed offsets without regard to frame boundaries, so the assembler has to
// carry partial frames from one Feed to the next. Each iteration starts with a new assembler and
// replays the whole stream.
void BM_Reassembly(benchmark::State& state) {
    const Bytes stream = MixedStream();
    const size_t chunk = MAX_PACKET_LENGTH;
    size_t messages = 0;
    for (auto _ : state) {
        FrameAssembler a;
        for (size_t pos = 0; pos < stream.size(); pos += chunk) {
            // The last chunk is whatever remains, which keeps the span inside the stream.
            const size_t n = std::min(chunk, stream.size() - pos);
            a.Feed(std::span<const uint8_t>(stream.data() + pos, n), 0, [&](SocketMessage&& m) {
                benchmark::DoNotOptimize(m);
                ++messages;
            });
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    // The count runs over all iterations; kIsRate divides it by the elapsed time, giving messages
    // per second.
    state.counters["messages"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Reassembly)->Unit(benchmark::kMillisecond);

// A subscriber on a real bus, so that "post" is the production path: one
// queued delivery, handed out right away so the queue stays short.
struct BusFixture {
    // Declaration order matters: the object is created from the world, and the dispatcher, whose
    // sink posts to the bus, is declared last and so destroyed first.
    engine::World world;
    engine::SceneObject& object = world.CreateObject("Subscriber");
    struct Subject : Observer::ISubject {
        engine::Handle<engine::SceneObject> handle;
        size_t got = 0;
        void AddObservers() override {}
        // Adds 1 for a delivery that carries a value and 0 for an empty one, so RunDispatch also
        // notices a message that arrived without its data.
        void Notify(const std::string&, const Observer::EventData& d) override { got += d.HasValue(); }
        engine::Handle<engine::SceneObject> GetSceneObject() override { return handle; }
    } subject;
    Observer::ObserverBus bus;
    Dispatcher dispatcher;

    BusFixture()
        : dispatcher([this] {
              DispatchSinks s;
              // The sink captures this, so the fixture must stay where it was constructed.
              s.post = [this](std::string_view k, Observer::EventData d) { bus.PostMessage(k, std::move(d)); };
              s.toast = [](const std::string&, bool) {};
              return s;
          }()) {
        // Set before the subject is registered, so the bus can't be given a subject with an unset
        // handle.
        subject.handle = object.GetHandle();
        bus.AddObserver("START_GAME", subject);
        // The filtered-tables benchmark relies on this name too: no other observer is registered
        // that could count its answer.
        bus.AddObserver("GET_ROOM_TABLES", subject);
    }
};

// The response is built once and handled again in each iteration. HandleResponse is expected to
// queue one message and DeliverOne to hand it out, so the subject's count must equal the
// iterations at the end.
void RunDispatch(benchmark::State& state, Commands cmd, const std::string& body) {
    // Keeps logging out of the timing. The level is process-wide and is not restored afterwards.
    spdlog::set_level(spdlog::level::off);
    BusFixture f;
    Response r;
    r.cmd = cmd;
    r.isSuccess = true;
    r.data = body;
    for (auto _ : state) {
        f.dispatcher.HandleResponse(r);
        f.bus.DeliverOne();
    }
    // One refused, undelivered or empty message is enough to make the counts differ and turn the
    // result into an error.
    if (f.subject.got != static_cast<size_t>(state.iterations())) state.SkipWithError("a message was not delivered");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}

void BM_StartGameParseAndPost(benchmark::State& state) { RunDispatch(state, Commands::START_GAME, StartGameBody()); }
BENCHMARK(BM_StartGameParseAndPost)->Unit(benchmark::kMicrosecond);

void BM_FilteredTables50ParseAndPost(benchmark::State& state) {
    RunDispatch(state, Commands::GET_FILTERED_TABLES, TablesBody(50));
}
BENCHMARK(BM_FilteredTables50ParseAndPost)->Unit(benchmark::kMicrosecond);

// Resident memory of the process now, in MiB.
double ResidentMiB() {
    // The first two fields of statm are total and resident size, both in pages. With 4,096-byte
    // pages, 25,600 resident pages give 100 MiB. If the file can't be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// 40 frames of the longest length reach a connection whose delivery is held
// back: the queue stops at its budget and the connection is dropped.
void BM_FloodOfLongestFrames(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);
    ServerFrame f;
    f.cmd = static_cast<int>(Commands::CCU);
    // Leaves room for the header, so header and body together come to kMaxFrameLength.
    f.body.assign(static_cast<size_t>(kMaxFrameLength - kServerHeaderLength), 'x');
    const Bytes frame = EncodeServerFrame(f);
    double peakQueued = 0, peakGrowth = 0;
    for (auto _ : state) {
        // Taken before the connection exists, so the growth includes the connection itself as well
        // as its queue.
        const double before = ResidentMiB();
        SocketConnection::Options o;
        // With no delivery thread nothing drains the queue, so it can only grow as frames come in.
        o.startDeliveryThread = false;
        auto conn = SocketConnection::createConnection("127.0.0.1", 1, true, o);
        int disconnects = 0;
        conn->SetOnDisconnect([&](SocketConnection&) { ++disconnects; });
        // Stops after the frame that caused the drop. The inner loop still feeds the rest of that
        // frame, so HandleReceived is also called on a connection already dropped.
        for (int i = 0; i < 40 && disconnects == 0; ++i) {
            for (size_t pos = 0; pos < frame.size(); pos += MAX_PACKET_LENGTH)
                conn->HandleReceived(std::span<const uint8_t>(frame.data() + pos, std::min(MAX_PACKET_LENGTH, frame.size() - pos)));
            // Both peaks are sampled after a whole frame and kept across iterations; a higher
            // value between two chunks would not show.
            peakQueued = std::max(peakQueued, static_cast<double>(conn->QueuedBytes()) / (1024.0 * 1024.0));
            peakGrowth = std::max(peakGrowth, ResidentMiB() - before);
        }
        // Zero means the queue never hit its limit within 40 frames; more than one means the drop
        // was reported repeatedly.
        if (disconnects != 1) state.SkipWithError("the flood did not drop the connection");
    }
    state.counters["budget_MiB"] = static_cast<double>(kMaxQueuedBytes) / (1024.0 * 1024.0);
    state.counters["peak_queued_MiB"] = peakQueued;
    state.counters["peak_rss_growth_MiB"] = peakGrowth;
}
// A fixed count, so the library doesn't repeat the flood to fill its usual minimum time.
BENCHMARK(BM_FloodOfLongestFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// One 7.5 MB message of two and a half million empty records: refused at
// the list-member bound instead of being read into records.
void BM_HugeListMessage(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);
    std::string body = "[";
    // The first record takes 2 characters and each later one 3 with its comma; with the brackets
    // the body is 7,500,001 bytes.
    for (int i = 0; i < 2'500'000; ++i) body += i ? ",{}" : "{}";
    body += "]";
    Response r;
    r.cmd = Commands::GET_ROOM_TABLES;
    r.isSuccess = true;
    r.data = body;
    Dispatcher dispatcher([] {
        DispatchSinks s;
        // The sinks discard what they get, so no queued message adds to the measured growth.
        s.post = [](std::string_view, Observer::EventData) {};
        s.toast = [](const std::string&, bool) {};
        return s;
    }());
    double peakGrowth = 0;
    for (auto _ : state) {
        const double before = ResidentMiB();
        const bool kept = dispatcher.HandleResponse(r);
        // Read after the call has returned, so this is the memory still resident then; a buffer
        // allocated and given back to the system during the call is not seen.
        peakGrowth = std::max(peakGrowth, ResidentMiB() - before);
        // A true result means the list was accepted, which would make the memory figure describe
        // the wrong case.
        if (kept) state.SkipWithError("the message was not refused");
    }
    state.counters["rss_growth_MiB"] = peakGrowth;
}
BENCHMARK(BM_HugeListMessage)->Unit(benchmark::kMillisecond);

}  // namespace
