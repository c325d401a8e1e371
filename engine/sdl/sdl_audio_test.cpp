// SDL_mixer output on SDL's dummy audio driver: a registered clip is made
// and decoded on its first play only, once; one that is not a sound plays
// nothing and is dropped.
#include "engine/sdl/sdl_audio.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

namespace engine::sdl {
namespace {

// A short silent WAV (RIFF, PCM, 16-bit mono, 22050 Hz).
std::vector<uint8_t> SilentWav(int samples) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples) * 2;
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(22050 * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    out.resize(out.size() + dataBytes, 0);
    return out;
}

TEST(MixerAudioOutput, ARegisteredClipIsMadeOnItsFirstPlayOnly) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MixerAudioOutput output;
    if (!output.ok()) GTEST_SKIP() << "no audio device here: " << SDL_GetError();
    int made = 0, madeBad = 0;
    ASSERT_TRUE(output.RegisterClip("click", [&] {
        ++made;
        return SilentWav(2205);
    }));
    ASSERT_TRUE(output.RegisterClip("broken", [&] {
        ++madeBad;
        return std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
    }));
    EXPECT_TRUE(output.HasClip("click"));
    EXPECT_TRUE(output.HasClip("broken"));
    EXPECT_EQ(made, 0);  // registering makes nothing

    EXPECT_GT(output.Play("click", 1, false), 0);
    EXPECT_GT(output.Play("click", 0.5f, false), 0);
    EXPECT_EQ(made, 1);

    EXPECT_EQ(output.Play("broken", 1, false), 0);
    EXPECT_EQ(output.Play("broken", 1, false), 0);
    EXPECT_EQ(madeBad, 1);
    EXPECT_FALSE(output.HasClip("broken"));

    // Loading over a registered clip replaces it; the maker is not used.
    ASSERT_TRUE(output.RegisterClip("late", [&] {
        ADD_FAILURE() << "replaced before its first play";
        return SilentWav(10);
    }));
    ASSERT_TRUE(output.LoadClip("late", SilentWav(100)));
    EXPECT_GT(output.Play("late", 1, false), 0);
    output.StopAll();
}

}  // namespace
}  // namespace engine::sdl
