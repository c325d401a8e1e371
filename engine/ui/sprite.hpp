#pragma once
// Textures, sprites and sprite sheets.
//
// A Texture is an RGBA picture in memory (a downloaded profile picture, a
// decoded file). A Sprite is a named picture with a native size in canvas
// units: either a part of a texture, or a procedural recipe of shapes that
// the renderer paints at whatever pixel size it is shown at (there is no art
// on disk: tiles, panels, buttons, chips, avatars are all drawn from
// recipes). A SpriteSheet is an ordered list of named sprites, loaded by the
// sheet's name; the order is the sheet's contract (tile pictures are looked
// up by index).
//
// Sprites and sheets come from the process-wide SpriteLibrary. Names may
// carry a resource folder ("Tiles/tiles_sheet", "SpriteSheets/theme_sheet"):
// the folder is ignored. An unknown name gives a neutral placeholder and one
// log line per name.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

struct Texture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
    // Bumped when the pixels change, so that renderers upload them again.
    uint64_t version = 0;
    uint64_t id = 0;  // unique per texture, given at creation

    static std::shared_ptr<Texture> Create(int width, int height);
};

// Decodes picture files (PNG, JPEG) into textures; the SDL front end installs
// one. Without it LoadImage answers nothing.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual std::shared_ptr<Texture> Decode(const uint8_t* data, size_t size) const = 0;
};
void SetImageDecoder(std::shared_ptr<ImageDecoder> decoder);
// The picture in `data`, or nullptr when it is not a picture (or no decoder).
std::shared_ptr<Texture> LoadImage(const std::vector<uint8_t>& data);

// One painting step of a procedural sprite. Geometry is given per edge as a
// fraction of the painted size plus an offset in native units, so that a
// sliced sprite keeps its borders and a simple one scales as a whole.
struct SpriteShape {
    enum class Kind { RoundRect, Ellipse, Polygon, Text, Noise, Grain, Glow };
    enum class Fill { Solid, Vertical, Radial };
    Kind kind = Kind::RoundRect;
    Vec2 minFrac{0, 0}, maxFrac{1, 1};  // of the painted size; y up
    Vec2 minOff{0, 0}, maxOff{0, 0};    // in native units
    float radius = 0;                   // corner radius, native units
    Fill fill = Fill::Solid;
    Color color = Color::White();       // solid colour, gradient top / radial centre
    Color color2 = Color::White();      // gradient bottom / radial edge
    float strokeWidth = 0;              // > 0: only an inner outline of this width
    std::vector<Vec2> points;           // polygon, in fractions of the shape's box
    std::string text;                   // Text: UTF-8, centred in the box
    float textHeight = 0.5f;            // Text: font size as a fraction of the box height
    bool bold = true;
    float amount = 0;                   // Noise strength (0..1), Grain stripes per 100 units
    uint32_t seed = 1;
};

struct SpriteRecipe {
    std::vector<SpriteShape> shapes;
};

class Sprite {
public:
    std::string name;
    Vec2 size{100, 100};     // native size in canvas units (= pixels at 1080p)
    Vec2 pivot{0.5f, 0.5f};
    // Slicing borders (left, bottom, right, top) in native units: a sliced
    // image keeps them at native scale and stretches the middle.
    float border[4] = {0, 0, 0, 0};
    float pixelsPerUnit = 100;
    // Either a texture part (uv in 0..1, y down as in the picture) ...
    std::shared_ptr<Texture> texture;
    Rect textureRect{0, 0, 1, 1};
    // ... or a procedural recipe.
    std::shared_ptr<const SpriteRecipe> recipe;
    bool placeholder = false;  // stands in for an unknown name
    uint64_t id = 0;           // unique per sprite

    bool HasBorder() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }

    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, std::string name = {});
    static std::shared_ptr<Sprite> FromRecipe(std::string name, Vec2 size, SpriteRecipe recipe);
};
using SpritePtr = std::shared_ptr<const Sprite>;

class SpriteSheet {
public:
    std::string name;
    std::vector<SpritePtr> sprites;  // in sheet order
    // The first sprite of that name, or nullptr.
    SpritePtr Find(std::string_view spriteName) const;
};

class SpriteLibrary {
public:
    static SpriteLibrary& Instance();

    // A sprite by name: a single sprite first, else the first sprite of that
    // name in any sheet, else a placeholder (logged once).
    SpritePtr Get(std::string_view name);
    // Whether the name is known without making a placeholder.
    bool Has(std::string_view name);
    // Every sprite of a sheet in order; empty (and logged once) when unknown.
    const std::vector<SpritePtr>& Sheet(std::string_view sheetName);

    void Register(SpritePtr sprite);
    void RegisterSheet(std::string sheetName, std::vector<SpritePtr> sprites);
    // Lazily made art: `maker` runs the first time the name is asked for.
    void RegisterLazy(std::string name, std::function<SpritePtr()> maker);

    // Names of every registered sprite and sheet (for tools and tests).
    std::vector<std::string> SpriteNames();
    std::vector<std::string> SheetNames();

private:
    SpriteLibrary();
    void EnsureArt();
    static std::string_view StripFolder(std::string_view name);

    std::recursive_mutex mutex_;
    bool artLoaded_ = false;
    std::unordered_map<std::string, SpritePtr> sprites_;
    std::unordered_map<std::string, std::function<SpritePtr()>> lazy_;
    std::unordered_map<std::string, std::vector<SpritePtr>> sheets_;
    std::unordered_map<std::string, SpritePtr> placeholders_;
};

// Shortcuts.
inline SpritePtr LoadSprite(std::string_view name) { return SpriteLibrary::Instance().Get(name); }
inline const std::vector<SpritePtr>& LoadSpriteSheet(std::string_view name) {
    return SpriteLibrary::Instance().Sheet(name);
}

// Registers the built-in procedural art (done once, on first use of the
// library).
void RegisterProceduralArt(SpriteLibrary& library);

}  // namespace engine
