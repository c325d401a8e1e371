/*
 * Turns UI elements into draw items: quads for images and raw textures, triangle fans for radial
 * fills. Each Populate works out its final colour, gives up early when nothing would show, then
 * maps its local rectangle to world space and appends to the list in the context. AddQuad fills in
 * what quads have in common, and its callers add picture and uv through the reference it returns.
 * Local rectangles have y up while item uvs have y down, hence the flips.
 */
#include "engine/ui/graphic.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

// ----------------------------------------------------------------- Graphic

void Graphic::Awake() { RectTransform::Ensure(sceneObject()); }

RectTransform& Graphic::rectTransform() { return RectTransform::Ensure(sceneObject()); }

const RectTransform* Graphic::rectTransformIfAny() const { return RectTransform::Of(sceneObject()); }

bool Graphic::HitTest(Vec2 worldPoint) const {
    const RectTransform* rt = rectTransformIfAny();
    return rt && rt->ContainsWorldPoint(worldPoint);
}

Color Graphic::DrawColor(float groupAlpha) const {
    return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a * groupAlpha};
}

// The returned reference points into the items vector, so finish with it before anything else is
// appended.
DrawItem& Graphic::AddQuad(DrawContext& ctx, const Rect& r, Color c) const {
    const SceneObject& o = sceneObject();
    DrawItem item;
    item.kind = DrawKind::Quad;
    item.corners = {o.TransformPoint({r.xMin(), r.yMin(), 0}).xy(), o.TransformPoint({r.xMin(), r.yMax(), 0}).xy(),
                    o.TransformPoint({r.xMax(), r.yMax(), 0}).xy(), o.TransformPoint({r.xMax(), r.yMin(), 0}).xy()};
    item.color = c;
    item.clip = ctx.clip;
    item.source = this;
    const Vec3 s = o.lossyScale();
    // Absolute values, because a mirrored object has a negative scale but still needs a positive
    // painted size.
    item.paintSize = {r.width * std::abs(s.x), r.height * std::abs(s.y)};
    item.borderScale = std::abs(s.x);
    item.scale = {std::abs(s.x), std::abs(s.y)};
    ctx.list.items.push_back(item);
    return ctx.list.items.back();
}

// ------------------------------------------------------------------- Image

void Image::SetSprite(std::string_view name) { sprite = LoadSprite(name); }

void Image::SetNativeSize() {
    if (!sprite) return;
    RectTransform& rt = rectTransform();
    // Puts both anchors on one point, so that the size delta is the whole size and not an offset
    // to the anchored span.
    rt.SetAnchors(rt.anchorMin(), rt.anchorMin());
    rt.SetSizeDelta(sprite->size);
}

Rect Image::DrawRect() const {
    const RectTransform* rt = rectTransformIfAny();
    Rect r = rt ? rt->rect() : Rect{};
    if (!preserveAspect || !sprite || type == ImageType::Sliced || type == ImageType::Tiled) return r;
    if (sprite->size.x <= 0 || sprite->size.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float spriteRatio = sprite->size.x / sprite->size.y;
    const float rectRatio = r.width / r.height;
    const Vec2 pivot = rt->pivot();
    // Too wide for the sprite: shrink the width and share the spare room by pivot. 200 x 100 with
    // a square sprite and pivot 0.5 becomes 100 wide, moved right by 50.
    if (rectRatio > spriteRatio) {
        const float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
    } else {
        const float old = r.height;
        r.height = r.width / spriteRatio;
        r.y += (old - r.height) * pivot.y;
    }
    return r;
}

LayoutValues Image::LayoutInput() const {
    LayoutValues v;
    v.minWidth = 0;
    v.minHeight = 0;
    v.preferredWidth = sprite ? sprite->size.x : 0;
    v.preferredHeight = sprite ? sprite->size.y : 0;
    v.flexibleWidth = -1;
    v.flexibleHeight = -1;
    return v;
}

void Image::Populate(DrawContext& ctx) const {
    const Color c = DrawColor(ctx.alpha);
    if (c.a <= 0) return;
    const Rect r = DrawRect();
    if (r.width <= 0 || r.height <= 0) return;
    const Vec3 s = sceneObject().lossyScale();

    if (type != ImageType::Filled) {
        DrawItem& q = AddQuad(ctx, r, c);
        q.sprite = sprite.get();
        // Tiled takes the same path as Sliced; a sprite without a border stays a plain quad.
        q.sliced = (type == ImageType::Sliced || type == ImageType::Tiled) && sprite && sprite->HasBorder();
        return;
    }

    const float f = std::clamp(fillAmount, 0.f, 1.f);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect part = r;
        Rect uv{0, 0, 1, 1};
        if (fillMethod == FillMethod::Horizontal) {
            part.width = r.width * f;
            uv.width = f;
            // Filled from the right: at 0.25 of a 200 wide rectangle the last 50 units show uv
            // 0.75 to 1, so the picture is uncovered, not squeezed.
            if (fillOrigin == 1) {
                part.x = r.xMax() - part.width;
                uv.x = 1 - f;
            }
        } else {
            part.height = r.height * f;
            uv.height = f;
            if (fillOrigin == 1) {
                part.y = r.yMax() - part.height;
            } else {
                uv.y = 1 - f;  // the picture's bottom rows
            }
        }
        DrawItem& q = AddQuad(ctx, part, c);
        q.sprite = sprite.get();
        q.uv = uv;
        // AddQuad measured only the visible part, but paintSize is that of the whole picture.
        q.paintSize = {r.width * std::abs(s.x), r.height * std::abs(s.y)};
        return;
    }

    // Radial fill: a fan from the centre over the swept part of the rectangle.
    const float start = [&] {
        switch (fillOrigin) {
            case 1: return 0.f;    // right
            case 2: return 90.f;   // top
            case 3: return 180.f;  // left
            default: return -90.f; // bottom
        }
    }();
    const float sweep = 360.f * f * (fillClockwise ? -1.f : 1.f);
    std::vector<float> angles{start};
    const float cornerDeg = std::atan2(r.height, r.width) * 180.f / std::numbers::pi_v<float>;
    const float corners[4] = {cornerDeg, 180 - cornerDeg, 180 + cornerDeg, 360 - cornerDeg};
    // Adds each corner the sweep passes, so that the fan follows the rectangle's outline instead
    // of cutting across it. Angles can run from -450 to 540 degrees, hence the extra turns. A
    // square filled a quarter clockwise from the bottom goes from -90 to -180 and picks up the
    // corner at -135, giving two triangles.
    for (int turn = -2; turn <= 2; ++turn)
        for (float cd : corners) {
            const float a = cd + 360.f * static_cast<float>(turn);
            const float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
            if (a > lo && a < hi) angles.push_back(a);
        }
    angles.push_back(start + sweep);
    std::sort(angles.begin(), angles.end());
    // The sort left the angles ascending, but a clockwise fan runs from start downwards.
    if (sweep < 0) std::reverse(angles.begin(), angles.end());
    const Vec2 centre = r.center();
    const float hw = r.width / 2, hh = r.height / 2;
    // Follows a ray from the centre to the side it meets first. With half sizes 100 and 50, 45
    // degrees gives t = 70.7 and the offset (50, 50). A ray parallel to a side gets a huge
    // distance there, which avoids dividing by zero.
    auto edgePoint = [&](float deg) {
        const float rad = deg * std::numbers::pi_v<float> / 180.f;
        const float dx = std::cos(rad), dy = std::sin(rad);
        const float tx = std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f;
        const float ty = std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f;
        const float t = std::min(tx, ty);
        return Vec2{centre.x + dx * t, centre.y + dy * t};
    };
    const SceneObject& o = sceneObject();
    auto vertex = [&](Vec2 local) {
        DrawVertex v;
        v.position = o.TransformPoint({local.x, local.y, 0}).xy();
        v.uv = {(local.x - r.x) / r.width, 1 - (local.y - r.y) / r.height};
        return v;
    };
    DrawItem item;
    item.kind = DrawKind::Mesh;
    item.color = c;
    item.sprite = sprite.get();
    item.clip = ctx.clip;
    item.source = this;
    item.paintSize = {r.width * std::abs(s.x), r.height * std::abs(s.y)};
    item.borderScale = std::abs(s.x);
    item.scale = {std::abs(s.x), std::abs(s.y)};
    // Meshes share one vertex vector, so the item remembers where its own part begins.
    item.firstVertex = static_cast<uint32_t>(ctx.list.vertices.size());
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        ctx.list.vertices.push_back(vertex(centre));
        ctx.list.vertices.push_back(vertex(edgePoint(angles[i])));
        ctx.list.vertices.push_back(vertex(edgePoint(angles[i + 1])));
    }
    item.vertexCount = static_cast<uint32_t>(ctx.list.vertices.size()) - item.firstVertex;
    if (item.vertexCount > 0) ctx.list.items.push_back(item);
}

// ---------------------------------------------------------------- RawImage

LayoutValues RawImage::LayoutInput() const {
    LayoutValues v;
    v.minWidth = 0;
    v.minHeight = 0;
    // Only the shown part counts: a 256 wide texture with a uvRect 0.5 wide prefers 128.
    v.preferredWidth = texture ? static_cast<float>(texture->width) * uvRect.width : 0;
    v.preferredHeight = texture ? static_cast<float>(texture->height) * uvRect.height : 0;
    return v;
}

void RawImage::Populate(DrawContext& ctx) const {
    const Color c = DrawColor(ctx.alpha);
    if (c.a <= 0) return;
    const RectTransform* rt = rectTransformIfAny();
    if (!rt) return;
    const Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    DrawItem& q = AddQuad(ctx, r, c);
    q.texture = texture.get();
    // The lower half {0, 0, 1, 0.5} becomes {0, 0.5, 1, 0.5}.
    q.uv = {uvRect.x, 1 - uvRect.yMax(), uvRect.width, uvRect.height};
}

}  // namespace engine
