/*
 * Provides the silent output, the process-wide slot for the output in use, and the source
 * component that plays through that slot. A source looks the output up at each call and remembers
 * one voice id, with 0 for none.
 */
#include "engine/audio/audio_output.hpp"

#include <algorithm>

namespace engine {

bool SilentAudioOutput::LoadClip(const std::string& name, const std::vector<uint8_t>& data) {
    std::lock_guard lock(mutex_);
    if (data.empty()) return false;
    // Loading a known name again succeeds without a second entry.
    if (std::find(clips_.begin(), clips_.end(), name) == clips_.end()) clips_.push_back(name);
    return true;
}

bool SilentAudioOutput::RegisterClip(const std::string& name, ClipMaker make) {
    std::lock_guard lock(mutex_);
    if (!make) return false;
    if (std::find(clips_.begin(), clips_.end(), name) == clips_.end()) clips_.push_back(name);
    return true;
}

bool SilentAudioOutput::HasClip(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return std::find(clips_.begin(), clips_.end(), name) != clips_.end();
}

int SilentAudioOutput::Play(std::string_view clip, float volume, bool loop) {
    std::lock_guard lock(mutex_);
    // Every request is logged, also for a clip that was never registered.
    played_.push_back({std::string(clip), volume, loop});
    const int id = next_++;
    // Only loops count as playing afterwards; a clip that does not loop gets an id but has ended
    // at once.
    if (loop) looping_.push_back(id);
    return id;
}

void SilentAudioOutput::Stop(int voice) {
    std::lock_guard lock(mutex_);
    std::erase(looping_, voice);
}

void SilentAudioOutput::StopAll() {
    std::lock_guard lock(mutex_);
    // The log of played clips stays.
    looping_.clear();
}

bool SilentAudioOutput::IsPlaying(int voice) const {
    std::lock_guard lock(mutex_);
    return std::find(looping_.begin(), looping_.end(), voice) != looping_.end();
}

void SilentAudioOutput::SetVoiceVolume(int, float) {}

void SilentAudioOutput::SetListenerVolume(float v) {
    std::lock_guard lock(mutex_);
    listener_ = std::clamp(v, 0.f, 1.f);
}

float SilentAudioOutput::listenerVolume() const {
    std::lock_guard lock(mutex_);
    return listener_;
}

std::vector<SilentAudioOutput::Played> SilentAudioOutput::played() const {
    std::lock_guard lock(mutex_);
    return played_;
}

namespace audio {
namespace {
std::mutex g_mutex;
std::shared_ptr<AudioOutput>& Slot() {
    static std::shared_ptr<AudioOutput> output = std::make_shared<SilentAudioOutput>();
    return output;
}
}  // namespace

AudioOutput& Output() {
    std::lock_guard lock(g_mutex);
    return *Slot();
}

void SetOutput(std::shared_ptr<AudioOutput> output) {
    std::lock_guard lock(g_mutex);
    // Null installs a new silent output, so the slot is never empty and Output can always
    // dereference it.
    Slot() = output ? std::move(output) : std::make_shared<SilentAudioOutput>();
}
}  // namespace audio

void AudioSource::Play() {
    AudioOutput& out = audio::Output();
    if (voice_) out.Stop(voice_);
    // Cleared before the clip check, so a source with no clip ends up silent with no stale voice.
    voice_ = 0;
    if (clip.empty()) return;
    // Mute and volume are read only here: a muted loop runs at volume 0, and unmuting is heard
    // from the next Play.
    voice_ = out.Play(clip, mute ? 0.f : volume, loop);
}

void AudioSource::Stop() {
    if (voice_) audio::Output().Stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ != 0 && audio::Output().IsPlaying(voice_); }

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
    if (clipName.empty()) return;
    // The voice id is not kept, so Stop and disabling the source leave this sound running.
    audio::Output().Play(clipName, mute ? 0.f : volume * volumeScale, false);
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
