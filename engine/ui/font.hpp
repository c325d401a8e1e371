#pragma once
// Font metrics and glyph rendering behind interfaces, so that labels measure
// with the real font wherever one is installed (the SDL front end installs
// SDL_ttf with DejaVu Sans, headless too) and with a fixed, deterministic
// estimate where none is.
//
// Sizes are font sizes in canvas units (the label's fontSize).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Advance width of a run of UTF-8 text on one line.
    virtual float Width(std::string_view utf8, float size, bool bold) const = 0;
    // Distance from one baseline to the next.
    virtual float LineHeight(float size, bool bold) const = 0;
    // Height above the baseline.
    virtual float Ascent(float size, bool bold) const = 0;
};

// The deterministic stand-in: per-character widths by class (narrow, digit,
// wide, ...) as fractions of the size; bold is 8% wider; lines are 1.17 of
// the size apart. Close to DejaVu Sans for Latin text.
class EstimatedFontMetrics final : public FontMetrics {
public:
    float Width(std::string_view utf8, float size, bool bold) const override;
    float LineHeight(float size, bool bold) const override;
    float Ascent(float size, bool bold) const override;
};

// 8-bit coverage picture of rendered text (row-major, top row first).
struct AlphaBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
};

// Renders text into coverage bitmaps (used to paint text into procedural
// sprites); installed by the SDL front end.
class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    virtual bool Render(std::string_view utf8, float pixelSize, bool bold, AlphaBitmap& out) const = 0;
};

namespace fonts {
// The metrics in use: the installed ones, else the estimate.
const FontMetrics& Metrics();
void SetMetrics(std::shared_ptr<FontMetrics> metrics);  // nullptr: back to the estimate
bool HasRealMetrics();
// The installed rasterizer, or nullptr.
const TextRasterizer* Rasterizer();
void SetRasterizer(std::shared_ptr<TextRasterizer> rasterizer);
// Bumped whenever the metrics change, so that cached text layouts redo.
uint64_t Revision();
}  // namespace fonts

// UTF-8 helpers (invalid bytes count as one character each).
namespace utf8 {
// Byte length of the sequence that starts at s[i].
size_t SequenceLength(std::string_view s, size_t i);
size_t CountCodepoints(std::string_view s);
// The first `count` code points.
std::string_view Prefix(std::string_view s, size_t count);
// Decodes the code point at s[i] (U+FFFD for an invalid byte).
char32_t Decode(std::string_view s, size_t i);
}  // namespace utf8

}  // namespace engine
