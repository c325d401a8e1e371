// The canvas renderer on the software renderer: a frame drawn over the one
// before it (only what changed) is the frame drawn whole, pixel for pixel;
// looks are painted once, not at every size an animation passes through.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/sdl_app.hpp"
#include "engine/sdl/sdl_renderer.hpp"
#include "engine/sdl/sdl_text.hpp"
#include "engine/time/clock.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "engine/tween/ease.hpp"

namespace engine {
namespace {

// 640x360: a third of the reference, three canvas units a pixel.
constexpr int kW = 640, kH = 360;

// A software renderer on a picture of its own, which it draws into itself
// (or, `sdlOnly`, leaves every pixel to SDL's blitters).
struct Target {
    explicit Target(bool sdlOnly = false)
        : canvas(std::make_unique<sdl::CanvasRenderer>(
              renderer, sdl::InstallFonts(),
              sdlOnly ? sdl::CanvasRenderer::TargetSurface{}
                      : sdl::CanvasRenderer::TargetSurface([s = surface] { return s; }))) {}
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<sdl::CanvasRenderer> canvas;
    ~Target() {
        canvas.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Draw(World& world) { canvas->Render(world, SDL_Rect{0, 0, kW, kH}); }
};

int DifferingPixels(const SDL_Surface* a, const SDL_Surface* b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
        const auto* rb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
        for (int x = 0; x < a->w; ++x) n += ra[x] != rb[x];
    }
    return n;
}

// A table-like screen: tinted felt and light, a sliced panel, tiles, labels,
// a stretched picture, a masked strip, a turned tile and label, a radial
// timer and a second canvas over it all. Two renderers draw it every frame: `drawn`
// draws what changed, `whole` every pixel (and, when asked for, `sdlOnly`
// every pixel with SDL's blitters alone).
struct Screen {
    explicit Screen(bool withSdlOnly = false) {
        if (withSdlOnly) sdlOnly = std::make_unique<Target>(true);
        sdl::InstallFontsAndImages();
        ScreenOf(world).SetSize(kW, kH);
        Canvas& canvas = ui::CreateCanvas(world, "Canvas");
        root = &canvas.sceneObject();
        felt = &ui::CreateImage(*root, "Felt", "felt_table", {1920, 1080}, {0, 0}, Color::FromRgba8(60, 90, 200));
        ui::CreateImage(*root, "Light", "light", {1500, 760}, {0, 100}, Color::FromRgba8(13, 100, 201));
        panel = &ui::CreatePanel(*root, "Panel", "panel_dark", {900, 500}, {-300, 100});
        for (int i = 0; i < 6; ++i)
            tiles.push_back(&ui::CreateImage(panel->sceneObject(), "Tile" + std::to_string(i), "tile_empty", {98, 132},
                                             {-300.f + 120.f * static_cast<float>(i), 0}));
        label = &ui::CreateLabel(*root, "Label", "Oyuncu 1: 250.000", 40, {600, 60}, {300, -300},
                                 Color::FromRgba8(255, 214, 92));
        picture = &ui::CreateRawImage(*root, "Picture", {300, 300}, {600, 250});
        auto texture = Texture::Create(40, 40);
        for (size_t i = 0; i < texture->rgba.size(); i += 4) {
            texture->rgba[i] = static_cast<uint8_t>(i * 7);
            texture->rgba[i + 1] = 120;
            texture->rgba[i + 2] = static_cast<uint8_t>(i / 40);
            texture->rgba[i + 3] = 255;
        }
        picture->texture = texture;
        Image& window = ui::CreateImage(*root, "Window", "", {400, 120}, {-300, -300}, Color::White());
        window.sceneObject().AddComponent<Mask>().showMaskGraphic = false;
        mask = &window.rectTransform();
        ui::CreateImage(window.sceneObject(), "Strip", "button_green", {700, 100});
        turned = &ui::CreateImage(*root, "Turned", "tile_empty", {98, 132}, {700, -250});
        turned->sceneObject().SetLocalEulerAngles({0, 0, 30});
        turnedLabel = &ui::CreateLabel(*root, "TurnedLabel", "Sıra sende", 50, {400, 80}, {-700, -100});
        turnedLabel->sceneObject().SetLocalEulerAngles({0, 0, -25});
        timer = &ui::CreateImage(*root, "Timer", "spinner", {120, 120}, {100, -250});
        timer->type = ImageType::Filled;
        timer->fillMethod = FillMethod::Radial360;
        timer->fillAmount = 0.6f;
        Canvas& top = ui::CreateCanvas(world, "Top", 5);
        topCanvas = &top.sceneObject();
        ui::CreateImage(*topCanvas, "Corner", "panel", {200, 100}, {-800, 450});
        // The first frame tints while it draws; the second makes the tinted
        // looks, and both renderers have them.
        Frame();
        Frame();
    }

    // One frame of the world, drawn by both renderers.
    void Frame() {
        world.Step(1.f / 60.f);
        whole.canvas->Invalidate();
        whole.Draw(world);
        drawn.Draw(world);
        if (sdlOnly) {
            sdlOnly->canvas->Invalidate();
            sdlOnly->Draw(world);
        }
    }
    int Differing() const { return DifferingPixels(drawn.surface, whole.surface); }

    World world{std::make_shared<ManualClock>()};
    Target drawn, whole;
    std::unique_ptr<Target> sdlOnly;
    SceneObject* root = nullptr;
    SceneObject* topCanvas = nullptr;
    Image* felt = nullptr;
    Image* panel = nullptr;
    std::vector<Image*> tiles;
    Label* label = nullptr;
    RawImage* picture = nullptr;
    RectTransform* mask = nullptr;
    Image* turned = nullptr;
    Label* turnedLabel = nullptr;
    Image* timer = nullptr;
};

TEST(DrawingTest, AFrameDrawnOverTheOneBeforeIsTheFrameDrawnWhole) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> change;
        bool local;  // a small part of the picture is drawn again
    };
    const Case cases[] = {
        {"a tile moves", [](Screen& s) { s.tiles[2]->rectTransform().SetAnchoredPosition({-60, 40}); }, true},
        {"a tile changes colour", [](Screen& s) { s.tiles[1]->color = Color::FromRgba8(255, 200, 200); }, true},
        {"a tile is hidden", [](Screen& s) { s.tiles[3]->sceneObject().SetActive(false); }, true},
        {"a tile is added among the others",
         [](Screen& s) {
             auto& extra = ui::CreateImage(s.panel->sceneObject(), "Extra", "tile_false_okey", {98, 132}, {-240, 60});
             extra.sceneObject().SetSiblingIndex(2);
         },
         true},
        {"a tile comes to the front", [](Screen& s) { s.tiles[0]->sceneObject().SetAsLastSibling(); }, true},
        {"a label's text changes", [](Screen& s) { s.label->text = "Oyuncu 1: 1.250.000"; }, true},
        {"a picture's pixels change",
         [](Screen& s) {
             s.picture->texture->rgba[0] = 255;
             ++s.picture->texture->version;
         },
         true},
        {"a mask moves", [](Screen& s) { s.mask->SetAnchoredPosition({-250, -280}); }, true},
        {"a turned tile turns", [](Screen& s) { s.turned->sceneObject().SetLocalEulerAngles({0, 0, 35}); }, true},
        {"a turned label turns", [](Screen& s) { s.turnedLabel->sceneObject().SetLocalEulerAngles({0, 0, 40}); }, true},
        {"a timer runs down", [](Screen& s) { s.timer->fillAmount = 0.55f; }, true},
        {"a tile moves over the stretched picture",
         [](Screen& s) { s.tiles[5]->rectTransform().SetAnchoredPosition({800, 0}); }, true},
        {"a panel fades", [](Screen& s) { s.panel->sceneObject().AddComponent<CanvasGroup>().alpha = 0.5f; }, false},
        {"the felt changes colour", [](Screen& s) { s.felt->color = Color::FromRgba8(200, 60, 60); }, false},
        {"the top canvas goes", [](Screen& s) { s.topCanvas->SetActive(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        ASSERT_EQ(s.Differing(), 0);
        c.change(s);
        // The changed frame, then frames in which its looks settle.
        for (int i = 0; i < 12; ++i) {
            s.Frame();
            ASSERT_EQ(s.Differing(), 0) << "frame " << i;
            if (i == 0 && c.local) {
                EXPECT_FALSE(s.drawn.canvas->lastFrame().whole);
                EXPECT_LT(s.drawn.canvas->lastFrame().pixels, kW * kH / 4);
            }
        }
        // Nothing changes: nothing is drawn.
        EXPECT_EQ(s.drawn.canvas->lastFrame().pixels, 0);
    }
}

TEST(DrawingTest, TheRenderersOwnLoopsDrawWhatSdlsBlittersDraw) {
    // The first frames tint while drawing; then the tinted looks; a fade
    // tints while drawing again; a plain colour is filled and blended.
    Screen s(true);
    ASSERT_EQ(DifferingPixels(s.whole.surface, s.sdlOnly->surface), 0);
    auto& group = s.panel->sceneObject().AddComponent<CanvasGroup>();
    Image& shade = ui::CreateImage(*s.root, "Shade", "", {1920, 400}, {0, -200}, Color::FromRgba8(0, 0, 0, 170));
    Image& block = ui::CreateImage(*s.root, "Block", "", {301, 97}, {-500, 300}, Color::FromRgba8(30, 160, 90));
    for (int i = 0; i < 12; ++i) {
        group.alpha = 1.f - 0.07f * static_cast<float>(i);
        if (i == 6) s.felt->color = Color::FromRgba8(200, 60, 60);
        if (i == 8) block.color = Color::FromRgba8(30, 160, 90, 128);
        shade.rectTransform().SetAnchoredPosition({static_cast<float>(i * 7), -200});
        s.Frame();
        ASSERT_EQ(DifferingPixels(s.whole.surface, s.sdlOnly->surface), 0) << "frame " << i;
    }
}

// A picture drawn without blending (here a plain opaque colour) covers
// what lies under it: that is left out where it is hidden, whole or in
// part. Outside the cover the frame is the one drawn without the cover;
// inside it, the one drawn without what lies under it.
TEST(DrawingTest, WhatAnOpaquePictureCoversIsLeftOutAndTheRestDrawn) {
    sdl::InstallFontsAndImages();
    World world{std::make_shared<ManualClock>()};
    ScreenOf(world).SetSize(kW, kH);
    SceneObject& root = ui::CreateCanvas(world, "Canvas").sceneObject();
    SceneObject& under = ui::CreateRect(root, "Under", {1920, 1080});
    ui::CreateImage(under, "Felt", "felt_table", {1920, 1080});
    ui::CreateImage(under, "Light", "light", {1500, 760}, {300, 100}, Color::FromRgba8(13, 100, 201));
    ui::CreatePanel(under, "Panel", "panel_dark", {900, 500}, {-500, 200});
    for (int i = 0; i < 8; ++i)
        ui::CreateImage(under, "Tile" + std::to_string(i), "tile_empty", {98, 132},
                        {-420.f + 120.f * static_cast<float>(i), 20.f * static_cast<float>(i % 3)});
    // 600x300 units at the middle: pixels 220..420 across, 130..230 down.
    Image& cover = ui::CreateImage(root, "Cover", "", {600, 300}, {0, 0}, Color::FromRgba8(40, 50, 60));
    ui::CreateImage(root, "Over", "tile_empty", {98, 132}, {270, 100});
    world.Step(1.f / 60.f);
    const SDL_Rect hidden{220, 130, 200, 100};

    auto picture = [&world](Target& t) {
        t.Draw(world);
        return t.surface;
    };
    Target full, withoutCover, withoutUnder;
    picture(full);
    EXPECT_LT(full.canvas->lastFrame().drawn, full.canvas->lastFrame().calls) << "the tiles under it were drawn";
    cover.sceneObject().SetActive(false);
    picture(withoutCover);
    cover.sceneObject().SetActive(true);
    under.SetActive(false);
    picture(withoutUnder);

    auto at = [](const SDL_Surface* s, int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
    };
    int outside = 0, inside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // A pixel of margin either side of the cover's edge.
            const bool in = x > hidden.x && x < hidden.x + hidden.w - 1 && y > hidden.y && y < hidden.y + hidden.h - 1;
            const bool out = x < hidden.x - 1 || x > hidden.x + hidden.w || y < hidden.y - 1 || y > hidden.y + hidden.h;
            if (in) inside += at(full.surface, x, y) != at(withoutUnder.surface, x, y);
            if (out) outside += at(full.surface, x, y) != at(withoutCover.surface, x, y);
        }
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST(DrawingTest, InvalidateDrawsEveryPixel) {
    Screen s;
    s.Frame();
    EXPECT_EQ(s.drawn.canvas->lastFrame().pixels, 0);
    s.drawn.canvas->Invalidate();
    s.Frame();
    EXPECT_TRUE(s.drawn.canvas->lastFrame().whole);
    EXPECT_EQ(s.drawn.canvas->lastFrame().pixels, kW * kH);
    EXPECT_EQ(s.Differing(), 0);
}

TEST(DrawingTest, ADialogGrowingInIsPaintedAtAFewSizesThenAtItsOwn) {
    Screen s;
    Canvas& dialogs = ui::CreateCanvas(s.world, "Dialogs", 10);
    Image& dialog = ui::CreatePanel(dialogs.sceneObject(), "Dialog", "dialog_bg", {1200, 700});
    ui::CreateLabel(dialog.sceneObject(), "Title", "Puan Tablosu", 60, {800, 100}, {0, 250});
    ui::CreateImage(dialog.sceneObject(), "Tile", "tile_1_5", {98, 132});
    dialog.sceneObject().SetLocalScale({0.01f, 0.01f, 1});
    tween::Scale(dialog.sceneObject(), 1.f, 0.5f).SetEase(Ease::OutBack);
    const uint64_t before = s.drawn.canvas->Painted();
    for (int frame = 0; frame < 45; ++frame) {
        s.Frame();
        ASSERT_EQ(s.Differing(), 0) << "frame " << frame;
    }
    // Thirty frames of growth (with the overshoot) for three pictures: a few
    // sizes each, and their own size once the dialog stands still.
    const uint64_t painted = s.drawn.canvas->Painted() - before;
    EXPECT_GE(painted, 3u);
    EXPECT_LE(painted, 3u * 6u) << "painted at every size it passed through";
    // Standing still, it shows its exact looks: the picture of a renderer
    // that never saw it grow.
    Target fresh;
    fresh.Draw(s.world);
    fresh.canvas->Invalidate();
    fresh.Draw(s.world);
    EXPECT_EQ(DifferingPixels(s.drawn.surface, fresh.surface), 0);
}

TEST(DrawingTest, AHeldTintIsPaintedOnceAndAFadePaintsNothing) {
    Screen s;
    // The tinted felt, light and label were painted in the first frame and
    // tinted from those pixels in the second; later frames paint nothing.
    const uint64_t settled = s.drawn.canvas->Painted();
    s.Frame();
    EXPECT_EQ(s.drawn.canvas->Painted(), settled);
    // A fade changes the tint every frame: the looks are tinted while drawn.
    auto& group = s.panel->sceneObject().AddComponent<CanvasGroup>();
    for (int i = 0; i < 20; ++i) {
        group.alpha = 1.f - 0.04f * static_cast<float>(i);
        s.Frame();
        ASSERT_EQ(s.Differing(), 0) << "frame " << i;
    }
    EXPECT_EQ(s.drawn.canvas->Painted(), settled);
}

TEST(DrawingTest, AGrowingLabelIsDrawnFromAFewTextPictures) {
    Screen s;
    Label& big = ui::CreateLabel(*s.root, "Big", "KAZANDIN", 80, {800, 120}, {0, 300}, Color::White());
    big.sceneObject().SetLocalScale({0.2f, 0.2f, 1});
    s.Frame();
    tween::Scale(big.sceneObject(), 1.f, 0.5f);
    const uint64_t before = s.drawn.canvas->Painted();
    for (int i = 0; i < 45; ++i) {
        s.Frame();
        ASSERT_EQ(s.Differing(), 0) << "frame " << i;
    }
    // Its sizes at a quarter, a half and all of its scale, then its own.
    EXPECT_LE(s.drawn.canvas->Painted() - before, 4u);
}

}  // namespace
}  // namespace engine
