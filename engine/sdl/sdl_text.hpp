#pragma once
// SDL_ttf with DejaVu Sans: font metrics for the labels, glyph pictures for
// procedural sprites and the renderer. Works without a display (TTF needs no
// video subsystem).

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <SDL2/SDL_ttf.h>

#include "engine/ui/font.hpp"

namespace engine::sdl {

inline constexpr const char* kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Opened fonts by pixel size (main thread).
class FontLibrary {
public:
    FontLibrary(std::string regularPath, std::string boldPath);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Whether the font files could be opened.
    bool ok() const { return ok_; }
    // The font at a whole pixel size (clamped to 1..512), or nullptr.
    TTF_Font* Get(int pixelSize, bool bold);

private:
    std::string regular_, bold_;
    bool ok_ = false;
    std::mutex mutex_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

class TtfFontMetrics final : public FontMetrics {
public:
    explicit TtfFontMetrics(std::shared_ptr<FontLibrary> fonts) : fonts_(std::move(fonts)) {}
    float Width(std::string_view utf8, float size, bool bold) const override;
    float LineHeight(float size, bool bold) const override;
    float Ascent(float size, bool bold) const override;

private:
    // The font nearest to the size and the factor that scales it to the size.
    TTF_Font* Nearest(float size, bool bold, float& scale) const;
    std::shared_ptr<FontLibrary> fonts_;
};

class TtfTextRasterizer final : public TextRasterizer {
public:
    explicit TtfTextRasterizer(std::shared_ptr<FontLibrary> fonts) : fonts_(std::move(fonts)) {}
    bool Render(std::string_view utf8, float pixelSize, bool bold, AlphaBitmap& out) const override;

private:
    std::shared_ptr<FontLibrary> fonts_;
};

// Opens DejaVu Sans (initialising SDL_ttf when needed) and installs its
// metrics and glyphs for the whole process; later calls return the same
// library. Returns nullptr (and keeps the estimate) when the font is missing.
std::shared_ptr<FontLibrary> InstallFonts();

}  // namespace engine::sdl
