/*
 * Checks that ThemeConfig gives its images the right sprites and colours, and that bad input
 * leaves the earlier look in place. Each test starts with a fresh canvas and component, runs
 * SetupTheme, and reads the result back from the images. The sprite names are compared with those
 * in the loaded theme sheet, so the tests need that sheet to be available.
 */
#include "table/themes/theme_config.hpp"

#include <gtest/gtest.h>

#include "engine/ui/ui_factory.hpp"

namespace {

using engine::Color;
using Game::ThemeConfig;

// Fills the component's lists directly instead of binding by scene names, so the theme logic is
// tested without the table's layout. world_ owns the objects; root_ and theme_ are plain pointers
// that are valid only while it lives.
class ThemeConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = std::make_unique<engine::World>(std::make_shared<engine::ManualClock>());
        auto& canvas = engine::ui::CreateCanvas(*world_, "TableCanvas");
        root_ = &canvas.sceneObject();
        theme_ = &root_->AddComponent<ThemeConfig>();
        auto image = [&](const char* name) {
            // The images start with an empty sprite name, so the sprite names expected later have
            // to come from SetupTheme.
            return engine::ui::CreateImage(*root_, name, "", {10, 10}).HandleAs<engine::Image>();
        };
        // Two buttons, so that a test can look at the second one and see that the whole list is
        // painted, not just its first entry.
        theme_->buttonList = {image("Button1"), image("Button2")};
        theme_->counterArrowList = {image("Arrow")};
        theme_->handoutAreaEastList = {image("East")};
        theme_->handoutAreaSouthList = {image("South")};
        theme_->textBackgroundBgList = {image("TextBg")};
        theme_->background = image("Background");
        theme_->light = engine::ui::CreateImage(*root_, "Light", "", {10, 10}).HandleAs<engine::Graphic>();
    }
    // An image without a sprite gives an empty string, so a comparison fails cleanly instead of
    // reading through null.
    std::string SpriteOf(const engine::Handle<engine::Image>& h) { return h->sprite ? h->sprite->name : ""; }

    std::unique_ptr<engine::World> world_;
    engine::SceneObject* root_ = nullptr;
    ThemeConfig* theme_ = nullptr;
};

TEST_F(ThemeConfigTest, EachThemeGivesItsSpritesAndColours) {
    struct Case {
        ThemeConfig::Theme theme;
        const char* suffix;
        Color background, light;
    } cases[] = {
        {ThemeConfig::Theme::BLUE, "_be", Color::FromRgba8(7, 16, 39), Color::FromRgba8(13, 100, 201)},
        {ThemeConfig::Theme::BLACK, "_bk", Color::FromRgba8(0, 0, 0), Color::FromRgba8(94, 94, 94)},
        {ThemeConfig::Theme::PINK, "_p", Color::FromRgba8(68, 1, 9), Color::FromRgba8(223, 25, 85)},
        {ThemeConfig::Theme::YELLOW, "_y", Color::FromRgba8(0, 0, 0), Color::FromRgba8(219, 123, 2)},
        {ThemeConfig::Theme::GREEN, "_g", Color::FromRgba8(17, 53, 33), Color::FromRgba8(68, 210, 103)},
    };
    // All five themes run on the same component in turn, so each pass also shows that a theme
    // fully replaces the one before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        theme_->SetupTheme(c.theme);
        const std::string s = c.suffix;
        EXPECT_EQ(SpriteOf(theme_->buttonList[1]), "ui_button" + s);
        EXPECT_EQ(SpriteOf(theme_->counterArrowList[0]), "counter_arrow" + s);
        EXPECT_EQ(SpriteOf(theme_->handoutAreaEastList[0]), "handout_area_east" + s);
        EXPECT_EQ(SpriteOf(theme_->handoutAreaSouthList[0]), "handout_area_south" + s);
        EXPECT_EQ(SpriteOf(theme_->textBackgroundBgList[0]), "text_bg" + s);
        EXPECT_EQ(theme_->background->color, c.background);
        EXPECT_EQ(theme_->light->color, c.light);
    }
}

TEST_F(ThemeConfigTest, UnknownThemeKeepsLabelAndColours) {
    const Color bg = theme_->backgroundColor, light = theme_->bgLight;
    // 7 lies past the last theme. The label stays empty, so the buttons get the plain "ui_button",
    // and the background and light are painted with the component's default colours.
    theme_->SetupTheme(static_cast<ThemeConfig::Theme>(7));
    EXPECT_EQ(theme_->themeLabel, "");
    EXPECT_EQ(SpriteOf(theme_->buttonList[0]), "ui_button");
    EXPECT_EQ(theme_->background->color, bg);
    EXPECT_EQ(theme_->light->color, light);
    // After a known theme an unknown one keeps that theme.
    theme_->SetupTheme(ThemeConfig::Theme::PINK);
    // -1 tests the lower bound. The enum has int as its fixed underlying type, so the cast itself
    // is well defined.
    theme_->SetupTheme(static_cast<ThemeConfig::Theme>(-1));
    EXPECT_EQ(SpriteOf(theme_->buttonList[0]), "ui_button_p");
    EXPECT_EQ(theme_->background->color, Color::FromRgba8(68, 1, 9));
}

TEST_F(ThemeConfigTest, MissingSpriteLeavesTheImageAsItWas) {
    theme_->SetupTheme(ThemeConfig::Theme::GREEN);
    // The base name is changed only after GREEN has been applied, so the button already holds a
    // sprite that can be kept. PINK then searches for "no_such_sprite_p" and finds nothing.
    theme_->button = "no_such_sprite";
    theme_->SetupTheme(ThemeConfig::Theme::PINK);
    EXPECT_EQ(SpriteOf(theme_->buttonList[0]), "ui_button_g");
    // The arrow still moves on to PINK: a failed lookup ends the work for its own list only, not
    // for the lists after it.
    EXPECT_EQ(SpriteOf(theme_->counterArrowList[0]), "counter_arrow_p");
}

}  // namespace
