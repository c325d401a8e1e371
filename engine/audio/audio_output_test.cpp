/*
 * Checks, against an output that records plays instead of sounding them, how one source's Play and
 * PlayOneShot calls show up in order, volume and loop flag, and that the shared output can be
 * swapped.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_output.hpp"
#include "engine/time/clock.hpp"

namespace engine {
namespace {

TEST(AudioSourceTest, PlayReplacesAndOneShotsPlayOnTop) {
    auto silent = std::make_shared<SilentAudioOutput>();
    audio::SetOutput(silent);
    World world{std::make_shared<ManualClock>()};
    auto& source = world.CreateObject("Sound").AddComponent<AudioSource>();
    source.clip = "music";
    source.loop = true;
    source.volume = 0.5f;
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    source.clip = "throw";
    source.loop = false;
    source.Play();  // the music stops
    EXPECT_FALSE(source.isPlaying());
    source.PlayOneShot("click", 0.5f);
    source.mute = true;
    source.PlayOneShot("click");
    const auto played = silent->played();
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[0].clip, "music");
    EXPECT_TRUE(played[0].loop);
    // Entry 2 is the one-shot: source volume 0.5 times its own 0.5 gives 0.25. The muted one is
    // still recorded, at volume 0.
    EXPECT_FLOAT_EQ(played[2].volume, 0.25f);
    EXPECT_FLOAT_EQ(played[3].volume, 0);
    audio::Output().SetListenerVolume(3);
    EXPECT_FLOAT_EQ(audio::Output().listenerVolume(), 1);
    audio::SetOutput(nullptr);  // back to a fresh silent output
    EXPECT_NE(&audio::Output(), silent.get());
}

}  // namespace
}  // namespace engine
