#pragma once
// The "language" text resource and how one language is read out of it.
// No engine here: LocalizationManager hands over the resource text it loaded
// and keeps the map this returns, so the reading can be checked on its own.

#include <string>
#include <string_view>
#include <unordered_map>

namespace Localization {

// Language codes; also the values stored under the "LANGUAGE" setting, where
// 0 means not chosen yet.
enum class Lang { tr = 1, en = 2, de = 3 };

using TextMap = std::unordered_map<std::string, std::string>;

struct ParseResult {
  // Texts of the chosen language by key; empty on any error.
  TextMap texts;
  // Empty when the resource was read; otherwise says what was wrong with it.
  std::string error;

  bool Ok() const { return error.empty(); }
};

// Name of the resource's list for a language code ("tr", "en", "de"), or an
// empty view for any other code.
std::string_view ListName(int lang);

// Reads the resource text (one JSON object with the lists "en", "tr" and "de"
// of {"key", "value"} objects) and returns the texts of `lang`. When a key
// occurs twice in the list, its first text wins. An unknown language code
// gives an empty map without an error. Malformed JSON, a list or entry of the
// wrong shape anywhere in the resource, or a missing list for the chosen
// language give an empty map and an error. Never throws.
ParseResult ParseLanguage(std::string_view json, int lang);

}  // namespace Localization
