// The game's art, drawn from shapes: there are no picture files. Colours
// follow a card-room look: green felt, wooden racks, ivory tiles, navy
// panels with gold edges, glossy rounded buttons.

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/ui/sprite.hpp"

namespace engine {

namespace {
using Kind = SpriteShape::Kind;
using Fill = SpriteShape::Fill;

// Channels run from 0 to 255. The casts to uint8_t wrap instead of clamping, so 256 would come out
// as 0. Leaving out the alpha gives 255, fully opaque.
Color Rgb(int r, int g, int b, int a = 255) {
    return Color::FromRgba8(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                            static_cast<uint8_t>(a));
}
// Scales the three colour channels and clamps each to 0..1, so a factor above 1 saturates instead
// of overflowing. Alpha is left alone: darkening a translucent colour does not make it more or
// less see-through.
Color Shade(Color c, float f) { return {std::clamp(c.r * f, 0.f, 1.f), std::clamp(c.g * f, 0.f, 1.f), std::clamp(c.b * f, 0.f, 1.f), c.a}; }
// Blends towards white by t, from 0 (unchanged) to 1 (white). The white end carries the colour's
// own alpha, so the blend changes the shade and not the opacity.
Color Tint(Color c, float t) { return Lerp(c, Color{1, 1, 1, c.a}, t); }
// Replaces the alpha instead of scaling it: a colour that was already half transparent gets
// exactly the value given here.
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// A shape over the whole picture inset by `inset` native units.
SpriteShape Box(float inset = 0) {
    // The far corner's offset is negative so that both corners move inwards. Box(4) on a 200 by
    // 200 picture covers 4 to 196 on each axis. The inset is a fixed distance, where Frac scales
    // with the picture.
    SpriteShape s;
    s.minOff = {inset, inset};
    s.maxOff = {-inset, -inset};
    return s;
}
SpriteShape Frac(float x0, float y0, float x1, float y1) {
    SpriteShape s;
    s.minFrac = {x0, y0};
    s.maxFrac = {x1, y1};
    return s;
}
// Takes the shape by value and returns it, as the other builders do, so calls nest from the inside
// out: area first, then kind, then paint. It sets no fill mode and relies on the shape's default.
// The radius is always overwritten, with 0 if none is given.
SpriteShape Solid(SpriteShape s, Color c, float radius = 0) {
    s.color = c;
    s.radius = radius;
    return s;
}
// The first colour is the upper one. Passing the same colour with alpha 0 as the second gives a
// sheen that fades out downwards, which is how the wood and the panels get their light.
SpriteShape Vertical(SpriteShape s, Color top, Color bottom, float radius = 0) {
    s.fill = Fill::Vertical;
    s.color = top;
    s.color2 = bottom;
    s.radius = radius;
    return s;
}
// Shares color and color2 with Vertical, here meaning centre and edge. Wrapping one gradient
// builder in the other keeps only the outer one's fill and colours.
SpriteShape Radial(SpriteShape s, Color centre, Color edge, float radius = 0) {
    s.fill = Fill::Radial;
    s.color = centre;
    s.color2 = edge;
    s.radius = radius;
    return s;
}
// Sets the line width but neither kind nor fill, so it outlines whatever shape it wraps: a rounded
// box by default, or a ring around Ellipse(...).
SpriteShape Stroke(SpriteShape s, Color c, float width, float radius = 0) {
    s.color = c;
    s.strokeWidth = width;
    s.radius = radius;
    return s;
}
// Changes the kind and nothing else. Solid, Vertical, Radial and Stroke leave the kind alone, so
// an ellipse wrapped in one of them stays an ellipse.
SpriteShape Ellipse(SpriteShape s) {
    s.kind = Kind::Ellipse;
    return s;
}
// Points run from 0 to 1 across the shape's own box, y upwards, not across the whole picture. The
// same list can therefore be drawn again in a smaller box to get a smaller copy. It overwrites the
// kind, so wrapping an Ellipse in it has no effect.
SpriteShape Poly(SpriteShape s, std::vector<Vec2> pts, Color c) {
    s.kind = Kind::Polygon;
    s.points = std::move(pts);
    s.color = c;
    return s;
}
// The height is a fraction, between 0.6 and 0.9 in the recipes here, unlike stroke widths and
// radii, which are in native units.
SpriteShape Text(SpriteShape s, std::string text, Color c, float height, bool bold = true) {
    s.kind = Kind::Text;
    s.text = std::move(text);
    s.color = c;
    s.textHeight = height;
    s.bold = bold;
    return s;
}
// The seed is a constant in each recipe, so the speckle does not depend on any random state.
// Colour is left at the shape's default.
SpriteShape Noise(float amount, uint32_t seed, float inset = 0) {
    SpriteShape s = Box(inset);
    s.kind = Kind::Noise;
    s.amount = amount;
    s.seed = seed;
    return s;
}
// Stores the stripe count in the same amount field that Noise uses for its strength, so the
// meaning of amount depends on the kind.
SpriteShape Grain(float stripes, uint32_t seed, float inset = 0) {
    SpriteShape s = Box(inset);
    s.kind = Kind::Grain;
    s.amount = stripes;
    s.seed = seed;
    return s;
}
// Sets no radius or second colour. It replaces the kind, so an Ellipse passed in would lose its
// own.
SpriteShape Glow(SpriteShape s, Color c) {
    s.kind = Kind::Glow;
    s.color = c;
    return s;
}

std::vector<Vec2> Star(int points, float inner) {
    std::vector<Vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at a quarter turn so that the first tip points straight up, then advances half a
        // tip's spacing each time. With 5 points the step is 36 degrees: vertex 0 is at 90
        // degrees, (0.5, 1), and vertex 1 at 126 degrees on the inner radius.
        const float a = std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / static_cast<float>(points);
        const float r = (i % 2 == 0) ? 0.5f : 0.5f * inner;
        out.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
    }
    return out;
}

// Shapes are painted in list order, so shadows and rims come first and highlights last. One border
// value serves all four sides, and 0 leaves the sprite's own default. The borders passed here are
// at least as large as the biggest corner radius in their recipe; keep that when changing a
// radius, or the border no longer encloses the rounded corner.
SpritePtr Make(std::string name, Vec2 size, std::vector<SpriteShape> shapes, float border = 0) {
    SpriteRecipe r;
    r.shapes = std::move(shapes);
    auto s = Sprite::FromRecipe(std::move(name), size, std::move(r));
    if (border > 0) s->border[0] = s->border[1] = s->border[2] = s->border[3] = border;
    return s;
}

// ------------------------------------------------------------------ tiles

const std::array<Color, 4> kTileInk = {Rgb(210, 38, 38), Rgb(30, 30, 34), Rgb(224, 150, 0), Rgb(22, 96, 200)};

// The face starts at 0.07 and the darker body at 0.02, so a strip of 0.05 * 132 = 6.6 units shows
// below the face as the tile's thickness. Moving either lower edge changes how thick the tile
// looks. The board flag affects only the corner radius here.
std::vector<SpriteShape> TileBody(bool board) {
    const float r = board ? 12 : 11;
    return {
        // Shadow and the tile's thickness under the face.
        Solid(Frac(0, 0, 1, 0.96f), Rgb(0, 0, 0, 70), r + 1),
        Vertical(Frac(0.01f, 0.02f, 0.99f, 1), Rgb(222, 210, 182), Rgb(176, 160, 128), r),
        Vertical(Frac(0.02f, 0.07f, 0.98f, 1), Rgb(255, 253, 244), Rgb(238, 229, 206), r),
        Stroke(Frac(0.02f, 0.07f, 0.98f, 1), Rgb(190, 176, 146), 1.5f, r),
    };
}

SpritePtr TileFace(std::string name, int number, int colour, bool board) {
    auto shapes = TileBody(board);
    const Color ink = kTileInk[static_cast<size_t>(colour)];
    shapes.push_back(Text(Frac(0.04f, 0.38f, 0.96f, 0.96f), std::to_string(number), ink, board ? 0.86f : 0.8f));
    // The little heart-shaped pip under the number.
    shapes.push_back(Solid(Ellipse(Frac(0.36f, 0.16f, 0.64f, 0.34f)), ink));
    // A lighter spot of about 7 by 9 units, left of the centre of the 27 by 24 unit pip. It has to
    // be added after the pip, or the pip would cover it.
    shapes.push_back(Solid(Ellipse(Frac(0.43f, 0.22f, 0.5f, 0.29f)), Tint(ink, 0.45f)));
    return Make(std::move(name), {98, 132}, std::move(shapes));
}

SpritePtr FalseOkeyFace(std::string name, bool board) {
    auto shapes = TileBody(board);
    const Color green = Rgb(24, 120, 64);
    shapes.push_back(Solid(Ellipse(Frac(0.14f, 0.22f, 0.86f, 0.78f)), green));
    shapes.push_back(Solid(Ellipse(Frac(0.2f, 0.26f, 0.8f, 0.74f)), Rgb(252, 248, 236)));
    shapes.push_back(Poly(Frac(0.24f, 0.3f, 0.76f, 0.7f), Star(5, 0.45f), green));
    return Make(std::move(name), {98, 132}, std::move(shapes));
}

// The bare body with no number or pip, at the same size as the other faces so that they can be
// swapped without a change of layout.
SpritePtr EmptyFace(std::string name, bool board) { return Make(std::move(name), {98, 132}, TileBody(board)); }

// The order is the index: colour * 13 + number - 1, so colour 2, number 5 is entry 30 and is named
// with the suffix "2_5". The numbered faces fill 0 to 51. Reordering the loops or adding entries
// before the last two would shift the indexes.
std::vector<SpritePtr> TileSheet(const std::string& prefix, bool board) {
    std::vector<SpritePtr> out;
    for (int colour = 0; colour < 4; ++colour)
        for (int number = 1; number <= 13; ++number)
            out.push_back(TileFace(prefix + std::to_string(colour) + "_" + std::to_string(number), number, colour, board));
    out.push_back(FalseOkeyFace(prefix + "false_okey", board));  // 52
    out.push_back(EmptyFace(prefix + "empty", board));           // 53
    return out;
}

// Repeats the size and the shadow of TileBody, so a tile turned over keeps its outline. A change
// to the shadow there has to be made here too.
SpritePtr TileBack() {
    return Make("tile_back", {98, 132},
                {Solid(Frac(0, 0, 1, 0.96f), Rgb(0, 0, 0, 70), 12),
                 Vertical(Frac(0.01f, 0.02f, 0.99f, 1), Rgb(20, 110, 100), Rgb(10, 70, 64), 11),
                 Stroke(Frac(0.1f, 0.14f, 0.9f, 0.92f), Rgb(120, 210, 190, 160), 3, 8),
                 Poly(Frac(0.3f, 0.35f, 0.7f, 0.75f), {{0.5f, 1}, {1, 0.5f}, {0.5f, 0}, {0, 0.5f}}, Rgb(120, 210, 190, 180))});
}

// ---------------------------------------------------------------- surfaces

SpritePtr Felt(std::string name, Color centre, Color edge) {
    // The noise lies over the gradient but under the dark border, which at alpha 0.8 lets a little
    // of it show through. The seed is fixed, so felts of different colours share one speckle
    // pattern.
    return Make(std::move(name), {1920, 1080},
                {Radial(Box(), centre, edge), Noise(0.05f, 7),
                 Stroke(Box(), WithAlpha(Shade(edge, 0.6f), 0.8f), 10)});
}

// The dark bottom layer shows as a 2 unit rim, because everything main is inset by 2; its radius
// is 2 larger so that the corners stay concentric. The grain goes over the gradient, and the pale
// sheen over both fades to nothing at 0.55 of the height.
SpritePtr Wood(std::string name, Vec2 size, float radius, float border) {
    return Make(std::move(name), size,
                {Solid(Box(), Rgb(40, 22, 8, 120), radius + 2),
                 Vertical(Box(2), Rgb(176, 112, 56), Rgb(112, 66, 30), radius), Grain(9, 3, 2),
                 Vertical(Frac(0, 0.55f, 1, 1), Rgb(255, 230, 190, 60), Rgb(255, 230, 190, 0), radius),
                 Stroke(Box(2), Rgb(78, 44, 18), 3, radius)},
                border);
}

// The shadow's radius is 4 larger to match the 4 unit inset of the panel. The border of radius +
// 12 reaches 8 units past that outer corner: the default radius of 28 gives 40, which leaves a
// middle of 120 in the 200 unit picture.
SpritePtr PanelSprite(std::string name, Color top, Color bottom, Color edge, float radius = 28, float edgeWidth = 4) {
    return Make(std::move(name), {200, 200},
                {Solid(Box(), Rgb(0, 0, 0, 90), radius + 4), Vertical(Box(4), top, bottom, radius),
                 Stroke(Box(4), edge, edgeWidth, radius),
                 Vertical(Frac(0, 0.5f, 1, 1), Rgb(255, 255, 255, 22), Rgb(255, 255, 255, 0), radius)},
                radius + 12);
}

// The whole button is derived from one base colour. The darker layer starts at 0 and the face at
// 0.06, so 6 of the 100 units show below as a raised edge. The border of 36 covers the largest
// corner, r + 3 = 33; raise it along with r.
SpritePtr ButtonSprite(std::string name, Color base) {
    const float r = 30;
    return Make(std::move(name), {300, 100},
                {Solid(Box(), Rgb(0, 0, 0, 80), r + 3),
                 Solid(Frac(0, 0, 1, 0.96f), Shade(base, 0.55f), r),
                 Vertical(Frac(0, 0.06f, 1, 1), Tint(base, 0.25f), Shade(base, 0.85f), r),
                 Vertical(Frac(0.04f, 0.56f, 0.96f, 0.95f), Rgb(255, 255, 255, 90), Rgb(255, 255, 255, 10), r - 6),
                 Stroke(Frac(0, 0.06f, 1, 1), Shade(base, 0.6f), 2, r)},
                36);
}

// The size is used for both sides, so the ellipse that fills the box comes out as a circle.
SpritePtr Disc(std::string name, Color c, float size = 64) {
    return Make(std::move(name), {size, size}, {Solid(Ellipse(Box()), c)});
}

// Nested circles on a 64 unit picture: a dark rim 3 units wide, the shiny face, a ring inset by
// 10, and a star in the 28 units that an inset of 18 leaves.
SpritePtr Coin(std::string name) {
    return Make(std::move(name), {64, 64},
                {Solid(Ellipse(Box()), Rgb(150, 100, 10)), Radial(Ellipse(Box(3)), Rgb(255, 236, 140), Rgb(214, 160, 30)),
                 Stroke(Ellipse(Box(10)), Rgb(176, 120, 14), 3), Poly(Box(18), Star(5, 0.5f), Rgb(190, 134, 20))});
}

// Works from the edge inwards, each layer covering part of the one before: dark rim, coloured
// body, white marks, ring, centre disc.
SpritePtr Chip(std::string name, Color base) {
    std::vector<SpriteShape> shapes{Solid(Ellipse(Box()), Shade(base, 0.6f)), Solid(Ellipse(Box(3)), base)};
    // White edge marks of a casino chip.
    for (int i = 0; i < 6; ++i) {
        // Six marks 60 degrees apart, centred at 0.4 of the picture from the middle. Each has a
        // radius of 0.07, so they span 0.33 to 0.47: over the inner part of the rim but within the
        // picture. Mark 1 is centred near (0.7, 0.85).
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 3;
        const float cx = 0.5f + 0.4f * std::cos(a), cy = 0.5f + 0.4f * std::sin(a);
        shapes.push_back(Solid(Ellipse(Frac(cx - 0.07f, cy - 0.07f, cx + 0.07f, cy + 0.07f)), Rgb(250, 250, 250)));
    }
    // An inset of 14 gives a ring of radius 18 and the disc below one of 15. The marks reach in to
    // about 21 units, so the ring does not touch them.
    shapes.push_back(Stroke(Ellipse(Box(14)), Rgb(255, 255, 255, 200), 2));
    shapes.push_back(Radial(Ellipse(Box(17)), Tint(base, 0.2f), Shade(base, 0.8f)));
    return Make(std::move(name), {64, 64}, std::move(shapes));
}

// Head and shoulders are two ellipses that meet at a height of 0.44. All shades come from the
// background colour, and the rim is drawn last so that it lies over the shoulders.
SpritePtr Avatar(std::string name, Color bg) {
    return Make(std::move(name), {128, 128},
                {Radial(Ellipse(Box()), Tint(bg, 0.25f), Shade(bg, 0.75f)),
                 Solid(Ellipse(Frac(0.35f, 0.44f, 0.65f, 0.78f)), Tint(bg, 0.7f)),
                 Solid(Ellipse(Frac(0.2f, 0.1f, 0.8f, 0.44f)), Tint(bg, 0.7f)),
                 Stroke(Ellipse(Box()), Shade(bg, 0.5f), 3)});
}

// The kind is taken modulo 4, so a running index cycles through star, shield, diamond and medal: 5
// gives a shield again. Badges that share a shape differ only in colour.
SpritePtr Badge(std::string name, Color c, int kind) {
    std::vector<SpriteShape> shapes;
    switch (kind % 4) {
        case 0:
            // The outline is the same polygon drawn twice, a darker copy at full size and the real
            // colour in a box inset by 6. The shield and diamond do this with an inset of 7.
            shapes = {Poly(Box(), Star(5, 0.5f), Shade(c, 0.6f)), Poly(Box(6), Star(5, 0.5f), c)};
            break;
        case 1:  // shield
            shapes = {Poly(Box(), {{0.1f, 0.85f}, {0.5f, 1}, {0.9f, 0.85f}, {0.85f, 0.35f}, {0.5f, 0}, {0.15f, 0.35f}}, Shade(c, 0.6f)),
                      Poly(Box(7), {{0.1f, 0.85f}, {0.5f, 1}, {0.9f, 0.85f}, {0.85f, 0.35f}, {0.5f, 0}, {0.15f, 0.35f}}, c)};
            break;
        case 2:  // diamond
            shapes = {Poly(Box(), {{0.5f, 1}, {1, 0.5f}, {0.5f, 0}, {0, 0.5f}}, Shade(c, 0.6f)),
                      Poly(Box(7), {{0.5f, 1}, {1, 0.5f}, {0.5f, 0}, {0, 0.5f}}, c)};
            break;
        default:  // medal
            // Uses circles for the rim and face, so only the six-pointed star in the middle is a
            // polygon. An inset of 26 leaves it 44 of the 96 units.
            shapes = {Solid(Ellipse(Box()), Shade(c, 0.6f)), Radial(Ellipse(Box(6)), Tint(c, 0.4f), c),
                      Poly(Box(26), Star(6, 0.55f), Tint(c, 0.6f))};
            break;
    }
    return Make(std::move(name), {96, 96}, std::move(shapes));
}

// The left arrow is the right one mirrored, each x becoming 1 - x: the tip moves from 0.9 to 0.1.
// Change both lists together. The points are fractions, so a size that is not square stretches the
// arrow.
SpritePtr Arrow(std::string name, Color c, bool right, Vec2 size = {64, 64}) {
    std::vector<Vec2> pts = right ? std::vector<Vec2>{{0.2f, 0.05f}, {0.9f, 0.5f}, {0.2f, 0.95f}}
                                  : std::vector<Vec2>{{0.8f, 0.05f}, {0.1f, 0.5f}, {0.8f, 0.95f}};
    return Make(std::move(name), size, {Poly(Box(), pts, c)});
}

// With y counted upwards, the flat side at 0.75 is the top and the tip at 0.2 points down.
SpritePtr ArrowDown(std::string name, Color c) {
    return Make(std::move(name), {48, 48}, {Poly(Box(), {{0.1f, 0.75f}, {0.9f, 0.75f}, {0.5f, 0.2f}}, c)});
}

// Theme sprites: one per table colour, in the theme's light colour.
struct ThemeColour {
    // Appended to each of the base names in ThemeSheet, so it must differ between entries to keep
    // the sprite names apart.
    const char* suffix;
    // The only colour stored for a theme; darker, paler and translucent versions are worked out
    // from it in ThemeSheet.
    Color light;
};
// The order here fixes positions in the theme sheet. Each entry produces five sprites, so entry t
// starts at index 5 * t. New themes go at the end if existing indexes are to keep their meaning.
const std::array<ThemeColour, 6> kThemes = {{{"_be", Rgb(13, 100, 201)},
                                             {"_bk", Rgb(94, 94, 94)},
                                             {"_p", Rgb(223, 25, 85)},
                                             {"_y", Rgb(219, 123, 2)},
                                             {"_g", Rgb(68, 210, 103)},
                                             {"", Rgb(68, 210, 103)}}};

// Within a theme the order is button, counter arrow, south area, east area, text background. The
// counter arrow of theme entry 3 is therefore at 3 * 5 + 1 = 16, and the six themes give 30
// sprites.
std::vector<SpritePtr> ThemeSheet() {
    std::vector<SpritePtr> out;
    for (const auto& t : kThemes) {
        const std::string s = t.suffix;
        out.push_back(ButtonSprite("ui_button" + s, t.light));
        // Points left. The 48 by 64 size replaces the square default, which makes the arrow
        // narrower than it is tall.
        out.push_back(Arrow("counter_arrow" + s, Tint(t.light, 0.15f), false, {48, 64}));
        // The radii 26, 24 and 18 shrink by exactly the insets 0, 2 and 8, so the shadow, outline
        // and fill have concentric corners. The fill is a dark shade of the theme colour at a
        // quarter opacity, so what lies behind stays visible.
        out.push_back(Make("handout_area_south" + s, {200, 200},
                           {Solid(Box(), Rgb(0, 0, 0, 70), 26), Stroke(Box(2), WithAlpha(t.light, 0.9f), 5, 24),
                            Solid(Box(8), WithAlpha(Shade(t.light, 0.35f), 0.25f), 18)},
                           36));
        // The same recipe as the south area under its own name; a change of look has to be made in
        // both.
        out.push_back(Make("handout_area_east" + s, {200, 200},
                           {Solid(Box(), Rgb(0, 0, 0, 70), 26), Stroke(Box(2), WithAlpha(t.light, 0.9f), 5, 24),
                            Solid(Box(8), WithAlpha(Shade(t.light, 0.35f), 0.25f), 18)},
                           36));
        out.push_back(Make("text_bg" + s, {200, 80},
                           {Solid(Box(), Rgb(0, 0, 0, 150), 22), Stroke(Box(1), WithAlpha(t.light, 0.8f), 3, 21)}, 28));
    }
    return out;
}

// Entry i is named after its index and takes shape i % 4, so the eleven colours give three stars,
// three shields, three diamonds and two medals. The frame follows at index 11, and adding a colour
// moves it.
std::vector<SpritePtr> BadgeSheet() {
    const std::array<Color, 11> colours = {Rgb(214, 160, 30), Rgb(180, 180, 196), Rgb(190, 110, 50), Rgb(220, 40, 80),
                                           Rgb(40, 140, 230), Rgb(60, 190, 90),  Rgb(150, 70, 200), Rgb(240, 120, 20),
                                           Rgb(30, 180, 180), Rgb(230, 200, 40), Rgb(90, 90, 110)};
    std::vector<SpritePtr> out;
    for (size_t i = 0; i < colours.size(); ++i)
        out.push_back(Badge("badge_" + std::to_string(i), colours[i], static_cast<int>(i)));
    // The last entry: the plain VIP frame (no badge).
    out.push_back(Make("badge_vip_frame", {96, 96},
                       {Stroke(Ellipse(Box()), Rgb(150, 100, 10), 10), Stroke(Ellipse(Box(2)), Rgb(246, 206, 90), 6)}));
    return out;
}

// Names count from 1 but positions from 0: "avatar_1" is entry 0 and "avatar_8" entry 7.
std::vector<SpritePtr> AvatarSheet() {
    const std::array<Color, 8> colours = {Rgb(66, 133, 244), Rgb(219, 68, 55), Rgb(244, 180, 0), Rgb(15, 157, 88),
                                          Rgb(171, 71, 188), Rgb(0, 172, 193), Rgb(255, 112, 67), Rgb(92, 107, 192)};
    std::vector<SpritePtr> out;
    for (size_t i = 0; i < colours.size(); ++i) out.push_back(Avatar("avatar_" + std::to_string(i + 1), colours[i]));
    return out;
}

// Sprites that belong to no sheet and are registered one by one under their own names, so their
// order here carries no index. Most small recipes are written in place; a look used several times
// goes through a helper such as ButtonSprite or Chip.
std::vector<SpritePtr> Singles() {
    // Shared by several entries: the navy pair by "panel" and "dialog_bg", the gold by
    // "dialog_bg", "popup_header" and "gosterge_frame". The wheel and the selected tab spell out
    // the same gold as numbers, so they do not follow a change made here.
    const Color navyTop = Rgb(40, 56, 88), navyBottom = Rgb(22, 31, 52), gold = Rgb(217, 164, 64);
    // An entry may have no shapes at all: "place_holder_slot" has the size of a tile and paints
    // nothing. A dark shape under an inset copy is the usual way to get an outline or a soft
    // shadow.
    std::vector<SpritePtr> out = {
        // Tables and racks.
        Felt("felt_table", Rgb(46, 125, 79), Rgb(18, 62, 38)),
        Felt("table_bg", Rgb(46, 125, 79), Rgb(18, 62, 38)),
        Felt("felt_blue", Rgb(30, 80, 140), Rgb(10, 26, 56)),
        Wood("rack", {1200, 320}, 26, 40),
        Wood("wood_panel", {200, 200}, 18, 30),
        Make("rack_slot", {98, 132}, {Solid(Box(4), Rgb(60, 32, 12, 70), 10)}),
        Make("place_holder_slot", {98, 132}, {}),
        Make("board_frame", {200, 200},
             {Solid(Box(), Rgb(0, 0, 0, 60), 26), Stroke(Box(2), Rgb(255, 255, 255, 120), 4, 24)}, 36),
        Make("board_frame_highlight", {200, 200},
             {Stroke(Box(), Rgb(255, 214, 90, 230), 8, 26), Glow(Box(), Rgb(255, 214, 90, 40))}, 36),
        Make("row_border", {200, 100}, {Stroke(Box(), Rgb(255, 240, 150, 230), 5, 14)}, 20),
        Make("add_zone", {98, 132}, {Solid(Box(), Color::White(), 12), Stroke(Box(), Rgb(255, 255, 255, 255), 3, 12)}),
        Make("gosterge_frame", {120, 156}, {Stroke(Box(), gold, 8, 16), Glow(Box(), WithAlpha(gold, 0.25f))}),
        Make("islek_highlight", {98, 132}, {Stroke(Box(2), Rgb(90, 220, 60, 230), 6, 12)}),
        TileBack(),
        Make("deck", {120, 150},
             {Solid(Frac(0.08f, 0, 1, 0.92f), Rgb(0, 0, 0, 70), 12), Vertical(Frac(0.06f, 0.04f, 0.96f, 0.96f), Rgb(20, 100, 92), Rgb(8, 60, 56), 12),
              Vertical(Frac(0, 0.08f, 0.9f, 1), Rgb(26, 122, 112), Rgb(12, 76, 70), 12),
              Stroke(Frac(0.08f, 0.16f, 0.82f, 0.92f), Rgb(120, 210, 190, 150), 3, 8)}),
        // Panels and dialogs.
        PanelSprite("panel", navyTop, navyBottom, Rgb(70, 92, 134)),
        PanelSprite("panel_dark", Rgb(24, 30, 44, 235), Rgb(14, 18, 28, 235), Rgb(50, 60, 84)),
        PanelSprite("panel_light", Rgb(250, 247, 240), Rgb(232, 226, 212), Rgb(200, 190, 170)),
        PanelSprite("dialog_bg", navyTop, navyBottom, gold, 32, 6),
        PanelSprite("popup_header", Rgb(70, 100, 160), Rgb(44, 66, 112), gold, 28, 4),
        PanelSprite("text_bg", Rgb(0, 0, 0, 150), Rgb(0, 0, 0, 150), Rgb(255, 255, 255, 60), 22, 3),
        Make("toast_bg", {200, 100}, {Solid(Box(), Rgb(10, 12, 20, 210), 30), Stroke(Box(), Rgb(255, 255, 255, 60), 2, 30)}, 36),
        Make("tooltip_bubble", {200, 100}, {Solid(Box(), Rgb(0, 0, 0, 60), 20), Solid(Box(2), Rgb(255, 255, 255), 18)}, 26),
        Make("tooltip_arrow", {40, 24}, {Poly(Box(), {{0, 1}, {1, 1}, {0.5f, 0}}, Rgb(255, 255, 255))}),
        Make("dim", {16, 16}, {Solid(Box(), Rgb(0, 0, 0, 160))}),
        Make("white", {16, 16}, {Solid(Box(), Color::White())}),
        Make("square", {16, 16}, {Solid(Box(), Color::White())}),
        Make("rounded_rect", {100, 100}, {Solid(Box(), Color::White(), 20)}, 24),
        Make("shadow", {200, 200}, {Glow(Box(), Rgb(0, 0, 0, 150))}),
        // Buttons.
        ButtonSprite("button_green", Rgb(95, 222, 32)),
        ButtonSprite("button_blue", Rgb(50, 107, 178)),
        ButtonSprite("button_red", Rgb(237, 34, 96)),
        ButtonSprite("button_orange", Rgb(242, 140, 24)),
        ButtonSprite("button_yellow", Rgb(246, 196, 40)),
        ButtonSprite("button_purple", Rgb(140, 70, 200)),
        ButtonSprite("button_gray", Rgb(128, 132, 140)),
        ButtonSprite("button", Rgb(95, 222, 32)),
        Make("close_button", {72, 72},
             {Solid(Ellipse(Box()), Rgb(120, 16, 40)), Vertical(Ellipse(Box(3)), Rgb(250, 80, 110), Rgb(200, 20, 60)),
              Poly(Box(20), {{0.1f, 0.25f}, {0.25f, 0.1f}, {0.5f, 0.35f}, {0.75f, 0.1f}, {0.9f, 0.25f}, {0.65f, 0.5f},
                             {0.9f, 0.75f}, {0.75f, 0.9f}, {0.5f, 0.65f}, {0.25f, 0.9f}, {0.1f, 0.75f}, {0.35f, 0.5f}},
                   Color::White())}),
        Arrow("arrow_left", Rgb(255, 255, 255), false),
        Arrow("arrow_right", Rgb(255, 255, 255), true),
        ArrowDown("dropdown_arrow", Rgb(60, 60, 70)),
        // Form controls.
        Make("input_field", {200, 80}, {Solid(Box(), Rgb(160, 150, 130), 18), Solid(Box(2), Rgb(252, 250, 245), 16)}, 24),
        Make("dropdown", {200, 80}, {Solid(Box(), Rgb(160, 150, 130), 18), Vertical(Box(2), Rgb(255, 255, 255), Rgb(232, 228, 220), 16)}, 24),
        Make("dropdown_list", {200, 200}, {Solid(Box(), Rgb(0, 0, 0, 90), 18), Solid(Box(3), Rgb(248, 246, 240), 16)}, 24),
        Make("dropdown_item", {200, 64}, {Solid(Box(2), Rgb(248, 246, 240), 10)}, 14),
        Make("dropdown_item_selected", {200, 64}, {Solid(Box(2), Rgb(200, 232, 180), 10)}, 14),
        Make("toggle_box", {64, 64}, {Solid(Box(), Rgb(40, 40, 50), 12), Vertical(Box(3), Rgb(255, 255, 255), Rgb(225, 225, 232), 10)}),
        Make("checkmark", {64, 64},
             {Poly(Box(4), {{0.05f, 0.55f}, {0.2f, 0.7f}, {0.4f, 0.45f}, {0.85f, 0.95f}, {0.98f, 0.82f}, {0.4f, 0.15f}},
                   Rgb(60, 170, 30))}),
        Make("slider_track", {200, 30}, {Solid(Box(), Rgb(12, 16, 26, 200), 15), Stroke(Box(), Rgb(255, 255, 255, 50), 2, 15)}, 15),
        Make("slider_fill", {200, 30}, {Vertical(Box(2), Rgb(150, 240, 90), Rgb(70, 170, 20), 13)}, 15),
        Make("slider_handle", {64, 64},
             {Solid(Ellipse(Box()), Rgb(0, 0, 0, 90)), Vertical(Ellipse(Box(3)), Rgb(255, 255, 255), Rgb(210, 214, 222)),
              Stroke(Ellipse(Box(3)), Rgb(150, 150, 160), 2)}),
        Make("switch_bg", {160, 72}, {Solid(Box(), Color::White(), 36)}, 36),
        Make("switch_knob", {64, 64}, {Solid(Ellipse(Box()), Rgb(0, 0, 0, 70)), Vertical(Ellipse(Box(3)), Rgb(255, 255, 255), Rgb(226, 226, 232))}),
        Make("scrollbar", {24, 200}, {Solid(Box(), Rgb(255, 255, 255, 90), 12)}, 12),
        // Money.
        Coin("coin"),
        Coin("kq_coin"),
        Chip("chip", Rgb(200, 30, 40)),
        Chip("chip_blue", Rgb(30, 90, 200)),
        Chip("chip_green", Rgb(30, 150, 70)),
        Make("coin_stack", {96, 96},
             {Solid(Ellipse(Frac(0.1f, 0, 0.9f, 0.3f)), Rgb(150, 100, 10)), Solid(Frac(0.1f, 0.15f, 0.9f, 0.6f), Rgb(214, 160, 30)),
              Solid(Ellipse(Frac(0.1f, 0.45f, 0.9f, 0.75f)), Rgb(255, 226, 120)), Stroke(Ellipse(Frac(0.2f, 0.5f, 0.8f, 0.7f)), Rgb(190, 134, 20), 2)}),
        Make("kq_coins", {96, 96},
             {Solid(Ellipse(Frac(0.1f, 0, 0.9f, 0.3f)), Rgb(150, 100, 10)), Solid(Frac(0.1f, 0.15f, 0.9f, 0.6f), Rgb(214, 160, 30)),
              Solid(Ellipse(Frac(0.1f, 0.45f, 0.9f, 0.75f)), Rgb(255, 226, 120))}),
        Make("money_sack", {110, 120},
             {Solid(Ellipse(Frac(0.08f, 0, 0.92f, 0.75f)), Rgb(120, 74, 30)), Radial(Ellipse(Frac(0.12f, 0.04f, 0.88f, 0.72f)), Rgb(196, 140, 80), Rgb(140, 92, 44)),
              Poly(Frac(0.3f, 0.66f, 0.7f, 1), {{0.1f, 0}, {0.9f, 0}, {1, 1}, {0, 1}}, Rgb(150, 100, 50)),
              Solid(Frac(0.3f, 0.68f, 0.7f, 0.74f), Rgb(214, 160, 30), 2),
              Text(Frac(0.2f, 0.1f, 0.8f, 0.62f), "$", Rgb(246, 206, 90), 0.9f)}),
        // Players.
        Avatar("bk_img", Rgb(120, 124, 132)),
        Avatar("default_avatar", Rgb(120, 124, 132)),
        Make("avatar_frame", {140, 140}, {Stroke(Ellipse(Box()), Rgb(150, 100, 10), 10), Stroke(Ellipse(Box(2)), Rgb(246, 206, 90), 6)}),
        Make("avatar_mask", {128, 128}, {Solid(Ellipse(Box()), Color::White())}),
        Make("vip_badge", {96, 96}, {Poly(Box(), Star(5, 0.5f), Rgb(150, 100, 10)), Poly(Box(6), Star(5, 0.5f), Rgb(246, 206, 90)),
                                     Text(Frac(0.2f, 0.25f, 0.8f, 0.7f), "VIP", Rgb(120, 60, 0), 0.6f)}),
        Make("crown", {96, 72},
             {Poly(Box(), {{0, 0.1f}, {1, 0.1f}, {1, 0.9f}, {0.75f, 0.5f}, {0.5f, 1}, {0.25f, 0.5f}, {0, 0.9f}}, Rgb(150, 100, 10)),
              Poly(Box(4), {{0, 0.1f}, {1, 0.1f}, {1, 0.9f}, {0.75f, 0.5f}, {0.5f, 1}, {0.25f, 0.5f}, {0, 0.9f}}, Rgb(246, 206, 90))}),
        Make("first_place_badge", {96, 96}, {Solid(Ellipse(Box()), Rgb(150, 100, 10)), Radial(Ellipse(Box(5)), Rgb(255, 236, 140), Rgb(214, 160, 30)),
                                             Text(Box(10), "1", Rgb(120, 60, 0), 0.7f)}),
        Make("second_place_badge", {96, 96}, {Solid(Ellipse(Box()), Rgb(110, 110, 120)), Radial(Ellipse(Box(5)), Rgb(240, 240, 248), Rgb(170, 172, 184)),
                                              Text(Box(10), "2", Rgb(70, 70, 80), 0.7f)}),
        Make("owner_mark", {48, 48}, {Poly(Box(), Star(5, 0.5f), Rgb(246, 206, 90))}),
        Make("star", {64, 64}, {Poly(Box(), Star(5, 0.45f), Rgb(150, 100, 10)), Poly(Box(4), Star(5, 0.45f), Rgb(255, 214, 70))}),
        Make("star_empty", {64, 64}, {Poly(Box(), Star(5, 0.45f), Rgb(60, 60, 70)), Poly(Box(4), Star(5, 0.45f), Rgb(110, 110, 124))}),
        Disc("online_dot", Rgb(80, 220, 60), 32),
        Disc("offline_dot", Rgb(130, 130, 140), 32),
        Make("badge_unread", {40, 40}, {Solid(Ellipse(Box()), Rgb(140, 10, 30)), Solid(Ellipse(Box(2)), Rgb(237, 34, 96))}),
        // Timers and effects.
        Make("timer_ring", {128, 128}, {Stroke(Ellipse(Box()), Color::White(), 12)}),
        Make("timer_bar", {200, 24}, {Solid(Box(), Color::White(), 12)}, 12),
        Make("spinner", {96, 96}, {Stroke(Ellipse(Box()), Rgb(255, 255, 255, 60), 10), Stroke(Ellipse(Frac(0, 0.5f, 0.5f, 1)), Color::White(), 10)}),
        Make("particle", {32, 32}, {Glow(Box(), Color::White())}),
        Make("spark", {32, 32}, {Glow(Box(), Color::White()), Poly(Box(6), Star(4, 0.25f), Color::White())}),
        Make("glow", {128, 128}, {Glow(Box(), Color::White())}),
        Make("light", {512, 512}, {Glow(Box(), Color::White())}),
        Make("firework", {64, 64}, {Poly(Box(), Star(8, 0.2f), Color::White())}),
        // Chat.
        Make("chat_bubble_blue", {200, 100}, {Solid(Box(), Rgb(0, 0, 0, 50), 24), Vertical(Box(2), Rgb(80, 150, 240), Rgb(50, 107, 200), 22)}, 30),
        Make("chat_bubble_white", {200, 100}, {Solid(Box(), Rgb(0, 0, 0, 50), 24), Vertical(Box(2), Rgb(255, 255, 255), Rgb(236, 236, 240), 22)}, 30),
        // A speech bubble with its tail and three dots: the chat buttons' icon.
        Make("icon_chat", {96, 80},
             {Poly(Box(), {{0.18f, 0.34f}, {0.08f, 0.0f}, {0.46f, 0.34f}}, Rgb(255, 255, 255)),
              Solid(Frac(0, 0.26f, 1, 1), Rgb(255, 255, 255), 18),
              Solid(Ellipse(Frac(0.2f, 0.53f, 0.34f, 0.73f)), Rgb(50, 107, 200)),
              Solid(Ellipse(Frac(0.43f, 0.53f, 0.57f, 0.73f)), Rgb(50, 107, 200)),
              Solid(Ellipse(Frac(0.66f, 0.53f, 0.8f, 0.73f)), Rgb(50, 107, 200))}),
        // Lobby.
        Make("logo", {600, 220},
             {Solid(Box(), Rgb(90, 10, 20, 200), 60), Vertical(Box(6), Rgb(226, 50, 60), Rgb(150, 16, 30), 56),
              Stroke(Box(6), Rgb(246, 206, 90), 6, 56), Text(Frac(0.05f, 0.12f, 0.95f, 0.88f), "OKEY 101", Rgb(255, 230, 140), 0.62f)}),
        Make("jackpot_bg", {400, 140}, {Vertical(Box(), Rgb(120, 20, 120), Rgb(60, 6, 70), 40), Stroke(Box(3), Rgb(246, 206, 90), 5, 38)}, 48),
        Make("wheel", {512, 512},
             {Solid(Ellipse(Box()), Rgb(150, 100, 10)), Radial(Ellipse(Box(10)), Rgb(255, 250, 230), Rgb(240, 220, 170)),
              Stroke(Ellipse(Box(10)), Rgb(217, 164, 64), 8), Solid(Ellipse(Box(230)), Rgb(214, 160, 30))}),
        Make("table_card", {400, 300}, {Solid(Box(), Rgb(0, 0, 0, 90), 34), Radial(Box(4), Rgb(46, 125, 79), Rgb(18, 62, 38), 30),
                                        Noise(0.04f, 11, 4), Stroke(Box(4), Rgb(176, 112, 56), 8, 30)}, 44),
        Make("score_row_green", {200, 60}, {Vertical(Box(), Rgb(70, 170, 60), Rgb(40, 120, 36), 12)}, 16),
        Make("score_row_gray", {200, 60}, {Vertical(Box(), Rgb(72, 78, 92), Rgb(48, 52, 64), 12)}, 16),
        Make("score_cell_green", {60, 60}, {Solid(Box(2), Rgb(90, 190, 70), 8)}, 10),
        Make("score_cell_gray", {60, 60}, {Solid(Box(2), Rgb(86, 92, 108), 8)}, 10),
        Make("loading_bg", {16, 16}, {Solid(Box(), Rgb(0, 0, 0, 170))}),
        Make("tab_selected", {200, 80}, {Vertical(Box(), Rgb(70, 100, 160), Rgb(44, 66, 112), 18), Stroke(Box(), Rgb(217, 164, 64), 3, 18)}, 24),
        Make("tab_normal", {200, 80}, {Vertical(Box(), Rgb(36, 48, 74), Rgb(26, 34, 54), 18)}, 24),
        Make("seat_empty", {128, 128}, {Solid(Ellipse(Box()), Rgb(0, 0, 0, 90)), Stroke(Ellipse(Box(4)), Rgb(255, 255, 255, 110), 4),
                                        Text(Box(30), "+", Rgb(255, 255, 255, 160), 0.9f)}),
    };
    return out;
}
}  // namespace

// Builds the sheets and single sprites and hands them to the library. The two colour tables above
// may be filled in during static initialisation, so call this once the program is running, not
// from another file's static initialiser.
void RegisterProceduralArt(SpriteLibrary& library) {
    // Both tile sheets have the same 54 entries in the same order, so one index picks the matching
    // face in either. The prefixes keep the sprite names distinct.
    library.RegisterSheet("tiles_sheet", TileSheet("tile_", false));
    library.RegisterSheet("board_tiles", TileSheet("board_tile_", true));
    library.RegisterSheet("theme_sheet", ThemeSheet());
    library.RegisterSheet("badgesheet", BadgeSheet());
    library.RegisterSheet("avatars", AvatarSheet());
    // A second call, so this sheet holds sprites of its own with the same names and order as
    // "avatars", not the same objects.
    library.RegisterSheet("profile_sprites", AvatarSheet());
    // The returned vector lives until the loop ends, and the non-const reference lets each pointer
    // be moved out of it without a copy.
    for (auto& s : Singles()) library.Register(std::move(s));
}

}  // namespace engine
