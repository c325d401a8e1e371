#pragma once
// Draws a DrawList with an SDL_Renderer: procedural sprites are painted at
// the size they are shown at and kept as textures, labels are SDL_ttf text
// textures tinted per run, masks become clip rectangles. The same code
// serves the window (accelerated or software) and offscreen pictures (the
// software renderer on a surface).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <SDL2/SDL.h>

#include "engine/scene/world.hpp"
#include "engine/sdl/sdl_text.hpp"
#include "engine/ui/draw_list.hpp"

namespace engine::sdl {

class CanvasRenderer {
public:
    CanvasRenderer(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts);
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    // The colour of the bars around the letterboxed picture.
    Color background = Color::FromRgba8(8, 10, 14);

    // Draws the world's canvases into `viewport` (pixels of the render
    // target); the world's Screen must have the viewport's size.
    void Render(World& world, SDL_Rect viewport);
    // Draws an already built list.
    void Render(World& world, const DrawList& list, SDL_Rect viewport);

    // Textures alive in the caches (for tests and benchmarks).
    size_t CachedTextures() const { return cache_.size(); }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
        uint64_t version = 0;
        bool opaque = false;     // every pixel opaque
        SDL_Rect inner{0, 0, 0, 0};  // an opaque part (drawn without blending)
    };
    Entry* SpriteTexture(const Sprite& sprite, int w, int h, float unitScale);
    Entry* RawTexture(const Texture& texture);
    Entry* TextTexture(const std::string& text, int pixelSize, bool bold);
    SDL_Texture* Upload(const uint8_t* rgba, int w, int h, int pitch = 0);
    void Evict();
    void DrawQuad(const DrawItem& item, const DrawList& list);
    void DrawMesh(const DrawItem& item, const DrawList& list);
    void DrawText(const DrawItem& item);
    void SetClip(int clip, const DrawList& list);
    SDL_FPoint ToPixels(Vec2 world) const;

    SDL_Renderer* renderer_;
    std::shared_ptr<FontLibrary> fonts_;
    uint32_t textureFormat_ = SDL_PIXELFORMAT_RGBA32;
    std::unordered_map<std::string, Entry> cache_;
    size_t cacheBytes_ = 0;
    uint64_t frame_ = 0;
    DrawList list_;
    // The frame's mapping from world units to target pixels.
    World* world_ = nullptr;
    SDL_Rect viewport_{0, 0, 0, 0};
    float scale_ = 1;
    int currentClip_ = -2;
    bool clipEmpty_ = false;
};

}  // namespace engine::sdl
