// okey101: creates the world, registers the scenes and runs.
#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include "engine/scene/world.hpp"

int main(int argc, char** argv) {
    CLI::App cli{"okey101 - Okey 101"};
    bool headless = false;
    int frames = -1;
    cli.add_flag("--headless", headless, "run without a window");
    cli.add_option("--frames", frames, "run this many frames, then exit");
    CLI11_PARSE(cli, argc, argv);

    engine::World world;
    world.RegisterScene(0, "_SCENE_LOGIN", [](engine::World& w) { w.CreateObject("LoginController"); });
    world.LoadScene(0);
    const int n = frames < 0 ? 1 : frames;
    for (int i = 0; i < n; ++i) world.Step(1.f / 60.f);
    spdlog::info("ran {} frames", n);
    return 0;
}
