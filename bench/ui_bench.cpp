// UI frame costs: drawing 300 images and 100 labels with the software
// renderer at 1920x1080 (a frame in which nothing changed, and the frame
// drawn whole), and a headless World::Step of the same tree.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/sdl/sdl_app.hpp"
#include "engine/sdl/sdl_renderer.hpp"
#include "engine/sdl/sdl_text.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui_factory.hpp"

namespace {
using namespace engine;

// A table-like screen: a felt background, a panel, 298 tile and icon
// images in eleven laid-out rows, and 100 labels in a grid.
struct Scene {
    World world{std::make_shared<ManualClock>()};

    Scene() {
        engine::sdl::InstallFontsAndImages();
        Canvas& canvas = ui::CreateCanvas(world, "Canvas");
        SceneObject& root = canvas.sceneObject();
        ui::CreateImage(root, "Felt", "felt_table", {1920, 1080});
        ui::CreatePanel(root, "Panel", "panel", {1880, 1040});
        const auto& tiles = LoadSpriteSheet("tiles_sheet");
        const char* icons[] = {"coin", "chip", "star", "avatar_1", "vip_badge", "button_green"};
        SceneObject& rows = ui::CreateRect(root, "Rows", {1860, 1012});
        auto& column = rows.AddComponent<VerticalLayoutGroup>();
        column.spacing = 4;
        column.childForceExpandHeight = false;
        column.childForceExpandWidth = false;
        int n = 0;
        for (int r = 0; r < 11; ++r) {
            SceneObject& row = ui::CreateRect(rows, "Row" + std::to_string(r), {1860, 88});
            auto& h = row.AddComponent<HorizontalLayoutGroup>();
            h.spacing = 4;
            h.childForceExpandWidth = false;
            for (int i = 0; i < 27 && n < 298; ++i, ++n) {
                Image& img = ui::CreateImage(row, "I", "", {64, 88});
                if (n % 9 == 8)
                    img.SetSprite(icons[n % 6]);
                else
                    img.sprite = tiles[static_cast<size_t>(n % static_cast<int>(tiles.size()))];
            }
        }
        SceneObject& labels = ui::CreateRect(root, "Labels", {1800, 500});
        auto& grid = labels.AddComponent<GridLayoutGroup>();
        grid.cellSize = {180, 50};
        grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid.constraintCount = 10;
        for (int i = 0; i < 100; ++i) {
            Label& l = ui::CreateLabel(labels, "L", "Oyuncu " + std::to_string(i) + ": " + std::to_string(1250 * i), 26,
                                       {180, 50}, {0, 0}, Color::White());
            l.richText = false;
        }
        world.Step(1.f / 60.f);
    }
};

// The renderer draws again only what changed: `whole` draws every pixel of
// every frame, as the first frame of a screen does.
void RenderFrames(benchmark::State& state, bool whole) {
    Scene scene;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        engine::sdl::CanvasRenderer canvas(renderer, engine::sdl::InstallFonts(), [surface] { return surface; });
        const SDL_Rect viewport{0, 0, 1920, 1080};
        canvas.Render(scene.world, viewport);  // paints and caches the pictures once
        canvas.Render(scene.world, viewport);
        for (auto _ : state) {
            if (whole) canvas.Invalidate();
            canvas.Render(scene.world, viewport);
            SDL_RenderPresent(renderer);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
void BM_RenderFrameSoftware1080p(benchmark::State& state) { RenderFrames(state, false); }
BENCHMARK(BM_RenderFrameSoftware1080p)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_RenderFrameSoftware1080pWhole(benchmark::State& state) { RenderFrames(state, true); }
BENCHMARK(BM_RenderFrameSoftware1080pWhole)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BuildDrawList(benchmark::State& state) {
    Scene scene;
    DrawList list;
    for (auto _ : state) {
        BuildDrawList(scene.world, list);
        benchmark::DoNotOptimize(list.items.data());
    }
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

void BM_HeadlessStepWithLayout(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.world.Step(1.f / 60.f);
}
BENCHMARK(BM_HeadlessStepWithLayout)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
