/*
 * Paints a sprite into an RGBA buffer at a requested pixel size, from its recipe if it has one and
 * otherwise from its texture. For a recipe, the buffer is cleared, then each shape is turned into
 * a pixel box and painted over the earlier ones, so their order matters. Filled shapes turn a
 * signed distance to their edge into coverage, which Blend mixes in; noise and grain instead
 * change pixels already painted. Each painter clips its loops to the buffer, because Blend does
 * not check coordinates.
 */
#include "engine/ui/sprite_painter.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/font.hpp"

namespace engine {

namespace {
struct Box {
    float x0, y0, x1, y1;  // pixels, y down
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
};

// Turns fractions and native offsets into pixels and flips y. With H = 200, u = 2, fractions 0 to
// 1 and y offsets 10 and -30, ya is 20 and yb is 140, so the box runs from 60 to 180 down the
// buffer. Taking min and max keeps the edges ordered even if the offsets cross.
Box ShapeBox(const SpriteShape& s, int W, int H, float u) {
    const float fw = static_cast<float>(W), fh = static_cast<float>(H);
    const float xa = s.minFrac.x * fw + s.minOff.x * u;
    const float xb = s.maxFrac.x * fw + s.maxOff.x * u;
    const float ya = s.minFrac.y * fh + s.minOff.y * u;  // y up
    const float yb = s.maxFrac.y * fh + s.maxOff.y * u;
    return {std::min(xa, xb), fh - std::max(ya, yb), std::max(xa, xb), fh - std::min(ya, yb)};
}

// Gives the same value for the same pixel and seed, so a repaint shows the same pattern. Unsigned
// overflow wraps by definition, and the shifts carry high bits into the low ones that callers mask
// out.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Mixes a colour over a pixel with alpha not multiplied into the colour. The pixel must lie inside
// the buffer.
void Blend(PixelBuffer& out, int x, int y, Color c, float coverage) {
    const float a = std::clamp(c.a * coverage, 0.f, 1.f);
    if (a <= 0) return;
    uint8_t* p = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4];
    if (a >= 1) {
        // The cast cuts off decimals, so adding 0.5 rounds to the nearest byte.
        p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.f, 1.f) * 255.f + 0.5f);
        p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.f, 1.f) * 255.f + 0.5f);
        p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.f, 1.f) * 255.f + 0.5f);
        p[3] = 255;
        return;
    }
    const float da = p[3] / 255.f;
    const float oa = a + da * (1 - a);
    if (oa <= 0) return;
    for (int k = 0; k < 3; ++k) {
        const float sc = (k == 0 ? c.r : k == 1 ? c.g : c.b);
        const float dc = p[k] / 255.f;
        // Dividing by the new alpha keeps colours from darkening on transparent pixels. White at
        // 0.5 over black with alpha 153 (0.6): oa = 0.5 + 0.6 * 0.5 = 0.8 and oc = 0.5 / 0.8 =
        // 0.625, stored as 159 with alpha 204.
        const float oc = (sc * a + dc * da * (1 - a)) / oa;
        p[k] = static_cast<uint8_t>(std::clamp(oc, 0.f, 1.f) * 255.f + 0.5f);
    }
    p[3] = static_cast<uint8_t>(std::clamp(oa, 0.f, 1.f) * 255.f + 0.5f);
}

// Distance to the edge in pixels, negative inside. In a 100 by 40 box with radius 12, the centre
// gives max(-38, -8) - 12 = -20; the box's corner gives sqrt(12 * 12 + 12 * 12) - 12, about 5, so
// it lies outside the rounding.
float RoundRectSdf(float px, float py, const Box& b, float r) {
    const float hw = b.w() / 2, hh = b.h() / 2;
    // A radius above half the shorter side would make the inner box negative; capping it gives a
    // pill shape instead.
    r = std::min({r, hw, hh});
    const float qx = std::abs(px - b.cx()) - (hw - r);
    const float qy = std::abs(py - b.cy()) - (hh - r);
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

float EllipseSdf(float px, float py, const Box& b) {
    const float rx = std::max(0.5f, b.w() / 2), ry = std::max(0.5f, b.h() / 2);
    const float dx = (px - b.cx()) / rx, dy = (py - b.cy()) / ry;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Exact for circles only. With radii 40 and 10, a point 4 pixels beyond the long end has len
    // 1.1 and gives 1 rather than 4, so the edge is softer there, though zero still falls on the
    // outline.
    return (len - 1) * std::min(rx, ry);
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay;
    const float l2 = vx * vx + vy * vy;
    // Finds the nearest point along the segment, held between its ends by the clamp below. A
    // segment of no length uses its start point.
    float t = l2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / l2 : 0;
    t = std::clamp(t, 0.f, 1.f);
    const float dx = px - (ax + vx * t), dy = py - (ay + vy * t);
    return std::sqrt(dx * dx + dy * dy);
}

// The size comes from the nearest edge and the sign from counting the edges that a ray to the
// right crosses: an odd count means inside.
float PolygonSdf(float px, float py, const std::vector<Vec2>& pts) {
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vec2 a = pts[i], b = pts[j];
        d = std::min(d, SegmentDistance(px, py, a.x, a.y, b.x, b.y));
        // An edge counts only if its ends lie on different sides of py, so flat edges are skipped
        // before the division by b.y - a.y could be by zero.
        if (((a.y > py) != (b.y > py)) && (px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)) inside = !inside;
    }
    return inside ? -d : d;
}

Color FillColor(const SpriteShape& s, const Box& b, float px, float py) {
    switch (s.fill) {
        case SpriteShape::Fill::Solid: return s.color;
        case SpriteShape::Fill::Vertical: {
            // Pixel y runs down, so t is 0 at the top, which gets color, and 1 at the bottom,
            // which gets color2.
            const float t = b.h() > 0 ? std::clamp((py - b.y0) / b.h(), 0.f, 1.f) : 0;
            return Lerp(s.color, s.color2, t);
        }
        case SpriteShape::Fill::Radial: {
            const float rx = std::max(0.5f, b.w() / 2), ry = std::max(0.5f, b.h() / 2);
            const float dx = (px - b.cx()) / rx, dy = (py - b.cy()) / ry;
            // t reaches 1 on the ellipse that touches the box's sides; the corners beyond it keep
            // color2.
            return Lerp(s.color, s.color2, std::clamp(std::sqrt(dx * dx + dy * dy), 0.f, 1.f));
        }
    }
    return s.color;
}

void PaintArea(const SpriteShape& s, const Box& b, float u, PixelBuffer& out, const std::vector<Vec2>* poly) {
    // One extra pixel on each side leaves room for the soft edge, which reaches half a pixel past
    // the outline.
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)) - 1);
    const int x1 = std::min(out.width, static_cast<int>(std::ceil(b.x1)) + 1);
    const int y1 = std::min(out.height, static_cast<int>(std::ceil(b.y1)) + 1);
    const float stroke = s.strokeWidth * u;
    const float radius = s.radius * u;
    for (int y = y0; y < y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x < x1; ++x) {
            // Distances are measured at the pixel's centre.
            const float px = static_cast<float>(x) + 0.5f;
            float d;
            if (s.kind == SpriteShape::Kind::Ellipse)
                d = EllipseSdf(px, py, b);
            else if (poly)
                d = PolygonSdf(px, py, *poly);
            else
                d = RoundRectSdf(px, py, b, radius);
            // Keeps a ring just inside the edge. With a stroke of 4, d = 0 and d = -4 both become
            // 0, d = -2 becomes -2 and d = -6 becomes 2, which is outside.
            if (stroke > 0) d = std::abs(d + stroke / 2) - stroke / 2;
            // Full cover half a pixel inside the edge, 0.5 on it and none half a pixel outside.
            const float coverage = std::clamp(0.5f - d, 0.f, 1.f);
            if (coverage <= 0) continue;
            Blend(out, x, y, FillColor(s, b, px, py), coverage);
        }
    }
}

void PaintGlow(const SpriteShape& s, const Box& b, PixelBuffer& out) {
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)));
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)));
    const int x1 = std::min(out.width, static_cast<int>(std::ceil(b.x1)));
    const int y1 = std::min(out.height, static_cast<int>(std::ceil(b.y1)));
    const float rx = std::max(0.5f, b.w() / 2), ry = std::max(0.5f, b.h() / 2);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - b.cx()) / rx;
            const float dy = (static_cast<float>(y) + 0.5f - b.cy()) / ry;
            const float t = 1 - std::sqrt(dx * dx + dy * dy);
            if (t <= 0) continue;
            // The square makes the glow fade fast: halfway out t is 0.5 and the strength 0.25. It
            // reaches zero at the ellipse, so no extra border pixels are needed.
            Blend(out, x, y, s.color, t * t);
        }
}

void PaintNoise(const SpriteShape& s, const Box& b, PixelBuffer& out, bool grain) {
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)));
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)));
    const int x1 = std::min(out.width, static_cast<int>(std::ceil(b.x1)));
    const int y1 = std::min(out.height, static_cast<int>(std::ceil(b.y1)));
    const float h = std::max(1.f, static_cast<float>(out.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4];
            // Untouched pixels stay transparent, so the pattern shows only on shapes painted
            // before it.
            if (p[3] == 0) continue;
            float v;
            if (grain) {
                // Wood grain: wavy stripes along x, stripes per 100 units of height.
                const float fx = static_cast<float>(x), fy = static_cast<float>(y) / h * 100.f;
                const float wave = std::sin(fx * 0.011f + static_cast<float>(s.seed)) * 1.6f + std::sin(fx * 0.043f) * 0.5f;
                const float t = std::sin((fy + wave) * s.amount * 0.5f);
                // The fourth power keeps the dark lines narrow. Both parts only darken, by 0.13 at
                // most.
                v = -0.10f * (t * t * t * t) - 0.03f * (static_cast<float>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), s.seed) & 255) / 255.f);
            } else {
                // Shifts by up to half of amount either way: 0.2 gives -0.1 to 0.1. The same shift
                // goes to all three channels and alpha stays as it is.
                v = (static_cast<float>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), s.seed) & 1023) / 1023.f - 0.5f) * s.amount;
            }
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<uint8_t>(std::clamp(static_cast<float>(p[k]) / 255.f + v, 0.f, 1.f) * 255.f + 0.5f);
        }
}

void PaintText(const SpriteShape& s, const Box& b, PixelBuffer& out) {
    const TextRasterizer* r = fonts::Rasterizer();
    if (!r || s.text.empty()) return;
    AlphaBitmap bmp;
    const float px = std::max(4.f, s.textHeight * b.h());
    if (!r->Render(s.text, px, s.bold, bmp) || bmp.width <= 0 || bmp.height <= 0) return;
    // Scale down when wider than the box.
    float scale = 1;
    // Only the width is fitted; text taller than the box runs past it and is cut at the buffer's
    // edge.
    if (static_cast<float>(bmp.width) > b.w() && b.w() > 0) scale = b.w() / static_cast<float>(bmp.width);
    const float dw = static_cast<float>(bmp.width) * scale, dh = static_cast<float>(bmp.height) * scale;
    const float ox = b.cx() - dw / 2, oy = b.cy() - dh / 2;
    const int x0 = std::max(0, static_cast<int>(std::floor(ox)));
    const int y0 = std::max(0, static_cast<int>(std::floor(oy)));
    const int x1 = std::min(out.width, static_cast<int>(std::ceil(ox + dw)));
    const int y1 = std::min(out.height, static_cast<int>(std::ceil(oy + dh)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Maps the pixel's centre back to the nearest bitmap pixel: at scale 0.5, 10.5 pixels
            // from the left is column 21. The clamp is needed because rounding the area outwards
            // can put a centre just outside the bitmap.
            const int sx = std::clamp(static_cast<int>((static_cast<float>(x) + 0.5f - ox) / scale), 0, bmp.width - 1);
            const int sy = std::clamp(static_cast<int>((static_cast<float>(y) + 0.5f - oy) / scale), 0, bmp.height - 1);
            const uint8_t a = bmp.alpha[static_cast<size_t>(sy) * static_cast<size_t>(bmp.width) + static_cast<size_t>(sx)];
            if (a) Blend(out, x, y, s.color, a / 255.f);
        }
}
}  // namespace

void PixelBuffer::Resize(int w, int h) {
    width = std::max(0, w);
    height = std::max(0, h);
    // assign clears every pixel even if the size stays the same, so a reused buffer keeps nothing
    // of the last picture.
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

Color PixelBuffer::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return Color::FromRgba8(p[0], p[1], p[2], p[3]);
}

void PaintRecipe(const SpriteRecipe& recipe, int width, int height, float u, PixelBuffer& out) {
    // Done before the size check, so an empty size also leaves an empty buffer rather than old
    // pixels.
    out.Resize(width, height);
    if (width <= 0 || height <= 0) return;
    for (const SpriteShape& s : recipe.shapes) {
        const Box b = ShapeBox(s, width, height, u);
        switch (s.kind) {
            case SpriteShape::Kind::RoundRect:
            case SpriteShape::Kind::Ellipse: PaintArea(s, b, u, out, nullptr); break;
            case SpriteShape::Kind::Polygon: {
                // Fewer than three points enclose no area, so the shape is skipped.
                if (s.points.size() < 3) break;
                std::vector<Vec2> pts;
                pts.reserve(s.points.size());
                // Points count up from the box's bottom, y1, so p.y = 1 lands on the top edge y0.
                // PaintArea cuts off points lying well outside the box.
                for (Vec2 p : s.points) pts.push_back({b.x0 + p.x * b.w(), b.y1 - p.y * b.h()});
                PaintArea(s, b, u, out, &pts);
                break;
            }
            case SpriteShape::Kind::Text: PaintText(s, b, out); break;
            case SpriteShape::Kind::Noise: PaintNoise(s, b, out, false); break;
            case SpriteShape::Kind::Grain: PaintNoise(s, b, out, true); break;
            case SpriteShape::Kind::Glow: PaintGlow(s, b, out); break;
        }
    }
}

// unitScale matters only to recipes. A texture part is stretched over the whole output, and its
// borders are not used here.
void PaintSprite(const Sprite& sprite, int width, int height, float unitScale, PixelBuffer& out) {
    if (sprite.recipe) {
        PaintRecipe(*sprite.recipe, width, height, unitScale, out);
        return;
    }
    out.Resize(width, height);
    const Texture* t = sprite.texture.get();
    if (!t || t->width <= 0 || t->height <= 0 || width <= 0 || height <= 0) return;
    const Rect r = sprite.textureRect;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With a part from 0.5 and 0.5 wide, a 64-pixel texture and 100 output pixels, x = 0
            // gives u = 0.5025 and column 32, and x = 99 gives 0.9975 and column 63.
            const float u = r.x + (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * r.width;
            const float v = r.y + (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * r.height;
            const int sx = std::clamp(static_cast<int>(u * static_cast<float>(t->width)), 0, t->width - 1);
            const int sy = std::clamp(static_cast<int>(v * static_cast<float>(t->height)), 0, t->height - 1);
            const uint8_t* src = &t->rgba[(static_cast<size_t>(sy) * static_cast<size_t>(t->width) + static_cast<size_t>(sx)) * 4];
            uint8_t* dst = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            // The nearest pixel is copied with its alpha; nothing is blended, as the buffer was
            // just cleared.
            std::copy(src, src + 4, dst);
        }
}

}  // namespace engine
