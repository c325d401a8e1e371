// The renderer's own pixel loops against SDL's software renderer: every
// copy, blend, tinted picture and fill gives SDL's pixels bit for bit, on
// both 32-bit targets, for rows of any width and pictures cut anywhere,
// with the four-pixel kernels and (where the machine has them) the
// eight-pixel ones.

#include "engine/sdl/software_blend.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace engine::sdl {
namespace {

using soft::Tint;

enum class Op { Copy, CopyTinted, Blend, BlendTinted, Fill, BlendFill };

const char* Name(Op op) {
    switch (op) {
        case Op::Copy: return "copy";
        case Op::CopyTinted: return "tinted copy";
        case Op::Blend: return "blend";
        case Op::BlendTinted: return "tinted blend";
        case Op::Fill: return "fill";
        case Op::BlendFill: return "blended fill";
    }
    return "?";
}

// A target picture drawn once by SDL's software renderer and once by the
// loops, from the same pixels.
struct Pictures {
    Pictures(int w, int h, uint32_t format) : w(w), h(h), format(format) {
        sdl = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        renderer = SDL_CreateSoftwareRenderer(sdl);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        source.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        target.resize(source.size());
        ours.resize(source.size());
    }
    ~Pictures() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(sdl);
    }
    void SetSource() { SDL_UpdateTexture(texture, nullptr, source.data(), w * 4); }

    // Draws `src` of the source at `dst` of the target (same size), both ways.
    void Draw(Op op, Tint t, SDL_Rect src, SDL_Rect dst) {
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(sdl->pixels) + y * sdl->pitch, &target[static_cast<size_t>(y * w)],
                        static_cast<size_t>(w) * 4);
        ours = target;
        if (op == Op::Fill || op == Op::BlendFill) {
            SDL_SetRenderDrawBlendMode(renderer, op == Op::Fill ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, t.r, t.g, t.b, t.a);
            SDL_RenderFillRect(renderer, &dst);
        } else {
            const bool blend = op == Op::Blend || op == Op::BlendTinted;
            SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(texture, t.r, t.g, t.b);
            SDL_SetTextureAlphaMod(texture, t.a);
            SDL_RenderCopy(renderer, texture, &src, &dst);
        }
        SDL_RenderFlush(renderer);
        auto* to = reinterpret_cast<uint8_t*>(ours.data()) + (dst.y * w + dst.x) * 4;
        const auto* from = reinterpret_cast<const uint8_t*>(source.data()) + (src.y * w + src.x) * 4;
        const int pitch = w * 4;
        switch (op) {
            case Op::Copy: soft::Copy(to, pitch, from, pitch, dst.w, dst.h); break;
            case Op::CopyTinted: soft::CopyTinted(to, pitch, from, pitch, dst.w, dst.h, t); break;
            case Op::Blend: soft::Blend(to, pitch, from, pitch, dst.w, dst.h); break;
            case Op::BlendTinted: soft::BlendTinted(to, pitch, from, pitch, dst.w, dst.h, t); break;
            case Op::Fill: soft::Fill(to, pitch, dst.w, dst.h, t); break;
            case Op::BlendFill: soft::BlendFill(to, pitch, dst.w, dst.h, t); break;
        }
    }

    // Pixels where the two differ (an XRGB target's spare byte aside), and
    // the first of them.
    int Differing(std::string& first) const {
        const uint32_t mask = format == SDL_PIXELFORMAT_ARGB8888 ? 0xffffffffu : 0x00ffffffu;
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t theirs = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(sdl->pixels) +
                                                                          y * sdl->pitch)[x];
                const uint32_t mine = ours[static_cast<size_t>(y * w + x)];
                if ((theirs & mask) == (mine & mask)) continue;
                if (n++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "at %d,%d SDL %08x, ours %08x, target %08x", x, y, theirs, mine,
                                  target[static_cast<size_t>(y * w + x)]);
                    first = text;
                }
            }
        return n;
    }

    int w, h;
    uint32_t format;
    SDL_Surface* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> source, target, ours;
};

class SoftwareBlendTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { soft::UseWideKernels(GetParam()); }
    void TearDown() override { soft::UseWideKernels(true); }
};

// Every colour byte over every target byte at every alpha: 256 sources of
// 256 alphas blended over targets of each of 256 values.
TEST_P(SoftwareBlendTest, ABlendIsSdlsForEveryColourAlphaAndTarget) {
    for (uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        Pictures p(256, 256, format);
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v)
                p.source[static_cast<size_t>(a * 256 + v)] = (uint32_t(a) << 24) | (uint32_t(v) << 16) |
                                                             (uint32_t(255 - v) << 8) | uint32_t(v ^ 0x5a);
        p.SetSource();
        for (int d = 0; d < 256; ++d) {
            std::fill(p.target.begin(), p.target.end(), uint32_t(d) * 0x01010101u);
            p.Draw(Op::Blend, Tint{}, {0, 0, 256, 256}, {0, 0, 256, 256});
            std::string first;
            ASSERT_EQ(p.Differing(first), 0) << "target " << d << ": " << first;
        }
    }
}

// Random pictures with runs of clear and opaque pixels, drawn cut to rows of
// many widths at odd places, with tints of every kind.
TEST_P(SoftwareBlendTest, EveryDrawIsSdlsForAnyWidthPlaceAndTint) {
    constexpr int kSize = 96;
    const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, kSize - 3};
    const Tint tints[] = {{},
                          {255, 255, 255, 128},
                          {255, 255, 255, 1},
                          {255, 255, 255, 0},
                          {200, 100, 50, 255},
                          {13, 100, 201, 255},
                          {255, 255, 254, 255},
                          {90, 255, 30, 77},
                          {0, 0, 0, 170},
                          {255, 0, 128, 254}};
    std::mt19937 random(7);
    for (uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        Pictures p(kSize, kSize, format);
        for (Op op : {Op::Copy, Op::CopyTinted, Op::Blend, Op::BlendTinted, Op::Fill, Op::BlendFill}) {
            for (const Tint& tint : tints) {
                // The loops' preconditions, as the renderer keeps them: a
                // tinted copy is opaque, a tinted blend is tinted, a plain
                // blend and copy are not, a fill without blending opaque.
                if ((op == Op::CopyTinted || op == Op::Fill) && tint.a != 255) continue;
                if (op == Op::BlendTinted && tint.none()) continue;
                if ((op == Op::Blend || op == Op::Copy) && !tint.none()) continue;
                for (int w : widths) {
                    SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + ", " + Name(op) + ", tint " +
                                 std::to_string(tint.r) + "," + std::to_string(tint.g) + "," + std::to_string(tint.b) +
                                 "," + std::to_string(tint.a) + ", width " + std::to_string(w));
                    for (size_t i = 0; i < p.source.size(); ++i) {
                        uint32_t v = random();
                        const int x = static_cast<int>(i % kSize), y = static_cast<int>(i / kSize);
                        const int run = (x / 8 + y) % 4;
                        if (run == 0) v &= 0x00ffffffu;
                        if (run == 1) v |= 0xff000000u;
                        p.source[i] = v;
                        p.target[i] = random();
                    }
                    p.SetSource();
                    const int h = 1 + static_cast<int>(random() % 20);
                    const SDL_Rect src{static_cast<int>(random() % static_cast<unsigned>(kSize - w + 1)),
                                       static_cast<int>(random() % static_cast<unsigned>(kSize - h + 1)), w, h};
                    const SDL_Rect dst{static_cast<int>(random() % static_cast<unsigned>(kSize - w + 1)),
                                       static_cast<int>(random() % static_cast<unsigned>(kSize - h + 1)), w, h};
                    p.Draw(op, tint, src, dst);
                    std::string first;
                    ASSERT_EQ(p.Differing(first), 0) << first;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SoftwareBlendTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Wide") : std::string("Narrow");
                         });

}  // namespace
}  // namespace engine::sdl
