#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/sdl/sdl_app.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine {
namespace {

// Pixels are compared with some slack for rounding and blending.
::testing::AssertionResult Near(Color got, Color want, float slack = 0.03f) {
    if (std::abs(got.r - want.r) <= slack && std::abs(got.g - want.g) <= slack && std::abs(got.b - want.b) <= slack &&
        std::abs(got.a - want.a) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r * 255 << ", " << got.g * 255 << ", " << got.b * 255 << ", "
                                         << got.a * 255 << ") want (" << want.r * 255 << ", " << want.g * 255 << ", "
                                         << want.b * 255 << ", " << want.a * 255 << ")";
}

class ScreenshotTest : public ::testing::Test {
protected:
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
    SceneObject& root = canvas.sceneObject();
    // 480x270 pixels: a quarter of the reference, 4 canvas units a pixel.
    static constexpr int kW = 480, kH = 270;
    // The pixel of a canvas point (origin in the middle, y up).
    static Vec2 Px(float x, float y) { return {(x + 960) / 4, (540 - y) / 4}; }
    Color At(const PixelBuffer& p, float x, float y) {
        const Vec2 px = Px(x, y);
        return p.At(static_cast<int>(px.x), static_cast<int>(px.y));
    }
};

TEST_F(ScreenshotTest, RendersAKnownTreeOffscreen) {
    const Color felt = Color::FromRgba8(40, 120, 70);
    const Color blue = Color::FromRgba8(20, 60, 200);
    ui::CreateImage(root, "Background", "", {1920, 1080}, {0, 0}, felt);
    ui::CreateImage(root, "Blue", "", {400, 200}, {-500, 200}, blue);
    // A mask clips its child: only the part inside shows.
    Image& window = ui::CreateImage(root, "Window", "", {200, 200}, {400, 200}, Color::White());
    window.sceneObject().AddComponent<Mask>().showMaskGraphic = false;
    ui::CreateImage(window.sceneObject(), "Red", "", {600, 100}, {0, 0}, Color::Red());
    // Half-transparent black through a canvas group over the felt.
    Image& shade = ui::CreateImage(root, "Shade", "", {200, 200}, {0, -300}, Color::Black());
    shade.sceneObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    // A sprite and a label.
    ui::CreateButton(root, "Button", "OKEY", {400, 120}, "button_green", {500, -300});
    Label& title = ui::CreateLabel(root, "Title", "OKEY 101", 120, {900, 200}, {-400, -300}, Color::White());
    title.bold = true;
    // Drawn later, a second canvas covers everything.
    Canvas& top = ui::CreateCanvas(world, "Top", 5);
    ui::CreateImage(top.sceneObject(), "Corner", "", {80, 80}, {-920, -500}, Color::FromRgba8(250, 200, 0));
    world.Step(1.f / 60.f);

    PixelBuffer p;
    ASSERT_TRUE(sdl::RenderToPixels(world, kW, kH, p));
    ASSERT_EQ(p.width, kW);
    ASSERT_EQ(p.height, kH);
    EXPECT_TRUE(Near(At(p, 800, 400), felt));
    EXPECT_TRUE(Near(At(p, -500, 200), blue));
    EXPECT_TRUE(Near(At(p, -650, 260), blue));
    EXPECT_TRUE(Near(At(p, 400, 200), Color::Red()));
    EXPECT_TRUE(Near(At(p, 400, 280), felt));  // inside the mask, above the red bar: the mask graphic is hidden
    EXPECT_TRUE(Near(At(p, 560, 200), felt));  // the red bar outside the mask is cut off
    EXPECT_TRUE(Near(At(p, 0, -300), Lerp(felt, Color::Black(), 0.5f), 0.04f));
    EXPECT_TRUE(Near(At(p, -920, -500), Color::FromRgba8(250, 200, 0)));
    // The button is green in the middle of its lower half.
    const Color button = At(p, 650, -330);
    EXPECT_GT(button.g, button.r + 0.15f);
    EXPECT_GT(button.g, button.b + 0.15f);
    // The label drew white glyphs somewhere inside its box.
    int white = 0;
    for (float x = -840; x < 40; x += 4)
        for (float y = -380; y < -220; y += 4)
            if (Near(At(p, x, y), Color::White(), 0.1f)) ++white;
    EXPECT_GT(white, 40);
    // The world's screen is back to what it was.
    EXPECT_EQ(ScreenOf(world).width(), 1920);
}

TEST_F(ScreenshotTest, WritesAPngAndReadsPicturesBack) {
    ui::CreateImage(root, "Felt", "felt_table", {1920, 1080});
    const auto dir = std::filesystem::temp_directory_path() / ("okey_ui_shot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "shot.png";
    ASSERT_TRUE(sdl::RenderToPng(world, file.string(), 320, 180));
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(bytes[2], 'N');
    auto texture = LoadImage(bytes);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 320);
    EXPECT_EQ(texture->height, 180);
    // Felt is green.
    const uint8_t* mid = &texture->rgba[(90 * 320 + 160) * 4];
    EXPECT_GT(mid[1], mid[0]);
    EXPECT_EQ(LoadImage({1, 2, 3}), nullptr);
    // A picture too large to be a profile picture is refused.
    const auto wide = dir / "wide.png";
    ASSERT_TRUE(sdl::RenderToPng(world, wide.string(), 4100, 4));
    std::ifstream win(wide, std::ios::binary);
    std::vector<uint8_t> wideBytes((std::istreambuf_iterator<char>(win)), std::istreambuf_iterator<char>());
    EXPECT_EQ(LoadImage(wideBytes), nullptr);
    // A path that cannot be written is reported, not thrown.
    EXPECT_FALSE(sdl::RenderToPng(world, (dir / "no" / "such" / "dir.png").string(), 32, 18));
    EXPECT_FALSE(sdl::RenderToPng(world, (dir / "x.png").string(), 0, 18));
    std::filesystem::remove_all(dir);
}

TEST(SdlFontsTest, RealMetricsAreInstalledHeadless) {
    sdl::InstallFontsAndImages();
    ASSERT_TRUE(fonts::HasRealMetrics()) << "DejaVu Sans should be installed";
    const FontMetrics& m = fonts::Metrics();
    const float w = m.Width("Okey 101", 36, false);
    EXPECT_GT(w, 100);
    EXPECT_LT(w, 200);
    EXPECT_GT(m.Width("Okey 101", 36, true), w);
    EXPECT_NEAR(m.LineHeight(36, false), 36 * 1.16f, 3);
    EXPECT_FLOAT_EQ(m.Width("", 36, false), 0);
}

TEST(SdlWindowTest, LetterboxKeepsSixteenByNine) {
    struct Case {
        int w, h;
        sdl::Viewport want;
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},
        {1000, 1000, {0, 218, 1000, 563}},
        {2560, 1080, {320, 0, 1920, 1080}},
        {0, 0, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const sdl::Viewport v = sdl::LetterboxViewport(c.w, c.h);
        EXPECT_EQ(v.x, c.want.x);
        EXPECT_EQ(v.y, c.want.y);
        EXPECT_EQ(v.w, c.want.w);
        EXPECT_EQ(v.h, c.want.h);
    }
}

}  // namespace
}  // namespace engine
