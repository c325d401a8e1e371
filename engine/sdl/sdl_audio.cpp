#include "engine/sdl/sdl_audio.hpp"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

namespace engine::sdl {

MixerAudioOutput::MixerAudioOutput() {
    if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("no sound: {}", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        spdlog::warn("no sound: {}", Mix_GetError());
        return;
    }
    const int channels = Mix_AllocateChannels(16);
    channelVoice_.assign(static_cast<size_t>(std::max(0, channels)), 0);
    ok_ = true;
}

MixerAudioOutput::~MixerAudioOutput() {
    if (!ok_) return;
    Mix_HaltChannel(-1);
    for (auto& [_, c] : clips_) Mix_FreeChunk(c);
    Mix_CloseAudio();
}

Mix_Chunk* MixerAudioOutput::Decode(const std::string& name, const std::vector<uint8_t>& data) const {
    if (data.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) spdlog::warn("sound '{}' could not be read: {}", name, Mix_GetError());
    return chunk;
}

bool MixerAudioOutput::LoadClip(const std::string& name, const std::vector<uint8_t>& data) {
    if (!ok_ || data.empty()) return false;
    Mix_Chunk* chunk = Decode(name, data);
    if (!chunk) return false;
    std::lock_guard lock(mutex_);
    if (auto it = clips_.find(name); it != clips_.end()) {
        Mix_HaltChannel(-1);
        Mix_FreeChunk(it->second);
    }
    clips_[name] = chunk;
    makers_.erase(name);
    return true;
}

bool MixerAudioOutput::RegisterClip(const std::string& name, ClipMaker make) {
    if (!ok_ || !make) return false;
    std::lock_guard lock(mutex_);
    if (auto it = clips_.find(name); it != clips_.end()) {
        Mix_HaltChannel(-1);
        Mix_FreeChunk(it->second);
        clips_.erase(it);
    }
    makers_[name] = std::move(make);
    return true;
}

bool MixerAudioOutput::HasClip(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return clips_.find(name) != clips_.end() || makers_.find(name) != makers_.end();
}

int MixerAudioOutput::Play(std::string_view clip, float volume, bool loop) {
    if (!ok_) return 0;
    std::lock_guard lock(mutex_);
    auto it = clips_.find(clip);
    if (it == clips_.end()) {
        // A registered clip is made on its first play; one that is not a
        // sound is dropped (and said once).
        auto m = makers_.find(clip);
        if (m == makers_.end()) return 0;
        const std::string name = m->first;
        ClipMaker make = std::move(m->second);
        makers_.erase(m);
        Mix_Chunk* chunk = Decode(name, make());
        if (!chunk) return 0;
        it = clips_.emplace(name, chunk).first;
    }
    const int ch = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (ch < 0 || static_cast<size_t>(ch) >= channelVoice_.size()) return 0;
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    const int voice = nextVoice_++;
    channelVoice_[static_cast<size_t>(ch)] = voice;
    return voice;
}

int MixerAudioOutput::ChannelOf(int voice) const {
    for (size_t i = 0; i < channelVoice_.size(); ++i)
        if (channelVoice_[i] == voice) return static_cast<int>(i);
    return -1;
}

void MixerAudioOutput::Stop(int voice) {
    std::lock_guard lock(mutex_);
    const int ch = ChannelOf(voice);
    if (ch >= 0) {
        Mix_HaltChannel(ch);
        channelVoice_[static_cast<size_t>(ch)] = 0;
    }
}

void MixerAudioOutput::StopAll() {
    if (!ok_) return;
    std::lock_guard lock(mutex_);
    Mix_HaltChannel(-1);
    std::fill(channelVoice_.begin(), channelVoice_.end(), 0);
}

bool MixerAudioOutput::IsPlaying(int voice) const {
    std::lock_guard lock(mutex_);
    const int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch);
}

void MixerAudioOutput::SetVoiceVolume(int voice, float volume) {
    std::lock_guard lock(mutex_);
    const int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

void MixerAudioOutput::SetListenerVolume(float volume) {
    std::lock_guard lock(mutex_);
    listener_ = std::clamp(volume, 0.f, 1.f);
    if (ok_) Mix_MasterVolume(static_cast<int>(std::lround(listener_ * MIX_MAX_VOLUME)));
}

float MixerAudioOutput::listenerVolume() const {
    std::lock_guard lock(mutex_);
    return listener_;
}

}  // namespace engine::sdl
