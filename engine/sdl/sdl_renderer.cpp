#include "engine/sdl/sdl_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/ui/canvas.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/sprite_painter.hpp"

namespace engine::sdl {

namespace {
constexpr size_t kCacheBudget = 192u * 1024u * 1024u;
constexpr int kMaxTextureSide = 4096;

// A large rectangle of fully opaque pixels inside a painted picture (empty
// when there is none worth it): drawing it without blending is several times
// faster in the software renderer.
SDL_Rect OpaqueInner(const PixelBuffer& p) {
    const int w = p.width, h = p.height;
    if (w * h < 64 * 64) return {0, 0, 0, 0};
    auto opaque = [&](int x, int y) { return p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] == 255; };
    const int cx = w / 2, cy = h / 2;
    if (!opaque(cx, cy)) return {0, 0, 0, 0};
    int x0 = cx, x1 = cx, y0 = cy, y1 = cy;
    while (x0 > 0 && opaque(x0 - 1, cy)) --x0;
    while (x1 < w - 1 && opaque(x1 + 1, cy)) ++x1;
    while (y0 > 0 && opaque(cx, y0 - 1)) --y0;
    while (y1 < h - 1 && opaque(cx, y1 + 1)) ++y1;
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

uint8_t Byte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }
}  // namespace

CanvasRenderer::CanvasRenderer(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts)
    : renderer_(renderer), fonts_(std::move(fonts)) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.num_texture_formats > 0) {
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

CanvasRenderer::~CanvasRenderer() {
    for (auto& [_, e] : cache_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Texture* CanvasRenderer::Upload(const uint8_t* rgba, int w, int h, int pitch) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        spdlog::warn("texture of {}x{} could not be made: {}", w, h, SDL_GetError());
        return nullptr;
    }
    if (pitch <= 0) pitch = w * 4;
    if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(t, nullptr, rgba, pitch);
    } else {
        std::vector<uint8_t> converted(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, pitch, textureFormat_, converted.data(), w * 4);
        SDL_UpdateTexture(t, nullptr, converted.data(), w * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

CanvasRenderer::Entry* CanvasRenderer::SpriteTexture(const Sprite& sprite, int w, int h, float unitScale) {
    w = std::clamp(w, 1, kMaxTextureSide);
    h = std::clamp(h, 1, kMaxTextureSide);
    const int u = static_cast<int>(std::lround(unitScale * 64));
    std::string key = "s" + std::to_string(sprite.id) + ":" + std::to_string(w) + "x" + std::to_string(h) + "@" + std::to_string(u);
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastFrame = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    PixelBuffer pixels;
    PaintSprite(sprite, w, h, static_cast<float>(u) / 64.f, pixels);
    Entry e;
    e.texture = Upload(pixels.rgba.data(), w, h);
    e.width = w;
    e.height = h;
    e.lastFrame = frame_;
    e.bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    bool opaque = true;
    for (size_t i = 3; i < pixels.rgba.size() && opaque; i += 4) opaque = pixels.rgba[i] == 255;
    e.opaque = opaque;
    if (!opaque) e.inner = OpaqueInner(pixels);
    cacheBytes_ += e.bytes;
    auto& slot = cache_[key] = e;
    return slot.texture ? &slot : nullptr;
}

CanvasRenderer::Entry* CanvasRenderer::RawTexture(const Texture& texture) {
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.rgba.size() < static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4)
        return nullptr;
    std::string key = "t" + std::to_string(texture.id);
    auto it = cache_.find(key);
    if (it != cache_.end() && it->second.version == texture.version) {
        it->second.lastFrame = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    if (it != cache_.end()) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        cacheBytes_ -= it->second.bytes;
        cache_.erase(it);
    }
    const int w = std::min(texture.width, kMaxTextureSide), h = std::min(texture.height, kMaxTextureSide);
    Entry e;
    e.texture = Upload(texture.rgba.data(), w, h, texture.width * 4);
    e.width = w;
    e.height = h;
    e.lastFrame = frame_;
    e.bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    e.version = texture.version;
    cacheBytes_ += e.bytes;
    auto& slot = cache_[key] = e;
    return slot.texture ? &slot : nullptr;
}

CanvasRenderer::Entry* CanvasRenderer::TextTexture(const std::string& text, int pixelSize, bool bold) {
    if (!fonts_) return nullptr;
    std::string key = std::string(bold ? "B" : "R") + std::to_string(pixelSize) + ":" + text;
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastFrame = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    Entry e;
    e.lastFrame = frame_;
    TTF_Font* f = fonts_->Get(pixelSize, bold);
    SDL_Surface* surf = f ? TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if (surf) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, textureFormat_, 0);
        SDL_FreeSurface(surf);
        if (conv) {
            e.texture = SDL_CreateTextureFromSurface(renderer_, conv);
            if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            e.width = conv->w;
            e.height = conv->h;
            e.bytes = static_cast<size_t>(conv->w) * static_cast<size_t>(conv->h) * 4;
            SDL_FreeSurface(conv);
        }
    }
    cacheBytes_ += e.bytes;
    auto& slot = cache_[key] = e;
    return slot.texture ? &slot : nullptr;
}

void CanvasRenderer::Evict() {
    if (cacheBytes_ <= kCacheBudget) return;
    std::vector<std::pair<uint64_t, std::string>> old;
    for (auto& [k, e] : cache_)
        if (e.lastFrame < frame_) old.emplace_back(e.lastFrame, k);
    std::sort(old.begin(), old.end());
    for (auto& [_, k] : old) {
        if (cacheBytes_ <= kCacheBudget * 3 / 4) break;
        auto it = cache_.find(k);
        if (it == cache_.end()) continue;
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        cacheBytes_ -= it->second.bytes;
        cache_.erase(it);
    }
}

SDL_FPoint CanvasRenderer::ToPixels(Vec2 world) const {
    const Vec3 s = world_->Service<Screen>().WorldToScreenPoint({world.x, world.y, 0});
    return {static_cast<float>(viewport_.x) + s.x, static_cast<float>(viewport_.y + viewport_.h) - s.y};
}

void CanvasRenderer::SetClip(int clip, const DrawList& list) {
    if (clip == currentClip_) return;
    currentClip_ = clip;
    SDL_Rect r = viewport_;
    if (clip >= 0 && static_cast<size_t>(clip) < list.clips.size()) {
        const Rect& c = list.clips[static_cast<size_t>(clip)];
        const SDL_FPoint a = ToPixels({c.xMin(), c.yMax()});
        const SDL_FPoint b = ToPixels({c.xMax(), c.yMin()});
        SDL_Rect cr{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                    static_cast<int>(std::ceil(b.x) - std::floor(a.x)), static_cast<int>(std::ceil(b.y) - std::floor(a.y))};
        SDL_Rect out{};
        if (!SDL_IntersectRect(&cr, &viewport_, &out) || out.w <= 0 || out.h <= 0) {
            clipEmpty_ = true;
            return;
        }
        r = out;
    }
    clipEmpty_ = false;
    SDL_RenderSetClipRect(renderer_, &r);
}

void CanvasRenderer::DrawQuad(const DrawItem& item, const DrawList&) {
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i) p[i] = ToPixels(item.corners[static_cast<size_t>(i)]);
    const SDL_Color col = ToSdl(item.color);
    if (col.a == 0) return;

    Entry* tex = nullptr;
    Rect src{0, 0, 1, 1};  // in the texture, 0..1
    const Sprite* sprite = item.sprite;
    if (sprite && sprite->recipe) {
        const int pw = static_cast<int>(std::lround(item.paintSize.x * scale_));
        const int ph = static_cast<int>(std::lround(item.paintSize.y * scale_));
        if (pw <= 0 || ph <= 0) return;
        float unit = item.sliced ? item.borderScale * scale_
                                 : std::min(static_cast<float>(pw) / std::max(1.f, sprite->size.x),
                                            static_cast<float>(ph) / std::max(1.f, sprite->size.y));
        if (item.sliced) {
            // Borders never take more than half the picture.
            const float bw = (sprite->border[0] + sprite->border[2]) * unit;
            const float bh = (sprite->border[1] + sprite->border[3]) * unit;
            if (bw > static_cast<float>(pw)) unit *= static_cast<float>(pw) / bw;
            if (bh > static_cast<float>(ph)) unit *= static_cast<float>(ph) / bh;
        }
        tex = SpriteTexture(*sprite, pw, ph, unit);
        src = item.uv;
    } else if (sprite && sprite->texture) {
        tex = RawTexture(*sprite->texture);
        const Rect& tr = sprite->textureRect;
        src = {tr.x + item.uv.x * tr.width, tr.y + item.uv.y * tr.height, item.uv.width * tr.width, item.uv.height * tr.height};
    } else if (item.texture) {
        tex = RawTexture(*item.texture);
        src = item.uv;
    }

    const bool aligned = std::abs(p[0].x - p[1].x) < 0.01f && std::abs(p[2].x - p[3].x) < 0.01f &&
                         std::abs(p[1].y - p[2].y) < 0.01f && std::abs(p[0].y - p[3].y) < 0.01f && p[2].x > p[1].x &&
                         p[0].y > p[1].y;
    if (aligned) {
        const SDL_Rect dst{static_cast<int>(std::lround(p[1].x)), static_cast<int>(std::lround(p[1].y)),
                           static_cast<int>(std::lround(p[2].x)) - static_cast<int>(std::lround(p[1].x)),
                           static_cast<int>(std::lround(p[0].y)) - static_cast<int>(std::lround(p[1].y))};
        if (dst.w <= 0 || dst.h <= 0) return;
        if (!tex) {
            if (sprite || item.texture) return;  // a picture that failed to load draws nothing
            SDL_SetRenderDrawBlendMode(renderer_, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
            SDL_RenderFillRect(renderer_, &dst);
            return;
        }
        SDL_Rect s{static_cast<int>(std::lround(src.x * static_cast<float>(tex->width))),
                   static_cast<int>(std::lround(src.y * static_cast<float>(tex->height))),
                   static_cast<int>(std::lround(src.width * static_cast<float>(tex->width))),
                   static_cast<int>(std::lround(src.height * static_cast<float>(tex->height)))};
        if (s.w <= 0 || s.h <= 0) return;
        // A painted sprite shown whole is drawn pixel for pixel.
        SDL_Rect d = dst;
        if (sprite && sprite->recipe && s.w == tex->width && s.h == tex->height) {
            d.w = s.w;
            d.h = s.h;
        }
        const bool whole = sprite && sprite->recipe && d.w == tex->width && d.h == tex->height && s.x == 0 && s.y == 0;
        SDL_SetTextureColorMod(tex->texture, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex->texture, col.a);
        if (whole && col.a == 255 && tex->opaque) {
            SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(renderer_, tex->texture, &s, &d);
            return;
        }
        if (whole && col.a == 255 && tex->inner.w > 0) {
            // The opaque middle without blending, the edges around it with.
            const SDL_Rect& in = tex->inner;
            const SDL_Rect parts[5] = {{0, 0, tex->width, in.y},
                                       {0, in.y + in.h, tex->width, tex->height - in.y - in.h},
                                       {0, in.y, in.x, in.h},
                                       {in.x + in.w, in.y, tex->width - in.x - in.w, in.h},
                                       in};
            for (int i = 0; i < 5; ++i) {
                const SDL_Rect& part = parts[i];
                if (part.w <= 0 || part.h <= 0) continue;
                SDL_SetTextureBlendMode(tex->texture, i == 4 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                const SDL_Rect to{d.x + part.x, d.y + part.y, part.w, part.h};
                SDL_RenderCopy(renderer_, tex->texture, &part, &to);
            }
            return;
        }
        SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer_, tex->texture, &s, &d);
        return;
    }

    // Turned or mirrored: two textured triangles.
    SDL_Vertex v[4];
    const SDL_FPoint uv[4] = {{src.x, src.y + src.height}, {src.x, src.y}, {src.x + src.width, src.y},
                              {src.x + src.width, src.y + src.height}};
    for (int i = 0; i < 4; ++i) {
        v[i].position = p[i];
        v[i].color = col;
        v[i].tex_coord = uv[i];
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    if (tex) {
        SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex->texture, 255);
    } else if (sprite || item.texture) {
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, tex ? tex->texture : nullptr, v, 4, indices, 6);
}

void CanvasRenderer::DrawMesh(const DrawItem& item, const DrawList& list) {
    if (item.vertexCount < 3) return;
    const SDL_Color col = ToSdl(item.color);
    if (col.a == 0) return;
    Entry* tex = nullptr;
    if (item.sprite && item.sprite->recipe) {
        const int pw = static_cast<int>(std::lround(item.paintSize.x * scale_));
        const int ph = static_cast<int>(std::lround(item.paintSize.y * scale_));
        if (pw <= 0 || ph <= 0) return;
        const float unit = std::min(static_cast<float>(pw) / std::max(1.f, item.sprite->size.x),
                                    static_cast<float>(ph) / std::max(1.f, item.sprite->size.y));
        tex = SpriteTexture(*item.sprite, pw, ph, unit);
        if (!tex) return;
    } else if (item.sprite && item.sprite->texture) {
        tex = RawTexture(*item.sprite->texture);
        if (!tex) return;
    }
    std::vector<SDL_Vertex> v(item.vertexCount);
    for (uint32_t i = 0; i < item.vertexCount; ++i) {
        const DrawVertex& dv = list.vertices[item.firstVertex + i];
        v[i].position = ToPixels(dv.position);
        v[i].color = col;
        v[i].tex_coord = {dv.uv.x, dv.uv.y};
    }
    if (tex) {
        SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex->texture, 255);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, tex ? tex->texture : nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void CanvasRenderer::DrawText(const DrawItem& item) {
    const TextRunLayout* run = item.run;
    if (!run || !fonts_) return;
    const SDL_Color col = ToSdl(item.color);
    if (col.a == 0) return;
    const float px = run->size * item.textScale * scale_;
    const int ipx = std::clamp(static_cast<int>(std::lround(px)), 1, 512);
    if (ipx < 3) return;
    Entry* tex = TextTexture(run->text, ipx, run->bold);
    if (!tex) return;
    TTF_Font* f = fonts_->Get(ipx, run->bold);
    const float ascent = f ? static_cast<float>(TTF_FontAscent(f)) : px * 0.93f;
    const SDL_FPoint origin = ToPixels(item.textOrigin);
    const float baseline = run->baseline * item.textScale * scale_;
    SDL_SetTextureColorMod(tex->texture, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex->texture, col.a);
    if (std::abs(item.angle) < 0.01f) {
        const SDL_Rect d{static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y + baseline - ascent)),
                         tex->width, tex->height};
        SDL_RenderCopy(renderer_, tex->texture, nullptr, &d);
        return;
    }
    const SDL_FRect d{origin.x, origin.y + baseline - ascent, static_cast<float>(tex->width), static_cast<float>(tex->height)};
    const SDL_FPoint centre{0, ascent - baseline};
    SDL_RenderCopyExF(renderer_, tex->texture, nullptr, &d, -item.angle, &centre, SDL_FLIP_NONE);
}

void CanvasRenderer::Render(World& world, SDL_Rect viewport) {
    BuildDrawList(world, list_);
    Render(world, list_, viewport);
}

void CanvasRenderer::Render(World& world, const DrawList& list, SDL_Rect viewport) {
    ++frame_;
    world_ = &world;
    viewport_ = viewport;
    scale_ = world.Service<Screen>().scaleFactor();
    currentClip_ = -2;
    clipEmpty_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_Color bg = ToSdl(background);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    for (const DrawItem& item : list.items) {
        SetClip(item.clip, list);
        if (clipEmpty_) continue;
        switch (item.kind) {
            case DrawKind::Quad: DrawQuad(item, list); break;
            case DrawKind::Mesh: DrawMesh(item, list); break;
            case DrawKind::Text: DrawText(item); break;
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    Evict();
    world_ = nullptr;
}

}  // namespace engine::sdl
