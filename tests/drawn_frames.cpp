/*
 * Draws a world through a software SDL renderer into a surface in memory and compares such
 * surfaces. The canvas repaints what changed since its last picture unless it is invalidated
 * first, and it leaves the result in the surface that the PNG writer and the comparisons read. The
 * comparisons walk the first surface's size with four bytes a pixel, so both need the same size
 * and format.
 */
#include "tests/drawn_frames.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/sdl/sdl_app.hpp"
#include "engine/sdl/sdl_text.hpp"

namespace okeytest {

SoftwarePicture::SoftwarePicture(int width, int height, bool sdlBlitters) : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    using Target = engine::sdl::CanvasRenderer::TargetSurface;
    // Without a renderer the canvas stays null, which is what ok() reports; the drawing methods
    // dereference it unchecked.
    if (renderer_)
        canvas_ = std::make_unique<engine::sdl::CanvasRenderer>(
            renderer_, engine::sdl::InstallFonts(),
            sdlBlitters ? Target{} : Target([surface = surface_] { return surface; }));
}

SoftwarePicture::~SoftwarePicture() {
    // The canvas uses the renderer and the renderer draws into the surface, so they go in reverse
    // order; left to member destruction, the canvas would outlive both.
    canvas_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SoftwarePicture::Draw(engine::World& world) { canvas_->Render(world, SDL_Rect{0, 0, width_, height_}); }

void SoftwarePicture::DrawWhole(engine::World& world) {
    canvas_->Invalidate();
    Draw(world);
}

bool SoftwarePicture::WritePng(const std::string& path) const {
    engine::PixelBuffer picture;
    picture.Resize(surface_->w, surface_->h);
    SDL_ConvertPixels(surface_->w, surface_->h, surface_->format->format, surface_->pixels, surface_->pitch,
                      SDL_PIXELFORMAT_RGBA32, picture.rgba.data(), surface_->w * 4);
    return engine::sdl::WritePng(picture, path);
}

namespace {
const uint8_t* Row(const SDL_Surface* s, int y) { return static_cast<const uint8_t*>(s->pixels) + y * s->pitch; }
}  // namespace

int DifferingPixels(const SDL_Surface* a, const SDL_Surface* b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = reinterpret_cast<const uint32_t*>(Row(a, y));
        const auto* rb = reinterpret_cast<const uint32_t*>(Row(b, y));
        // A pixel counts once, however many of its channels differ.
        for (int x = 0; x < a->w; ++x) n += ra[x] != rb[x];
    }
    return n;
}

int LargestDifference(const SDL_Surface* a, const SDL_Surface* b) {
    int most = 0;
    for (int y = 0; y < a->h; ++y) {
        const uint8_t *ra = Row(a, y), *rb = Row(b, y);
        // Goes byte by byte, alpha included: 0xFF102030 against 0xFF132028 gives 8, the larger of
        // 3 and 8.
        for (int x = 0; x < a->w * 4; ++x) most = std::max(most, std::abs(ra[x] - rb[x]));
    }
    return most;
}

}  // namespace okeytest
