#pragma once
// Draws a DrawList with an SDL_Renderer. The same code serves the window
// (accelerated or software) and offscreen pictures (the software renderer on
// a surface).
//
// Pictures are made once per look and kept as textures: a procedural sprite
// or a text at a pixel size, with its tint when the tint stays the same from
// one frame to the next (a tinted texture draws several times faster in
// software than one the renderer tints while it draws). A picture whose
// size animates (a dialog growing in, a tile gliding onto a smaller board)
// is not painted again at every size it passes through: it shows a look
// painted at the size it has at its own scale 1, or at a few steps above or
// below, scaled by the renderer, and gets its exact look once it has kept
// its size for a few frames. Masks become clip rectangles.
//
// A software renderer draws into memory that keeps its pixels from one
// frame to the next, so there only what changed is drawn again: each frame
// the draw list becomes a list of draw calls, which is compared with the
// previous frame's; around the calls that differ the picture is drawn again
// from the background up, clipped to those rectangles. A frame drawn so is
// the same, pixel for pixel, as the frame drawn whole. Call Invalidate when
// the target's pixels may have been lost or drawn over by someone else (a
// resized or exposed window).
//
// There, too, what a later call covers with pixels of its own (a picture
// drawn without blending, a plain opaque fill) is not drawn underneath it,
// and a picture partly covered is drawn only around the cover. Given the
// surface the software renderer draws into, the renderer draws the plain
// copies, blends, tinted pictures and fills into its pixels itself
// (engine/sdl/software_blend.hpp, the same pixels as SDL's blitters, several
// times faster); scaled and turned pictures and meshes stay SDL's.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/scene/world.hpp"
#include "engine/sdl/sdl_text.hpp"
#include "engine/ui/draw_list.hpp"

namespace engine {
class Screen;
}

namespace engine::sdl {

class CanvasRenderer {
public:
    // The surface a software renderer draws into, asked for at each frame
    // (a window's surface changes with its size); nullptr when not known.
    using TargetSurface = std::function<SDL_Surface*()>;
    // `target` only counts for a software renderer, and must give the very
    // surface it draws into (the one it was made for, or its window's).
    CanvasRenderer(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts, TargetSurface target = {});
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

    // The next frame draws every pixel again.
    void Invalidate() { whole_ = true; }

    // The textures kept for 1920x1080; the budget grows with the target's
    // pixels. Textures not drawn in the current frame go first, least
    // recently drawn first, once the budget is passed.
    static constexpr size_t kCacheBudget1080p = 64u * 1024u * 1024u;

    // What the last frame did (for tests and benchmarks).
    struct FrameStats {
        size_t calls = 0;    // draw calls the frame is made of
        size_t drawn = 0;    // draw calls made (not wholly covered)
        int64_t pixels = 0;  // pixels drawn
        bool whole = false;  // every pixel was drawn
    };
    const FrameStats& lastFrame() const { return stats_; }
    // Textures alive in the caches and their bytes (with the pixels kept for
    // tinting), and how many sprites and texts have been painted so far.
    size_t CachedTextures() const { return cache_.size(); }
    size_t CachedBytes() const { return cacheBytes_; }
    uint64_t Painted() const { return painted_; }

private:
    // A look: what a texture shows.
    struct Key {
        char kind = 's';       // 's' sprite, 't' texture, 'R' / 'B' regular / bold text
        uint64_t id = 0;       // the sprite's or texture's id
        int w = 0, h = 0;      // sprite: painted pixels
        int unit = 0;          // sprite: pixels per native unit, in 64ths; text: pixel size
        uint32_t tint = kNoTint;  // RGBA8 multiplied into the pixels
        std::string text;
        static constexpr uint32_t kNoTint = 0xffffffffu;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
        uint64_t version = 0;
        uint64_t serial = 0;         // unique per texture made
        // The texture's own pixels (ARGB8888), where they can be read.
        const uint8_t* pixels = nullptr;
        int pitch = 0;
        bool opaque = false;         // every pixel opaque
        SDL_Rect inner{0, 0, 0, 0};  // an opaque part (drawn without blending)
        float ascent = 0;            // text: the font's ascent in pixels
        // The untinted pixels, kept while the look is drawn tinted, so that
        // its tinted look is made without painting it again.
        std::vector<uint8_t> rgba;
        uint64_t tintedFrame = 0;
    };
    // What one drawn part (a graphic's sprite, a label's run) asked for in
    // the frames before: whether its size animates, whether its tint holds.
    struct Seen {
        uint64_t frame = 0;
        int w = 0, h = 0, unit = 0;
        uint32_t tint = Key::kNoTint;
        uint64_t sizeChanged = 0, tintChanged = 0;
    };
    struct PartHash {
        size_t operator()(const std::pair<const void*, const void*>& p) const;
    };
    // How a part is drawn this frame.
    struct Look {
        bool animating = false;  // its size changed in the last frames
        bool bake = false;       // its tint held since the frame before
    };
    // One draw call, as made.
    struct Call {
        enum class Op : uint8_t { Fill, Copy, Geometry, CopyTurned };
        Op op = Op::Fill;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        // Scaled or turned: drawn again only whole, since the renderer's
        // sampling of a clipped part may fall on other texture pixels.
        bool whole = false;
        bool quad = false;      // Geometry: four vertices as two triangles
        SDL_Color color{};      // the fill colour, or the texture's modulation
        uint64_t serial = 0;    // the texture's (0 for none)
        SDL_Texture* texture = nullptr;
        const uint8_t* pixels = nullptr;  // its pixels, where they can be read
        int pitch = 0, textureW = 0, textureH = 0;
        // Drawn from this texture.
        void Use(const Entry& t) {
            texture = t.texture;
            serial = t.serial;
            pixels = t.pixels;
            pitch = t.pitch;
            textureW = t.width;
            textureH = t.height;
        }
        SDL_Rect src{}, dst{};  // Copy; Fill: dst
        SDL_FRect turnedDst{};  // CopyTurned
        SDL_FPoint centre{};
        double angle = 0;
        uint32_t firstVertex = 0, vertexCount = 0;  // Geometry
        SDL_Rect clip{};        // target pixels
        SDL_Rect bounds{};      // the pixels it may change, inside the clip
    };

    Look See(const void* source, const void* part, int w, int h, int unit, SDL_Color tint);
    Entry* SpriteTexture(const DrawItem& item, const Sprite& sprite, int pw, int ph, float unit, SDL_Color& mod,
                         bool& exact);
    Entry* PaintedTexture(const Sprite& sprite, int w, int h, int unit, SDL_Color& mod, bool bake);
    Entry* RawTexture(const Texture& texture);
    Entry* TextTexture(const DrawItem& item, const std::string& text, int pixelSize, int layoutSize, bool bold,
                       SDL_Color& mod, bool& exact, int& madePx);
    // Untinted pixels of a look (empty when it cannot be made).
    struct Pixels {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        float ascent = 0;
    };
    // The look `key` drawn with the modulation `mod`: its tinted look when
    // the tint holds (`bake`; `mod` becomes white), made from the kept
    // untinted pixels or from `make`; else the untinted look, tinted while
    // drawn.
    Entry* Made(const Key& key, SDL_Color& mod, bool bake, const std::function<Pixels()>& make);
    Entry* Insert(const Key& key, Pixels pixels, bool keepPixels);
    // A texture of the pixels; `entry` learns where its pixels can be read.
    SDL_Texture* Upload(const uint8_t* rgba, int w, int h, int pitch, Entry& entry);
    void Evict();

    void PrepareQuad(const DrawItem& item, const DrawList& list, const SDL_Rect& clip);
    void PrepareMesh(const DrawItem& item, const DrawList& list, const SDL_Rect& clip);
    void PrepareText(const DrawItem& item, const SDL_Rect& clip);
    void Push(Call call);
    bool ClipOf(int clip, const DrawList& list, SDL_Rect& out) const;
    SDL_FPoint ToPixels(Vec2 world) const;

    bool SameCall(const Call& a, const Call& b) const;
    // The rectangles to draw again, or false to draw the whole picture.
    bool Damage(std::vector<SDL_Rect>& rects) const;
    void Execute(const Call& call, const SDL_Rect& clip);
    // Draws the call inside `rect`, but not where a call from `cover` on
    // covers it; true when some of it was drawn.
    bool ExecuteVisible(const Call& call, size_t cover, const SDL_Rect& rect, int depth = 0);
    // Draws a copy or fill into the target's pixels itself; false when it
    // is one for SDL.
    bool DrawDirect(const Call& call, const SDL_Rect& clip);
    void FindCovers();
    void SetClip(const SDL_Rect& clip);

    SDL_Renderer* renderer_;
    std::shared_ptr<FontLibrary> fonts_;
    TargetSurface target_;
    uint32_t textureFormat_ = SDL_PIXELFORMAT_RGBA32;
    // The renderer draws into memory that keeps its pixels between frames.
    bool keepsPixels_ = false;
    // Its textures are streaming ones whose locked pixels are their own
    // memory, so they can be read while drawing.
    bool readableTextures_ = false;
    // This frame's target surface, when the renderer draws into it itself.
    SDL_Surface* direct_ = nullptr;
    // SDL calls made since its queue was last carried out.
    bool sdlPending_ = false;
    // The calls that cover their bounds with pixels of their own (no
    // blending), large enough to be worth looking for, in draw order.
    struct Cover {
        size_t index = 0;
        SDL_Rect rect{};
    };
    std::vector<Cover> covers_;
    std::unordered_map<Key, Entry, KeyHash> cache_;
    std::vector<Key> tintSources_;  // entries holding untinted pixels
    std::unordered_map<std::pair<const void*, const void*>, Seen, PartHash> seen_;
    size_t cacheBytes_ = 0;
    size_t budget_ = kCacheBudget1080p;
    uint64_t painted_ = 0;
    uint64_t serials_ = 0;
    uint64_t frame_ = 0;
    DrawList list_;
    // This frame's calls and the previous frame's, with their vertices.
    std::vector<Call> calls_, previous_;
    std::vector<SDL_Vertex> vertices_, previousVertices_;
    std::vector<SDL_Rect> clips_;
    std::vector<uint8_t> clipKnown_;
    bool whole_ = true;
    SDL_Rect lastViewport_{0, 0, 0, 0};
    SDL_Color lastBackground_{0, 0, 0, 0};
    int lastOutputW_ = 0, lastOutputH_ = 0;
    SDL_Rect currentClip_{0, 0, 0, 0};
    bool clipSet_ = false;
    FrameStats stats_;
    // The frame's mapping from world units to target pixels.
    const Screen* screen_ = nullptr;
    SDL_Rect viewport_{0, 0, 0, 0};
    float scale_ = 1;
};

}  // namespace engine::sdl
