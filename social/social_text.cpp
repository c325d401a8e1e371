/*
 * Decodes UTF-8 by hand and builds the chat's text operations on that one decoder.
 * ForEachCodePoint walks the bytes, turns what DecodeStrict refuses into U+FFFD and passes each
 * character to a callback, which re-encodes it with Append, drops it, measures it or changes its
 * case. Since the public functions share this walk, they agree on what counts as one character.
 */
#include "social/social_text.hpp"

#include <cstdint>
#include <vector>

#include "engine/ui/rich_text.hpp"

namespace Chat {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one well-formed sequence at s[i]; returns its length, 0 when the
// byte does not start one.
size_t DecodeStrict(std::string_view s, size_t i, char32_t& cp) {
    // Example: 0xC3 0xA7 has a two-byte lead, which gives 3, and the next byte adds 0x27, so cp =
    // (3 << 6) | 0x27 = 0xE7, "ç". On a 0 result cp may hold a partial value and must not be used.
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before any byte past the end is read.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min catches overlong forms that the lead byte alone does not reveal: 0xE0 0x80 0x80 decodes
    // to 0, below 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Calls fn(codePoint) for every character, invalid bytes as U+FFFD.
template <class Fn>
void ForEachCodePoint(std::string_view s, Fn&& fn) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t len = DecodeStrict(s, i, cp);
        if (len == 0) {
            fn(kReplacement);
            // Moves on by one byte, so a refused three-byte sequence can give three replacements,
            // and a valid character right after a bad byte is still found.
            ++i;
        } else {
            // A callback ends the walk by returning false. This is honoured for decoded
            // characters; the result of the replacement call above is not looked at.
            if (!fn(cp)) return;
            i += len;
        }
    }
}

char32_t LowerTurkish(char32_t c, bool turkish = true) {
    // Both dotted and dotless capitals must be handled before the ranges: U+0130 is even, so the
    // Latin Extended-A rule would turn it into U+0131, "ı".
    if (c == U'I') return turkish ? U'ı' : U'i';
    if (c == U'İ') return U'i';
    if (c >= U'A' && c <= U'Z') return c + 32;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no small letter.
    if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) return c + 32;
    // In these two ranges capitals are even and the small letter follows: U+015E "Ş" becomes
    // U+015F. In the ranges of the next line the capitals are odd.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    // The small letter of U+0178 lies in Latin-1, outside the pair pattern.
    if (c == 0x178) return 0xFF;
    return c;
}

}  // namespace

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp) {
        Append(out, cp);
        return true;
    });
    return out;
}

// Sanitizes first, so the escaping works on well-formed text.
std::string ShownText(std::string_view text) { return engine::EscapeRichText(SanitizeUtf8(text)); }

std::string StripOutsideBmp(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp) {
        if (cp < 0x10000) Append(out, cp);
        return true;
    });
    return out;
}

size_t Utf16Length(std::string_view text) {
    size_t n = 0;
    ForEachCodePoint(text, [&](char32_t cp) {
        n += cp < 0x10000 ? 1 : 2;
        return true;
    });
    return n;
}

std::string CutForSeat(std::string_view text, size_t limit) {
    // Cutting the sanitized copy means replacements arrive as ordinary decoded characters, so the
    // stop below also works on them.
    const std::string clean = SanitizeUtf8(text);
    if (Utf16Length(clean) < limit) return clean;
    std::string out;
    size_t units = 0;
    ForEachCodePoint(clean, [&](char32_t cp) {
        const size_t w = cp < 0x10000 ? 1 : 2;
        // With limit 12 and 11 units taken, a two-unit character would reach 13, so the walk stops
        // before it.
        if (units + w > limit) return false;
        units += w;
        Append(out, cp);
        return true;
    });
    return out + "...";
}

std::string TurkishLower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp) {
        Append(out, LowerTurkish(cp));
        return true;
    });
    return out;
}

std::string LanguageLower(std::string_view text, bool turkish) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp) {
        Append(out, LowerTurkish(cp, turkish));
        return true;
    });
    return out;
}

bool NameMatches(std::string_view name, std::string_view key) {
    // Folding both sides makes the match ignore case. An empty key is found at position 0 and so
    // matches any name.
    return TurkishLower(name).find(TurkishLower(key)) != std::string::npos;
}

}  // namespace Chat
