// One frame of the engine with a busy scene: 2,000 scene objects with a
// trivial updating component and 500 running tweens. Also reports the heap
// bytes one scene object with one component costs.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/world.hpp"
#include "engine/time/clock.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_factory.hpp"

namespace {

constexpr int kObjects = 2000;
constexpr int kTweens = 500;

struct Spinner : engine::Component {
    float angle = 0;
    void Update() override { angle += world().time().deltaTime; }
};

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_WorldStep(benchmark::State& state) {
    engine::World world(std::make_shared<engine::ManualClock>());
    // A few parents with children, as a scene has, rather than 2,000 roots.
    std::vector<engine::SceneObject*> objects;
    objects.reserve(kObjects);
    const size_t before = HeapInUse();
    for (int i = 0; i < kObjects; ++i) {
        engine::SceneObject* parent = i % 20 == 0 ? nullptr : objects[static_cast<size_t>(i - i % 20)];
        engine::SceneObject& o = world.CreateObject("Object" + std::to_string(i), parent);
        o.AddComponent<Spinner>();
        objects.push_back(&o);
    }
    const size_t after = HeapInUse();
    for (int i = 0; i < kTweens; ++i) {
        engine::SceneObject& o = *objects[static_cast<size_t>(i * (kObjects / kTweens))];
        if (i % 2 == 0)
            engine::tween::LocalMoveX(o, 100.f, 2.f).SetLoops(-1);
        else
            engine::tween::Scale(o, 1.5f, 1.f).SetEase(engine::Ease::OutBack).SetLoops(-1, engine::LoopType::Restart);
    }
    for (int i = 0; i < 10; ++i) world.Step(1.f / 60);  // every component started, every tween running

    for (auto _ : state) world.Step(1.f / 60);

    state.counters["tweens"] = static_cast<double>(engine::tween::ActiveCount(world));
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
    state.counters["heap_bytes_per_object"] = static_cast<double>(after - before) / kObjects;
}
BENCHMARK(BM_WorldStep)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// A server's 20,000-character name in a seat's name label (drawn smaller,
// then cut): fitting it anew after each change of text, and reading the
// fitted text of an unchanged label, as every frame's drawing does.
void BM_LabelFitsAHugeName(benchmark::State& state) {
    engine::World world{std::make_shared<engine::ManualClock>()};
    auto& root = engine::ui::CreateCanvas(world, "Canvas").sceneObject();
    auto& label = engine::ui::CreateLabel(root, "Name", "", 30, {190, 40});
    label.Fit(engine::TextOverflow::Shrink, 20);
    std::string names[2];
    for (int k = 0; k < 2; ++k)
        while (names[k].size() < 20000) names[k] += k == 0 ? "Çılgın Mehmet " : "Ayşe Yılmaz ";
    const bool changing = state.range(0) != 0;
    size_t i = 0;
    for (auto _ : state) {
        if (changing) label.SetText(names[++i % 2]);
        benchmark::DoNotOptimize(label.Layout().runs.size());
    }
    state.SetLabel(changing ? "text changes every time" : "same text");
}
BENCHMARK(BM_LabelFitsAHugeName)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
