#pragma once
// Sound through SDL_mixer (engine/audio/audio_output.hpp).
//
// SDL_mixer is not linked: the output is made and installed at once (so
// clips can be registered with it), and Open() loads the library and opens
// the audio device later, after the first frame is on screen, or at the
// first Play before that. Clips registered or loaded before are kept as
// file data and decoded on their first play.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SDL2/SDL_mixer.h>

#include "engine/audio/audio_output.hpp"

namespace engine::sdl {

struct MixerApi;

class MixerAudioOutput final : public AudioOutput {
public:
    MixerAudioOutput();
    ~MixerAudioOutput() override;
    // Loads SDL_mixer and opens the audio device (once; later calls give the
    // first answer). False, logged, when there is no sound here.
    bool Open();
    // Opened and working.
    bool ok() const { return ok_; }

    bool LoadClip(const std::string& name, const std::vector<uint8_t>& fileData) override;
    // Made and decoded on the clip's first Play.
    bool RegisterClip(const std::string& name, ClipMaker make) override;
    bool HasClip(std::string_view name) const override;
    int Play(std::string_view clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void StopAll() override;
    bool IsPlaying(int voice) const override;
    void SetVoiceVolume(int voice, float volume) override;
    void SetListenerVolume(float volume) override;
    float listenerVolume() const override;

private:
    int ChannelOf(int voice) const;
    // Decodes a clip's file data; nullptr (logged) when it is not a sound.
    Mix_Chunk* Decode(const std::string& name, const std::vector<uint8_t>& data) const;
    void FreeClip(const std::string& name);
    bool opened_ = false, ok_ = false;
    const MixerApi* mix_ = nullptr;
    mutable std::mutex mutex_;
    std::map<std::string, Mix_Chunk*, std::less<>> clips_;
    std::map<std::string, ClipMaker, std::less<>> makers_;  // registered, not played yet
    std::vector<int> channelVoice_;  // voice id playing on each channel
    int nextVoice_ = 1;
    float listener_ = 1;
};

}  // namespace engine::sdl
