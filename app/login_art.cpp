/*
 * Composes the login pictures from stacked rounded rectangles and puts them in the sprite library
 * under the header's names. Shapes are listed from back to front, so a rim is a full-size shape
 * left visible around a smaller, inset face. Round and Outline make single shapes, ButtonPicture
 * stacks them for the three buttons, and Register assembles the other pictures itself.
 */
#include "app/login_art.hpp"

#include <string>

#include "engine/ui/sprite.hpp"

namespace LoginArt {

namespace {

using engine::Color;
using engine::SpriteRecipe;
using engine::SpriteShape;
using engine::Vec2;

// An inset takes a positive minOff and a negative maxOff, as each moves its own corner. Passing
// the same colour twice gives a flat fill.
SpriteShape Round(Color top, Color bottom, float radius, Vec2 minOff = {0, 0}, Vec2 maxOff = {0, 0}) {
    SpriteShape s;
    s.kind = SpriteShape::Kind::RoundRect;
    s.fill = SpriteShape::Fill::Vertical;
    s.color = top;
    s.color2 = bottom;
    s.radius = radius;
    s.minOff = minOff;
    s.maxOff = maxOff;
    return s;
}

SpriteShape Outline(Color c, float radius, float width, Vec2 minOff = {0, 0}, Vec2 maxOff = {0, 0}) {
    SpriteShape s = Round(c, c, radius, minOff, maxOff);
    s.fill = SpriteShape::Fill::Solid;
    s.strokeWidth = width;
    return s;
}

// A big rounded button: a darker rim, a lighter face and a soft highlight.
std::shared_ptr<engine::Sprite> ButtonPicture(std::string name, Color light, Color dark, Color rim) {
    SpriteRecipe r;
    r.shapes.push_back(Round(rim, rim, 34));
    // Inset by 9 at the bottom but 5 on the other sides, so the rim shows thicker below; the face
    // covers 610 by 116 of the 620 by 130 picture.
    r.shapes.push_back(Round(light, dark, 30, {5, 9}, {-5, -5}));
    SpriteShape shine = Round(Color(1, 1, 1, 0.22f), Color(1, 1, 1, 0.0f), 26, {14, 0}, {-14, -12});
    // Starts the highlight at 52% of the height, about 68 of 130, which keeps it in the upper
    // half.
    shine.minFrac = {0, 0.52f};
    r.shapes.push_back(shine);
    r.shapes.push_back(Outline(Color(1, 1, 1, 0.35f), 30, 2, {5, 9}, {-5, -5}));
    auto sprite = engine::Sprite::FromRecipe(std::move(name), {620, 130}, std::move(r));
    // The border has to contain the rounded corners, or stretching would distort them: the face's
    // lower corners end at 9 + 30 = 39, just inside 40.
    sprite->border[0] = sprite->border[1] = sprite->border[2] = sprite->border[3] = 40;
    return sprite;
}

}  // namespace

void Register() {
    auto& lib = engine::SpriteLibrary::Instance();

    {  // The felt of a card table: lit in the middle, darker at the edges.
        SpriteRecipe r;
        SpriteShape felt;
        felt.kind = SpriteShape::Kind::RoundRect;
        felt.fill = SpriteShape::Fill::Radial;
        felt.color = Color::FromRgba8(28, 128, 72);
        felt.color2 = Color::FromRgba8(8, 54, 32);
        r.shapes.push_back(felt);
        SpriteShape rim = Outline(Color::FromRgba8(4, 30, 18, 200), 0, 18);
        r.shapes.push_back(rim);
        lib.Register(engine::Sprite::FromRecipe(std::string(kBackdrop), {1920, 1080}, std::move(r)));
    }
    {  // The logo plate: dark wood with a gold rim.
        SpriteRecipe r;
        r.shapes.push_back(Round(Color::FromRgba8(214, 160, 48), Color::FromRgba8(140, 92, 20), 48));
        r.shapes.push_back(Round(Color::FromRgba8(92, 44, 22), Color::FromRgba8(52, 22, 10), 42, {10, 10}, {-10, -10}));
        r.shapes.push_back(Outline(Color::FromRgba8(255, 222, 130, 150), 40, 3, {16, 16}, {-16, -16}));
        auto plate = engine::Sprite::FromRecipe(std::string(kLogo), {760, 300}, std::move(r));
        // The gold line's corners end at 16 + 40 = 56, inside 60. The login screen shows this 760
        // wide plate at 820, so it does get stretched.
        plate->border[0] = plate->border[1] = plate->border[2] = plate->border[3] = 60;
        lib.Register(plate);
    }
    {
        SpriteRecipe r;
        r.shapes.push_back(Round(Color(0, 0, 0, 0.45f), Color(0, 0, 0, 0.55f), 30));
        r.shapes.push_back(Outline(Color(1, 1, 1, 0.25f), 30, 2));
        auto panel = engine::Sprite::FromRecipe(std::string(kPanel), {820, 200}, std::move(r));
        panel->border[0] = panel->border[1] = panel->border[2] = panel->border[3] = 40;
        lib.Register(panel);
    }
    lib.Register(ButtonPicture(std::string(kGuestButton), Color::FromRgba8(255, 196, 56), Color::FromRgba8(230, 126, 20),
                               Color::FromRgba8(140, 70, 8)));
    lib.Register(ButtonPicture(std::string(kFacebookButton), Color::FromRgba8(88, 130, 220),
                               Color::FromRgba8(48, 86, 170), Color::FromRgba8(24, 44, 100)));
    lib.Register(ButtonPicture(std::string(kAppleButton), Color::FromRgba8(70, 70, 76), Color::FromRgba8(24, 24, 28),
                               Color::FromRgba8(0, 0, 0)));
}

}  // namespace LoginArt
