/*
 * Measures text and turns it into alpha bitmaps with SDL_ttf. InstallFonts opens one shared font
 * library and hands it to both the metrics and the rasterizer, so they draw on the same cache of
 * opened fonts. Measuring picks a whole pixel size and scales the result, while rasterizing rounds
 * the size and copies out the glyphs' alpha. Without a usable font, measuring falls back to the
 * built-in estimate and rasterizing returns false.
 */
#include "engine/sdl/sdl_text.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <spdlog/spdlog.h>

namespace engine::sdl {

FontLibrary::FontLibrary(std::string regularPath, std::string boldPath)
    : regular_(std::move(regularPath)), bold_(std::move(boldPath)) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        spdlog::error("SDL_ttf could not start: {}", TTF_GetError());
        return;
    }
    // Opening the regular face once proves the path works; the probe is kept as the cache entry
    // for size 32. On failure ok_ stays false and Get returns nullptr from then on.
    TTF_Font* probe = TTF_OpenFont(regular_.c_str(), 32);
    if (!probe) {
        spdlog::warn("font '{}' could not be opened: {}", regular_, TTF_GetError());
        return;
    }
    fonts_[{32, false}] = probe;
    ok_ = true;
}

FontLibrary::~FontLibrary() {
    // Entries can be null, since Get also stores failed opens.
    for (auto& [_, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

TTF_Font* FontLibrary::Get(int pixelSize, bool bold) {
    if (!ok_) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 512);
    std::lock_guard lock(mutex_);
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? bold_ : regular_).c_str(), pixelSize);
    // A missing bold face falls back to the regular one, cached under the bold key.
    if (!f && bold) f = TTF_OpenFont(regular_.c_str(), pixelSize);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // A failure is stored too, so the same size is not opened again on every call.
    fonts_[key] = f;
    return f;
}

TTF_Font* TtfFontMetrics::Nearest(float size, bool bold, float& scale) const {
    // Whole sizes up to 160 are measured at their size (what the renderer
    // draws at 1080p); bigger and fractional ones scale from a near size.
    const int px = std::clamp(static_cast<int>(std::lround(size)), 1, 160);
    // Size 200 gives px 160 and scale 1.25; size 20.4 gives px 20 and scale 1.02.
    scale = size / static_cast<float>(px);
    return fonts_->Get(px, bold);
}

float TtfFontMetrics::Width(std::string_view utf8, float size, bool bold) const {
    if (utf8.empty()) return 0;
    float scale = 1;
    TTF_Font* f = Nearest(size, bold, scale);
    if (!f) return EstimatedFontMetrics().Width(utf8, size, bold);
    int w = 0, h = 0;
    // A string_view need not end in a zero byte, which SDL_ttf's C strings need.
    const std::string s(utf8);
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return EstimatedFontMetrics().Width(utf8, size, bold);
    return static_cast<float>(w) * scale;
}

float TtfFontMetrics::LineHeight(float size, bool bold) const {
    float scale = 1;
    TTF_Font* f = Nearest(size, bold, scale);
    if (!f) return EstimatedFontMetrics().LineHeight(size, bold);
    return static_cast<float>(TTF_FontLineSkip(f)) * scale;
}

float TtfFontMetrics::Ascent(float size, bool bold) const {
    float scale = 1;
    TTF_Font* f = Nearest(size, bold, scale);
    if (!f) return EstimatedFontMetrics().Ascent(size, bold);
    return static_cast<float>(TTF_FontAscent(f)) * scale;
}

bool TtfTextRasterizer::Render(std::string_view utf8, float pixelSize, bool bold, AlphaBitmap& out) const {
    TTF_Font* f = fonts_->Get(static_cast<int>(std::lround(pixelSize)), bold);
    if (!f || utf8.empty()) return false;
    const std::string s(utf8);
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return false;
    // RGBA32 puts the bytes in R, G, B, A order on any machine, so alpha is byte 3 of each pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surf);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.alpha.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, which may exceed width * 4; the output is packed without
        // padding.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            out.alpha[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

std::shared_ptr<FontLibrary> InstallFonts() {
    static std::mutex m;
    static std::shared_ptr<FontLibrary> library;
    static bool tried = false;
    std::lock_guard lock(m);
    if (tried) return library;
    // Set before the attempt, so a failed one is not repeated: later calls return the null
    // library.
    tried = true;
    auto fonts = std::make_shared<FontLibrary>(kRegularFontPath, kBoldFontPath);
    if (!fonts->ok()) {
        spdlog::warn("labels are measured with the built-in estimate (no font)");
        return nullptr;
    }
    library = fonts;
    engine::fonts::SetMetrics(std::make_shared<TtfFontMetrics>(fonts));
    engine::fonts::SetRasterizer(std::make_shared<TtfTextRasterizer>(fonts));
    return library;
}

}  // namespace engine::sdl
