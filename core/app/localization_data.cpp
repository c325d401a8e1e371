#include "core/app/localization_data.hpp"

#include <array>
#include <exception>

#include <nlohmann/json.hpp>

namespace Localization {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 3> kLists = {"en", "tr", "de"};

ParseResult Failure(std::string error) {
  ParseResult result;
  result.error = std::move(error);
  return result;
}

// The shape every list of the resource must have, whichever language is
// loaded: an array of objects whose "key" and "value" are texts. Other
// fields of an entry are ignored. An absent or null list counts as missing.
std::string CheckList(const json& root, std::string_view name) {
  const auto it = root.find(std::string(name));
  if (it == root.end() || it->is_null()) {
    return {};
  }
  if (!it->is_array()) {
    return "list \"" + std::string(name) + "\" is not an array";
  }
  for (std::size_t i = 0; i < it->size(); ++i) {
    const json& entry = (*it)[i];
    const bool ok = entry.is_object() && entry.contains("key") && entry.at("key").is_string() &&
                    entry.contains("value") && entry.at("value").is_string();
    if (!ok) {
      return "entry " + std::to_string(i) + " of list \"" + std::string(name) +
             "\" is not an object with text \"key\" and \"value\"";
    }
  }
  return {};
}

}  // namespace

std::string_view ListName(int lang) {
  switch (lang) {
    case static_cast<int>(Lang::tr):
      return "tr";
    case static_cast<int>(Lang::en):
      return "en";
    case static_cast<int>(Lang::de):
      return "de";
    default:
      return {};
  }
}

ParseResult ParseLanguage(std::string_view text, int lang) {
  try {
    if (text.empty()) {
      return Failure("language resource is empty");
    }
    json root;
    try {
      root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
      return Failure(std::string("language resource is not valid JSON: ") + e.what());
    }
    if (!root.is_object()) {
      return Failure("language resource is not a JSON object");
    }
    for (const auto name : kLists) {
      if (auto error = CheckList(root, name); !error.empty()) {
        return Failure("language resource: " + error);
      }
    }

    const std::string_view name = ListName(lang);
    if (name.empty()) {
      // An unsupported code loads no texts; that is not a fault of the resource.
      return {};
    }
    const auto list = root.find(std::string(name));
    if (list == root.end() || list->is_null()) {
      return Failure("language resource has no list \"" + std::string(name) + "\"");
    }

    ParseResult result;
    result.texts.reserve(list->size());
    for (const json& entry : *list) {
      // emplace keeps the text already there, so the first occurrence wins.
      result.texts.emplace(entry.at("key").get<std::string>(), entry.at("value").get<std::string>());
    }
    return result;
  } catch (const std::exception& e) {
    return Failure(std::string("language resource could not be read: ") + e.what());
  } catch (...) {
    return Failure("language resource could not be read");
  }
}

}  // namespace Localization
