#pragma once
// Paints procedural sprites into RGBA pixels (straight alpha, bytes R, G, B,
// A, rows top to bottom), anti-aliased. Text shapes need the installed
// TextRasterizer (engine/ui/font.hpp); without one they are left out.

#include <cstdint>
#include <vector>

#include "engine/ui/sprite.hpp"

namespace engine {

struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    void Resize(int w, int h);
    // The pixel at (x, y) as a colour.
    Color At(int x, int y) const;
};

// Paints `recipe` at width x height pixels; `unitScale` is pixels per native
// unit for the shapes' fixed offsets and radii.
void PaintRecipe(const SpriteRecipe& recipe, int width, int height, float unitScale, PixelBuffer& out);

// Paints a sprite: a recipe as above, a texture part scaled to the size.
void PaintSprite(const Sprite& sprite, int width, int height, float unitScale, PixelBuffer& out);

}  // namespace engine
