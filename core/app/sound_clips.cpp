/*
 * Synthesises the sound effects from small tables of notes and packs them as WAV bytes.
 * SynthesizeClip picks the table for a name and Render mixes its notes into one buffer of doubles,
 * converted to 16-bit samples at the end. ToWav puts a header in front of those samples. No state
 * is kept between calls, and the noise generator starts from a fixed seed, so a name gives the
 * same samples again.
 */
#include "core/app/sound_clips.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Sound {

namespace {

// A note: frequency in Hz (0 = noise), start and length in seconds, level.
struct Note {
    double freq;
    double start;
    double length;
    double level;
    double decay = 8;   // exponential decay per second
    double slide = 0;   // frequency change per second (Hz/s)
};

ClipData Render(std::string_view name, std::initializer_list<Note> notes) {
    double end = 0;
    // The clip lasts until the latest note end, not the sum of lengths, since notes may overlap.
    // The button click of 0.035 s gives 771 + 1 samples.
    for (const auto& n : notes) end = std::max(end, n.start + n.length);
    const size_t count = static_cast<size_t>(end * kClipSampleRate) + 1;
    std::vector<double> mix(count, 0.0);
    // The noise state runs on across the notes of one clip, so successive bursts differ.
    uint32_t noise = 0x9e3779b9u;
    for (const auto& n : notes) {
        const size_t from = static_cast<size_t>(n.start * kClipSampleRate);
        const size_t len = static_cast<size_t>(n.length * kClipSampleRate);
        double phase = 0;
        for (size_t i = 0; i < len && from + i < count; ++i) {
            const double t = static_cast<double>(i) / kClipSampleRate;
            const double attack = std::min(1.0, t / 0.004);  // no click at the start
            // The last 10 ms fade linearly to zero, so the note does not end in a click: 5 ms
            // before the end the factor is 0.5.
            const double release = std::min(1.0, (n.length - t) / 0.01);
            const double env = attack * std::max(0.0, release) * std::exp(-n.decay * t) * n.level;
            double v;
            if (n.freq <= 0) {
                noise = noise * 1664525u + 1013904223u;
                // The upper 24 bits are scaled to the range from -1 up to just below 1; the low
                // bits of such a generator are the least random.
                v = (static_cast<double>(noise >> 8) / 8388608.0) - 1.0;
            } else {
                // Phase is summed step by step rather than computed as frequency times time, so a
                // sliding pitch stays continuous.
                phase += 2 * std::numbers::pi * (n.freq + n.slide * t) / kClipSampleRate;
                // A quarter-strength octave above the base tone makes it less plain than a pure
                // sine.
                v = std::sin(phase) + 0.25 * std::sin(2 * phase);
            }
            mix[from + i] += v * env;
        }
    }
    ClipData clip;
    clip.name = std::string(name);
    clip.samples.reserve(count);
    // Overlapping notes can add up beyond 1, so the mix is clamped before scaling; 30000 stays
    // inside the 16-bit limit of 32767.
    for (double v : mix) clip.samples.push_back(static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 30000));
    return clip;
}

}  // namespace

ClipData SynthesizeClip(std::string_view name) {
    if (name == kButtonClick) return Render(name, {{1800, 0, 0.035, 0.5, 60}});
    if (name == kLoginSuccess)
        return Render(name, {{523.25, 0, 0.18, 0.45, 5}, {659.25, 0.09, 0.18, 0.45, 5}, {783.99, 0.18, 0.35, 0.5, 4}});
    // The first tone slides from 220 Hz down by 200 Hz/s, reaching 150 Hz after 0.35 s, over a
    // steady 110 Hz tone.
    if (name == kPunish) return Render(name, {{220, 0, 0.35, 0.55, 4, -200}, {110, 0, 0.35, 0.3, 4}});
    if (name == kSit) return Render(name, {{0, 0, 0.05, 0.35, 50}, {330, 0, 0.12, 0.35, 20}});
    if (name == kMessageIncoming) return Render(name, {{880, 0, 0.1, 0.4, 15}, {1174.66, 0.08, 0.16, 0.4, 12}});
    if (name == kTileGroupThrow)
        return Render(name, {{0, 0, 0.05, 0.5, 60}, {0, 0.05, 0.05, 0.45, 60}, {0, 0.1, 0.06, 0.4, 55}});
    if (name == kJackpotWin)
        return Render(name, {{523.25, 0, 0.15, 0.4, 3},
                             {659.25, 0.12, 0.15, 0.4, 3},
                             {783.99, 0.24, 0.15, 0.4, 3},
                             {1046.5, 0.36, 0.6, 0.5, 2}});
    // Rises from 440 Hz to 710 Hz: 600 Hz/s over 0.45 s.
    if (name == kLevelUp) return Render(name, {{440, 0, 0.45, 0.45, 3, 600}});
    if (name == kRoundLost) return Render(name, {{392, 0, 0.25, 0.4, 4}, {311.13, 0.2, 0.45, 0.4, 3}});
    if (name == kSortTiles) return Render(name, {{0, 0, 0.03, 0.3, 80}, {0, 0.04, 0.03, 0.3, 80}, {0, 0.08, 0.03, 0.3, 80}});
    if (name == kPurchaseSuccess) return Render(name, {{987.77, 0, 0.12, 0.4, 8}, {1318.51, 0.1, 0.3, 0.45, 5}});
    if (name == kClaimBonus)
        return Render(name, {{1318.51, 0, 0.08, 0.35, 12}, {1567.98, 0.06, 0.08, 0.35, 12}, {2093, 0.12, 0.2, 0.35, 8}});
    if (name == kCloseDialog) return Render(name, {{600, 0, 0.09, 0.35, 20, -2500}});
    if (name == kTileThrow[0]) return Render(name, {{0, 0, 0.06, 0.6, 70}, {900, 0, 0.03, 0.2, 90}});
    if (name == kTileThrow[1]) return Render(name, {{0, 0, 0.06, 0.6, 65}, {1100, 0, 0.03, 0.2, 90}});
    if (name == kTileThrow[2]) return Render(name, {{0, 0, 0.07, 0.55, 60}, {750, 0, 0.03, 0.2, 90}});
    return ClipData{std::string(name), {}};
}

std::vector<uint8_t> ToWav(const ClipData& clip) {
    std::vector<uint8_t> out;
    out.reserve(44 + clip.samples.size() * 2);
    auto u32 = [&](uint32_t v) {
        // WAV fields are little-endian; shifting bytes out gives that order on a host of either
        // byte order.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8 leading bytes: the 44-byte header counts as 36.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kClipSampleRate);
    // Bytes per second: one channel of 2 bytes per sample, hence 44100.
    u32(kClipSampleRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (int16_t v : clip.samples) u16(static_cast<uint16_t>(v));
    return out;
}

std::vector<ClipData> SynthesizeClips() {
    std::vector<ClipData> out;
    for (std::string_view n : kClipNames) out.push_back(SynthesizeClip(n));
    return out;
}

}  // namespace Sound
