// Speed of the arrangement search and of the rack's meld scan.
//
// The search runs when the player asks for an arrangement and at every robot
// decision of the tutorial; the scan runs after every change of the rack.
// Targets: GetMaxSerial under 10 us median and under 100 us for the slowest
// single call (`max_us`) on dealt and on dense hands (BM_GetMaxSerial_Deals,
// BM_GetMaxSerial_Dense; WorstHand: the slowest hand); the two-row scan with
// pairs under 3 us (BM_RackScan_*). The optimality lines printed first must
// not change with a faster search.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "rules/per_manager.hpp"
#include "rules/sort_helper.hpp"
#include "rules/testing/hands.hpp"
#include "rules/testing/oracle.hpp"

namespace {

constexpr int kDeals = 10000;
constexpr int kDense = 1000;

struct HandSets {
    std::vector<hands::Deal> deals;  // dealt 22-tile hands
    std::vector<hands::Deal> dense;  // numbers in a 7-wide window, both okeys, both false okeys
    std::vector<hands::Deal> edge;
    std::vector<hands::Deal> all;
};

const HandSets& Sets() {
    static const HandSets sets = [] {
        HandSets s;
        hands::DealMaker maker(0xDEA1);
        for (int i = 0; i < kDeals; ++i) s.deals.push_back(maker.Random(22));
        for (int i = 0; i < kDense; ++i) s.dense.push_back(maker.Dense(22));
        s.edge = hands::EdgeHands();
        s.all = s.deals;
        s.all.insert(s.all.end(), s.dense.begin(), s.dense.end());
        s.all.insert(s.all.end(), s.edge.begin(), s.edge.end());
        return s;
    }();
    return sets;
}

// Every call timed on its own, so the slowest hand shows as `max_us`.
void SearchOver(benchmark::State& state, const std::vector<hands::Deal>& hands) {
    const SortHelper search;
    std::vector<Tile::Ptr> loose;
    std::size_t next = 0;
    double maxSeconds = 0;
    for (auto _ : state) {
        const auto& deal = hands[next];
        next = next + 1 == hands.size() ? 0 : next + 1;
        const auto start = std::chrono::steady_clock::now();
        auto pers = search.GetMaxSerial(deal.cards, deal.okey, loose);
        benchmark::DoNotOptimize(pers);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        maxSeconds = std::max(maxSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["hands"] = static_cast<double>(hands.size());
    state.counters["max_us"] = maxSeconds * 1e6;
}

void BM_GetMaxSerial_All(benchmark::State& state) { SearchOver(state, Sets().all); }
void BM_GetMaxSerial_Deals(benchmark::State& state) { SearchOver(state, Sets().deals); }
void BM_GetMaxSerial_Dense(benchmark::State& state) { SearchOver(state, Sets().dense); }
void BM_GetMaxSerial_Edge(benchmark::State& state) { SearchOver(state, Sets().edge); }

// The slowest hand: each hand is timed a few times and keeps its fastest
// run, so that a pause of the machine (another process, an interrupt) is not
// taken for a slow hand. `worst_us` is the slowest hand's time.
void BM_GetMaxSerial_WorstHand(benchmark::State& state) {
    const auto& hands = Sets().all;
    const SortHelper search;
    std::vector<Tile::Ptr> loose;
    double worst = 0;
    double sum = 0;
    for (auto _ : state) {
        worst = 0;
        sum = 0;
        for (const auto& deal : hands) {
            double best = 1e9;
            for (int run = 0; run < 5; ++run) {
                const auto start = std::chrono::steady_clock::now();
                auto pers = search.GetMaxSerial(deal.cards, deal.okey, loose);
                benchmark::DoNotOptimize(pers);
                best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
            worst = std::max(worst, best);
            sum += best;
        }
    }
    state.counters["worst_us"] = worst * 1e6;
    state.counters["mean_us"] = sum / static_cast<double>(hands.size()) * 1e6;
}

BENCHMARK(BM_GetMaxSerial_All)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3 * (kDeals + kDense));
BENCHMARK(BM_GetMaxSerial_WorstHand)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GetMaxSerial_Deals)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetMaxSerial_Dense)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetMaxSerial_Edge)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ the rack's scan

// The tiles of a hand as they stand on the rack.
Tile::Ptr RackTile(const CardModel& c, const CardModel& okey) {
    auto t = std::make_shared<Tile>(c.number, c.bucket, c.type);
    if (c.type == TileType::FALSE_OKEY) {
        t->isFalseJoker = true;
        t->number = okey.number;
    }
    t->isOkey = c.type == okey.type && c.number == okey.number;
    t->valueInPer = t->number;
    return t;
}

struct Rack {
    std::vector<Tile::Ptr> row1 = std::vector<Tile::Ptr>(16);
    std::vector<Tile::Ptr> row2 = std::vector<Tile::Ptr>(16);
    Tile okey;
};

// As dealt: slots 0 to 21 in deal order.
Rack DealtRack(const hands::Deal& deal) {
    Rack rack;
    rack.okey = Tile(deal.okey.number, 1, deal.okey.type);
    for (std::size_t i = 0; i < deal.cards.size() && i < 32; ++i)
        (i < 16 ? rack.row1[i] : rack.row2[i - 16]) = RackTile(deal.cards[i], deal.okey);
    return rack;
}

// As arranged by series: melds on row 1 with a gap after each, those that do
// not fit on row 2, then the loose tiles (the rack's layout rule).
Rack ArrangedRack(const hands::Deal& deal) {
    Rack rack;
    rack.okey = Tile(deal.okey.number, 1, deal.okey.type);
    const auto cards = SortHelper().GetMaxSerialModels(deal.cards, deal.okey);
    std::vector<std::vector<const CardModel*>> melds;
    std::vector<const CardModel*> loose;
    for (const auto& c : cards) {
        if (c.per == SortHelper::NONE_PER) {
            loose.push_back(&c);
        } else if (melds.empty() || melds.back().front()->per != c.per) {
            melds.push_back({&c});
        } else {
            melds.back().push_back(&c);
        }
    }
    std::size_t cursor1 = 0;
    std::size_t cursor2 = 0;
    for (const auto& m : melds) {
        auto& row = 16 - cursor1 >= m.size() ? rack.row1 : rack.row2;
        auto& cursor = &row == &rack.row1 ? cursor1 : cursor2;
        for (const CardModel* c : m) {
            if (cursor < 16) row[cursor++] = RackTile(*c, deal.okey);
        }
        ++cursor;
    }
    for (const CardModel* c : loose) {
        auto& row = cursor1 < 16 ? rack.row1 : rack.row2;
        auto& cursor = cursor1 < 16 ? cursor1 : cursor2;
        if (cursor < 16) row[cursor++] = RackTile(*c, deal.okey);
    }
    return rack;
}

// What the rack does after every change: runs and sets of both rows, their
// okey values and points, then the pairs of both rows.
void ScanOver(benchmark::State& state, const std::vector<Rack>& racks) {
    PerManager finder;
    std::size_t next = 0;
    for (auto _ : state) {
        const Rack& rack = racks[next];
        next = next + 1 == racks.size() ? 0 : next + 1;
        auto serial = finder.FindPersInHand(rack.row1, rack.okey, PerSortType::SERIAL);
        auto second = finder.FindPersInHand(rack.row2, rack.okey, PerSortType::SERIAL);
        serial.insert(serial.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
        PerManager::SetOkeyValuesInPers(serial);
        int score = PerManager::FindPerTotal(serial);
        auto pairs = finder.FindPersInHand(rack.row1, rack.okey, PerSortType::DOUBLE);
        auto pairs2 = finder.FindPersInHand(rack.row2, rack.okey, PerSortType::DOUBLE);
        benchmark::DoNotOptimize(score);
        benchmark::DoNotOptimize(pairs);
        benchmark::DoNotOptimize(pairs2);
    }
}

const std::vector<Rack>& DealtRacks() {
    static const std::vector<Rack> racks = [] {
        std::vector<Rack> r;
        for (const auto& d : Sets().all) r.push_back(DealtRack(d));
        return r;
    }();
    return racks;
}

const std::vector<Rack>& ArrangedRacks() {
    static const std::vector<Rack> racks = [] {
        std::vector<Rack> r;
        for (std::size_t i = 0; i < 2000 && i < Sets().all.size(); ++i) r.push_back(ArrangedRack(Sets().all[i]));
        for (const auto& d : Sets().edge) r.push_back(ArrangedRack(d));
        return r;
    }();
    return racks;
}

void BM_RackScan_Dealt(benchmark::State& state) { ScanOver(state, DealtRacks()); }
void BM_RackScan_Arranged(benchmark::State& state) { ScanOver(state, ArrangedRacks()); }

BENCHMARK(BM_RackScan_Dealt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RackScan_Arranged)->Unit(benchmark::kMicrosecond);

// How often the search reaches the best points a hand allows.
void ReportAgreement(const char* name, const std::vector<hands::Deal>& hands) {
    const SortHelper search;
    MeldOracle oracle;
    int optimal = 0;
    int above = 0;
    long lost = 0;
    for (const auto& deal : hands) {
        const int total = search.FindBestCase(deal.cards, deal.okey).total;
        const int best = oracle.Best(MeldOracle::FromCards(deal.cards, deal.okey));
        if (total == best) ++optimal;
        if (total > best) ++above;
        lost += best - total;
    }
    std::printf("%s: search total equals the optimum on %d of %zu hands (%.2f%%); above it on %d; %.2f points short on average\n",
                name, optimal, hands.size(), 100.0 * optimal / static_cast<double>(hands.size()), above,
                static_cast<double>(lost) / static_cast<double>(hands.size()));
}

}  // namespace

int main(int argc, char** argv) {
    spdlog::set_level(spdlog::level::off);  // "change 5" on every okey placement
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ReportAgreement("22-tile deals", Sets().deals);
    ReportAgreement("dense 22-tile hands", Sets().dense);
    ReportAgreement("edge hands", Sets().edge);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
