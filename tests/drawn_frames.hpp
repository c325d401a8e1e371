#pragma once
// Pictures of the running client drawn in software, for the tests and
// benchmarks that look at what the renderer draws: an offscreen software
// renderer of its own, and the ways to compare two of its pictures.

#include <memory>
#include <string>

#include <SDL2/SDL.h>

#include "engine/scene/world.hpp"
#include "engine/sdl/sdl_renderer.hpp"

namespace okeytest {

// A software renderer drawing into a picture of its own (1920x1080 unless
// said otherwise; the world's screen must have the same size). It draws
// into the picture's pixels itself, as the client does, or with
// `sdlBlitters` leaves every pixel to SDL's blitters.
class SoftwarePicture {
public:
    explicit SoftwarePicture(int width = 1920, int height = 1080, bool sdlBlitters = false);
    ~SoftwarePicture();
    SoftwarePicture(const SoftwarePicture&) = delete;
    SoftwarePicture& operator=(const SoftwarePicture&) = delete;

    // False when no renderer could be made.
    bool ok() const { return canvas_ != nullptr; }
    // One frame of the world, drawn as the renderer draws it (what changed).
    void Draw(engine::World& world);
    // The same, every pixel.
    void DrawWhole(engine::World& world);
    // Writes what it shows as PNG.
    bool WritePng(const std::string& path) const;
    engine::sdl::CanvasRenderer& canvas() { return *canvas_; }
    SDL_Surface* surface() const { return surface_; }
    SDL_Renderer* renderer() const { return renderer_; }

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::sdl::CanvasRenderer> canvas_;
};

// Pixels that differ between two pictures of the same size.
int DifferingPixels(const SDL_Surface* a, const SDL_Surface* b);
// The largest difference of one colour channel between two pictures.
int LargestDifference(const SDL_Surface* a, const SDL_Surface* b);

}  // namespace okeytest
