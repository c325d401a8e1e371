#pragma once
// Small shared helpers of the lobby screens: a text by key in the current
// language, and labels that follow language changes.

#include <functional>
#include <string>
#include <string_view>

#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"

namespace Lobby::Ui {

// The text of `key` in the current language; the key itself when it has none
// (so a missing text shows up instead of an empty label).
std::string Localize(std::string_view key);

// A label whose text is the key's text, kept up to date on language changes.
engine::Label& CreateLocalizedLabel(engine::SceneObject& parent, std::string name, std::string key, float fontSize,
                                    engine::Vec2 size, engine::Vec2 position = {0, 0},
                                    engine::Color color = engine::Color::White(),
                                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// A button whose caption is the key's text (following language changes).
engine::Button& CreateLocalizedButton(engine::SceneObject& parent, std::string name, std::string key, engine::Vec2 size,
                                      std::string_view sprite, engine::Vec2 position, float fontSize = 40);

// Calls `fn` now and after every language change while `owner` lives.
void OnLanguageChanged(engine::Component& owner, std::function<void()> fn);

}  // namespace Lobby::Ui
