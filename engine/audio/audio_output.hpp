#pragma once
// Sound output behind a small interface: clips registered by name (from
// file data), played on sources, under one listener volume. The SDL front
// end installs an SDL_mixer output; without it a silent output keeps a log
// of what was played (for tests).
//
// AudioSource is the component the game plays through: Play() replaces what
// the source is playing, PlayOneShot() plays on top of it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/world.hpp"

namespace engine {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Registers a clip from the bytes of a sound file (WAV, OGG); false when
    // the data is not a sound.
    virtual bool LoadClip(const std::string& name, const std::vector<uint8_t>& fileData) = 0;
    // Registers a clip whose file data `make` gives when the clip is first
    // played: a clip that is never played costs nothing, and none costs
    // anything at start-up. The clip counts as there at once (HasClip). An
    // output that keeps no makers loads it now.
    using ClipMaker = std::function<std::vector<uint8_t>()>;
    virtual bool RegisterClip(const std::string& name, ClipMaker make) { return LoadClip(name, make()); }
    virtual bool HasClip(std::string_view name) const = 0;
    // Starts a clip; returns a voice id (0 when nothing plays).
    virtual int Play(std::string_view clip, float volume, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual void StopAll() = 0;
    virtual bool IsPlaying(int voice) const = 0;
    virtual void SetVoiceVolume(int voice, float volume) = 0;
    // The global listener volume, 0..1.
    virtual void SetListenerVolume(float volume) = 0;
    virtual float listenerVolume() const = 0;
};

// Plays nothing; remembers what it was asked to play.
class SilentAudioOutput final : public AudioOutput {
public:
    struct Played {
        std::string clip;
        float volume;
        bool loop;
    };
    bool LoadClip(const std::string& name, const std::vector<uint8_t>& fileData) override;
    // Keeps the name only: nothing is played, so nothing is made.
    bool RegisterClip(const std::string& name, ClipMaker make) override;
    bool HasClip(std::string_view name) const override;
    int Play(std::string_view clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void StopAll() override;
    bool IsPlaying(int voice) const override;
    void SetVoiceVolume(int voice, float volume) override;
    void SetListenerVolume(float volume) override;
    float listenerVolume() const override;
    std::vector<Played> played() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> clips_;
    std::vector<Played> played_;
    std::vector<int> looping_;
    int next_ = 1;
    float listener_ = 1;
};

namespace audio {
// The output in use (a silent one until another is installed).
AudioOutput& Output();
void SetOutput(std::shared_ptr<AudioOutput> output);
}  // namespace audio

class AudioSource : public Component {
public:
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool mute = false;

    void Play();
    void Stop();
    bool isPlaying() const;
    void PlayOneShot(std::string_view clipName, float volumeScale = 1);

protected:
    void OnDisable() override;

private:
    int voice_ = 0;
};

}  // namespace engine
