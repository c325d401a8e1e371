#include "core/app/sound_manager.hpp"

#include <spdlog/spdlog.h>

#include "core/app/sound_clips.hpp"
#include "engine/util/random.hpp"

namespace Sound {

void SoundManager::ApplyAudioSetting(int storedAudio) {
    engine::audio::Output().SetListenerVolume(storedAudio != 0 ? 0.f : 1.f);
}

void SoundManager::LoadClips() {
    auto& output = engine::audio::Output();
    // Each clip is made when it is first played: start-up synthesises none.
    for (std::string_view name : kClipNames) {
        const std::string n(name);
        if (output.HasClip(n)) continue;
        if (!output.RegisterClip(n, [n] { return ToWav(SynthesizeClip(n)); }))
            spdlog::warn("sound {} could not be loaded", n);
    }
}

void SoundManager::Awake() {
    if (!slot.Claim(*this)) return;  // a second manager: its object is on its way out
    live_ = true;
    LoadClips();
    // The clips the scene assigns, by name.
    buttonClickClip = kButtonClick;
    loginSuccessClip = kLoginSuccess;
    punishClip = kPunish;
    sitClip = kSit;
    messageIncomingClip = kMessageIncoming;
    tileGroupThrowClip = kTileGroupThrow;
    jackpotWinClip = kJackpotWin;
    levelUpClip = kLevelUp;
    roundLostClip = kRoundLost;
    sortTilesClip = kSortTiles;
    purchaseSuccessClip = kPurchaseSuccess;
    claimBonusClip = kClaimBonus;
    closeDialogClip = kCloseDialog;
    tileThrowClips.assign(std::begin(kTileThrow), std::end(kTileThrow));
}

void SoundManager::Start() {
    if (!live_) return;
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) source = &sceneObject().AddComponent<engine::AudioSource>();
    audioSource = source->HandleAs<engine::AudioSource>();
}

void SoundManager::OnDestroy() {
    if (live_) slot.Release(*this);
}

void SoundManager::Play(const std::string& clip) {
    if (!live_) return;
    if (!audioSource) Start();  // asked before the first frame: take the source now
    engine::AudioSource* source = audioSource.Get();
    if (!source || clip.empty()) return;
    source->clip = clip;
    source->Play();  // from the start; whatever played stops
}

void SoundManager::PlayTileThrowSound() {
    if (tileThrowClips.empty()) return;
    Play(tileThrowClips[static_cast<size_t>(engine::Random::Shared().Range(0, static_cast<int>(tileThrowClips.size())))]);
}

}  // namespace Sound
