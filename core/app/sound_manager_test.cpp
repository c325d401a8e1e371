/*
 * Tests the sound manager through a silent audio output that logs what was played, and the
 * synthesised clips directly. The fixture installs the output, adds the manager to a world and
 * steps one frame. Tests then call the play operations and compare the names in the log, so they
 * need no audio device. The last test needs no manager and checks clip lengths and WAV headers.
 */
#include "core/app/sound_manager.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "core/app/sound_clips.hpp"

namespace Sound {
namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        output_ = std::make_shared<engine::SilentAudioOutput>();
        // The output must be in place before the manager is added, because its Awake registers the
        // clips with the output in use.
        engine::audio::SetOutput(output_);
        auto& o = world_.CreateObject("SoundManager");
        sound_ = &o.AddComponent<SoundManager>();
        // The first frame runs Start, which gives the manager its audio source.
        world_.Step(0.016f);
    }
    // The output is global, so it is taken out again to keep one test's log from reaching the
    // next.
    ~SoundManagerTest() override { engine::audio::SetOutput(nullptr); }
    engine::World world_;
    std::shared_ptr<engine::SilentAudioOutput> output_;
    SoundManager* sound_ = nullptr;
};

TEST_F(SoundManagerTest, EveryOperationPlaysItsOwnClip) {
    struct Case {
        std::function<void(SoundManager&)> play;
        std::string_view clip;
    } cases[] = {
        {[](SoundManager& s) { s.PlayButtonClickSound(); }, kButtonClick},
        {[](SoundManager& s) { s.PlayLoginSuccessSound(); }, kLoginSuccess},
        {[](SoundManager& s) { s.PlayPunishSound(); }, kPunish},
        {[](SoundManager& s) { s.PlaySitSound(); }, kSit},
        {[](SoundManager& s) { s.PlayIncomingMessageSound(); }, kMessageIncoming},
        {[](SoundManager& s) { s.PlayGroupThrowSound(); }, kTileGroupThrow},
        {[](SoundManager& s) { s.PlayJackpotWinSound(); }, kJackpotWin},
        {[](SoundManager& s) { s.PlayLevelUpSound(); }, kLevelUp},
        {[](SoundManager& s) { s.PlayRoundLostSound(); }, kRoundLost},
        {[](SoundManager& s) { s.PlaySortTilesSound(); }, kSortTiles},
        {[](SoundManager& s) { s.PlayPurchaseSuccessSound(); }, kPurchaseSuccess},
        {[](SoundManager& s) { s.PlayClaimBonusSound(); }, kClaimBonus},
        {[](SoundManager& s) { s.PlayCloseDialogSound(); }, kCloseDialog},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(output_->HasClip(c.clip)) << c.clip;
        c.play(*sound_);
        ASSERT_FALSE(output_->played().empty());
        // Only the newest log entry is compared, since entries of earlier cases stay in the log.
        EXPECT_EQ(output_->played().back().clip, c.clip);
    }
}

TEST_F(SoundManagerTest, ANewSoundCutsOffTheOnePlaying) {
    sound_->PlayLevelUpSound();
    sound_->PlayJackpotWinSound();  // the same frame: only the second is heard
    ASSERT_TRUE(sound_->audioSource);
    // The single source now names the second clip, while the log below still shows both in order.
    EXPECT_EQ(sound_->audioSource->clip, kJackpotWin);
    const auto played = output_->played();
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[played.size() - 2].clip, kLevelUp);
    EXPECT_EQ(played.back().clip, kJackpotWin);
}

TEST_F(SoundManagerTest, TileThrowPicksOneOfItsClipsOrStaysSilent) {
    for (int i = 0; i < 20; ++i) sound_->PlayTileThrowSound();
    // With start position 0, rfind can match only at the beginning, so this is a prefix test; the
    // draw is random, so no particular clip is expected.
    for (const auto& p : output_->played()) EXPECT_EQ(p.clip.rfind("tile_throw_", 0), 0u) << p.clip;
    const size_t before = output_->played().size();
    sound_->tileThrowClips.clear();
    sound_->PlayTileThrowSound();
    // With no clips left the call returns before drawing an index, so nothing is logged.
    EXPECT_EQ(output_->played().size(), before);
}

TEST_F(SoundManagerTest, AudioSettingSetsTheListenerVolume) {
    SoundManager::ApplyAudioSetting(1);
    EXPECT_EQ(output_->listenerVolume(), 0.f);
    sound_->PlayButtonClickSound();  // still runs, silently
    // Muting changes only the listener volume, so the play still appears in the log.
    EXPECT_EQ(output_->played().back().clip, kButtonClick);
    SoundManager::ApplyAudioSetting(0);
    EXPECT_EQ(output_->listenerVolume(), 1.f);
}

TEST_F(SoundManagerTest, SecondManagerDestroysItself) {
    auto& other = world_.CreateObject("SoundManager2");
    other.AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), sound_);
    EXPECT_TRUE(other.IsDestroyed());
}

TEST(SoundClips, EveryClipIsAShortValidWav) {
    for (const auto& clip : SynthesizeClips()) {
        ASSERT_FALSE(clip.samples.empty()) << clip.name;
        // The longest clip, the jackpot, ends at 0.36 + 0.6 = 0.96 s, about half the limit of
        // 44100 samples.
        EXPECT_LT(clip.samples.size(), static_cast<size_t>(kClipSampleRate * 2)) << clip.name;  // under 2 s
        const auto wav = ToWav(clip);
        // A 44-byte header, then 2 bytes per sample.
        ASSERT_EQ(wav.size(), 44 + clip.samples.size() * 2);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    }
    EXPECT_TRUE(SynthesizeClip("no such sound").samples.empty());
}

}  // namespace
}  // namespace Sound
