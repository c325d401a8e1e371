#pragma once
// Text helpers of the social screens. Names and lines come from other
// players, so everything shown passes through ShownText: invalid UTF-8 is
// replaced and rich-text tags are shown as typed.

#include <cstddef>
#include <string>
#include <string_view>

namespace Chat {

// Replaces every byte that does not start a well-formed UTF-8 sequence
// (overlong forms, encoded surrogates and code points above U+10FFFF
// included) by U+FFFD; well-formed text comes back unchanged.
std::string SanitizeUtf8(std::string_view text);

// A player's name or line as a rich-text label shows it exactly as typed.
std::string ShownText(std::string_view text);

// A chat bubble grows with its line up to this many lines; the rest of a
// longer line is cut.
inline constexpr float kMaxChatLines = 12;

// Removes every character outside the Basic Multilingual Plane (those that
// take a surrogate pair in UTF-16, such as most emoji). Invalid bytes are
// replaced first.
std::string StripOutsideBmp(std::string_view text);

// Number of UTF-16 code units of the text (after replacing invalid bytes).
size_t Utf16Length(std::string_view text);

// The seat-bubble cut: a text of `limit` or more UTF-16 units becomes its
// longest prefix of whole characters within `limit` units followed by
// "..."; a shorter text stays whole. Never splits a character.
std::string CutForSeat(std::string_view text, size_t limit = 12);

// Lower-casing with the Turkish rules: "I" becomes "ı" and "İ" becomes "i";
// the other Latin capitals (ASCII, Latin-1, Latin Extended-A: Ç Ğ Ö Ş Ü Ä
// and the rest) take their small letter. Invalid bytes are replaced first.
std::string TurkishLower(std::string_view text);

// Lower-casing by the rules of the shown language: Turkish ones for
// Turkish, else the same except that "I" becomes "i".
std::string LanguageLower(std::string_view text, bool turkish);

// Whether `name` contains `key` under TurkishLower.
bool NameMatches(std::string_view name, std::string_view key);

}  // namespace Chat
