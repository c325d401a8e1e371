#pragma once
// The client's short sound effects through one audio source: starting a
// sound cuts off the one playing. Muting is not done here: the sound switch
// ("AUDIO": 0 on, 1 off) sets the global listener volume.
//
// Lives on a persistent object made with the login scene; a second copy
// destroys its own object. The clips (sound_clips.hpp) are registered with
// the audio output by name at start-up and made when first played.

#include <string>
#include <vector>

#include "engine/audio/audio_output.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"

namespace Sound {

class SoundManager : public engine::Component {
public:
    static SoundManager* Instance() { return slot.Get(); }

    // The listener volume for a stored "AUDIO" value: 1 for 0 (on), 0 else.
    static void ApplyAudioSetting(int storedAudio);
    // Registers every clip with the audio output in use (once per output).
    static void LoadClips();

    engine::Handle<engine::AudioSource> audioSource;
    std::string buttonClickClip, loginSuccessClip, punishClip, sitClip, messageIncomingClip, tileGroupThrowClip,
        jackpotWinClip, levelUpClip, roundLostClip, sortTilesClip, purchaseSuccessClip, claimBonusClip,
        closeDialogClip;
    std::vector<std::string> tileThrowClips;

    void PlayButtonClickSound() { Play(buttonClickClip); }
    void PlayLoginSuccessSound() { Play(loginSuccessClip); }
    void PlayPunishSound() { Play(punishClip); }
    void PlaySitSound() { Play(sitClip); }
    void PlayIncomingMessageSound() { Play(messageIncomingClip); }
    // One of the throw clips, drawn uniformly; silent when there are none.
    void PlayTileThrowSound();
    void PlayGroupThrowSound() { Play(tileGroupThrowClip); }
    void PlayJackpotWinSound() { Play(jackpotWinClip); }
    void PlayLevelUpSound() { Play(levelUpClip); }
    void PlayRoundLostSound() { Play(roundLostClip); }
    void PlaySortTilesSound() { Play(sortTilesClip); }
    void PlayPurchaseSuccessSound() { Play(purchaseSuccessClip); }
    void PlayClaimBonusSound() { Play(claimBonusClip); }
    void PlayCloseDialogSound() { Play(closeDialogClip); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Play(const std::string& clip);
    static inline engine::SingletonSlot<SoundManager> slot;
    bool live_ = false;
};

}  // namespace Sound
