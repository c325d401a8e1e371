/*
 * Draws a list of items with SDL's 2D renderer and, where the target keeps its pixels, redraws
 * only what changed since the last frame. Render turns items into flat calls through the Prepare
 * methods and Push, lets Damage compare them with the last frame's calls, then draws back to front
 * through ExecuteVisible and Execute, writing straight into the target surface when DrawDirect
 * can. Pictures and texts come from one texture cache shared by all items. It is trimmed by Evict
 * only after drawing, because calls hold texture pointers. The frame number, screen, viewport and
 * scale must be set before any Prepare method runs.
 */
#include "engine/sdl/sdl_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <numbers>

#include <spdlog/spdlog.h>

#include "engine/sdl/software_blend.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/sprite_painter.hpp"

namespace engine::sdl {

namespace {
constexpr int kMaxTextureSide = 4096;
// A part whose size has not changed for this many frames shows its exact
// look again.
constexpr uint64_t kSettleFrames = 8;
// Untinted pixels kept for tinting go this many frames after the last
// frame that drew them tinted.
constexpr uint64_t kKeepTintFrames = 30;
// How far apart in the two frames' lists a call may have moved and still
// count as the same (calls added or taken away before it).
constexpr size_t kLookahead = 8;
// More changed rectangles than this become one around them all.
constexpr size_t kMaxRects = 32;
// Rectangles nearer than this are drawn as one.
constexpr int kMergeGap = 8;
// Covers smaller than this are not looked for; a cover takes a part out of
// a picture drawn under it when it hides at least this many of its pixels;
// a picture is cut at most this many times.
constexpr int64_t kMinCover = 64 * 64;
constexpr int64_t kMinCut = 32 * 32;
// Each cut can turn one piece into four, so three levels mean at most 4 * 4 * 4 = 64 pieces for
// one call.
constexpr int kMaxCuts = 3;
// Corners run bottom left, top left, top right, bottom right; the two triangles share the diagonal
// from 0 to 2.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// A large rectangle of fully opaque pixels inside a painted picture (empty
// when there is none worth it): drawing it without blending is several times
// faster in the software renderer.
SDL_Rect OpaqueInner(const uint8_t* rgba, int w, int h) {
    // Sides are at most kMaxTextureSide for the painted sprites this is called with, so w * h, and
    // twice the area further down, fit an int.
    if (w * h < 64 * 64) return {0, 0, 0, 0};
    auto opaque = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] == 255; };
    const int cx = w / 2, cy = h / 2;
    if (!opaque(cx, cy)) return {0, 0, 0, 0};
    // Grows a cross from the centre to the first pixel that is not opaque in each direction. Its
    // ends are only a first guess: the corners of the box they span may still be transparent, as
    // with rounded corners.
    int x0 = cx, x1 = cx, y0 = cy, y1 = cy;
    while (x0 > 0 && opaque(x0 - 1, cy)) --x0;
    while (x1 < w - 1 && opaque(x1 + 1, cy)) ++x1;
    while (y0 > 0 && opaque(cx, y0 - 1)) --y0;
    while (y1 < h - 1 && opaque(cx, y1 + 1)) ++y1;
    // The box shrinks by about a forty-eighth of the shorter side per try. A 200 x 100 picture
    // with corners rounded by 20 pixels has step 2 and succeeds at an inset of about 6, giving 188
    // x 88.
    const int step = std::max(1, std::min(w, h) / 48);
    for (int tries = 0; tries < 64 && x1 > x0 && y1 > y0; ++tries) {
        bool all = true;
        for (int y = y0; y <= y1 && all; ++y)
            for (int x = x0; x <= x1; ++x)
                if (!opaque(x, y)) {
                    all = false;
                    break;
                }
        if (all) {
            const SDL_Rect r{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
            // The picture is drawn in up to five pieces when it has an inner part, so one covering
            // less than half of it is not used.
            if (r.w * r.h * 2 < w * h) return {0, 0, 0, 0};
            return r;
        }
        x0 += step;
        x1 -= step;
        y0 += step;
        y1 -= step;
    }
    return {0, 0, 0, 0};
}

// Clamps first, then rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t Byte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }
// One number per colour, so that a tint can be part of a cache key and be compared with
// Key::kNoTint.
uint32_t Pack(SDL_Color c) {
    return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | uint32_t{c.a};
}
constexpr SDL_Color kWhite{255, 255, 255, 255};

// Multiplies a tint into straight-alpha pixels the way the software
// renderer modulates a texture while it draws, so that a tinted look shows
// what the modulated one showed.
void TintPixels(std::vector<uint8_t>& rgba, SDL_Color tint) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // The division drops the remainder: 200 under a tint of 128 is 25600 / 255 = 100. A tint
        // of 255 leaves the value as it is. Rounding here would make a look jump slightly when it
        // goes from modulated to painted in.
        rgba[i] = static_cast<uint8_t>(rgba[i] * tint.r / 255);
        rgba[i + 1] = static_cast<uint8_t>(rgba[i + 1] * tint.g / 255);
        rgba[i + 2] = static_cast<uint8_t>(rgba[i + 2] * tint.b / 255);
        rgba[i + 3] = static_cast<uint8_t>(rgba[i + 3] * tint.a / 255);
    }
}

// The factor a part's look is painted at while its size animates, for the
// part's own scale `k`: 1 (the size it has at scale 1) or a half, a quarter
// ... of it, the smallest that is not smaller than shown; above 1, steps of
// the square root of two. So a picture shrinks at most by half, and a part
// that grows in from nothing is painted a few times, the last at its full
// size.
float StepFor(float k) {
    // Written this way round so that a NaN scale also ends here, as do zero and negative ones.
    if (!(k > 0)) return 1;
    // For k = 0.3 the factor goes from 1 to 0.5 and stops, as 0.25 would be smaller than shown.
    // For k = 1.5 it goes to 1.41 and then 2. The small tolerances keep a scale that is 1 but for
    // rounding at factor 1. Halving ends at 1/64 and growing at about 8; beyond that the drawing
    // does the rest of the scaling.
    float f = 1;
    if (k <= 1.001f) {
        while (f > 1.f / 64 && f / 2 >= k * 0.999f) f /= 2;
        return f;
    }
    while (f < k * 0.999f && f < 8) f *= std::numbers::sqrt2_v<float>;
    return f;
}

// Pixels per native unit of a sprite painted at w x h: a sliced sprite keeps
// its borders at `borderPixels` per unit as far as they fit (borders never
// take more than the picture); any other sprite scales as a whole.
float UnitFor(const Sprite& sprite, bool sliced, float borderPixels, int w, int h) {
    // The smaller of the two ratios, so the sprite fits both ways; a native size below 1 counts as
    // 1, which also avoids dividing by zero.
    if (!sliced)
        return std::min(static_cast<float>(w) / std::max(1.f, sprite.size.x),
                        static_cast<float>(h) / std::max(1.f, sprite.size.y));
    // Borders of 10 + 10 units at 2 pixels per unit would take 40 pixels; in a picture 30 wide the
    // unit becomes 2 * 30 / 40 = 1.5, and the borders just fill it.
    float unit = borderPixels;
    const float bw = (sprite.border[0] + sprite.border[2]) * unit;
    const float bh = (sprite.border[1] + sprite.border[3]) * unit;
    if (bw > static_cast<float>(w)) unit *= static_cast<float>(w) / bw;
    if (bh > static_cast<float>(h)) unit *= static_cast<float>(h) / bh;
    return unit;
}

bool Intersects(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }
// The common part of two rectangles, false when they have none.
bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    // Right and bottom edges are exclusive, so rectangles that only share an edge have no common
    // part; `out` is left untouched then.
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return false;
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}
// Widened before multiplying, so a large rectangle does not overflow an int.
int64_t Area(const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; }
bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Adds a rectangle to a set of rectangles that do not overlap: it takes in
// every one it touches or nearly touches.
void AddRect(std::vector<SDL_Rect>& rects, SDL_Rect r) {
    // Empty rectangles are dropped, so callers may pass the bounds of anything.
    if (r.w <= 0 || r.h <= 0) return;
    for (size_t k = 0; k < rects.size();) {
        const SDL_Rect near{rects[k].x - kMergeGap, rects[k].y - kMergeGap, rects[k].w + 2 * kMergeGap,
                            rects[k].h + 2 * kMergeGap};
        if (Intersects(near, r)) {
            // The new rectangle swallows the old one, which leaves the set; the last one moves
            // into its slot.
            SDL_UnionRect(&rects[k], &r, &r);
            rects[k] = rects.back();
            rects.pop_back();
            // Starts over, since the grown rectangle may now reach ones already passed. With spans
            // 0..10 and 30..40 in the set, adding 15..25 first becomes 0..25, which then is near
            // enough to take in the second and ends as 0..40.
            k = 0;
        } else {
            ++k;
        }
    }
    rects.push_back(r);
}

// Whether a streaming texture's locked pixels are the texture's own memory,
// as the software renderer's are: written once, they are still there, at the
// same place, when it is locked again. Such a texture's pixels can be read
// while drawing.
bool LockedPixelsStay(SDL_Renderer* renderer) {
    // A tiny texture is enough for the test; two rows are needed so that the pitch is checked as
    // well.
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 2, 2);
    if (!t) return false;
    bool stay = false;
    void* p = nullptr;
    int pitch = 0;
    const uint32_t pattern[2] = {0x12345678u, 0x9abcdef0u};
    if (SDL_LockTexture(t, nullptr, &p, &pitch) == 0) {
        for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(p) + y * pitch, pattern, sizeof pattern);
        SDL_UnlockTexture(t);
        void* again = nullptr;
        int againPitch = 0;
        if (SDL_LockTexture(t, nullptr, &again, &againPitch) == 0) {
            // The address, the pitch and both rows must all be unchanged. A renderer that hands
            // out a fresh staging buffer fails here, and its textures are then never read
            // directly.
            stay = again == p && againPitch == pitch && std::memcmp(again, pattern, sizeof pattern) == 0 &&
                   std::memcmp(static_cast<uint8_t*>(again) + pitch, pattern, sizeof pattern) == 0;
            SDL_UnlockTexture(t);
        }
    }
    SDL_DestroyTexture(t);
    return stay;
}

// The pixels a set of points may touch: their bounding box and a pixel
// around it.
SDL_Rect BoundsOf(const SDL_FPoint* p, size_t n) {
    // No points give an empty rectangle, which Push then drops.
    if (n == 0) return {0, 0, 0, 0};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    // Widened outward on both sides: points from 1.2 to 3.5 give 0 as the left edge and 5 as the
    // right one, so the width is 5. The extra pixel covers what the rasteriser may touch at an
    // edge.
    const int ix0 = static_cast<int>(std::floor(x0)) - 1, iy0 = static_cast<int>(std::floor(y0)) - 1;
    return {ix0, iy0, static_cast<int>(std::ceil(x1)) + 1 - ix0, static_cast<int>(std::ceil(y1)) + 1 - iy0};
}
}  // namespace

size_t CanvasRenderer::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>{}(k.text);
    auto mix = [&h](uint64_t v) { h ^= std::hash<uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<uint64_t>(k.kind));
    mix(k.id);
    // The casts to 32 bits without sign keep a negative value from spilling over the other half of
    // the number.
    mix((static_cast<uint64_t>(static_cast<uint32_t>(k.w)) << 32) | static_cast<uint32_t>(k.h));
    mix((static_cast<uint64_t>(static_cast<uint32_t>(k.unit)) << 32) | k.tint);
    return h;
}

size_t CanvasRenderer::PartHash::operator()(const std::pair<const void*, const void*>& p) const {
    // The two hashes are mixed unevenly, so swapping source and part gives another value.
    const size_t a = std::hash<const void*>{}(p.first), b = std::hash<const void*>{}(p.second);
    return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

// Finds out what the renderer can do: whether its pixels survive from frame to frame, which
// texture format to upload, and whether textures can be read back while drawing. When SDL gives no
// information or lists no formats, the members keep their initial values.
CanvasRenderer::CanvasRenderer(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts, TargetSurface target)
    : renderer_(renderer), fonts_(std::move(fonts)), target_(std::move(target)) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        // The software renderer draws straight into its surface; a GPU's
        // back buffer is undefined after each present.
        keepsPixels_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (info.num_texture_formats > 0) {
            // Chosen in order: ARGB8888 wherever it is listed, else the first listed format with
            // alpha, else RGBA32, in which the pictures are already held.
            textureFormat_ = 0;
            for (Uint32 i = 0; i < info.num_texture_formats; ++i)
                if (info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888) textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
            if (!textureFormat_)
                for (Uint32 i = 0; i < info.num_texture_formats; ++i)
                    if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i])) {
                        textureFormat_ = info.texture_formats[i];
                        break;
                    }
            if (!textureFormat_) textureFormat_ = SDL_PIXELFORMAT_RGBA32;
        }
    }
    // Writing into the target by hand needs all three: a surface that keeps its pixels, textures
    // in the one layout the blending loops read, and texture memory that stays in place.
    readableTextures_ = keepsPixels_ && textureFormat_ == SDL_PIXELFORMAT_ARGB8888 && LockedPixelsStay(renderer_);
}

// Must run while the renderer still exists, since SDL frees a renderer's textures along with it.
// Entries without a texture stand for looks with nothing to draw.
CanvasRenderer::~CanvasRenderer() {
    for (auto& [_, e] : cache_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

// ------------------------------------------------------------------ looks

SDL_Texture* CanvasRenderer::Upload(const uint8_t* rgba, int w, int h, int pitch, Entry& entry) {
    // Makes a texture from pixels with the bytes R, G, B, A. Streaming access is needed for
    // locking, and it is through the lock that the address of the texture's own pixels is learned.
    SDL_Texture* t = SDL_CreateTexture(renderer_, textureFormat_,
                                       readableTextures_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        spdlog::warn("texture of {}x{} could not be made: {}", w, h, SDL_GetError());
        return nullptr;
    }
    // Zero stands for rows without gaps. RawTexture passes a real pitch, because its rows may be
    // longer than the part taken.
    if (pitch <= 0) pitch = w * 4;
    void* locked = nullptr;
    int lockedPitch = 0;
    if (readableTextures_ && SDL_LockTexture(t, nullptr, &locked, &lockedPitch) == 0) {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, pitch, textureFormat_, locked, lockedPitch);
        SDL_UnlockTexture(t);
        // Kept after unlocking, which holds only because the constructor checked that locked
        // pixels stay in place. The pointer is good until the texture is destroyed, and DrawDirect
        // reads through it.
        entry.pixels = static_cast<const uint8_t*>(locked);
        entry.pitch = lockedPitch;
    } else if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(t, nullptr, rgba, pitch);
    } else {
        std::vector<uint8_t> converted(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, pitch, textureFormat_, converted.data(), w * 4);
        SDL_UpdateTexture(t, nullptr, converted.data(), w * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// Puts finished pixels into the cache as a texture. The key must not be in the cache yet, as an
// entry replaced here would not have its texture destroyed. A failed upload is stored too, without
// a texture, so that it is not tried again in each frame.
CanvasRenderer::Entry* CanvasRenderer::Insert(const Key& key, Pixels pixels, bool keepPixels) {
    const int w = pixels.width, h = pixels.height;
    std::vector<uint8_t>& rgba = pixels.rgba;
    Entry e;
    e.texture = Upload(rgba.data(), w, h, 0, e);
    e.width = w;
    e.height = h;
    e.ascent = pixels.ascent;
    e.lastFrame = frame_;
    e.serial = ++serials_;
    // Whatever is added to cacheBytes_ for an entry must equal its `bytes`, because Evict and
    // RawTexture subtract exactly that when the entry goes.
    e.bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    bool opaque = true;
    for (size_t i = 3; i < rgba.size() && opaque; i += 4) opaque = rgba[i] == 255;
    e.opaque = opaque;
    // Only for painted sprites that are not opaque throughout; an opaque one is drawn without
    // blending as a whole.
    if (!opaque && key.kind == 's') e.inner = OpaqueInner(rgba.data(), w, h);
    // The kept copy doubles the entry's cost. Its key goes on a list of its own, so that Evict
    // finds such copies without walking the whole cache.
    if (keepPixels) {
        e.bytes += rgba.size();
        e.rgba = std::move(rgba);
        e.tintedFrame = frame_;
        tintSources_.push_back(key);
    }
    cacheBytes_ += e.bytes;
    auto [it, _] = cache_.insert_or_assign(key, std::move(e));
    return it->second.texture ? &it->second : nullptr;
}

// Remembers, for each pair of source and part, the last size, unit and tint and the frames in
// which they changed. From that it tells whether the size is animating, and whether the tint has
// held long enough to be painted into a texture of its own. It must be asked in every frame the
// part is drawn, since a gap starts the record afresh.
CanvasRenderer::Look CanvasRenderer::See(const void* source, const void* part, int w, int h, int unit,
                                         SDL_Color tint) {
    // An item that does not say what draws it is taken as new every frame.
    if (!source) return {};
    const uint32_t t = Pack(tint);
    auto [it, fresh] = seen_.try_emplace({source, part});
    Seen& s = it->second;
    Look look;
    if (fresh || s.frame + 1 < frame_) {
        // New, or not drawn in the frame before: its size has not moved, its
        // tint has not held yet.
        s = Seen{frame_, w, h, unit, t, 0, frame_};
        return look;
    }
    if (s.w != w || s.h != h || s.unit != unit) {
        s.w = w;
        s.h = h;
        s.unit = unit;
        s.sizeChanged = frame_;
    }
    if (s.tint != t) {
        s.tint = t;
        s.tintChanged = frame_;
    }
    s.frame = frame_;
    // Zero means the size never changed since the part appeared. A change in frame 100 counts as
    // animating through frame 107; from frame 108 on the exact look is used.
    look.animating = s.sizeChanged != 0 && frame_ - s.sizeChanged < kSettleFrames;
    // A tint new in this frame is applied while drawing; one that held from the frame before is
    // painted in. A fading colour therefore does not make a new texture per frame.
    look.bake = s.tintChanged < frame_;
    return look;
}

// Picks the size to paint a sprite at and fetches that look. `mod` comes back white when the tint
// was painted in, so the caller has to read it after this call. `exact` tells whether the texture
// has the size shown.
CanvasRenderer::Entry* CanvasRenderer::SpriteTexture(const DrawItem& item, const Sprite& sprite, int pw, int ph,
                                                     float unit, SDL_Color& mod, bool& exact) {
    pw = std::clamp(pw, 1, kMaxTextureSide);
    ph = std::clamp(ph, 1, kMaxTextureSide);
    // The unit is held in whole 64ths, so 2.0 becomes 128. Rounding noise in the float then does
    // not make a second look.
    const int u = static_cast<int>(std::lround(unit * 64));
    const Look look = See(item.source, &sprite, pw, ph, u, mod);
    int w = pw, h = ph, bu = u;
    // The scales are divided by below, so both have to be above zero.
    if (look.animating && item.scale.x > 0 && item.scale.y > 0) {
        const float fx = StepFor(item.scale.x), fy = StepFor(item.scale.y);
        // First back to the size at scale 1, then to the step. A part 100 wide at scale 0.3 has a
        // paintSize of 30; with step 0.5 and a screen scale of 1 it is painted 50 wide and drawn
        // shrunk. All scales from just above 0.25 up to 0.5 share that texture.
        w = std::clamp(static_cast<int>(std::lround(item.paintSize.x / item.scale.x * fx * scale_)), 1, kMaxTextureSide);
        h = std::clamp(static_cast<int>(std::lround(item.paintSize.y / item.scale.y * fy * scale_)), 1, kMaxTextureSide);
        const float border = item.borderScale / item.scale.x * fx * scale_;
        bu = static_cast<int>(std::lround(UnitFor(sprite, item.sliced, border, w, h) * 64));
    }
    // Can be true while animating too, when the step happens to give the very size shown, as at
    // scale 1.
    exact = w == pw && h == ph && bu == u;
    return PaintedTexture(sprite, w, h, bu, mod, look.bake);
}

CanvasRenderer::Entry* CanvasRenderer::PaintedTexture(const Sprite& sprite, int w, int h, int unit, SDL_Color& mod,
                                                      bool bake) {
    return Made({'s', sprite.id, w, h, unit, Key::kNoTint, {}}, mod, bake, [&] {
        PixelBuffer pixels;
        // The unit comes back from the rounded key, not from the caller's float, so that what is
        // painted depends on the key alone.
        PaintSprite(sprite, w, h, static_cast<float>(unit) / 64.f, pixels);
        return Pixels{std::move(pixels.rgba), w, h, 0};
    });
}

// Finds a look in the cache or makes it. With `bake` and a tint, it returns a look with the tint
// painted in and sets `mod` to white; otherwise it returns the untinted look and leaves `mod` for
// the drawing to apply. `make` runs only when no kept pixels will do.
CanvasRenderer::Entry* CanvasRenderer::Made(const Key& key, SDL_Color& mod, bool bake,
                                            const std::function<Pixels()>& make) {
    const uint32_t tint = Pack(mod);
    auto made = [&](const Key& as, Pixels pixels, bool keep) -> Entry* {
        if (pixels.rgba.empty()) {
            // Remembered as nothing to draw, so it is not tried every frame.
            Entry e;
            e.lastFrame = frame_;
            cache_.insert_or_assign(as, std::move(e));
            return nullptr;
        }
        return Insert(as, std::move(pixels), keep);
    };
    if (tint != Key::kNoTint && bake) {
        Key tinted = key;
        tinted.tint = tint;
        const SDL_Color applied = mod;
        // Set before the lookup, so that a tinted look found in the cache is not tinted a second
        // time while drawing.
        mod = kWhite;
        if (auto it = cache_.find(tinted); it != cache_.end()) {
            it->second.lastFrame = frame_;
            return it->second.texture ? &it->second : nullptr;
        }
        Pixels pixels;
        // The untinted pixels kept from the frames before are copied and tinted, which saves
        // painting the sprite or rendering the text again. An untinted look first made for a
        // drawing without tint kept no pixels, so it is made anew here.
        if (auto base = cache_.find(key); base != cache_.end() && !base->second.rgba.empty()) {
            const Entry& e = base->second;
            pixels = {e.rgba, e.width, e.height, e.ascent};
        } else {
            ++painted_;
            pixels = make();
        }
        TintPixels(pixels.rgba, applied);
        return made(tinted, std::move(pixels), false);
    }
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastFrame = frame_;
        // Keeps Evict from dropping the untinted pixels while the tint still changes.
        if (tint != Key::kNoTint) it->second.tintedFrame = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    ++painted_;
    // Pixels are kept only when a tint is in play, as a later frame may want them for painting it
    // in.
    return made(key, make(), tint != Key::kNoTint);
}

// Gives the texture for ready-made pixels. The key holds the id only and the version sits in the
// entry, so changed pixels replace the old texture instead of piling up beside it.
CanvasRenderer::Entry* CanvasRenderer::RawTexture(const Texture& texture) {
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.rgba.size() < static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4)
        return nullptr;
    const Key key{'t', texture.id, 0, 0, 0, Key::kNoTint, {}};
    auto it = cache_.find(key);
    if (it != cache_.end() && it->second.version == texture.version) {
        it->second.lastFrame = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    // The old texture and its bytes have to go before the new entry takes the key.
    if (it != cache_.end()) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        cacheBytes_ -= it->second.bytes;
        cache_.erase(it);
    }
    const int w = std::min(texture.width, kMaxTextureSide), h = std::min(texture.height, kMaxTextureSide);
    Entry e;
    e.texture = Upload(texture.rgba.data(), w, h, texture.width * 4, e);
    e.width = w;
    e.height = h;
    e.lastFrame = frame_;
    // A new number for every upload. SameCall compares it, so changed pixels are seen as damage
    // even when the picture stays at the same place and size.
    e.serial = ++serials_;
    e.bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    e.version = texture.version;
    cacheBytes_ += e.bytes;
    auto [slot, _] = cache_.insert_or_assign(key, std::move(e));
    return slot->second.texture ? &slot->second : nullptr;
}

// Fetches a rendered line of text. While its scale animates it is rendered at a stepped pixel
// size, reported in `madePx`, and the caller scales it: laid out at 40 pixels and shown at scale
// 0.3, it is made at 20 and drawn at 12.
CanvasRenderer::Entry* CanvasRenderer::TextTexture(const DrawItem& item, const std::string& text, int pixelSize,
                                                   int layoutSize, bool bold, SDL_Color& mod, bool& exact,
                                                   int& madePx) {
    if (!fonts_) return nullptr;
    const Look look = See(item.source, item.run, pixelSize, 0, 0, mod);
    int px = pixelSize;
    if (look.animating && item.textScale > 0)
        px = std::clamp(static_cast<int>(std::lround(static_cast<float>(layoutSize) * StepFor(item.textScale))), 3, 512);
    exact = px == pixelSize;
    madePx = px;
    // The text itself is in the key, so equal strings of one size and weight share a texture
    // whichever item shows them.
    return Made({bold ? 'B' : 'R', 0, 0, 0, px, Key::kNoTint, text}, mod, look.bake, [&] {
        // The glyphs in white with their coverage as alpha.
        Pixels out;
        // A missing font or a failed render passes a null along to an empty result, which Made
        // remembers as nothing to draw.
        TTF_Font* f = fonts_->Get(px, bold);
        SDL_Surface* surf = f ? TTF_RenderUTF8_Blended(f, text.c_str(), kWhite) : nullptr;
        SDL_Surface* rgba = surf ? SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (surf) SDL_FreeSurface(surf);
        if (!rgba) return out;
        out.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
        SDL_LockSurface(rgba);
        // Copied row by row, since a surface's rows may be padded beyond width * 4 bytes.
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                        static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                        static_cast<size_t>(rgba->w) * 4);
        SDL_UnlockSurface(rgba);
        out.width = rgba->w;
        out.height = rgba->h;
        out.ascent = static_cast<float>(TTF_FontAscent(f));
        SDL_FreeSurface(rgba);
        return out;
    });
}

// Keeps the cache within its budget. It must run after the frame is drawn, as it destroys textures
// that calls point to; the past calls kept for comparison are matched by serial and never drawn
// again.
void CanvasRenderer::Evict() {
    // Untinted pixels no longer drawn tinted go; so does their texture when
    // nothing has drawn it since (its tinted looks took its place).
    for (size_t k = 0; k < tintSources_.size();) {
        auto it = cache_.find(tintSources_[k]);
        if (it != cache_.end() && !it->second.rgba.empty() && it->second.tintedFrame + kKeepTintFrames >= frame_) {
            ++k;
            continue;
        }
        if (it != cache_.end() && !it->second.rgba.empty()) {
            if (it->second.lastFrame + kKeepTintFrames < frame_) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                cacheBytes_ -= it->second.bytes;
                cache_.erase(it);
            } else {
                // The texture was drawn untinted not long ago, so only the pixel copy goes and
                // both byte counts shrink by its size.
                cacheBytes_ -= it->second.rgba.size();
                it->second.bytes -= it->second.rgba.size();
                std::vector<uint8_t>().swap(it->second.rgba);
            }
        }
        // The last key takes this place and k stays, so that the moved key is looked at next. Keys
        // whose entries went for lack of budget leave the list here as well.
        tintSources_[k] = tintSources_.back();
        tintSources_.pop_back();
    }
    // What parts drew long ago is forgotten.
    if (frame_ % 64 == 0)
        for (auto it = seen_.begin(); it != seen_.end();)
            it = it->second.frame + 64 < frame_ ? seen_.erase(it) : std::next(it);
    if (cacheBytes_ <= budget_) return;
    // Looks drawn in this frame are left alone even when they exceed the budget by themselves. The
    // others are collected as keys first, so that erasing does not disturb the walk.
    std::vector<std::pair<uint64_t, Key>> old;
    for (auto& [k, e] : cache_)
        if (e.lastFrame < frame_) old.emplace_back(e.lastFrame, k);
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [_, k] : old) {
        // Goes down to three quarters of the budget, so that the next few new looks do not start
        // another sort at once.
        if (cacheBytes_ <= budget_ * 3 / 4) break;
        auto it = cache_.find(k);
        if (it == cache_.end()) continue;
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        cacheBytes_ -= it->second.bytes;
        cache_.erase(it);
    }
}

// ------------------------------------------------------------------ calls

SDL_FPoint CanvasRenderer::ToPixels(Vec2 world) const {
    // The screen point counts y up from the bottom while SDL counts down from the top: in a
    // viewport 1080 high at y 0, a point at 100 lands on 980.
    const Vec3 s = screen_->WorldToScreenPoint({world.x, world.y, 0});
    return {static_cast<float>(viewport_.x) + s.x, static_cast<float>(viewport_.y + viewport_.h) - s.y};
}

bool CanvasRenderer::ClipOf(int clip, const DrawList& list, SDL_Rect& out) const {
    // An index outside the list, such as -1, means the item is not clipped beyond the viewport.
    if (clip < 0 || static_cast<size_t>(clip) >= list.clips.size()) {
        out = viewport_;
        return true;
    }
    const Rect& c = list.clips[static_cast<size_t>(clip)];
    // The world's highest y is the top edge in pixels, so this is the upper left corner and the
    // next one the lower right.
    const SDL_FPoint a = ToPixels({c.xMin(), c.yMax()});
    const SDL_FPoint b = ToPixels({c.xMax(), c.yMin()});
    // Rounded outward, so a partly covered edge pixel still shows: 10.4 to 20.2 becomes 10 to 21,
    // a width of 11.
    const SDL_Rect cr{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                      static_cast<int>(std::ceil(b.x) - std::floor(a.x)), static_cast<int>(std::ceil(b.y) - std::floor(a.y))};
    return SDL_IntersectRect(&cr, &viewport_, &out) && out.w > 0 && out.h > 0;
}

// Works out which pixels a call may touch and adds it to the frame, or drops it when none lie
// inside its clip. A geometry call's vertices have to be the last ones in vertices_, since
// dropping the call cuts the list back to its first vertex.
void CanvasRenderer::Push(Call call) {
    SDL_Rect b{0, 0, 0, 0};
    switch (call.op) {
        case Call::Op::Fill:
        case Call::Op::Copy: b = call.dst; break;
        case Call::Op::Geometry: {
            std::vector<SDL_FPoint> points(call.vertexCount);
            for (uint32_t i = 0; i < call.vertexCount; ++i) points[i] = vertices_[call.firstVertex + i].position;
            b = BoundsOf(points.data(), points.size());
            // SDL may sample other texels when only a part is drawn, so Damage and ExecuteVisible
            // treat such a call as one piece.
            call.whole = true;
            break;
        }
        case Call::Op::CopyTurned: {
            const double rad = -call.angle * std::numbers::pi / 180.0;
            const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
            // The centre is relative to the rectangle's upper left corner, as SDL_RenderCopyExF
            // takes it.
            const SDL_FPoint o{call.turnedDst.x + call.centre.x, call.turnedDst.y + call.centre.y};
            SDL_FPoint corners[4];
            const float xs[2] = {call.turnedDst.x, call.turnedDst.x + call.turnedDst.w};
            const float ys[2] = {call.turnedDst.y, call.turnedDst.y + call.turnedDst.h};
            for (int i = 0; i < 4; ++i) {
                // The low bit of i picks left or right, the high bit top or bottom. With an angle
                // of 90 the cosine is 0 and s is -1, so a corner 10 to the right of the centre
                // goes to 10 below it.
                const float dx = xs[i & 1] - o.x, dy = ys[i >> 1] - o.y;
                // Screen y points down: a turn by +angle degrees is clockwise.
                corners[i] = {o.x + dx * c + dy * s, o.y - dx * s + dy * c};
            }
            b = BoundsOf(corners, 4);
            call.whole = true;
            break;
        }
    }
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&b, &call.clip, &inside) || inside.w <= 0 || inside.h <= 0) {
        if (call.op == Call::Op::Geometry) vertices_.resize(call.firstVertex);
        return;
    }
    // Already clipped: Damage compares and redraws these pixels, and FindCovers counts only on
    // them.
    call.bounds = inside;
    calls_.push_back(call);
}

// Turns one four-cornered item into calls: a fill or a copy when it stands upright, up to five
// copies when it has an opaque middle, and two triangles when it is turned or mirrored.
void CanvasRenderer::PrepareQuad(const DrawItem& item, const DrawList&, const SDL_Rect& clip) {
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i) p[i] = ToPixels(item.corners[static_cast<size_t>(i)]);
    SDL_Color mod = ToSdl(item.color);
    if (mod.a == 0) return;

    Entry* tex = nullptr;
    bool exact = false;  // the texture is the look at the very size shown
    Rect src{0, 0, 1, 1};  // in the texture, 0..1
    const Sprite* sprite = item.sprite;
    if (sprite && sprite->recipe) {
        const int pw = static_cast<int>(std::lround(item.paintSize.x * scale_));
        const int ph = static_cast<int>(std::lround(item.paintSize.y * scale_));
        if (pw <= 0 || ph <= 0) return;
        const float unit = UnitFor(*sprite, item.sliced, item.borderScale * scale_, pw, ph);
        tex = SpriteTexture(item, *sprite, pw, ph, unit, mod, exact);
        src = item.uv;
    } else if (sprite && sprite->texture) {
        tex = RawTexture(*sprite->texture);
        const Rect& tr = sprite->textureRect;
        // The item's uv counts within the sprite's part of the texture. With a part that starts at
        // 0.25 and is 0.5 wide, a uv of 0.5 is 0.25 + 0.5 * 0.5 = 0.5 of the whole texture.
        src = {tr.x + item.uv.x * tr.width, tr.y + item.uv.y * tr.height, item.uv.width * tr.width, item.uv.height * tr.height};
    } else if (item.texture) {
        tex = RawTexture(*item.texture);
        src = item.uv;
    }

    Call call;
    call.clip = clip;
    // Taken only now, because fetching the texture may have turned the tint white.
    call.color = mod;
    if (tex) call.Use(*tex);
    // Upright means vertical sides and level top and bottom within a hundredth of a pixel, with
    // right beyond left and bottom below top. A mirrored quad fails the last two tests and goes
    // the triangle way.
    const bool aligned = std::abs(p[0].x - p[1].x) < 0.01f && std::abs(p[2].x - p[3].x) < 0.01f &&
                         std::abs(p[1].y - p[2].y) < 0.01f && std::abs(p[0].y - p[3].y) < 0.01f && p[2].x > p[1].x &&
                         p[0].y > p[1].y;
    if (aligned) {
        // Each edge is rounded by itself and the size is their difference, so neighbours that
        // share an edge at 20.6 both put it at 21 and leave no gap or overlap.
        const SDL_Rect dst{static_cast<int>(std::lround(p[1].x)), static_cast<int>(std::lround(p[1].y)),
                           static_cast<int>(std::lround(p[2].x)) - static_cast<int>(std::lround(p[1].x)),
                           static_cast<int>(std::lround(p[0].y)) - static_cast<int>(std::lround(p[1].y))};
        if (dst.w <= 0 || dst.h <= 0) return;
        if (!tex) {
            if (sprite || item.texture) return;  // a picture that failed to load draws nothing
            call.op = Call::Op::Fill;
            call.blend = mod.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            call.dst = dst;
            Push(call);
            return;
        }
        const SDL_Rect s{static_cast<int>(std::lround(src.x * static_cast<float>(tex->width))),
                         static_cast<int>(std::lround(src.y * static_cast<float>(tex->height))),
                         static_cast<int>(std::lround(src.width * static_cast<float>(tex->width))),
                         static_cast<int>(std::lround(src.height * static_cast<float>(tex->height)))};
        if (s.w <= 0 || s.h <= 0) return;
        // A sprite's look painted at the size shown is drawn pixel for pixel.
        SDL_Rect d = dst;
        // Rounding the edges can give a size one pixel off the rounded paint size. The texture's
        // own size is taken then, so that no scaling creeps in.
        if (exact && s.w == tex->width && s.h == tex->height) {
            d.w = s.w;
            d.h = s.h;
        }
        const bool whole = exact && d.w == tex->width && d.h == tex->height && s.x == 0 && s.y == 0;
        call.op = Call::Op::Copy;
        if (whole && mod.a == 255 && tex->opaque) {
            call.blend = SDL_BLENDMODE_NONE;
            call.src = s;
            call.dst = d;
            Push(call);
            return;
        }
        if (whole && mod.a == 255 && tex->inner.w > 0) {
            // The opaque middle without blending, the edges around it with.
            const SDL_Rect& in = tex->inner;
            // Full-width strips above and below, then the sides, then the middle. A 200 x 100
            // picture with the middle {6, 6, 188, 88} gives two strips of 200 x 6, two of 6 x 88
            // and the middle. They do not overlap, so no pixel is blended twice.
            const SDL_Rect parts[5] = {{0, 0, tex->width, in.y},
                                       {0, in.y + in.h, tex->width, tex->height - in.y - in.h},
                                       {0, in.y, in.x, in.h},
                                       {in.x + in.w, in.y, tex->width - in.x - in.w, in.h},
                                       in};
            for (int i = 0; i < 5; ++i) {
                const SDL_Rect& part = parts[i];
                if (part.w <= 0 || part.h <= 0) continue;
                call.blend = i == 4 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
                call.src = part;
                call.dst = {d.x + part.x, d.y + part.y, part.w, part.h};
                Push(call);
            }
            return;
        }
        call.blend = SDL_BLENDMODE_BLEND;
        call.src = s;
        call.dst = d;
        // A scaled copy must not be cut up; one pixel for pixel may be.
        call.whole = s.w != d.w || s.h != d.h;
        Push(call);
        return;
    }

    // Turned or mirrored: two textured triangles.
    if (!tex && (sprite || item.texture)) return;
    // In the order of the corners: the lower left one takes the bottom of the source, as v grows
    // downward in the texture.
    const SDL_FPoint uv[4] = {{src.x, src.y + src.height}, {src.x, src.y}, {src.x + src.width, src.y},
                              {src.x + src.width, src.y + src.height}};
    call.op = Call::Op::Geometry;
    call.quad = true;
    call.firstVertex = static_cast<uint32_t>(vertices_.size());
    call.vertexCount = 4;
    // The colour goes into each vertex, which is why Execute resets the texture's own tint for
    // geometry.
    for (int i = 0; i < 4; ++i) vertices_.push_back(SDL_Vertex{p[i], mod, uv[i]});
    Push(call);
}

// Copies an item's triangles into the frame's vertex list in pixels. Without a sprite they are
// drawn in plain colour; with one that gives no texture the item is skipped.
void CanvasRenderer::PrepareMesh(const DrawItem& item, const DrawList& list, const SDL_Rect& clip) {
    if (item.vertexCount < 3) return;
    SDL_Color mod = ToSdl(item.color);
    if (mod.a == 0) return;
    Entry* tex = nullptr;
    if (item.sprite && item.sprite->recipe) {
        const int pw = static_cast<int>(std::lround(item.paintSize.x * scale_));
        const int ph = static_cast<int>(std::lround(item.paintSize.y * scale_));
        if (pw <= 0 || ph <= 0) return;
        // Not looked at afterwards: a mesh samples the texture through its own uv, so any painted
        // size will do.
        bool exact = false;
        tex = SpriteTexture(item, *item.sprite, pw, ph, UnitFor(*item.sprite, false, 0, pw, ph), mod, exact);
        if (!tex) return;
    } else if (item.sprite && item.sprite->texture) {
        tex = RawTexture(*item.sprite->texture);
        if (!tex) return;
    }
    Call call;
    call.op = Call::Op::Geometry;
    call.clip = clip;
    call.color = mod;
    if (tex) {
        call.texture = tex->texture;
        call.serial = tex->serial;
    }
    call.firstVertex = static_cast<uint32_t>(vertices_.size());
    // No index list goes with a mesh, so SDL takes each three vertices in a row as one triangle.
    call.vertexCount = item.vertexCount;
    for (uint32_t i = 0; i < item.vertexCount; ++i) {
        const DrawVertex& dv = list.vertices[item.firstVertex + i];
        vertices_.push_back(SDL_Vertex{ToPixels(dv.position), mod, {dv.uv.x, dv.uv.y}});
    }
    Push(call);
}

void CanvasRenderer::PrepareText(const DrawItem& item, const SDL_Rect& clip) {
    const TextRunLayout* run = item.run;
    if (!run || !fonts_) return;
    SDL_Color mod = ToSdl(item.color);
    if (mod.a == 0) return;
    // Three sizes are at work: `px` is the exact size shown, `ipx` its whole number for the font,
    // and `layoutPx` the size at text scale 1, from which the animated steps are counted.
    const float px = run->size * item.textScale * scale_;
    const int ipx = std::clamp(static_cast<int>(std::lround(px)), 1, 512);
    if (ipx < 3) return;
    const int layoutPx = std::clamp(static_cast<int>(std::lround(run->size * scale_)), 1, 512);
    bool exact = false;
    int madePx = ipx;
    Entry* tex = TextTexture(item, run->text, ipx, layoutPx, run->bold, mod, exact, madePx);
    if (!tex) return;
    // A look made at another pixel size (while the text's size animates) is
    // scaled to the size shown.
    const float ratio = exact ? 1.f : px / static_cast<float>(madePx);
    const float ascent = tex->ascent * ratio;
    const SDL_FPoint origin = ToPixels(item.textOrigin);
    const float baseline = run->baseline * item.textScale * scale_;
    const int w = exact ? tex->width : std::max(1, static_cast<int>(std::lround(static_cast<float>(tex->width) * ratio)));
    const int h = exact ? tex->height : std::max(1, static_cast<int>(std::lround(static_cast<float>(tex->height) * ratio)));
    Call call;
    call.clip = clip;
    call.color = mod;
    call.Use(*tex);
    call.blend = SDL_BLENDMODE_BLEND;
    if (std::abs(item.angle) < 0.01f) {
        call.op = Call::Op::Copy;
        call.src = {0, 0, tex->width, tex->height};
        // The picture's top lies one ascent above the baseline: origin 100, baseline 18 and ascent
        // 15 put it at 103.
        call.dst = {static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y + baseline - ascent)), w, h};
        call.whole = !exact;
        Push(call);
        return;
    }
    call.op = Call::Op::CopyTurned;
    call.turnedDst = {origin.x, origin.y + baseline - ascent, static_cast<float>(w), static_cast<float>(h)};
    // Measured from the rectangle's corner this cancels its vertical offset, so the text turns
    // about its origin and not about its own middle.
    call.centre = {0, ascent - baseline};
    // SDL turns clockwise for positive angles, so the sign flips.
    call.angle = -item.angle;
    Push(call);
}

// The order of the arguments matters: `a` is a call of this frame and `b` one of the frame before,
// as their vertices lie in different lists. Textures are compared by serial, because a new texture
// may get the address of a destroyed one.
bool CanvasRenderer::SameCall(const Call& a, const Call& b) const {
    if (a.op != b.op || a.blend != b.blend || a.whole != b.whole || a.quad != b.quad || a.serial != b.serial ||
        !SameColor(a.color, b.color) || !SameRect(a.clip, b.clip) || !SameRect(a.bounds, b.bounds))
        return false;
    switch (a.op) {
        case Call::Op::Fill: return SameRect(a.dst, b.dst);
        case Call::Op::Copy: return SameRect(a.dst, b.dst) && SameRect(a.src, b.src);
        case Call::Op::CopyTurned:
            return a.angle == b.angle && a.turnedDst.x == b.turnedDst.x && a.turnedDst.y == b.turnedDst.y &&
                   a.turnedDst.w == b.turnedDst.w && a.turnedDst.h == b.turnedDst.h && a.centre.x == b.centre.x &&
                   a.centre.y == b.centre.y;
        case Call::Op::Geometry:
            // The first-vertex positions may differ when earlier calls came or went; only the
            // vertices themselves have to match.
            return a.vertexCount == b.vertexCount &&
                   std::memcmp(&vertices_[a.firstVertex], &previousVertices_[b.firstVertex],
                               sizeof(SDL_Vertex) * a.vertexCount) == 0;
    }
    return false;
}

// Collects the rectangles to draw again and returns false when the whole picture should be drawn
// instead. True with no rectangles means that nothing changed.
bool CanvasRenderer::Damage(std::vector<SDL_Rect>& rects) const {
    rects.clear();
    const std::vector<Call>& now = calls_;
    const std::vector<Call>& before = previous_;
    // Walk both lists in order; a call of one list not met in the other
    // (changed, added, taken away) has its pixels drawn again, in both
    // frames' places.
    auto add = [&rects](const SDL_Rect& r) {
        AddRect(rects, r);
        if (rects.size() <= kMaxRects) return;
        SDL_Rect all = rects.front();
        for (const SDL_Rect& other : rects) SDL_UnionRect(&all, &other, &all);
        rects.assign(1, all);
    };
    size_t i = 0, j = 0;
    while (i < now.size() && j < before.size()) {
        if (SameCall(now[i], before[j])) {
            ++i;
            ++j;
            continue;
        }
        bool met = false;
        // With A B C before and A X B C now, X does not match B, but the B one further on does:
        // only X's pixels are added and the walk goes on in step. Without this, everything after
        // an inserted call would count as changed.
        for (size_t d = 1; d <= kLookahead && !met; ++d) {
            if (j + d < before.size() && SameCall(now[i], before[j + d])) {
                for (size_t k = j; k < j + d; ++k) add(before[k].bounds);
                j += d;
                met = true;
            } else if (i + d < now.size() && SameCall(now[i + d], before[j])) {
                for (size_t k = i; k < i + d; ++k) add(now[k].bounds);
                i += d;
                met = true;
            }
        }
        // Neither list catches up, so the call is taken as changed in place: its new pixels and
        // the old one's are both drawn again.
        if (!met) {
            add(now[i++].bounds);
            add(before[j++].bounds);
        }
    }
    for (; i < now.size(); ++i) add(now[i].bounds);
    for (; j < before.size(); ++j) add(before[j].bounds);
    // A scaled or turned picture that is partly inside is drawn whole.
    for (int pass = 0;; ++pass) {
        bool grew = false;
        for (const Call& c : now) {
            if (!c.whole) continue;
            for (const SDL_Rect& r : rects)
                if (Intersects(c.bounds, r) && !Contains(r, c.bounds)) {
                    // Adding changes the list being walked, so the loop must be left right after.
                    // Growing may cut into another such call, hence the further passes; if the
                    // ninth still grows, the whole picture is drawn.
                    add(c.bounds);
                    grew = true;
                    break;
                }
        }
        if (!grew) break;
        if (pass == 8) return false;
    }
    // The rectangles do not overlap, so the sum is the true area. At 1920 x 1080 up to 1036800
    // changed pixels are drawn piecewise.
    int64_t area = 0;
    for (const SDL_Rect& r : rects) area += static_cast<int64_t>(r.w) * r.h;
    // Most of the picture changed: drawn whole, in one pass.
    return area * 2 <= static_cast<int64_t>(viewport_.w) * viewport_.h;
}

// Skips setting the same clip twice in a row. Render clears clipSet_ for each frame, since it also
// changes SDL's clip without going through here.
void CanvasRenderer::SetClip(const SDL_Rect& clip) {
    if (clipSet_ && SameRect(clip, currentClip_)) return;
    currentClip_ = clip;
    clipSet_ = true;
    SDL_RenderSetClipRect(renderer_, &clip);
}

// Draws a fill or an unscaled copy by writing to the target's pixels. False means that nothing was
// done and SDL has to draw the call; true also covers a call with no pixel inside.
bool CanvasRenderer::DrawDirect(const Call& c, const SDL_Rect& clip) {
    SDL_Surface* target = direct_;
    const SDL_Rect all{0, 0, target->w, target->h};
    SDL_Rect inside{}, r{};
    const soft::Tint tint{c.color.r, c.color.g, c.color.b, c.color.a};
    if (c.op == Call::Op::Fill) {
        if (c.blend != SDL_BLENDMODE_NONE && c.blend != SDL_BLENDMODE_BLEND) return false;
        // Cut to the clip and then to the surface, so the writes below cannot leave its memory.
        if (!Intersect(c.dst, clip, inside) || !Intersect(inside, all, r)) return true;
    } else if (c.op == Call::Op::Copy) {
        // Copied pixel for pixel from inside the texture, as SDL's blitters
        // copy it; a scaled copy stays SDL's.
        if (c.whole || !c.pixels || c.src.w != c.dst.w || c.src.h != c.dst.h || c.src.x < 0 || c.src.y < 0 ||
            c.src.x + c.src.w > c.textureW || c.src.y + c.src.h > c.textureH)
            return false;
        if (!(c.blend == SDL_BLENDMODE_BLEND || (c.blend == SDL_BLENDMODE_NONE && tint.a == 255))) return false;
        if (!Intersect(c.dst, clip, inside) || !Intersect(inside, all, r)) return true;
    } else {
        return false;
    }
    // SDL may hold back its drawing until a flush. Writing first would put this call under
    // pictures that belong below it.
    if (sdlPending_) {
        // What SDL was asked to draw before lies under this.
        SDL_RenderFlush(renderer_);
        sdlPending_ = false;
    }
    uint8_t* to = static_cast<uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(r.y) * target->pitch +
                  static_cast<std::ptrdiff_t>(r.x) * 4;
    if (c.op == Call::Op::Fill) {
        if (c.blend == SDL_BLENDMODE_NONE)
            soft::Fill(to, target->pitch, r.w, r.h, tint);
        else
            soft::BlendFill(to, target->pitch, r.w, r.h, tint);
        return true;
    }
    // Moves on in the texture by as much as clipping took off the destination: with dst.x 100, r.x
    // 110 and src.x 5, reading starts at column 15.
    const uint8_t* from = c.pixels + static_cast<std::ptrdiff_t>(c.src.y + r.y - c.dst.y) * c.pitch +
                          static_cast<std::ptrdiff_t>(c.src.x + r.x - c.dst.x) * 4;
    if (c.blend == SDL_BLENDMODE_NONE) {
        if (tint.none())
            soft::Copy(to, target->pitch, from, c.pitch, r.w, r.h);
        else
            soft::CopyTinted(to, target->pitch, from, c.pitch, r.w, r.h, tint);
    } else if (tint.none()) {
        soft::Blend(to, target->pitch, from, c.pitch, r.w, r.h);
    } else {
        soft::BlendTinted(to, target->pitch, from, c.pitch, r.w, r.h, tint);
    }
    return true;
}

// Lists the calls that hide what lies under them. They are added in drawing order, and
// ExecuteVisible needs them sorted by index for its search.
void CanvasRenderer::FindCovers() {
    covers_.clear();
    for (size_t i = 0; i < calls_.size(); ++i) {
        const Call& c = calls_[i];
        // A call without blending sets every pixel of its bounds; a copy
        // that would reach past its texture might not.
        if (c.blend != SDL_BLENDMODE_NONE || Area(c.bounds) < kMinCover) continue;
        if (c.op == Call::Op::Copy && (c.src.x < 0 || c.src.y < 0 || c.src.w <= 0 || c.src.h <= 0 ||
                                       c.src.x + c.src.w > c.textureW || c.src.y + c.src.h > c.textureH))
            continue;
        if (c.op == Call::Op::Fill || c.op == Call::Op::Copy) covers_.push_back({i, c.bounds});
    }
}

// Draws what later calls leave visible of a call, and tells whether anything was drawn. `cover` is
// the index of the first call drawn after it: 0 for the background, i + 1 for call i. FindCovers
// must have run for this frame.
bool CanvasRenderer::ExecuteVisible(const Call& c, size_t cover, const SDL_Rect& clip, int depth) {
    SDL_Rect area{};
    if (!Intersect(c.bounds, clip, area)) return false;
    // The cover drawn later that hides the most of it.
    auto it = std::lower_bound(covers_.begin(), covers_.end(), cover,
                               [](const Cover& k, size_t index) { return k.index < index; });
    SDL_Rect hidden{};
    int64_t most = 0;
    for (; it != covers_.end(); ++it) {
        SDL_Rect in{};
        if (!Intersect(it->rect, area, in)) continue;
        if (SameRect(in, area)) return false;
        if (Area(in) > most) {
            most = Area(in);
            hidden = in;
        }
    }
    // A copy pixel for pixel or a fill can be drawn in parts, the same
    // pixels as drawn whole; the renderer's scaling or turning of a part
    // might sample other texture pixels.
    const bool parts = c.op == Call::Op::Fill || (c.op == Call::Op::Copy && !c.whole);
    if (most < kMinCut || !parts || depth >= kMaxCuts) {
        Execute(c, clip);
        return true;
    }
    // Above, below, left and right of the hidden part.
    const SDL_Rect around[4] = {
        {area.x, area.y, area.w, hidden.y - area.y},
        {area.x, hidden.y + hidden.h, area.w, area.y + area.h - hidden.y - hidden.h},
        {area.x, hidden.y, hidden.x - area.x, hidden.h},
        {hidden.x + hidden.w, hidden.y, area.x + area.w - hidden.x - hidden.w, hidden.h}};
    bool drew = false;
    // The call stands before `|| drew`, so that every piece is drawn even after one has already
    // answered true.
    for (const SDL_Rect& part : around)
        if (part.w > 0 && part.h > 0) drew = ExecuteVisible(c, cover, part, depth + 1) || drew;
    return drew;
}

// Draws one call within a clip, by hand when a target surface is set and the call allows it,
// otherwise through SDL. Drawing through SDL marks it as pending, which tells DrawDirect to flush
// first.
void CanvasRenderer::Execute(const Call& c, const SDL_Rect& clip) {
    if (direct_ && DrawDirect(c, clip)) return;
    sdlPending_ = true;
    SetClip(clip);
    switch (c.op) {
        case Call::Op::Fill:
            SDL_SetRenderDrawBlendMode(renderer_, c.blend);
            SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderFillRect(renderer_, &c.dst);
            break;
        case Call::Op::Copy:
            // Blend mode and tint stay with the texture, and several calls may share one, so they
            // are set before each copy.
            SDL_SetTextureBlendMode(c.texture, c.blend);
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            SDL_RenderCopy(renderer_, c.texture, &c.src, &c.dst);
            break;
        case Call::Op::Geometry:
            if (c.texture) {
                SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                // Clears a tint left by an earlier copy, which would otherwise be multiplied with
                // the vertex colours.
                SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(c.texture, 255);
            }
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(renderer_, c.texture, &vertices_[c.firstVertex], static_cast<int>(c.vertexCount),
                               c.quad ? kQuadIndices : nullptr, c.quad ? 6 : 0);
            break;
        case Call::Op::CopyTurned:
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            SDL_RenderCopyExF(renderer_, c.texture, nullptr, &c.turnedDst, c.angle, &c.centre, SDL_FLIP_NONE);
            break;
    }
}

// ------------------------------------------------------------------ frames

void CanvasRenderer::Render(World& world, SDL_Rect viewport) {
    BuildDrawList(world, list_);
    Render(world, list_, viewport);
}

void CanvasRenderer::Render(World& world, const DrawList& list, SDL_Rect viewport) {
    // Counted up before anything else, since the cache and See tell "drawn in this frame" by this
    // number.
    ++frame_;
    screen_ = &world.Service<Screen>();
    viewport_ = viewport;
    scale_ = screen_->scaleFactor();
    const double pixels = static_cast<double>(std::max(0, viewport.w)) * static_cast<double>(std::max(0, viewport.h));
    // Grows with the viewport but never falls below the budget for 1080p: 3840 x 2160 has four
    // times the pixels and gets four times the bytes.
    budget_ = std::max(kCacheBudget1080p,
                       static_cast<size_t>(static_cast<double>(kCacheBudget1080p) * pixels / (1920.0 * 1080.0)));

    calls_.clear();
    vertices_.clear();
    clips_.assign(list.clips.size(), SDL_Rect{});
    // 0 is not worked out yet, 1 visible, 2 nothing visible. Items sharing a clip then convert it
    // once, and those in an empty one are skipped before any texture is made.
    clipKnown_.assign(list.clips.size(), 0);
    for (const DrawItem& item : list.items) {
        SDL_Rect clip{};
        if (item.clip >= 0 && static_cast<size_t>(item.clip) < list.clips.size()) {
            const auto at = static_cast<size_t>(item.clip);
            if (!clipKnown_[at]) clipKnown_[at] = ClipOf(item.clip, list, clips_[at]) ? 1 : 2;
            if (clipKnown_[at] == 2) continue;
            clip = clips_[at];
        } else {
            clip = viewport_;
        }
        switch (item.kind) {
            case DrawKind::Quad: PrepareQuad(item, list, clip); break;
            case DrawKind::Mesh: PrepareMesh(item, list, clip); break;
            case DrawKind::Text: PrepareText(item, clip); break;
        }
    }

    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const SDL_Color bg = ToSdl(background);
    // Damage only helps when the target still holds the last frame at the same place and size and
    // on the same background.
    bool whole = whole_ || !keepsPixels_ || !SameRect(viewport, lastViewport_) || ow != lastOutputW_ ||
                 oh != lastOutputH_ || !SameColor(bg, lastBackground_);
    std::vector<SDL_Rect> rects;
    if (!whole && !Damage(rects)) whole = true;

    stats_ = FrameStats{};
    stats_.calls = calls_.size();
    stats_.whole = whole;
    clipSet_ = false;
    direct_ = nullptr;
    // The surface is asked for anew in each frame and used only when it matches the output size,
    // needs no locking and has 32-bit pixels in the order the blending loops write. Otherwise SDL
    // draws everything.
    if (keepsPixels_ && readableTextures_ && target_) {
        SDL_Surface* s = target_();
        if (s && s->pixels && s->format && s->w == ow && s->h == oh && !SDL_MUSTLOCK(s) &&
            (s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888))
            direct_ = s;
    }
    Call background;
    background.op = Call::Op::Fill;
    background.blend = SDL_BLENDMODE_NONE;
    // Opaque whatever alpha was set, so old pixels cannot shine through.
    background.color = {bg.r, bg.g, bg.b, 255};
    if (whole && !keepsPixels_) {
        // A GPU's frame: every call drawn, as its back buffer holds nothing.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(renderer_);
        for (const Call& c : calls_) Execute(c, c.clip);
        stats_.drawn = calls_.size();
        stats_.pixels = static_cast<int64_t>(ow) * oh;
    } else if (whole) {
        FindCovers();
        background.dst = background.bounds = {0, 0, ow, oh};
        ExecuteVisible(background, 0, background.dst);
        for (size_t i = 0; i < calls_.size(); ++i)
            if (ExecuteVisible(calls_[i], i + 1, calls_[i].clip)) ++stats_.drawn;
        stats_.pixels = static_cast<int64_t>(ow) * oh;
    } else {
        FindCovers();
        // The rectangles do not overlap, so blended calls touch each pixel once. A call that
        // reaches into two of them is drawn, and counted, once for each.
        for (const SDL_Rect& r : rects) {
            // From the background up, inside the rectangle only.
            background.dst = background.bounds = r;
            ExecuteVisible(background, 0, r);
            stats_.pixels += static_cast<int64_t>(r.w) * r.h;
            for (size_t i = 0; i < calls_.size(); ++i) {
                const Call& c = calls_[i];
                SDL_Rect clip{};
                // Both limits count: the call's own clip and the rectangle being redrawn.
                if (!Intersects(c.bounds, r) || !SDL_IntersectRect(&c.clip, &r, &clip)) continue;
                if (ExecuteVisible(c, i + 1, clip)) ++stats_.drawn;
            }
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Whatever SDL still holds is drawn before the frame is handed on.
    SDL_RenderFlush(renderer_);
    sdlPending_ = false;
    direct_ = nullptr;

    // This frame becomes the one to compare with. Calls refer to vertices by position, so both
    // lists have to change places together.
    std::swap(calls_, previous_);
    std::swap(vertices_, previousVertices_);
    lastViewport_ = viewport;
    lastOutputW_ = ow;
    lastOutputH_ = oh;
    lastBackground_ = bg;
    // Cleared only after a frame was drawn, so a request for a whole redraw holds until then.
    whole_ = false;
    Evict();
    screen_ = nullptr;
}

}  // namespace engine::sdl
