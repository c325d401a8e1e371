/*
 * Estimates text sizes when no real font is installed, holds the font services that are, and steps
 * through UTF-8. EstimatedFontMetrics adds up per-character widths, using the utf8 helpers to find
 * and decode each sequence. The installed metrics and rasterizer are process-wide state behind one
 * mutex; setting the metrics raises an atomic revision that is read without the lock.
 */
#include "engine/ui/font.hpp"

#include <atomic>
#include <mutex>

namespace engine {

namespace {
// Advance widths of DejaVu Sans for printable ASCII (32..126), in fractions
// of the font size.
constexpr float kAscii[95] = {
    0.318f, 0.401f, 0.460f, 0.838f, 0.636f, 0.950f, 0.780f, 0.275f, 0.390f, 0.390f,  // space ! " # $ % & ' ( )
    0.500f, 0.838f, 0.318f, 0.361f, 0.318f, 0.337f,                                  // * + , - . /
    0.636f, 0.636f, 0.636f, 0.636f, 0.636f, 0.636f, 0.636f, 0.636f, 0.636f, 0.636f,  // 0-9
    0.337f, 0.337f, 0.838f, 0.838f, 0.838f, 0.531f, 1.000f,                          // : ; < = > ? @
    0.684f, 0.686f, 0.698f, 0.770f, 0.632f, 0.575f, 0.775f, 0.752f, 0.295f, 0.295f,  // A-J
    0.656f, 0.557f, 0.863f, 0.748f, 0.787f, 0.603f, 0.787f, 0.695f, 0.635f, 0.611f,  // K-T
    0.732f, 0.684f, 0.989f, 0.685f, 0.611f, 0.685f,                                  // U-Z
    0.390f, 0.337f, 0.390f, 0.838f, 0.500f, 0.500f,                                  // [ \ ] ^ _ `
    0.613f, 0.635f, 0.550f, 0.635f, 0.615f, 0.352f, 0.635f, 0.634f, 0.278f, 0.278f,  // a-j
    0.579f, 0.278f, 0.974f, 0.634f, 0.612f, 0.635f, 0.635f, 0.411f, 0.521f, 0.392f,  // k-t
    0.634f, 0.592f, 0.818f, 0.592f, 0.592f, 0.525f,                                  // u-z
    0.636f, 0.337f, 0.636f, 0.838f,                                                  // { | } ~
};

float CharWidth(char32_t c) {
    if (c >= 32 && c <= 126) return kAscii[c - 32];
    // A tab counts as four spaces, 1.272 of the size; other control characters take no room.
    if (c == U'\t') return 4 * kAscii[0];
    if (c < 32) return 0;
    // Turkish and German letters and everything else: an average letter.
    return 0.62f;
}

std::mutex g_mutex;
std::shared_ptr<FontMetrics> g_metrics;
std::shared_ptr<TextRasterizer> g_rasterizer;
std::atomic<uint64_t> g_revision{1};
const EstimatedFontMetrics g_estimate;
}  // namespace

// Sums the widths at size 1 and scales once at the end, without kerning. "Hi" at size 20 gives
// (0.752 + 0.278) * 20 = 20.6, or about 22.25 in bold.
float EstimatedFontMetrics::Width(std::string_view s, float size, bool bold) const {
    float w = 0;
    for (size_t i = 0; i < s.size(); i += utf8::SequenceLength(s, i)) w += CharWidth(utf8::Decode(s, i));
    return w * size * (bold ? 1.08f : 1.f);
}

float EstimatedFontMetrics::LineHeight(float size, bool /*bold*/) const { return size * 1.17f; }
float EstimatedFontMetrics::Ascent(float size, bool /*bold*/) const { return size * 0.93f; }

namespace fonts {
// The reference does not keep the metrics alive and the lock ends on return, so fetch it anew
// rather than storing it across SetMetrics.
const FontMetrics& Metrics() {
    std::lock_guard lock(g_mutex);
    if (g_metrics) return *g_metrics;
    return g_estimate;
}
void SetMetrics(std::shared_ptr<FontMetrics> metrics) {
    std::lock_guard lock(g_mutex);
    g_metrics = std::move(metrics);
    // Raised for nullptr too, since going back to the estimate changes widths as well.
    ++g_revision;
}
bool HasRealMetrics() {
    std::lock_guard lock(g_mutex);
    return g_metrics != nullptr;
}
const TextRasterizer* Rasterizer() {
    std::lock_guard lock(g_mutex);
    return g_rasterizer.get();
}
void SetRasterizer(std::shared_ptr<TextRasterizer> rasterizer) {
    std::lock_guard lock(g_mutex);
    g_rasterizer = std::move(rasterizer);
}
uint64_t Revision() { return g_revision; }
}  // namespace fonts

namespace utf8 {
// Needs i < s.size(). The result is at least 1, so loops that step by it always move on.
size_t SequenceLength(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if (c >= 0xF0 && c < 0xF8)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    // A sequence cut off by the end of the text, or broken by a byte that is not a continuation
    // byte (10xxxxxx), counts as a single byte.
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

size_t CountCodepoints(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += SequenceLength(s, i)) ++n;
    return n;
}

std::string_view Prefix(std::string_view s, size_t count) {
    size_t i = 0;
    for (size_t n = 0; i < s.size() && n < count; ++n) i += SequenceLength(s, i);
    return s.substr(0, i);
}

char32_t Decode(std::string_view s, size_t i) {
    const size_t n = SequenceLength(s, i);
    const auto c = static_cast<unsigned char>(s[i]);
    if (n == 1) return c < 0x80 ? c : 0xFFFD;
    // Strips the length bits from the lead byte, then appends six bits per continuation byte. For
    // C3 A9, 0xC3 & 0x1F = 3 and (3 << 6) | 0x29 = 0xE9.
    char32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}
}  // namespace utf8

}  // namespace engine
