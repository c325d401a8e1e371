// okey101: the Okey 101 client.
//
//   okey101                          the window, starting in the login scene
//   okey101 --headless --frames N    the same world without a window, N frames
//   okey101 --screenshot FILE        draws the last frame offscreen as PNG
//   okey101 --scene N                starts scene N (development)
//   okey101 --config FILE            the configuration file (REST base
//                                    address, signing salt, store ids)
//   okey101 --press NAME[@SECONDS]   presses the button object NAME once the
//                                    first scene has started (after SECONDS);
//                                    repeatable, pressed in the given order
//   okey101 --drag FROM TO[@SECONDS] drags with the pointer: presses on the
//                                    tile of the object FROM, moves in a few
//                                    steps to the object TO and releases;
//                                    repeatable, in the given order
//
// Every scene the client enters is printed on standard output as one line
// "scene: <scene name>"; log lines go to standard error.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "app/client.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/input/input_system.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/resources.hpp"
#include "engine/log/log.hpp"
#include "engine/scene/world.hpp"
#include "engine/sdl/sdl_app.hpp"

namespace {

struct Press {
    std::string name;
    double delay = 0;
    bool done = false;
};

// "NAME" or "NAME@SECONDS".
bool ParsePress(const std::string& text, Press& out) {
    const auto at = text.rfind('@');
    out = {};
    out.name = text.substr(0, at);
    if (at != std::string::npos) {
        try {
            size_t used = 0;
            out.delay = std::stod(text.substr(at + 1), &used);
            if (used != text.size() - at - 1 || out.delay < 0) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return !out.name.empty();
}

// Presses the scripted buttons when their time has come; the clock starts
// once the first scene has started (after its first frame).
class PressScript {
public:
    explicit PressScript(std::vector<Press> presses) : presses_(std::move(presses)) {}
    // Gives the seconds since the first scene started.
    double AfterFrame(engine::World& world) {
        const auto now = std::chrono::steady_clock::now();
        if (!started_) {
            started_ = true;
            start_ = now;
        }
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        for (auto& p : presses_) {
            if (p.done) continue;
            if (elapsed < p.delay) break;  // in order: a later press waits for this one
            p.done = true;
            if (Client::PressButton(world, p.name))
                spdlog::info("pressed {}", p.name);
            else
                spdlog::warn("no button called {} to press", p.name);
        }
        return elapsed;
    }

private:
    std::vector<Press> presses_;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_;
};

struct Drag {
    std::string from, to;
    double delay = 0;
    int step = -1;  // -1: waiting; then one pointer event per frame
    bool done = false;
    engine::Vec2 a{0, 0}, b{0, 0};
};

// Drags one after the other, one pointer event per frame: press on the
// source tile, six moves to the target, release there.
class DragScript {
public:
    static constexpr int kMoves = 6;
    explicit DragScript(std::vector<Drag> drags) : drags_(std::move(drags)) {}
    void AfterFrame(engine::World& world, double elapsed) {
        for (auto& d : drags_) {
            if (d.done) continue;
            if (d.step < 0) {
                if (elapsed < d.delay) return;
                auto from = Client::DragSourcePoint(world, d.from);
                auto to = Client::DropTargetPoint(world, d.to);
                if (!from || !to) {
                    spdlog::warn("no tile in {} or no object {} to drag to", d.from, d.to);
                    d.done = true;
                    continue;
                }
                d.a = *from;
                d.b = *to;
                engine::InputInjector(world).Press(d.a);
                d.step = 1;
                return;
            }
            engine::InputInjector input(world);
            if (d.step <= kMoves) {
                const float t = static_cast<float>(d.step) / kMoves;
                input.Move({d.a.x + (d.b.x - d.a.x) * t, d.a.y + (d.b.y - d.a.y) * t});
                ++d.step;
                return;
            }
            input.Release(d.b);
            d.done = true;
            spdlog::info("dragged {} to {}", d.from, d.to);
            return;
        }
    }

private:
    std::vector<Drag> drags_;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"okey101 - Okey 101"};
    bool headless = false;
    int frames = -1;
    int scene = 0;
    std::string config;
    std::string assets;
    std::string screenshot;
    std::vector<std::string> pressTexts;
    std::vector<std::pair<std::string, std::string>> dragTexts;
    cli.add_flag("--headless", headless, "run without a window");
    cli.add_option("--frames", frames, "run this many frames, then exit")->check(CLI::NonNegativeNumber);
    cli.add_option("--scene", scene, "start this scene (0 login, 1 main menu, 2 rooms, 3 table, 4 tutorial)")
        ->check(CLI::Range(0, 4));
    cli.add_option("--config", config, "configuration file (REST base address, signing salt)")->check(CLI::ExistingFile);
    cli.add_option("--assets", assets, "assets folder (texts, configuration defaults)")->check(CLI::ExistingDirectory);
    cli.add_option("--screenshot", screenshot, "write the last frame as PNG (drawn offscreen)");
    cli.add_option("--press", pressTexts, "press the button object NAME[@SECONDS] once the first scene has started");
    cli.add_option("--drag", dragTexts, "drag the tile of object FROM to object TO[@SECONDS]");
    CLI11_PARSE(cli, argc, argv);

    engine::log::Init();  // standard error; OKEY_LOG_LEVEL sets the level

    std::vector<Press> presses;
    for (const auto& t : pressTexts) {
        Press p;
        if (!ParsePress(t, p)) {
            std::fprintf(stderr, "--press %s: expected NAME or NAME@SECONDS\n", t.c_str());
            return 2;
        }
        presses.push_back(p);
    }

    std::vector<Drag> drags;
    for (const auto& [from, toText] : dragTexts) {
        Press target;
        if (from.empty() || !ParsePress(toText, target)) {
            std::fprintf(stderr, "--drag %s %s: expected FROM TO or FROM TO@SECONDS\n", from.c_str(), toText.c_str());
            return 2;
        }
        Drag d;
        d.from = from;
        d.to = target.name;
        d.delay = target.delay;
        drags.push_back(d);
    }

    if (!assets.empty()) engine::Resources::SetAssetsRoot(assets);

    Client::StartOptions options;
    options.configPath = config;
    options.startScene = scene;
    if (!Client::Initialize(options)) return 1;
    // Web pages the client opens (a campaign's link, the store page) go to
    // the desktop's browser.
    engine::sdl::InstallBrowser();

    engine::World world;
    world.sceneLoaded.Add([](const engine::SceneInfo& s) {
        std::printf("scene: %s\n", s.name.c_str());
        std::fflush(stdout);
    });
    Client::RegisterScenes(world);
    world.LoadScene(scene);
    PressScript script(std::move(presses));
    DragScript dragScript(std::move(drags));

    const bool offscreen = headless || !screenshot.empty();
    int status = 0;
    if (offscreen) {
        // Fonts and picture decoding work without a display.
        engine::sdl::InstallFontsAndImages();
        const int n = frames < 0 ? (screenshot.empty() ? -1 : 1) : frames;
        const auto frameTime = std::chrono::microseconds(1'000'000 / 60);
        auto next = std::chrono::steady_clock::now();
        auto last = next;
        for (int i = 0; n < 0 || i < n; ++i) {
            const auto now = std::chrono::steady_clock::now();
            const float dt = i == 0 ? 1.f / 60.f : std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
            world.Step(dt);
            if (world.quitRequested()) break;
            dragScript.AfterFrame(world, script.AfterFrame(world));
            next += frameTime;
            if (n < 0 || i + 1 < n) std::this_thread::sleep_until(next);  // the real clock, 60 frames a second
        }
        if (!screenshot.empty() && !engine::sdl::RenderToPng(world, screenshot)) status = 1;
    } else {
        engine::sdl::WindowOptions w;
        w.maxFrames = frames;
        w.maxFps = 60;
        w.vsync = false;
        w.afterStep = [&script, &dragScript](engine::World& wd) { dragScript.AfterFrame(wd, script.AfterFrame(wd)); };
        status = engine::sdl::RunWindow(world, w);
    }
    world.Quit();
    return status;
}
