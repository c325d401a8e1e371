#pragma once
// Drawn UI elements: the Graphic base, Image (sprite or plain colour, with
// simple, sliced and filled kinds) and RawImage (a texture).

#include <memory>

#include "engine/scene/world.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {

class Graphic : public Component, public ILayoutSource {
public:
    Color color = Color::White();
    // Whether pointer hit tests can stop on this graphic.
    bool raycastTarget = true;
    // Multiplied into the colour when drawn: controls tint their graphics by
    // state here, so that the game's colour stays its own.
    Color stateTint = Color::White();

    RectTransform& rectTransform();
    const RectTransform* rectTransformIfAny() const;

    // The colour with its alpha, e.g. for fades.
    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    // Appends what this graphic draws.
    virtual void Populate(DrawContext& ctx) const = 0;
    // Whether a world point hits this graphic (inside its rectangle by default).
    virtual bool HitTest(Vec2 worldPoint) const;

protected:
    void Awake() override;
    // colour × state tint × canvas-group alpha
    Color DrawColor(float groupAlpha) const;
    // Appends a quad covering `local` (rectangle in this object's space).
    DrawItem& AddQuad(DrawContext& ctx, const Rect& local, Color c) const;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
// Radial360: 0 bottom, 1 right, 2 top, 3 left.
enum class FillOrigin { Left = 0, Right = 1, Bottom = 0, Top = 1 };

class Image : public Graphic {
public:
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void SetSprite(SpritePtr s) { sprite = std::move(s); }
    // Shorthand for a sprite from the library.
    void SetSprite(std::string_view name);
    // The sprite's native size becomes the rectangle's size.
    void SetNativeSize();

    void Populate(DrawContext& ctx) const override;
    LayoutValues LayoutInput() const override;

private:
    Rect DrawRect() const;
};

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    // The part of the texture shown, 0..1 with y up (0,0 = lower left).
    Rect uvRect{0, 0, 1, 1};

    void Populate(DrawContext& ctx) const override;
    LayoutValues LayoutInput() const override;
};

}  // namespace engine
