#pragma once
// The SDL2 front end: a resizable window that shows the world's canvases
// letterboxed to 16:9, feeds mouse, wheel, keyboard and text input to the
// InputSystem (Escape is the back key unless an input field uses it),
// pauses and resumes the application when the window is minimised and
// restored, quits on close, and plays sound through SDL_mixer. Offscreen
// pictures use the software renderer on a surface and need no display.

#include <functional>
#include <string>

#include "engine/scene/world.hpp"
#include "engine/ui/sprite_painter.hpp"

namespace engine::sdl {

struct WindowOptions {
    std::string title = "Okey 101";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Stop after this many frames (-1: until the window is closed or the
    // world asks to quit).
    int maxFrames = -1;
    float maxFps = 60;
    bool vsync = true;
    // Force the software renderer (e.g. without a GPU).
    bool softwareRenderer = false;
    bool audio = true;
    // Called after every frame's World::Step, before drawing.
    std::function<void(World&)> afterStep;
};

// Opens the window and runs the world (World::Step with the real frame time,
// at most 0.1 s per frame) until the window closes, the world quits or
// maxFrames have run. Returns 0, or 1 when no window could be opened.
int RunWindow(World& world, const WindowOptions& options = {});

// Draws the world as it is now at width x height pixels (layout settled for
// that size first; the world's screen size is restored afterwards) and
// writes a PNG. Needs no display. False (and a log line) on failure.
bool RenderToPng(World& world, const std::string& path, int width = 1920, int height = 1080);
// Writes a picture as PNG. False (and a log line) on failure.
bool WritePng(const PixelBuffer& picture, const std::string& path);
// The same into memory (RGBA, rows top to bottom).
bool RenderToPixels(World& world, int width, int height, PixelBuffer& out);

// Installs SDL_ttf fonts (label metrics) and SDL_image picture decoding for
// the process, without a display; RunWindow and RenderToPng call it. Tests
// that want real text metrics headless call it too.
void InstallFontsAndImages();

// Makes SDL_OpenURL (the desktop's own web browser) the process's browser
// (engine/io/browser.hpp). Needs no window.
void InstallBrowser();

// The 16:9 area of a window of the given pixel size.
struct Viewport {
    int x, y, w, h;
};
Viewport LetterboxViewport(int windowWidth, int windowHeight);

}  // namespace engine::sdl
