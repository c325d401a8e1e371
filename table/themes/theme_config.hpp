#pragma once
// The colour of a table: the creator picks one of five themes, the server
// sends it with the seat, and the table scene applies it once it has loaded.
// The background and the light behind the table take the theme's colours;
// buttons, counter arrows, the east and south board frames and the text
// backgrounds take the theme's variant of their sprite from "theme_sheet"
// (base name followed by the theme's suffix: "ui_button" + "_be").

#include <map>
#include <string>
#include <vector>

#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/sprite.hpp"

namespace Game {

class ThemeConfig : public engine::Component {
public:
    // Also the wire value of a table's `color`.
    enum class Theme : int { BLUE = 0, BLACK = 1, PINK = 2, YELLOW = 3, GREEN = 4 };

    // Background and light colour by theme value.
    static const std::map<int, engine::Color>& ColorBgValues();
    static const std::map<int, engine::Color>& ColorLightValues();
    // The sprite suffix of a theme value; nullptr outside 0 to 4.
    static const char* SuffixOf(int theme);

    std::string textBackground = "text_bg";
    std::string button = "ui_button";
    std::string counterArrow = "counter_arrow";
    std::string handoutAreaSouth = "handout_area_south";
    std::string handoutAreaEast = "handout_area_east";

    std::string themeLabel;
    engine::Color backgroundColor = engine::Color::FromRgba8(7, 16, 39);
    engine::Color bgLight = engine::Color::FromRgba8(13, 100, 201);
    std::vector<engine::SpritePtr> sprites;

    std::vector<engine::Handle<engine::Image>> textBackgroundBgList, buttonList, counterArrowList,
        handoutAreaEastList, handoutAreaSouthList;
    engine::Handle<engine::Image> background;
    engine::Handle<engine::Graphic> light;

    void SetupTheme(Theme theme);
    // The first sprite of the sheet with that name, or nullptr.
    engine::SpritePtr GetSpriteByName(const std::string& spriteName) const;

    void LoadThemeResources(Theme theme);
    void SetButtonSprites() { SetSprites(buttonList, button); }
    void SetCounterArrowSprites() { SetSprites(counterArrowList, counterArrow); }
    void SetHandoutAreaEastSprites() { SetSprites(handoutAreaEastList, handoutAreaEast); }
    void SetHandoutAreaSouthSprites() { SetSprites(handoutAreaSouthList, handoutAreaSouth); }
    void SetTextBackgroundSprites() { SetSprites(textBackgroundBgList, textBackground); }
    void SetBgColor();

private:
    // A name missing from the sheet leaves the image's sprite as it was (and
    // logs once per name), so a short sheet never blanks the table.
    void SetSprites(std::vector<engine::Handle<engine::Image>>& list, const std::string& base);
};

}  // namespace Game
