// The tutorial's robots: one decision, and a whole four-robot hand on the
// manual clock.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "tutorial/server/testing/server_fixture.hpp"

namespace {

using namespace Tutorial;
using server_testing::RecordingServer;

// One robot decision on a robot's turn after its draw: the arrangement of
// its hand, its pairs and whether it opens, and the tile it throws.
void BM_RobotDecision(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);  // the search logs every okey placement
    RecordingServer s{TestData::Shuffled(static_cast<std::uint32_t>(state.range(0)))};
    s->RestartState();
    Agent& west = s->agents[3];
    for (auto _ : state) {
        const bool draw = west.ShouldTakeCard;
        auto plan = west.PlanTurn();
        const Tile t = west.ChooseThrow(plan.loose, 0);
        benchmark::DoNotOptimize(draw);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_RobotDecision)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// A whole hand of four robots, every tick of its clock included.
void BM_RobotHand(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);
    std::uint32_t seed = 1;
    for (auto _ : state) {
        RecordingServer s{TestData::Shuffled(seed++ % 16 + 1)};
        const int ticks = server_testing::PlayRobotHand(s, [] {});
        benchmark::DoNotOptimize(ticks);
    }
}
BENCHMARK(BM_RobotHand)->Unit(benchmark::kMillisecond);

}  // namespace
