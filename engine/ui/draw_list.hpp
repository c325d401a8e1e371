#pragma once
// What a frame draws, in draw order: quads of sprites, textures or plain
// colour, triangle meshes (radial fills) and text runs, each with its clip
// rectangle (from masks), all in world units. BuildDrawList walks the
// canvases; a renderer (engine/sdl) turns the list into pixels.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {

class World;
class Graphic;
struct TextRunLayout;

struct DrawVertex {
    Vec2 position;  // world
    Vec2 uv;        // in the painted picture, 0..1, y down
};

enum class DrawKind : uint8_t { Quad, Mesh, Text };

struct DrawItem {
    DrawKind kind = DrawKind::Quad;
    // Quad: world corners bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> corners{};
    // The part of the painted picture shown, 0..1, y down.
    Rect uv{0, 0, 1, 1};
    Color color = Color::White();
    // The picture: a sprite, or a raw texture, or neither (plain colour).
    const Sprite* sprite = nullptr;
    const Texture* texture = nullptr;
    // The size (world units) the whole picture is painted at, and for a
    // sliced sprite the world units per native unit of its borders; both
    // include `scale`, the object's own scale (lossy, per axis), so that a
    // renderer can tell a picture that grows or shrinks from one laid out
    // at another size.
    Vec2 paintSize{0, 0};
    float borderScale = 1;
    Vec2 scale{1, 1};
    bool sliced = false;
    // Mesh: triangles (three vertices each) in DrawList::vertices.
    uint32_t firstVertex = 0, vertexCount = 0;
    // Text: one run of the label's layout, placed by its top-left corner,
    // scaled by `textScale` (world units per label unit), turned by `angle`.
    const TextRunLayout* run = nullptr;
    Vec2 textOrigin{0, 0};
    float textScale = 1;
    float angle = 0;  // degrees, counter-clockwise
    int clip = -1;    // index into DrawList::clips, -1 for none
    const Graphic* source = nullptr;
};

struct DrawList {
    std::vector<DrawItem> items;
    std::vector<DrawVertex> vertices;
    std::vector<Rect> clips;  // world rectangles
    void Clear() {
        items.clear();
        vertices.clear();
        clips.clear();
    }
};

// Handed to graphics while the list is built.
struct DrawContext {
    DrawList& list;
    float alpha = 1;  // canvas-group alpha of the graphic
    int clip = -1;
};

// Builds the draw list of every active canvas of the world, in draw order.
// Layout is brought up to date first.
void BuildDrawList(World& world, DrawList& out);

// Every active, enabled graphic in draw order, with the canvas-group alpha
// and clip rectangle it draws with; the hit test walks it backwards.
struct OrderedGraphic {
    Graphic* graphic = nullptr;
    float alpha = 1;
    int clip = -1;
    bool raycastable = true;  // canvas raycasts on and canvas groups let hits through
};
void CollectGraphics(World& world, std::vector<OrderedGraphic>& out, std::vector<Rect>& clips);

}  // namespace engine
