// The whole scripted session of tests/whole_hand_script.hpp (guest login,
// rooms, seat, two hands of four seats with the user's openings, additions
// and okey swap, the score board, the game's end, back to the main menu)
// played headless on the loopback fakes and the manual clock as fast as the
// machine allows:
//   BM_WholeHand     wall time per simulated minute of play
//                    (wall_ms_per_sim_minute) and the peak resident memory
//                    of the process over the session (peak_rss_MiB; goal:
//                    under 120 MB);
//   BM_TwentyHands   one table of 20 hands: the resident memory after the
//                    first hand and after the twentieth (goal: no growth
//                    from one hand to the next).
// The process holds the fakes too (their threads and buffers are small).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <spdlog/spdlog.h>

#include "tests/whole_hand_session.hpp"

namespace {

namespace wh = okeytest::whole_hand;
using Network::Commands;

// A line of /proc/self/status in MiB ("VmRSS" now, "VmHWM" the peak).
double StatusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

// Starts the peak over again (Linux: "5" to clear_refs resets VmHWM).
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::filesystem::path Dir(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
}

void BM_WholeHand(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);
    double wallMs = 0, simMs = 0, peak = 0;
    for (auto _ : state) {
        ResetPeakResident();
        const auto start = std::chrono::steady_clock::now();
        wh::Session session(wh::Script(), Dir("okey_bench_whole_hand"));
        if (!session.Start() || !session.PlayToTheEnd()) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        simMs += static_cast<double>(session.SimulatedMs());
        peak = std::max(peak, StatusMiB("VmHWM"));
    }
    state.counters["wall_ms_per_sim_minute"] = simMs > 0 ? wallMs / (simMs / 60000.0) : 0;
    state.counters["sim_minutes"] = simMs / 60000.0 / static_cast<double>(state.iterations());
    state.counters["peak_rss_MiB"] = peak;
    state.counters["goal_MiB"] = 120;
}
BENCHMARK(BM_WholeHand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TwentyHands(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);
    constexpr int kHands = 20;
    double first = 0, last = 0, peak = 0;
    for (auto _ : state) {
        wh::Session session(wh::Script(kHands), Dir("okey_bench_twenty_hands"));
        if (!session.Start() || !session.PlayThrough(Commands::GAME_OVER)) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        session.Frames(200);  // the hand's clearing and glides are over
        first = StatusMiB("VmRSS");
        for (int hand = 2; hand <= kHands; ++hand)
            if (!session.PlayThrough(Commands::GAME_OVER)) {
                state.SkipWithError(session.error().c_str());
                return;
            }
        session.Frames(200);
        last = StatusMiB("VmRSS");
        peak = StatusMiB("VmHWM");
        if (!session.PlayToTheEnd()) {
            state.SkipWithError(session.error().c_str());
            return;
        }
    }
    state.counters["rss_after_hand_1_MiB"] = first;
    state.counters["rss_after_hand_20_MiB"] = last;
    state.counters["growth_per_hand_KiB"] = (last - first) * 1024.0 / (kHands - 1);
    state.counters["peak_rss_MiB"] = peak;
}
BENCHMARK(BM_TwentyHands)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
