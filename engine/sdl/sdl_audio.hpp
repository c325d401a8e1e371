#pragma once
// Sound through SDL_mixer (engine/audio/audio_output.hpp).

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <SDL2/SDL_mixer.h>

#include "engine/audio/audio_output.hpp"

namespace engine::sdl {

class MixerAudioOutput final : public AudioOutput {
public:
    // Opens the audio device; ok() tells whether it worked.
    MixerAudioOutput();
    ~MixerAudioOutput() override;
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
    bool ok_ = false;
    mutable std::mutex mutex_;
    std::map<std::string, Mix_Chunk*, std::less<>> clips_;
    std::map<std::string, ClipMaker, std::less<>> makers_;  // registered, not played yet
    std::vector<int> channelVoice_;  // voice id playing on each channel
    int nextVoice_ = 1;
    float listener_ = 1;
};

}  // namespace engine::sdl
