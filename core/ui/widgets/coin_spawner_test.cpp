/*
 * Runs the coin spawner in a small simulated world and checks how many coins appear, when, where
 * they rest and when they go. The fixture registers a coin template and builds a canvas with a
 * start and an end. Its Run() steps a manual clock frame by frame and lets a CoinWatch record the
 * canvas after each step. The tests then compare those records with the expected times, allowing
 * for a frame or two of rounding. A stream's stopping conditions are tested once for each object
 * it depends on.
 */
#include "core/ui/widgets/coin_spawner.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/resources.hpp"
#include "engine/time/clock.hpp"
#include "engine/util/random.hpp"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Must match the 5 ms that Run() advances the clock by. The stream's 25 ms pause is then exactly
// five frames.
constexpr float kFrame = 0.005f;

// Follows every coin under the canvas: when it appeared, when it went, where it was.
struct CoinWatch {
    // The handle tells a live coin from a destroyed one; the copied values stay readable after the
    // coin is gone. A negative time means the event has not been seen yet.
    struct Track {
        engine::Handle<SceneObject> handle;
        double born = -1;
        double gone = -1;
        Vec3 lastPosition;
        float scatterX = 0, scatterY = 0;  // the coin's own offset, copied while it lives
        std::map<int, Vec3> sampled;  // position by milliseconds of flight
    };
    std::vector<Track> coins;

    // New coins are added first and all tracks sampled second, so a coin gets its 0 ms sample in
    // the same call that discovers it. Times are those of the observation, so they are exact only
    // to a frame.
    void Observe(SceneObject& canvas, double now) {
        for (auto& child : canvas.children()) {
            // The start and end objects can also be children of the canvas; the tag keeps them
            // out.
            if (child->IsDestroyed() || !child->CompareTag("Coin")) continue;
            bool known = false;
            for (auto& t : coins)
                if (t.handle.Get() == child.get()) known = true;
            if (!known) {
                Track t;
                t.handle = child->GetHandle();
                t.born = now;
                if (const Seq* seq = child->GetComponentInChildren<Seq>(true)) {
                    t.scatterX = seq->random_x1;
                    t.scatterY = seq->random_y1;
                }
                coins.push_back(t);
            }
        }
        for (auto& t : coins) {
            if (t.gone >= 0) continue;
            SceneObject* o = t.handle.Get();
            if (!o || o->IsDestroyed()) {
                t.gone = now;
                continue;
            }
            t.lastPosition = o->position();
            // Rounded, not truncated, so a sum such as 619.9999 ms is still stored under the key
            // 620.
            const int ms = static_cast<int>(std::lround((now - t.born) * 1000));
            t.sampled[ms] = t.lastPosition;
        }
    }
    // Counts coins seen to disappear; it does not check that they reached the target.
    int Landed() const {
        int n = 0;
        for (auto& t : coins) n += t.gone >= 0;
        return n;
    }
};

class CoinSpawnerTest : public ::testing::Test {
protected:
    CoinSpawnerTest() : clock(std::make_shared<engine::ManualClock>()), world(clock) {
        // A fixed seed gives the same scatter and gathering delays on each run.
        engine::Random::Shared().Seed(1234);
        engine::Resources::RegisterTemplate("Coin", [](engine::World& w, SceneObject* parent) {
            SceneObject& c = w.CreateObject("Coin", parent);
            c.SetTag("Coin");
            // The Seq goes on a child because Launch() moves the parent of its object.
            w.CreateObject("Seq", &c).AddComponent<Seq>();
            return &c;
        });
        spawner = &world.CreateObject("CoinSpawner").AddComponent<CoinSpawner>();
        canvas = &world.CreateObject("DialogCanvas");
        // The canvas is off the origin, so the local and world positions of its children differ.
        // Seq works in world positions.
        canvas->SetLocalPosition({10, 20, 0});
        canvasH = canvas->GetHandle();
        start = &world.CreateObject("Seat", canvas);
        start->SetLocalPosition({-500, -300, 0});
        end = &world.CreateObject("ChipIcon", canvas);
        end->SetLocalPosition({700, 450, 0});
    }

    // The template registry is shared beyond this fixture, so the entry is taken out again after
    // each test.
    ~CoinSpawnerTest() override { engine::Resources::UnregisterTemplate("Coin"); }

    void Run(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            clock->Advance(5);
            world.Step(kFrame);
            // Checked through the handle because a test may destroy the canvas, after which the
            // plain pointer must not be used.
            if (engine::SceneObject* c = canvasH.Get()) watch.Observe(*c, world.time().time);
        }
    }

    // Declared before the world, which is constructed from it; members are initialised in
    // declaration order.
    std::shared_ptr<engine::ManualClock> clock;
    engine::World world;
    CoinSpawner* spawner = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* start = nullptr;
    SceneObject* end = nullptr;
    engine::Handle<SceneObject> canvasH;
    CoinWatch watch;
};

TEST(CoinAmountTest, CountsPerAmount) {
    EXPECT_EQ(CoinSpawner::GetNumOfCoins(CoinSpawner::CoinAmount::SMALL), 10);
    EXPECT_EQ(CoinSpawner::GetNumOfCoins(CoinSpawner::CoinAmount::MEDIUM), 20);
    EXPECT_EQ(CoinSpawner::GetNumOfCoins(CoinSpawner::CoinAmount::BIG), 30);
    // Values on both sides of the enum's range give 0.
    EXPECT_EQ(CoinSpawner::GetNumOfCoins(static_cast<CoinSpawner::CoinAmount>(3)), 0);
    EXPECT_EQ(CoinSpawner::GetNumOfCoins(static_cast<CoinSpawner::CoinAmount>(-1)), 0);
}

TEST_F(CoinSpawnerTest, BigStreamSpawnsThirtyCoinsAQuarterTenthApartEachLanding1_8sAfterItStarts) {
    ASSERT_EQ(CoinSpawner::instance(), spawner);
    const double called = world.time().time;
    spawner->SpawnCoins(*start, *end, CoinSpawner::CoinAmount::BIG);
    // The last coin is made at about 0.75 s and lands 1.8 s later, near 2.55 s, so all have
    // finished.
    Run(3);
    ASSERT_EQ(watch.coins.size(), 30u);
    for (size_t i = 0; i < watch.coins.size(); ++i) {
        const auto& c = watch.coins[i];
        SCOPED_TRACE(i);
        // Index 0 is the first coin, due one full pause after the call, hence i + 1.
        EXPECT_NEAR(c.born - called, 0.025 * static_cast<double>(i + 1), kFrame + 1e-6);
        // The flight starts on the frame after the coin is made and lasts 1.8 s.
        EXPECT_NEAR(c.gone - c.born, 1.8 + kFrame, 2 * kFrame + 1e-6);
        // On its last frame it is all but at the chip icon (InBack ends fast).
        EXPECT_LT(engine::Distance(c.lastPosition, end->position()), 40.f);
    }
    EXPECT_TRUE(canvas->children().size() == 2u);  // only the two ends are left
}

TEST_F(CoinSpawnerTest, StreamCoinScattersFromItsStartThenFliesToTheTarget) {
    spawner->SpawnCoins(*start, *end, 1);
    // One coin made at 0.025 s with a 1.8 s flight is done well within this time.
    Run(2.5);
    ASSERT_EQ(watch.coins.size(), 1u);
    const auto& c = watch.coins[0];
    EXPECT_LE(std::abs(c.scatterX), 85.f);
    EXPECT_LE(std::abs(c.scatterY), 55.f);
    // Between the end of the scatter (0.5 s) and the flight (0.7 s) the coin
    // rests at its start plus its own offset.
    const Vec3 resting = c.sampled.at(620);
    // The sample at 620 ms is taken inside the 0.5 to 0.7 s rest, even with the flight starting a
    // frame after the coin appears.
    EXPECT_NEAR(resting.x, start->position().x + c.scatterX, 0.5);
    EXPECT_NEAR(resting.y, start->position().y + c.scatterY, 0.5);
}

TEST_F(CoinSpawnerTest, TwoStreamsStartedTogetherInterleaveAndBothLand) {
    SceneObject& other = world.CreateObject("OtherSeat", canvas);
    other.SetLocalPosition({400, -400, 0});
    spawner->SpawnCoins(*start, *end, CoinSpawner::CoinAmount::SMALL);
    spawner->SpawnCoins(other, *end, CoinSpawner::CoinAmount::SMALL);
    // Six frames reach 0.03 s: past the first due time of 0.025 s, short of the second at 0.05 s.
    Run(0.03);
    EXPECT_EQ(watch.coins.size(), 2u);  // one of each after the first pause
    Run(3);
    EXPECT_EQ(watch.coins.size(), 20u);
    EXPECT_EQ(watch.Landed(), 20);
}

TEST_F(CoinSpawnerTest, ScatterOffsetsStayInsideTheirRange) {
    for (int i = 0; i < 500; ++i) {
        // The values are read without stepping the world, so they must be drawn as the component
        // is added.
        Seq& s = world.CreateObject("Seq").AddComponent<Seq>();
        ASSERT_LE(std::abs(s.random_x1), Seq::kScatterX);
        ASSERT_LE(std::abs(s.random_y1), Seq::kScatterY);
        ASSERT_GE(s.pileGatherDelay, 0.25f);
        ASSERT_LE(s.pileGatherDelay, 0.5f);
    }
}

TEST_F(CoinSpawnerTest, AmountOutsideTheThreeSpawnsNothing) {
    // An unknown amount becomes a count of 0, and the returned routine handle is empty.
    EXPECT_FALSE(spawner->SpawnCoins(*start, *end, static_cast<CoinSpawner::CoinAmount>(5)).IsRunning());
    EXPECT_FALSE(spawner->SpawnPileOfCoins(*start, *start, *end, static_cast<CoinSpawner::CoinAmount>(5)).IsRunning());
    Run(1);
    EXPECT_TRUE(watch.coins.empty());
}

TEST_F(CoinSpawnerTest, NoDialogCanvasSpawnsNothing) {
    // The spawner finds the canvas by name, so renaming it is enough to make the lookup fail.
    canvas->SetName("SomethingElse");
    EXPECT_FALSE(spawner->SpawnCoins(*start, *end, CoinSpawner::CoinAmount::SMALL).IsRunning());
}

// A stream stops spawning once its start, its end or its canvas is gone.
enum class Gone { START, END, CANVAS };
class CoinStreamStopsTest : public CoinSpawnerTest, public ::testing::WithParamInterface<Gone> {};

TEST_P(CoinStreamStopsTest, StreamStopsWhenAnEndOrTheCanvasIsDestroyed) {
    // With the ends outside the canvas, destroying one of the three objects leaves the other two
    // alive, so each case depends on a single check.
    SceneObject& startRoot = world.CreateObject("StartRoot");  // ends outside the canvas
    SceneObject& endRoot = world.CreateObject("EndRoot");
    const engine::RoutineHandle stream = spawner->SpawnCoins(startRoot, endRoot, CoinSpawner::CoinAmount::BIG);
    // Fifty frames end right at the tenth coin's due time of 0.25 s; the eleventh is due at 0.275
    // s.
    Run(0.25);  // ten coins out
    const size_t before = watch.coins.size();
    EXPECT_EQ(before, 10u);
    switch (GetParam()) {
        case Gone::START: world.Destroy(startRoot); break;
        case Gone::END: world.Destroy(endRoot); break;
        case Gone::CANVAS: world.Destroy(*canvas); break;
    }
    // Long enough for the remaining twenty coins to have fallen due, had the stream gone on.
    Run(1);
    EXPECT_FALSE(stream.IsRunning());
    EXPECT_EQ(watch.coins.size(), before);
    if (GetParam() == Gone::CANVAS) {
        EXPECT_EQ(world.Find("Coin"), nullptr);  // in-flight coins went with it
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, CoinStreamStopsTest, ::testing::Values(Gone::START, Gone::END, Gone::CANVAS));

TEST_F(CoinSpawnerTest, PileSpawnsOneCoinPerFrameAndEachLands1_75To2sAfterItStarts) {
    SceneObject& gather = world.CreateObject("OptionsPanel", canvas);
    gather.SetLocalPosition({0, 200, 0});
    spawner->SpawnPileOfCoins(*start, gather, *end, CoinSpawner::CoinAmount::BIG);
    EXPECT_TRUE(watch.coins.empty());
    Run(kFrame);
    EXPECT_EQ(watch.coins.size(), 1u);  // the first on the frame after the call
    // One frame has already run, so 29 more complete the thirty.
    Run(29 * kFrame);
    EXPECT_EQ(watch.coins.size(), 30u);
    // The last coin appears at 0.15 s and takes at most about 2 s, so it lands before this ends.
    Run(2.5);
    ASSERT_EQ(watch.Landed(), 30);
    for (const auto& c : watch.coins) {
        // One frame is taken off because the flight begins on the frame after the coin appears.
        const double flight = c.gone - c.born - kFrame;
        EXPECT_GE(flight, 1.75 - 2 * kFrame);
        EXPECT_LE(flight, 2.0 + 2 * kFrame);
    }
}

TEST(SeqTimelineTest, PileTimelineFollowsItsSpeeds) {
    engine::World world;
    Seq& s = world.CreateObject("Seq").AddComponent<Seq>();
    s.type = Seq::AnimType::PILE;
    // Overwrites the random delay drawn when the component was added, so the sums are exact: 0.3 +
    // 0.6 = 0.9, + 0.3 = 1.2, + 0.6 = 1.8.
    s.pileGatherDelay = 0.3f;
    const Seq::Timeline t = s.timeline();
    EXPECT_FLOAT_EQ(t.scatterEnd, 0.25f);
    EXPECT_FLOAT_EQ(t.gatherStart, 0.3f);
    EXPECT_FLOAT_EQ(t.gatherEnd, 0.9f);
    EXPECT_FLOAT_EQ(t.flyStart, 1.2f);
    EXPECT_FLOAT_EQ(t.land, 1.8f);
    // The single timeline is static and does not depend on the speeds or the delay set above.
    const Seq::Timeline single = Seq::SingleTimeline();
    EXPECT_FLOAT_EQ(single.scatterEnd, 0.5f);
    EXPECT_FLOAT_EQ(single.flyStart, 0.7f);
    EXPECT_FLOAT_EQ(single.land, 1.8f);
}

}  // namespace
