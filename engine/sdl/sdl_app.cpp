/*
 * Connects a World to SDL, both in a window and off screen. The window loop turns SDL events into
 * input pushes, steps the world by the measured time, draws the canvases into a 16:9 viewport and
 * paces itself by vsync or a delay. The off-screen path lets a software renderer draw into a
 * surface, which is then copied out as pixels or saved as PNG. Both install the fonts and the
 * picture decoder for the whole process first. Canvas renderers must be gone before the SDL
 * renderer they draw with is destroyed, which is why they sit in inner scopes.
 */
#include "engine/sdl/sdl_app.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <spdlog/spdlog.h>

#include "engine/input/input_system.hpp"
#include "engine/io/browser.hpp"
#include "engine/scene/display_settings.hpp"
#include "engine/sdl/sdl_audio.hpp"
#include "engine/sdl/sdl_renderer.hpp"
#include "engine/sdl/sdl_text.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/layout.hpp"
#include "engine/util/shared_library.hpp"

namespace engine::sdl {

namespace {
// SDL_image is loaded when the first picture is decoded or written, not
// linked: the login screen needs none.
struct ImageApi {
    // The types are taken from the SDL_image header, so the pointers keep matching its
    // declarations. They are null until Images() has resolved them.
    decltype(&::IMG_Init) Init = nullptr;
    decltype(&::IMG_Load_RW) Load_RW = nullptr;
    decltype(&::IMG_SavePNG) SavePNG = nullptr;
};
// The exact name handed to the dynamic loader, with the ABI number of the library, so that a
// library with another ABI is not picked up.
constexpr const char* kImageLibrary = "libSDL2_image-2.0.so.0";

// Once per process; nullptr (logged) when it is not there.
const ImageApi* Images() {
    // The initialiser of a static local runs once, even with several threads, and its result is
    // kept. A failure is kept too: later calls return nullptr at once, without another attempt or
    // another warning.
    static const ImageApi* const api = []() -> const ImageApi* {
        // Static as well, because the resolved pointers are valid only while the library stays
        // loaded.
        static SharedLibrary lib(kImageLibrary);
        static ImageApi loaded;
        if (!lib.loaded() || !lib.Resolve(loaded.Init, "IMG_Init") || !lib.Resolve(loaded.Load_RW, "IMG_Load_RW") ||
            !lib.Resolve(loaded.SavePNG, "IMG_SavePNG")) {
            spdlog::warn("pictures cannot be read or written: {}",
                         lib.loaded() ? "SDL_image lacks an entry point" : lib.error());
            return nullptr;
        }
        const int flags = IMG_INIT_PNG | IMG_INIT_JPG;
        // IMG_Init returns the set of formats that are ready. With PNG alone the result is 2
        // instead of the full 3, so a warning is logged, but the functions are still returned and
        // PNG keeps working. IMG_GetError is a macro for SDL_GetError, so it needs no entry point
        // from the library.
        if ((loaded.Init(flags) & flags) != flags) spdlog::warn("picture decoding is limited: {}", IMG_GetError());
        return &loaded;
    }();
    return api;
}

// Pictures come from the network (profile pictures, campaign images): a
// file or a picture too large to be one of those is refused, not decoded.
constexpr size_t kMaxPictureBytes = 16u * 1024u * 1024u;
// Together with four bytes per pixel this bounds the pixels of one texture to 4096 * 4096 * 4
// bytes, or 64 MiB.
constexpr int kMaxPictureSide = 4096;

// Turns encoded bytes into a texture of tightly packed RGBA rows. It keeps no state, and each
// failure is reported as nullptr, so callers need to handle one case only.
class SdlImageDecoder final : public ImageDecoder {
public:
    std::shared_ptr<Texture> Decode(const uint8_t* data, size_t size) const override {
        // The size check also makes the cast to int below lossless, as 16 MiB is far below the int
        // range.
        if (!data || size == 0 || size > kMaxPictureBytes) return nullptr;
        const ImageApi* img = Images();
        if (!img) return nullptr;
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (!rw) return nullptr;
        // The 1 makes SDL_image close the stream whether loading works or not, so rw must not be
        // closed or used after this call.
        SDL_Surface* s = img->Load_RW(rw, 1);
        if (!s) return nullptr;
        if (s->w <= 0 || s->h <= 0 || s->w > kMaxPictureSide || s->h > kMaxPictureSide) {
            spdlog::warn("picture of {}x{} refused (at most {} on a side)", s->w, s->h, kMaxPictureSide);
            SDL_FreeSurface(s);
            return nullptr;
        }
        // RGBA32 means the bytes R, G, B, A in memory order on any machine, which is what the
        // texture stores. The source may have any format, palettes included.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) return nullptr;
        auto t = Texture::Create(rgba->w, rgba->h);
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y) {
            // A surface row can be longer than its pixels, so rows are found through the pitch,
            // while the texture has no padding. With a width of 10, row 3 starts at byte 120 of
            // the texture, whatever the pitch is.
            const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
            std::copy(row, row + rgba->w * 4, t->rgba.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        return t;
    }
};

// Window pixels to the game's screen point (origin lower left, y up).
Vec2 ToScreen(SDL_Window* window, SDL_Renderer* renderer, const Viewport& vp, int x, int y) {
    // The starting values of 1 keep the ratios usable when a query fails, and the max calls below
    // rule out a division by zero.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // Mouse positions come in window units, but the viewport is in output pixels, and these differ
    // on high-density displays. In a 1280x720 window with 2560x1440 output, x = 640 becomes 1280.
    const float px = static_cast<float>(x) * static_cast<float>(ow) / static_cast<float>(std::max(1, ww));
    const float py = static_cast<float>(y) * static_cast<float>(oh) / static_cast<float>(std::max(1, wh));
    const float sx = std::clamp(px - static_cast<float>(vp.x), 0.f, static_cast<float>(vp.w));
    // The y axis is flipped by measuring from the viewport's lower edge: with that output and a
    // full viewport, y = 180 becomes 360 and then 1440 - 360 = 1080. Points on the black bars are
    // clamped to the nearest edge, so a drag that leaves the picture still gives a valid point.
    const float sy = std::clamp(static_cast<float>(vp.y + vp.h) - py, 0.f, static_cast<float>(vp.h));
    return {sx, sy};
}

// On success the caller owns outSurface and has to free it; on failure it is null. Nothing is
// stepped here: the world is drawn in its present state.
bool RenderOffscreen(World& world, int width, int height, SDL_Surface*& outSurface) {
    outSurface = nullptr;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        spdlog::error("picture size {}x{} is not allowed", width, height);
        return false;
    }
    InstallFontsAndImages();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        spdlog::error("picture surface could not be made: {}", SDL_GetError());
        return false;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        spdlog::error("software renderer could not start: {}", SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    // The layout depends on the screen size, so the world is given the picture's size for this one
    // drawing and gets its own size back below. Without that a running window would go on with the
    // wrong layout.
    Screen& screen = world.Service<Screen>();
    const int oldW = screen.width(), oldH = screen.height();
    screen.SetSize(width, height);
    {
        // The block ends the canvas renderer's life before SDL_DestroyRenderer, which also
        // destroys the textures made with that renderer.
        CanvasRenderer canvas(renderer, InstallFonts(), [surface] { return surface; });
        canvas.Render(world, SDL_Rect{0, 0, width, height});
        // SDL may queue drawing commands; presenting carries them out, so that the surface holds
        // the finished picture before it is handed on.
        SDL_RenderPresent(renderer);
    }
    // A software renderer does not own its target, so the surface survives this call.
    SDL_DestroyRenderer(renderer);
    if (oldW != width || oldH != height) screen.SetSize(oldW, oldH);
    outSurface = surface;
    return true;
}
}  // namespace

// Finds the largest centred 16:9 area. A 2000x900 output is too wide (18000 > 14400), so the width
// becomes 1600 with bars of 200 on both sides. A 1600x1000 output gets a height of 900 with bars
// of 50 above and below. Sizes of zero or less are raised to 1, so the result for an empty window
// is 1x1 and never negative.
Viewport LetterboxViewport(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    // Multiplying crosswise compares w / h with 16 / 9 without rounding. An exact 16:9 size takes
    // the lower path and fills the output.
    if (static_cast<long>(w) * 9 > static_cast<long>(h) * 16) {
        const int vw = static_cast<int>(std::lround(static_cast<double>(h) * 16.0 / 9.0));
        return {(w - vw) / 2, 0, vw, h};
    }
    const int vh = static_cast<int>(std::lround(static_cast<double>(w) * 9.0 / 16.0));
    return {0, (h - vh) / 2, w, vh};
}

// Cheap to call again, and a later call does not replace a decoder that was set by someone else in
// between.
void InstallFontsAndImages() {
    static bool done = false;
    if (done) return;
    done = true;
    InstallFonts();
    SetImageDecoder(std::make_shared<SdlImageDecoder>());
}

void InstallBrowser() {
    browser::SetOpener([](std::string_view url) {
        // A string_view need not end in a null character, but SDL expects a C string.
        const std::string text(url);
        // SDL hands the address to the desktop's opener (xdg-open) as one
        // argument of a new process, never through a shell.
        if (SDL_OpenURL(text.c_str()) == 0) return true;
        spdlog::warn("the desktop's browser could not be started: {}", SDL_GetError());
        return false;
    });
}

// Leaves out untouched when it returns false. The picture is converted because the off-screen
// surface is ARGB8888, while the buffer holds R, G, B, A bytes.
bool RenderToPixels(World& world, int width, int height, PixelBuffer& out) {
    SDL_Surface* surface = nullptr;
    if (!RenderOffscreen(world, width, height, surface)) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return false;
    // Must come before the copy, which writes into existing elements and does not grow the buffer.
    out.Resize(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        std::copy(row, row + rgba->w * 4, out.rgba.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool RenderToPng(World& world, const std::string& path, int width, int height) {
    SDL_Surface* surface = nullptr;
    if (!RenderOffscreen(world, width, height, surface)) return false;
    const ImageApi* img = Images();
    // A missing SDL_image library counts as a failed write: SavePNG is not called and the result
    // is false. The surface is freed on both paths.
    const bool ok = img && img->SavePNG(surface, path.c_str()) == 0;
    if (!ok) spdlog::error("picture could not be written to '{}': {}", path, IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

// Saves pixels that have already been made, such as those from RenderToPixels, without drawing
// anything. The buffer may be larger than needed but not smaller; the product is computed in
// size_t so that large sides do not overflow an int.
bool WritePng(const PixelBuffer& picture, const std::string& path) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() < static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4)
        return false;
    // The surface only borrows the pixels: nothing is copied, and freeing it leaves the buffer
    // alone. Dropping const is acceptable because saving only reads them. The row length of width
    // * 4 relies on the rows being packed.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.rgba.data()), picture.width,
                                                              picture.height, 32, picture.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    const ImageApi* img = Images();
    const bool ok = img && img->SavePNG(surface, path.c_str()) == 0;
    if (!ok) spdlog::error("picture could not be written to '{}': {}", path, IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

// Blocks until the window closes, the world asks to quit or the frame limit is reached, then
// returns 0. It returns 1 when the video system, the window or the renderer cannot be made, after
// undoing the SDL steps that had succeeded.
int RunWindow(World& world, const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        spdlog::error("no window: {}", SDL_GetError());
        return 1;
    }
    InstallFontsAndImages();
    std::shared_ptr<MixerAudioOutput> sound;
    if (options.audio) {
        // Installed now, so that the scenes register their clips with it;
        // SDL_mixer and the audio device come once the first frame is up.
        sound = std::make_shared<MixerAudioOutput>();
        audio::SetOutput(sound);
    }

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(320, options.width), std::max(180, options.height), flags);
    if (!window) {
        spdlog::error("no window: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    SDL_SetWindowMinimumSize(window, 320, 180);
    SDL_Renderer* renderer = nullptr;
    if (!options.softwareRenderer)
        renderer = SDL_CreateRenderer(window, -1,
                                      SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    // Reached when software drawing was asked for and also when no accelerated renderer could be
    // made, so a machine without a usable graphics driver still gets a window.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        spdlog::error("no renderer: {}", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    {
        // A software renderer draws into the window's surface.
        SDL_RendererInfo info{};
        const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // The surface is handed over as a function because SDL replaces a window's surface when
        // the window is resized; a stored pointer would then be stale.
        CanvasRenderer canvas(renderer, InstallFonts(),
                              software ? CanvasRenderer::TargetSurface([window] { return SDL_GetWindowSurface(window); })
                                       : CanvasRenderer::TargetSurface{});
        InputSystem& input = world.Service<InputSystem>();
        Screen& screen = world.Service<Screen>();
        // SDL sends SDL_TEXTINPUT events only while text input is on.
        SDL_StartTextInput();

        using clock = std::chrono::steady_clock;
        auto last = clock::now();
        bool presentVsync = options.vsync, screenAwake = false;
        bool minimised = false;
        bool running = true;
        int frames = 0;
        Viewport vp{0, 0, 1, 1};
        // Keeps vp, which drawing and pointer conversion share, and the world's screen size in
        // step with the output. SetSize is called only for a real change.
        auto refreshViewport = [&] {
            int ow = 1, oh = 1;
            SDL_GetRendererOutputSize(renderer, &ow, &oh);
            vp = LetterboxViewport(ow, oh);
            if (screen.width() != vp.w || screen.height() != vp.h) screen.SetSize(vp.w, vp.h);
        };
        refreshViewport();

        while (running) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                    // Only sets a flag: the rest of the queue is still read, and the world is told
                    // once afterwards.
                    case SDL_QUIT: running = false; break;
                    case SDL_WINDOWEVENT:
                        // Shown, exposed, resized, restored: the window's pixels
                        // may be gone, so the next frame draws all of them (the
                        // pointer entering or leaving, focus or a move keep them).
                        switch (e.window.event) {
                            case SDL_WINDOWEVENT_SHOWN:
                            case SDL_WINDOWEVENT_EXPOSED:
                            case SDL_WINDOWEVENT_RESIZED:
                            case SDL_WINDOWEVENT_SIZE_CHANGED:
                            case SDL_WINDOWEVENT_RESTORED:
                            case SDL_WINDOWEVENT_MAXIMIZED: canvas.Invalidate(); break;
                            default: break;
                        }
                        // SDL sends SIZE_CHANGED for each change of size, whether made by the user
                        // or by the program, and RESIZED only in addition, so one of them is
                        // enough here.
                        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) refreshViewport();
                        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
                            minimised = true;
                            world.SetApplicationPaused(true);
                        }
                        // SDL may report a return from the minimised state with more than one of
                        // these events. The flag lets only the first one resume the world, so
                        // pause and resume calls stay in pairs.
                        if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                             e.window.event == SDL_WINDOWEVENT_MAXIMIZED) &&
                            minimised) {
                            minimised = false;
                            world.SetApplicationPaused(false);
                            refreshViewport();
                        }
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                        if (e.button.button == SDL_BUTTON_LEFT)
                            input.PushPointerDown(ToScreen(window, renderer, vp, e.button.x, e.button.y));
                        break;
                    case SDL_MOUSEBUTTONUP:
                        if (e.button.button == SDL_BUTTON_LEFT)
                            input.PushPointerUp(ToScreen(window, renderer, vp, e.button.x, e.button.y));
                        break;
                    case SDL_MOUSEMOTION:
                        input.PushPointerMove(ToScreen(window, renderer, vp, e.motion.x, e.motion.y));
                        break;
                    case SDL_MOUSEWHEEL: {
                        int mx = 0, my = 0;
                        // The pointer position is asked for separately, in the same window units
                        // as the motion events, so that the scroll goes to whatever lies under the
                        // pointer.
                        SDL_GetMouseState(&mx, &my);
                        input.PushScroll(ToScreen(window, renderer, vp, mx, my),
                                         {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
                        break;
                    }
                    // Typed characters arrive here after keyboard layout and input method have
                    // been applied. The key events below therefore handle only keys that yield no
                    // text, and pasting.
                    case SDL_TEXTINPUT: input.PushText(e.text.text); break;
                    case SDL_KEYDOWN:
                        switch (e.key.keysym.sym) {
                            case SDLK_ESCAPE: input.PushKey(KeyCode::Escape); break;
                            case SDLK_AC_BACK: input.PushBackKey(); break;
                            case SDLK_BACKSPACE: input.PushKey(KeyCode::Backspace); break;
                            case SDLK_DELETE: input.PushKey(KeyCode::Delete); break;
                            case SDLK_RETURN:
                            case SDLK_KP_ENTER: input.PushKey(KeyCode::Return); break;
                            case SDLK_TAB: input.PushKey(KeyCode::Tab); break;
                            case SDLK_v:
                                if (e.key.keysym.mod & KMOD_CTRL) {
                                    if (char* clip = SDL_GetClipboardText()) {
                                        // The text goes the same way as typed characters. SDL
                                        // allocates the copy, so it has to be released with
                                        // SDL_free, after the push has read it.
                                        input.PushText(clip);
                                        SDL_free(clip);
                                    }
                                }
                                break;
                            default: break;
                        }
                        break;
                    default: break;
                }
            }
            // Leaves before the step, so no further frame runs after the quit hooks.
            if (!running) {
                world.Quit();
                break;
            }

            const auto now = clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            // After a stall, such as a dragged window or a suspended machine, the game goes on by
            // at most 0.1 s instead of jumping: a gap of 3 s counts as 0.1.
            dt = std::clamp(dt, 0.f, 0.1f);
            world.Step(dt);
            // Sees the state that is about to be drawn, and a quit requested here is noticed by
            // the next line.
            if (options.afterStep) options.afterStep(world);
            if (world.quitRequested()) break;

            // A minimised window is still stepped but not drawn.
            if (!minimised) {
                canvas.Render(world, SDL_Rect{vp.x, vp.y, vp.w, vp.h});
                SDL_RenderPresent(renderer);
            }
            ++frames;
            // A negative limit means no limit. The count is raised first, so a limit of 0 still
            // runs one frame.
            if (options.maxFrames >= 0 && frames >= options.maxFrames) break;
            // Tried once only, and after the limit check, so a run of a single frame never opens
            // the audio device.
            if (frames == 1 && sound && !sound->Open()) {
                audio::SetOutput(nullptr);  // no sound here: the silent output
                sound.reset();
            }

            // The display settings the scenes asked for: vertical sync, the
            // screen saver, the frame-rate target.
            const auto& display = world.Service<DisplaySettings>();
            // The option sets the upper bound: a scene can switch vsync off but cannot force it
            // on. The last value is remembered so that SDL is called only when it changes.
            const bool vsync = options.vsync && display.vSyncCount > 0;
            if (vsync != presentVsync) {
                SDL_RenderSetVSync(renderer, vsync ? 1 : 0);
                presentVsync = vsync;
            }
            if (display.screenNeverSleeps != screenAwake) {
                screenAwake = display.screenNeverSleeps;
                if (screenAwake) SDL_DisableScreenSaver(); else SDL_EnableScreenSaver();
            }
            // Frame pacing when vsync does not do it (or while minimised).
            const float target = minimised ? 0.1f : display.FrameSeconds(options.maxFps);
            const float spent = std::chrono::duration<float>(clock::now() - now).count();
            // Waits out the rest of the frame, counted from the start of the step: with a target
            // of 0.0167 s and 0.005 s spent this is 11 ms, rounded down. A software renderer is
            // paced here even with vsync wanted. While minimised the target of 0.1 s gives about
            // ten steps per second.
            if (target > spent && (minimised || !vsync || options.softwareRenderer))
                SDL_Delay(static_cast<Uint32>((target - spent) * 1000.f));
        }
        SDL_StopTextInput();
    }
    // The canvas renderer has gone with the block above, and the renderer goes before the window
    // it belongs to.
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    if (sound) {
        // The audio system's reference is dropped first, so that no later call reaches this
        // output, and then our own.
        audio::SetOutput(nullptr);
        sound.reset();
    }
    // Ends only the subsystems started here; SDL counts their users, so other parts of the process
    // that started them keep theirs.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
}

}  // namespace engine::sdl
