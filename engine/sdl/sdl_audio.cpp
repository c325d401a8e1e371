/*
 * Plays short sounds through SDL_mixer, whose library is loaded at run time, so a machine without
 * it only loses sound. Opening is tried once, and its result decides whether later calls do
 * anything. Clips wait as makers until their first play, then stay decoded. Each started sound
 * gets a voice number that is recorded against its mixer channel, and the later calls on that
 * voice look the channel up again. One mutex guards the clip tables, the channel table and the
 * listener volume.
 */
#include "engine/sdl/sdl_audio.hpp"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include "engine/util/shared_library.hpp"

namespace engine::sdl {

namespace {
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";
}  // namespace

// SDL_mixer's entry points, with the signatures of its header.
struct MixerApi {
#define OKEY_MIXER_ENTRIES(X) \
    X(Mix_Init)               \
    X(Mix_OpenAudio)          \
    X(Mix_CloseAudio)         \
    X(Mix_AllocateChannels)   \
    X(Mix_LoadWAV_RW)         \
    X(Mix_FreeChunk)          \
    X(Mix_PlayChannel)        \
    X(Mix_HaltChannel)        \
    X(Mix_Playing)            \
    X(Mix_Volume)             \
    X(Mix_MasterVolume)
// The header is used only for the type of each pointer, so nothing here links against SDL_mixer.
#define OKEY_MIXER_ENTRY(name) decltype(&::name) name = nullptr;
    OKEY_MIXER_ENTRIES(OKEY_MIXER_ENTRY)
#undef OKEY_MIXER_ENTRY
};

namespace {
// The library and its entry points, once per process; nullptr (logged)
// when it is not there.
const MixerApi* LoadMixer() {
    static const MixerApi* const api = []() -> const MixerApi* {
        // Static like the table below, so the library outlives this lambda and the resolved
        // pointers stay valid.
        static SharedLibrary lib(kMixerLibrary);
        if (!lib.loaded()) {
            spdlog::warn("no sound: {}", lib.error());
            return nullptr;
        }
        static MixerApi loaded;
        bool complete = true;
// A missing entry doesn't end the loop, so the log names every one that is absent.
#define OKEY_MIXER_RESOLVE(name)                                                 \
    if (!lib.Resolve(loaded.name, #name)) {                                      \
        spdlog::warn("no sound: {} has no {}", kMixerLibrary, #name);            \
        complete = false;                                                        \
    }
        OKEY_MIXER_ENTRIES(OKEY_MIXER_RESOLVE)
#undef OKEY_MIXER_RESOLVE
        return complete ? &loaded : nullptr;
    }();
    return api;
}
#undef OKEY_MIXER_ENTRIES

// Maps 0..1 to the mixer's 0..128 and clamps the rest: 0.5 gives 64, 2.0 gives 128.
int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)); }
}  // namespace

MixerAudioOutput::MixerAudioOutput() = default;

bool MixerAudioOutput::Open() {
    std::lock_guard lock(mutex_);
    if (opened_) return ok_;
    // Set before any step that can fail, so a failed opening is remembered and not tried again on
    // every call.
    opened_ = true;
    mix_ = LoadMixer();
    if (!mix_) return false;
    if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("no sound: {}", SDL_GetError());
        return false;
    }
    mix_->Mix_Init(MIX_INIT_OGG);
    // 1024 sample frames at 44100 Hz are about 23 ms of buffer.
    if (mix_->Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        spdlog::warn("no sound: {}", Mix_GetError());
        return false;
    }
    const int channels = mix_->Mix_AllocateChannels(16);
    // One entry per mixer channel, where 0 means that no voice owns it.
    channelVoice_.assign(static_cast<size_t>(std::max(0, channels)), 0);
    // Applies a listener volume that was set before the device was open.
    mix_->Mix_MasterVolume(MixVolume(listener_));
    ok_ = true;
    return true;
}

MixerAudioOutput::~MixerAudioOutput() {
    if (!ok_) return;
    mix_->Mix_HaltChannel(-1);
    for (auto& [_, c] : clips_) mix_->Mix_FreeChunk(c);
    mix_->Mix_CloseAudio();
}

// Needs mix_, so it is called only once ok_ is set. The mixer closes rw itself (the 1), and data
// need only live for this call.
Mix_Chunk* MixerAudioOutput::Decode(const std::string& name, const std::vector<uint8_t>& data) const {
    if (data.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    Mix_Chunk* chunk = rw ? mix_->Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) spdlog::warn("sound '{}' could not be read: {}", name, Mix_GetError());
    return chunk;
}

// Call with mutex_ held. Halts every channel, not just those playing this clip, so replacing a
// clip also cuts off other sounds.
void MixerAudioOutput::FreeClip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) {
        mix_->Mix_HaltChannel(-1);
        mix_->Mix_FreeChunk(it->second);
        clips_.erase(it);
    }
}

bool MixerAudioOutput::LoadClip(const std::string& name, const std::vector<uint8_t>& data) {
    if (data.empty() || (opened_ && !ok_)) return false;
    if (!ok_) return RegisterClip(name, [data] { return data; });  // decoded once the device is open
    // Decoded before the old clip is touched, so unreadable data leaves the old one in place.
    Mix_Chunk* chunk = Decode(name, data);
    if (!chunk) return false;
    std::lock_guard lock(mutex_);
    FreeClip(name);
    clips_[name] = chunk;
    makers_.erase(name);
    return true;
}

bool MixerAudioOutput::RegisterClip(const std::string& name, ClipMaker make) {
    if (!make || (opened_ && !ok_)) return false;
    std::lock_guard lock(mutex_);
    // Drops the decoded clip, because Play looks in clips_ first and would never reach the new
    // maker.
    if (ok_) FreeClip(name);
    makers_[name] = std::move(make);
    return true;
}

// Also true for a registered clip that hasn't been made yet and may still fail to decode.
bool MixerAudioOutput::HasClip(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return clips_.find(name) != clips_.end() || makers_.find(name) != makers_.end();
}

int MixerAudioOutput::Play(std::string_view clip, float volume, bool loop) {
    if (!opened_) Open();  // asked before the first frame was shown
    if (!ok_) return 0;
    std::lock_guard lock(mutex_);
    auto it = clips_.find(clip);
    if (it == clips_.end()) {
        // A registered clip is made on its first play; one that is not a
        // sound is dropped (and said once).
        auto m = makers_.find(clip);
        if (m == makers_.end()) return 0;
        // Copied because the erase below destroys the map's key.
        const std::string name = m->first;
        ClipMaker make = std::move(m->second);
        makers_.erase(m);
        // The maker runs with mutex_ held and is already out of the table, so a failure isn't
        // repeated on the next play.
        Mix_Chunk* chunk = Decode(name, make());
        if (!chunk) return 0;
        it = clips_.emplace(name, chunk).first;
    }
    // The first -1 picks a free channel, and the call returns a negative number when all are busy.
    // The loop count is -1 for endless, 0 for once.
    const int ch = mix_->Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (ch < 0 || static_cast<size_t>(ch) >= channelVoice_.size()) return 0;
    mix_->Mix_Volume(ch, MixVolume(volume));
    const int voice = nextVoice_++;
    // Overwrites the channel's previous voice, so an old number can't control the new sound.
    channelVoice_[static_cast<size_t>(ch)] = voice;
    return voice;
}

// Call with mutex_ held. Gives -1 once the voice was stopped or its channel was reused.
int MixerAudioOutput::ChannelOf(int voice) const {
    for (size_t i = 0; i < channelVoice_.size(); ++i)
        if (channelVoice_[i] == voice) return static_cast<int>(i);
    return -1;
}

void MixerAudioOutput::Stop(int voice) {
    if (!ok_) return;
    std::lock_guard lock(mutex_);
    const int ch = ChannelOf(voice);
    if (ch >= 0) {
        mix_->Mix_HaltChannel(ch);
        channelVoice_[static_cast<size_t>(ch)] = 0;
    }
}

void MixerAudioOutput::StopAll() {
    if (!ok_) return;
    std::lock_guard lock(mutex_);
    mix_->Mix_HaltChannel(-1);
    std::fill(channelVoice_.begin(), channelVoice_.end(), 0);
}

bool MixerAudioOutput::IsPlaying(int voice) const {
    if (!ok_) return false;
    std::lock_guard lock(mutex_);
    const int ch = ChannelOf(voice);
    // A sound that ends by itself keeps its entry in channelVoice_, so the mixer has to be asked
    // too.
    return ch >= 0 && mix_->Mix_Playing(ch);
}

void MixerAudioOutput::SetVoiceVolume(int voice, float volume) {
    if (!ok_) return;
    std::lock_guard lock(mutex_);
    const int ch = ChannelOf(voice);
    if (ch >= 0) mix_->Mix_Volume(ch, MixVolume(volume));
}

void MixerAudioOutput::SetListenerVolume(float volume) {
    std::lock_guard lock(mutex_);
    listener_ = std::clamp(volume, 0.f, 1.f);
    if (ok_) mix_->Mix_MasterVolume(MixVolume(listener_));
}

float MixerAudioOutput::listenerVolume() const {
    std::lock_guard lock(mutex_);
    return listener_;
}

}  // namespace engine::sdl
