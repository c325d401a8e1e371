// The table's dialogs and themes, rendered: the table in each of the five
// themes, and over it the start-game information dialog, the game-over
// dialog in its single and paired layout and the score table of a game of
// seven hands, each in Turkish, English and German. The pictures go to
// OKEY_SCREENSHOT_DIR when set, else to the test's temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/app/localization_manager.hpp"
#include "core/app/variables.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/widgets/widget_templates.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialog_templates.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/seats/player.hpp"
#include "table/testing/table_fixture.hpp"
#include "table/themes/table_theme.hpp"
#include "table/themes/theme_config.hpp"

namespace {

using Localization::Lang;

std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("OKEY_SCREENSHOT_DIR");
    return (dir && *dir ? std::string(dir) + "/" : ::testing::TempDir()) + "table_" + name + ".png";
}

class TableDialogScreens : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs::RegisterDialogTemplates();
        Widgets::RegisterWidgetTemplates();
        Variables::Reset();
        Records::UserModel user;
        user.id = "me";
        user.level = 12;
        user.experience = 700;
        user.nextLevelExp = 1000;
        Variables::Get().user = user;
        table_ = std::make_unique<tabletest::Table<>>();
        auto& world = *table_->world;
        world.EmplaceService<engine::Settings>(
            world, std::filesystem::path(::testing::TempDir()) / "okey_table_screens_settings.json");
        world.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
        canvas_ = &Dialogs::CreateDialogCanvas(world);
        const char* names[] = {"Ben", "Ayşe Yılmaz", "Mehmet", "Zeynep Öztürk"};
        const char* ids[] = {"me", "p1", "p2", "p3"};
        for (int i = 0; i < 4; ++i) {
            auto* p = table_->controller->players[static_cast<size_t>(i)].Get();
            Records::PlayerResponse data;
            data.id = ids[i];
            data.name = names[i];
            data.badgeID = -1;
            p->playerData = data;
            players_.push_back(p);
        }
        table_->Step(2);
    }
    void TearDown() override {
        players_.clear();
        table_.reset();
        Variables::Reset();
    }
    void Language(Lang lang) {
        LocalizationManager::Get()->ChangeLang(static_cast<int>(lang));
        table_->Step(2);
    }
    void Shot(const std::string& name) {
        table_->Step(150);  // the rows' animations have played
        EXPECT_TRUE(engine::sdl::RenderToPng(*table_->world, ShotPath(name), 960, 540)) << name;
    }
    static Records::GamePointResponse Entry(std::string id, int32_t total, int64_t money, std::vector<int32_t> points) {
        Records::GamePointResponse e;
        e.id = std::move(id);
        e.total = total;
        e.money = money;
        e.points = std::move(points);
        return e;
    }

    std::unique_ptr<tabletest::Table<>> table_;
    engine::SceneObject* canvas_ = nullptr;
    std::vector<Game::Player*> players_;
};

constexpr std::pair<Lang, const char*> kLanguages[] = {{Lang::tr, "tr"}, {Lang::en, "en"}, {Lang::de, "de"}};

TEST_F(TableDialogScreens, FiveThemes) {
    auto* tableCanvas = table_->facade->GetCanvas();
    ASSERT_NE(tableCanvas, nullptr);
    const char* names[] = {"blue", "black", "pink", "yellow", "green"};
    for (int t = 0; t < 5; ++t) {
        Game::ApplyTableTheme(*tableCanvas, static_cast<Records::Theme>(t));
        auto* theme = tableCanvas->GetComponent<Game::ThemeConfig>();
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(theme->buttonList.front()->sprite->name, std::string("ui_button") + Game::ThemeConfig::SuffixOf(t));
        Shot(std::string("theme_") + names[t]);
    }
}

TEST_F(TableDialogScreens, StartGameInformation) {
    auto& d = Game::BuildStartGameInfoDialog(*canvas_);
    for (auto [lang, code] : kLanguages) {
        Language(lang);
        d.updateBetInfoText("10.000");
        d.updateEsliInfoText(LocalizationManager::Lookup("single").value_or("single"));
        d.updateKatlamaliText(true);
        d.updateYardimliText("YARDIMSIZ", LocalizationManager::Lookup("yardimsiz").value_or(""));
        d.updateRoundCountInfo(1, 7);
        d.OnCountDown("8", true, false);
        Shot(std::string("start_dialog_") + code);
    }
}

TEST_F(TableDialogScreens, GameOverSingleAndPaired) {
    auto& d = Game::BuildGameOverDialog(*canvas_);
    Records::GameOverResponse r;
    r.isGameEnded = true;
    r.scores = {Entry("me", 120, 45000, {}), Entry("p1", 250, 15000, {}), Entry("p2", 250, 5000, {}),
                Entry("p3", 400, 0, {})};
    for (auto [lang, code] : kLanguages) {
        Language(lang);
        d.gameOverDialogSetup("EŞSİZ");
        d.updateGameOverDialogData(r, players_);
        d.updateRemainingSecondsToStart("7");
        Shot(std::string("game_over_single_") + code);
        d.gameOverDialogSetup("EŞLİ");
        d.updateGameOverDialogData(r, players_);
        d.updateRemainingSecondsToStart("7");
        Shot(std::string("game_over_paired_") + code);
    }
}

TEST_F(TableDialogScreens, ScoreTableOfSevenHands) {
    auto& d = Game::BuildScoreTableDialog(*canvas_, "EndOfRoundScoreTable", true);
    Records::GameOverResponse r;
    r.scores = {Entry("p1", 412, 0, {54, 61, 102, 88, 40, 37, 30}), Entry("me", 268, 0, {12, 101, 0, 45, 33, 51, 26}),
                Entry("p2", 530, 0, {80, 66, 91, 75, 101, 62, 55}), Entry("p3", 606, 0, {101, 92, 74, 88, 99, 80, 72})};
    for (auto [lang, code] : kLanguages) {
        Language(lang);
        d.setupScoreDialog("EŞSİZ", 7);
        d.updateScoresOnTable(r, 5, players_);
        d.updateRemainingSecondsToStart("9");
        Shot(std::string("score_table_single_") + code);
        d.setupScoreDialog("EŞLİ", 7);
        d.updateScoresOnTable(r, 5, players_);
        Shot(std::string("score_table_paired_") + code);
    }
}

TEST_F(TableDialogScreens, SettingsAndLevelUp) {
    auto& settings = Game::BuildGameSettingsDialog(*canvas_);
    auto& level = Game::BuildLevelUpDialog(*canvas_);
    Language(Lang::tr);
    settings.Show();
    Shot("settings_tr");
    settings.Dismiss();
    table_->Step(40);
    Records::LevelUpResponse up;
    up.level = 5;
    up.experience = 100;
    up.nextLevelExp = 400;
    up.award = {2500, "0"};
    level.updateLevelUpDialog(up);
    level.Show();
    Shot("level_up_tr");
}

}  // namespace
