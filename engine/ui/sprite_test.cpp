/*
 * Checks the sprite library, the painter and the draw list that BuildDrawList makes from a world.
 * The library tests look names up in the shared library and compare order, identity and the
 * placeholder flag. The painter test paints into one reused PixelBuffer and reads single pixels
 * back as colours. The last test builds two small canvases with the ui factory, steps the world by
 * one frame and then checks the items in the order they would be drawn.
 */
#include <gtest/gtest.h>

#include "engine/time/clock.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/sprite_painter.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine {
namespace {

TEST(SpriteLibraryTest, SheetsTheScreensLoadExistInTheirOrder) {
    const auto& tiles = LoadSpriteSheet("Tiles/tiles_sheet");
    ASSERT_EQ(tiles.size(), 54u);
    // Picture index = number + 13 x colour - 1; 52 the false okey, 53 the empty face.
    EXPECT_EQ(tiles[0]->name, "tile_0_1");     // red 1
    // Colour 3, number 13 gives 13 + 13 x 3 - 1 = 51, the last numbered tile; 4 x 13 tiles and the
    // two extras make the 54 above.
    EXPECT_EQ(tiles[51]->name, "tile_3_13");   // blue 13
    EXPECT_EQ(tiles[52]->name, "tile_false_okey");
    EXPECT_EQ(tiles[53]->name, "tile_empty");
    EXPECT_EQ(LoadSpriteSheet("board_tiles").size(), 54u);

    const auto& theme = LoadSpriteSheet("SpriteSheets/theme_sheet");
    SpriteSheet sheet{"theme_sheet", theme};
    for (const char* base : {"ui_button", "counter_arrow", "handout_area_south", "handout_area_east", "text_bg"})
        for (const char* suffix : {"_be", "_bk", "_p", "_y", "_g", ""}) {
            // The empty suffix stands for the bare base name, so 5 bases with 6 suffixes make 30
            // lookups. The trace names the one that failed.
            SCOPED_TRACE(std::string(base) + suffix);
            EXPECT_NE(sheet.Find(std::string(base) + suffix), nullptr);
        }
    // The last badge is the plain VIP frame.
    const auto& badges = LoadSpriteSheet("badgesheet");
    ASSERT_GE(badges.size(), 2u);
    EXPECT_EQ(badges.back()->name, "badge_vip_frame");
    EXPECT_FALSE(LoadSprite("bk_img")->placeholder);
    EXPECT_TRUE(LoadSpriteSheet("no_such_sheet").empty());
}

TEST(SpriteLibraryTest, UnknownNamesGetAPlaceholder) {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    // Asked before the first load, so the answer does not depend on the placeholder that the load
    // hands out.
    EXPECT_FALSE(lib.Has("never_drawn_sprite"));
    SpritePtr p = LoadSprite("never_drawn_sprite");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->placeholder);
    EXPECT_EQ(LoadSprite("never_drawn_sprite"), p);  // one per name
    // The folder part of a path does not count: the same pointer comes back as for the bare name.
    EXPECT_EQ(LoadSprite("Folder/never_drawn_sprite"), p);
}

TEST(SpritePainterTest, RoundedPanelsAreOpaqueInsideAndClearInTheCorners) {
    SpritePtr panel = LoadSprite("panel");
    PixelBuffer px;
    PaintSprite(*panel, 200, 100, 1, px);
    ASSERT_EQ(px.width, 200);
    EXPECT_FLOAT_EQ(px.At(100, 50).a, 1);
    EXPECT_LT(px.At(0, 0).a, 0.1f);
    // Sliced painting keeps the corner radius: at a larger size the corner
    // stays as round (clear at the same few pixels).
    PaintSprite(*panel, 800, 400, 1, px);
    EXPECT_LT(px.At(1, 1).a, 0.1f);
    EXPECT_FLOAT_EQ(px.At(40, 40).a, 1);
    // A texture sprite scales its picture.
    auto tex = Texture::Create(2, 1);
    tex->rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    auto s = Sprite::FromTexture(tex, "two");
    PaintSprite(*s, 4, 2, 1, px);
    // Scaled from 2 to 4 columns, output columns 0 and 3 have their centres at 0.25 and 1.75
    // source pixels, outside the source centres at 0.5 and 1.5, so neither mixes red with blue.
    EXPECT_EQ(px.At(0, 1), Color::Red());
    EXPECT_EQ(px.At(3, 0), (Color{0, 0, 1, 1}));
}

TEST(DrawListTest, DrawOrderAlphaAndFills) {
    World world{std::make_shared<ManualClock>()};
    Canvas& back = ui::CreateCanvas(world, "Back", 0);
    Canvas& front = ui::CreateCanvas(world, "Front", 1);
    // Made first but on the canvas with the higher sorting order, so its place at the end of the
    // list shows that canvas order beats creation order.
    Image& a = ui::CreateImage(front.sceneObject(), "A", "", {10, 10});
    Image& b = ui::CreateImage(back.sceneObject(), "B", "", {10, 10});
    Image& c = ui::CreateImage(b.sceneObject(), "C", "", {10, 10});
    c.sceneObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    // C lies under B, so both groups apply to it: 0.5 x 0.5 = 0.25, while B itself gets 0.5.
    b.sceneObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    Image& ring = ui::CreateImage(back.sceneObject(), "Ring", "timer_ring", {100, 100});
    ring.type = ImageType::Filled;
    ring.fillMethod = FillMethod::Radial360;
    ring.fillAmount = 0.25f;
    Image& bar = ui::CreateImage(back.sceneObject(), "Bar", "timer_bar", {200, 20});
    bar.type = ImageType::Filled;
    bar.fillAmount = 0.5f;
    Image& hidden = ui::CreateImage(back.sceneObject(), "Hidden", "", {10, 10});
    hidden.color.a = 0;
    world.Step(1.f / 60.f);

    DrawList list;
    BuildDrawList(world, list);
    // B, C, the ring, the bar and A; the fully transparent image adds no item.
    ASSERT_EQ(list.items.size(), 5u);
    EXPECT_EQ(list.items[0].source, &b);
    EXPECT_FLOAT_EQ(list.items[0].color.a, 0.5f);
    EXPECT_EQ(list.items[1].source, &c);
    EXPECT_FLOAT_EQ(list.items[1].color.a, 0.25f);
    EXPECT_EQ(list.items[2].kind, DrawKind::Mesh);  // a quarter ring: one triangle per side crossed
    EXPECT_EQ(list.items[2].vertexCount, 6u);
    EXPECT_EQ(list.items[3].source, &bar);
    // The bar is 200 wide about its centre, so its left half runs from x = -100 to 0, and the
    // picture is cut to half its width rather than squeezed.
    EXPECT_FLOAT_EQ(list.items[3].corners[2].x, 0);  // the left half of the bar
    EXPECT_FLOAT_EQ(list.items[3].uv.width, 0.5f);
    EXPECT_EQ(list.items[4].source, &a);  // the front canvas last
}

}  // namespace
}  // namespace engine
