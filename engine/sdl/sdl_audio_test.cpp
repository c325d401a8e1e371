// SDL_mixer output on SDL's dummy audio driver: clips given before the
// device opens are kept; a registered clip is made and decoded on its first
// play only, once; one that is not a sound plays nothing and is dropped.
#include "engine/sdl/sdl_audio.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

namespace engine::sdl {
namespace {

// A silent WAV of 1000 samples (RIFF, PCM, 16-bit mono, 22050 Hz).
std::vector<uint8_t> SilentWav() {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0xf4, 0x07, 0, 0, 'W', 'A', 'V', 'E',  // 36 + 2000 bytes
                                'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,              // PCM, mono
                                0x22, 0x56, 0, 0, 0x44, 0xac, 0, 0, 2, 0, 16, 0,          // 22050 Hz, 16 bits
                                'd', 'a', 't', 'a', 0xd0, 0x07, 0, 0};                    // 2000 bytes
    out.resize(out.size() + 2000, 0);
    return out;
}

TEST(MixerAudioOutput, ARegisteredClipIsMadeOnItsFirstPlayOnly) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MixerAudioOutput output;
    // Before the device opens, clips are kept as they come.
    ASSERT_TRUE(output.LoadClip("early", SilentWav()));
    EXPECT_TRUE(output.HasClip("early"));
    output.SetListenerVolume(0.5f);
    if (!output.Open()) GTEST_SKIP() << "no audio device here: " << SDL_GetError();
    EXPECT_TRUE(output.Open());  // once
    EXPECT_EQ(output.listenerVolume(), 0.5f);
    EXPECT_GT(output.Play("early", 1, false), 0);
    int made = 0, madeBad = 0;
    ASSERT_TRUE(output.RegisterClip("click", [&] {
        ++made;
        return SilentWav();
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
        return SilentWav();
    }));
    ASSERT_TRUE(output.LoadClip("late", SilentWav()));
    EXPECT_GT(output.Play("late", 1, false), 0);
    output.StopAll();
}

}  // namespace
}  // namespace engine::sdl
