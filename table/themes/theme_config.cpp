/*
 * Turns a theme value into a sprite suffix, two colours and a loaded sprite sheet, then pushes
 * them onto the bound images. SetupTheme drives this: loading comes first, and each setter then
 * works from the stored label, colours and sprites. Handles whose object is gone are skipped.
 */
#include "table/themes/theme_config.hpp"

#include <spdlog/spdlog.h>

namespace Game {

namespace {
using engine::Color;
// Indexed by theme value, so the order must follow the Theme enum; a new theme also needs its
// entry in both colour maps and a wider range in SuffixOf.
constexpr const char* kSuffixes[] = {"_be", "_bk", "_p", "_y", "_g"};
}  // namespace

const std::map<int, Color>& ThemeConfig::ColorBgValues() {
    static const std::map<int, Color> values{{0, Color::FromRgba8(7, 16, 39)},
                                             {1, Color::FromRgba8(0, 0, 0)},
                                             {2, Color::FromRgba8(68, 1, 9)},
                                             {3, Color::FromRgba8(0, 0, 0)},
                                             {4, Color::FromRgba8(17, 53, 33)}};
    return values;
}

const std::map<int, Color>& ThemeConfig::ColorLightValues() {
    static const std::map<int, Color> values{{0, Color::FromRgba8(13, 100, 201)},
                                             {1, Color::FromRgba8(94, 94, 94)},
                                             {2, Color::FromRgba8(223, 25, 85)},
                                             {3, Color::FromRgba8(219, 123, 2)},
                                             {4, Color::FromRgba8(68, 210, 103)}};
    return values;
}

const char* ThemeConfig::SuffixOf(int theme) {
    if (theme < 0 || theme > 4) return nullptr;
    return kSuffixes[theme];
}

// Loading must come first: the sprite setters join themeLabel to their base names and search the
// sheet, and SetBgColor uses the colours stored there.
void ThemeConfig::SetupTheme(Theme theme) {
    LoadThemeResources(theme);
    SetButtonSprites();
    SetCounterArrowSprites();
    SetHandoutAreaEastSprites();
    SetHandoutAreaSouthSprites();
    SetTextBackgroundSprites();
    SetBgColor();
}

void ThemeConfig::LoadThemeResources(Theme theme) {
    const int value = static_cast<int>(theme);
    // SuffixOf doubles as the range check, so at() below cannot throw for 0 to 4. For a value such
    // as 7 the label and colours stay as they were, while the sheet is still loaded.
    if (const char* suffix = SuffixOf(value)) {
        themeLabel = suffix;
        backgroundColor = ColorBgValues().at(value);
        bgLight = ColorLightValues().at(value);
    }
    sprites = engine::LoadSpriteSheet("SpriteSheets/theme_sheet");
}

engine::SpritePtr ThemeConfig::GetSpriteByName(const std::string& spriteName) const {
    for (const auto& s : sprites)
        if (s && s->name == spriteName) return s;
    return nullptr;
}

void ThemeConfig::SetSprites(std::vector<engine::Handle<engine::Image>>& list, const std::string& base) {
    // With nothing to paint, the lookup and its warning are skipped.
    if (list.empty()) return;
    // For example, "ui_button" with the label "_p" looks for "ui_button_p". Before any known theme
    // the label is empty and the base name alone is searched.
    auto sprite = GetSpriteByName(base + themeLabel);
    if (!sprite) {
        spdlog::warn("theme sprite missing: {}{}", base, themeLabel);
        return;
    }
    for (auto& h : list)
        if (auto* image = h.Get()) image->SetSprite(sprite);
}

void ThemeConfig::SetBgColor() {
    if (auto* b = background.Get()) b->color = backgroundColor;
    if (auto* l = light.Get()) l->color = bgLight;
}

}  // namespace Game
