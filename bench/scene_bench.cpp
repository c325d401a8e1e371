// One frame of each of the client's scenes drawn in software at 1920x1080,
// reached the way a player reaches them: the scripted online session of
// tests/whole_hand_script.hpp on the loopback fakes (guest login, rooms, a
// seat, the first hand) and the tutorial of scene 4.
//
//   BM_SceneFrame/<scene>       a frame as the client draws it: the world's
//                               step (16 ms) and the drawing of what it
//                               changed; at the table a tile is carried to
//                               and fro over the middle, one move a frame
//   BM_SceneWholeFrame/<scene>  the same frame drawn whole, every pixel
//                               (the first frame of a scene, a resize)
//
// With OKEY_SCREENSHOT_DIR set, each benchmark's last frame is written there
// as scene_<scene>[_whole].png.
//
// Counters: textures_MiB (the texture cache after the frames), painted
// (sprites and texts painted per frame after the first), differing_pixels
// (the last frame, drawn over the ones before it, against the same frame
// drawn whole by a fresh renderer: 0 when nothing is left over from earlier
// frames), first_frame_max_difference (the largest difference of a colour
// channel between a fresh renderer's first frame, which tints while it
// draws, and its later ones, which draw tinted looks), sdl_differing_pixels
// (the settled frame against the same frame with every pixel left to SDL's
// blitters: 0 when the renderer's own loops draw what SDL draws).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/input/input_system.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "engine/sdl/sdl_renderer.hpp"
#include "engine/ui/rect_transform.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_object.hpp"
#include "tests/drawn_frames.hpp"
#include "tests/whole_hand_session.hpp"

namespace {

namespace wh = okeytest::whole_hand;
using Network::Commands;

enum class SceneId { Login, MainMenu, Rooms, TableDrag, DialogOverTable, TutorialStep };

std::filesystem::path Dir(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
}

// The client, played forward to the scene a benchmark asks for (the
// benchmarks run in scene order, so each scene is reached once).
class Scenes {
public:
    static Scenes& Get() {
        static Scenes scenes;
        return scenes;
    }

    // The session at `scene`, or nullptr (with error()) when it cannot be reached.
    wh::Session* Reach(SceneId scene) {
        if (session_ && scene == at_) return session_.get();
        if (!session_ || scene < at_ || scene == SceneId::TutorialStep) Restart(scene == SceneId::TutorialStep);
        if (!session_) return nullptr;
        while (at_ < scene) {
            if (!Advance(static_cast<SceneId>(static_cast<int>(at_) + 1))) {
                error_ = session_->error().empty() ? "the scene could not be reached" : session_->error();
                session_.reset();
                return nullptr;
            }
            at_ = static_cast<SceneId>(static_cast<int>(at_) + 1);
        }
        return session_.get();
    }
    const std::string& error() const { return error_; }
    void Close() {
        input_.reset();
        session_.reset();
    }

    // What the player does during the frames measured at a scene: at the
    // table a rack tile is carried to and fro over the middle of the table.
    void BeginFrames(SceneId scene) {
        carrying_ = false;
        if (scene != SceneId::TableDrag) return;
        auto* rack = session_->Rack();
        Game::TileObject* tile = nullptr;
        for (int i = 0; rack && !tile && i < Game::Hand::NUM_OF_SLOTS; ++i) tile = rack->Slot(i)->TileInSlot();
        if (!tile) return;
        input_ = std::make_unique<engine::InputInjector>(session_->world());
        from_ = session_->CentreOf(tile->sceneObject());
        input_->Press(from_);
        session_->Frame();
        input_->Move(from_ + engine::Vec2{0, 40});
        session_->Frame();
        carrying_ = true;
    }
    void Frame() {
        if (carrying_) {
            flip_ = !flip_;
            input_->Move(engine::Vec2{flip_ ? 1000.f : 920.f, 620});
        }
        session_->Frame();
    }
    // Puts the carried tile back where it came from.
    void EndFrames() {
        if (!carrying_) return;
        input_->Move(from_);
        session_->Frame();
        input_->Release(from_);
        session_->Frames(wh::Session::kSettleFrames);
        carrying_ = false;
    }

private:
    void Restart(bool tutorial) {
        session_.reset();
        session_ = std::make_unique<wh::Session>(wh::Script(), Dir("okey_bench_scenes"));
        at_ = SceneId::Login;
        if (!session_->Start()) {
            error_ = session_->error();
            session_.reset();
            return;
        }
        session_->Frames(40);
        if (tutorial) {
            session_->world().LoadScene(4);
            session_->Frames(60);
            at_ = SceneId::TutorialStep;
        }
    }
    bool Advance(SceneId to) {
        wh::Session& s = *session_;
        switch (to) {
            case SceneId::MainMenu: return s.PlayThrough(Commands::CCU, wh::Step::From::Client) && Settle();
            case SceneId::Rooms: return s.PlayThrough(Commands::GET_FILTERED_TABLES) && Settle();
            case SceneId::TableDrag:
                // Mid-hand: the user has opened, added to its run and taken
                // east's okey; its turn goes on.
                return s.PlayThrough(Commands::ADD_CARD) && s.PlayThrough(Commands::ADD_CARD) && Settle();
            case SceneId::DialogOverTable: return s.PlayThrough(Commands::GAME_OVER) && Settle();
            default: return false;
        }
    }
    bool Settle() {
        session_->Frames(40);
        return true;
    }

    std::unique_ptr<wh::Session> session_;
    SceneId at_ = SceneId::Login;
    std::string error_;
    std::unique_ptr<engine::InputInjector> input_;
    engine::Vec2 from_{0, 0};
    bool carrying_ = false, flip_ = false;
};

const char* Name(SceneId scene) {
    switch (scene) {
        case SceneId::Login: return "Login";
        case SceneId::MainMenu: return "MainMenu";
        case SceneId::Rooms: return "Rooms";
        case SceneId::TableDrag: return "TableDrag";
        case SceneId::DialogOverTable: return "DialogOverTable";
        case SceneId::TutorialStep: return "TutorialStep";
    }
    return "?";
}

void DrawScene(benchmark::State& state, SceneId scene, bool whole) {
    spdlog::set_level(spdlog::level::off);
    engine::sdl::InstallFontsAndImages();
    wh::Session* session = Scenes::Get().Reach(scene);
    if (!session) {
        state.SkipWithError(Scenes::Get().error().c_str());
        return;
    }
    okeytest::SoftwarePicture target;
    if (!target.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    engine::World& world = session->world();
    Scenes::Get().BeginFrames(scene);
    target.Draw(world);  // paints and caches the scene's pictures once
    Scenes::Get().Frame();
    target.Draw(world);
    const auto paintedBefore = target.canvas().Painted();
    for (auto _ : state) {
        Scenes::Get().Frame();
        if (whole)
            target.DrawWhole(world);
        else
            target.Draw(world);
        SDL_RenderPresent(target.renderer());
    }
    state.counters["painted"] = benchmark::Counter(static_cast<double>(target.canvas().Painted() - paintedBefore),
                                                   benchmark::Counter::kAvgIterations);
    state.counters["textures_MiB"] = static_cast<double>(target.canvas().CachedBytes()) / (1024.0 * 1024.0);
    // The same frame drawn whole by a fresh renderer, once as its first
    // frame shows it and once with its looks settled (tints made).
    okeytest::SoftwarePicture first, settled, bySdl(1920, 1080, true);
    first.Draw(world);
    settled.Draw(world);
    settled.DrawWhole(world);
    bySdl.Draw(world);
    bySdl.DrawWhole(world);
    state.counters["differing_pixels"] = okeytest::DifferingPixels(target.surface(), settled.surface());
    state.counters["first_frame_max_difference"] = okeytest::LargestDifference(first.surface(), settled.surface());
    state.counters["sdl_differing_pixels"] = okeytest::DifferingPixels(settled.surface(), bySdl.surface());
    if (const char* dir = std::getenv("OKEY_SCREENSHOT_DIR"); dir && *dir) {
        const std::string name = std::string(dir) + "/scene_" + Name(scene) + (whole ? "_whole" : "") + ".png";
        target.WritePng(name);
    }
    Scenes::Get().EndFrames();
}

// Registered in scene order, the whole frame right after the client's own,
// so the session is played forward once. A fixed number of frames keeps the
// session's turn clock from running out while the table is measured.
const bool kRegistered = [] {
    for (SceneId scene : {SceneId::Login, SceneId::MainMenu, SceneId::Rooms, SceneId::TableDrag,
                          SceneId::DialogOverTable, SceneId::TutorialStep}) {
        for (bool whole : {false, true})
            benchmark::RegisterBenchmark((std::string(whole ? "BM_SceneWholeFrame/" : "BM_SceneFrame/") + Name(scene)).c_str(),
                                         [scene, whole](benchmark::State& state) { DrawScene(state, scene, whole); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(60)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The client ends before the process's own statics do.
    Scenes::Get().Close();
    benchmark::Shutdown();
    return 0;
}
