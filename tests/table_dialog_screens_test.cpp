// The table's dialogs and themes, rendered: the table in each of the five
// themes, and over it the start-game information dialog, the game-over
// dialog in its single and paired layout and the score table of a game of
// seven hands, each in Turkish, English and German. The pictures go to
// OKEY_SCREENSHOT_DIR when set, else to the test's temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/app/localization_manager.hpp"
#include "core/app/variables.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/widgets/widget_templates.hpp"
#include "core/util/utils.hpp"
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

// Builds the path of a picture. An unset and an empty variable both lead to the temporary folder;
// the slash is added only to the variable's folder, as gtest's TempDir() already ends in one. With
// the variable at "shots", the name "seats_tr" gives "shots/table_seats_tr.png".
std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("OKEY_SCREENSHOT_DIR");
    return (dir && *dir ? std::string(dir) + "/" : ::testing::TempDir()) + "table_" + name + ".png";
}

// Each test gets a fresh table world with four named players, a dialog canvas and a language
// manager. The tests share one pattern: build a dialog once, then for each language switch, fill
// in the data, take the picture and check the labels.
class TableDialogScreens : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs::RegisterDialogTemplates();
        Widgets::RegisterWidgetTemplates();
        Variables::Reset();
        Records::UserModel user;
        // The same id as seat 0's player below and as the "me" entry of the score lists, which is
        // what makes that row the user's own.
        user.id = "me";
        user.level = 12;
        // 700 of 1000 is the 0.7 that the game-over test expects on the level bar.
        user.experience = 700;
        user.nextLevelExp = 1000;
        Variables::Get().user = user;
        table_ = std::make_unique<tabletest::Table<>>();
        auto& world = *table_->world;
        world.EmplaceService<engine::Settings>(
            world, std::filesystem::path(::testing::TempDir()) / "okey_table_screens_settings.json");
        world.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
        canvas_ = &Dialogs::CreateDialogCanvas(world);
        // Names and ids are paired by seat index. The score entries carry only the ids, so the
        // names the dialogs show have to come from these players.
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
    // The raw player pointers are dropped before the table they were taken from is destroyed. The
    // global variables are reset last, so this test's user does not reach the next one.
    void TearDown() override {
        players_.clear();
        table_.reset();
        Variables::Reset();
    }
    // Call this before filling a dialog: texts looked up afterwards come from the new language.
    // The two steps let the world run on with the change first.
    void Language(Lang lang) {
        LocalizationManager::Get()->ChangeLang(static_cast<int>(lang));
        table_->Step(2);
    }
    // Taking a picture also moves the world on by 150 steps, so checks placed after it see the
    // dialogs with their animations finished. A failed rendering is reported, but the test goes
    // on.
    void Shot(const std::string& name) {
        table_->Step(150);  // the rows' animations have played
        EXPECT_TRUE(engine::sdl::RenderToPng(*table_->world, ShotPath(name), 960, 540)) << name;
    }
    // A key without a translation yields the key itself, so a comparison never fails on an empty
    // optional.
    static std::string Text(const char* key) { return LocalizationManager::Lookup(key).value_or(key); }
    // Each label shows its whole text inside its box (drawn smaller at most).
    static void ExpectWhole(std::initializer_list<engine::Label*> labels, const char* code) {
        for (auto* l : labels) {
            // A null label ends this helper only: the labels after it go unchecked, while the
            // calling test continues.
            ASSERT_NE(l, nullptr) << code;
            EXPECT_FALSE(l->IsTruncated()) << code << ": " << l->text;
            // Half a unit is allowed for rounding: in a box 100 wide, a text of up to 100.5
            // passes.
            EXPECT_LE(l->Layout().width, l->rectTransform().rect().width + 0.5f) << code << ": " << l->text;
        }
    }
    // Makes one player's line of a result. The id must be one that SetUp gave to a seat; points
    // holds one number per hand and stays empty where only the total matters.
    static Records::GamePointResponse Entry(std::string id, int32_t total, int64_t money, std::vector<int32_t> points) {
        Records::GamePointResponse e;
        e.id = std::move(id);
        e.total = total;
        e.money = money;
        e.points = std::move(points);
        return e;
    }

    std::unique_ptr<tabletest::Table<>> table_;
    // Belongs to the table's world; the dialogs are built under it.
    engine::SceneObject* canvas_ = nullptr;
    // In seat order, as the dialogs receive them beside the scores.
    std::vector<Game::Player*> players_;
};

// The code ends the picture's file name and marks failure messages, so a failing check tells its
// language.
constexpr std::pair<Lang, const char*> kLanguages[] = {{Lang::tr, "tr"}, {Lang::en, "en"}, {Lang::de, "de"}};

TEST_F(TableDialogScreens, FiveThemes) {
    auto* tableCanvas = table_->facade->GetCanvas();
    ASSERT_NE(tableCanvas, nullptr);
    // Indexed by the same number that is cast to the theme, so the order has to follow the enum's
    // values. The names are used only for the file names.
    const char* names[] = {"blue", "black", "pink", "yellow", "green"};
    for (int t = 0; t < 5; ++t) {
        // Themes are applied one after another to the same canvas, so each one after the first
        // also has to replace what the previous one set.
        Game::ApplyTableTheme(*tableCanvas, static_cast<Records::Theme>(t));
        auto* theme = tableCanvas->GetComponent<Game::ThemeConfig>();
        ASSERT_NE(theme, nullptr);
        // One button stands for the whole theme here: its sprite name must end in the suffix that
        // belongs to this theme number.
        EXPECT_EQ(theme->buttonList.front()->sprite->name, std::string("ui_button") + Game::ThemeConfig::SuffixOf(t));
        Shot(std::string("theme_") + names[t]);
    }
}

// The dialog is built once and refilled after every language change, so the second and third
// passes also check that old texts are replaced.
TEST_F(TableDialogScreens, StartGameInformation) {
    auto& d = Game::BuildStartGameInfoDialog(*canvas_);
    for (auto [lang, code] : kLanguages) {
        Language(lang);
        d.updateBetInfoText("10.000");
        d.updateEsliInfoText(LocalizationManager::Lookup("single").value_or("single"));
        d.updateKatlamaliText(true);
        // The first argument is a fixed Turkish word in every language; the second is the
        // translated text, and that is the one expected on the label.
        d.updateYardimliText("YARDIMSIZ", LocalizationManager::Lookup("yardimsiz").value_or(""));
        d.updateRoundCountInfo(1, 7);
        d.OnCountDown("8", true, false);
        Shot(std::string("start_dialog_") + code);
        // The table's rules in the language, the count-down instead of the
        // waiting text, and the leave button the server allows.
        EXPECT_TRUE(d.sceneObject().activeSelf()) << code;
        EXPECT_EQ(d.betInfoText->ShownText(), "10.000") << code;
        EXPECT_EQ(d.katlamaliInfoText->text, Text("raisable")) << code;
        EXPECT_EQ(d.yardimliInfoText->text, Text("yardimsiz")) << code;
        EXPECT_EQ(d.roundCountInfo->text, "1 / 7") << code;
        // Both pictures are expected red although one setting was passed as true and the other as
        // the word for "without help".
        EXPECT_EQ(d.raisable->sprite, d.red) << code;
        EXPECT_EQ(d.withHelp->sprite, d.red) << code;
        EXPECT_FALSE(d.waitingForPlayersText->sceneObject().activeSelf()) << code;
        EXPECT_TRUE(d.countDownSecondsDisplayerText->sceneObject().activeSelf()) << code;
        EXPECT_EQ(d.countDownSecondsDisplayerText->text, "8") << code;
        EXPECT_TRUE(d.leaveTableButton->activeSelf()) << code;
        ExpectWhole({d.betInfoText.Get(), d.esliInfoText.Get(), d.katlamaliInfoText.Get(), d.yardimliInfoText.Get(),
                     d.roundCountInfo.Get()},
                    code);
    }
}

TEST_F(TableDialogScreens, GameOverSingleAndPaired) {
    auto& d = Game::BuildGameOverDialog(*canvas_);
    Records::GameOverResponse r;
    r.isGameEnded = true;
    // Lower totals rank higher and equal totals share a place, with no place skipped after them:
    // 120, 250, 250, 400 give 1, 2, 2, 3.
    r.scores = {Entry("me", 120, 45000, {}), Entry("p1", 250, 15000, {}), Entry("p2", 250, 5000, {}),
                Entry("p3", 400, 0, {})};
    for (auto [lang, code] : kLanguages) {
        Language(lang);
        // The word chooses the layout, so it comes before the data. From the second language on,
        // this call also switches the dialog back from the paired layout left by the previous
        // pass.
        d.gameOverDialogSetup("EŞSİZ");
        d.updateGameOverDialogData(r, players_);
        d.updateRemainingSecondsToStart("7");
        Shot(std::string("game_over_single_") + code);
        // Four rows: the ranking with a shared second place, the names, the
        // chips, the user's row highlighted with the level bar, the first
        // place's badge and sack.
        EXPECT_TRUE(d.singleModeDialog->activeSelf()) << code;
        EXPECT_FALSE(d.pairedModeDialog->activeSelf()) << code;
        const char* ranks[] = {"1.", "2.", "2.", "3."};
        const char* names[] = {"Ben", "Ayşe Yılmaz", "Mehmet", "Zeynep Öztürk"};
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(d.singleRows[k].rank->text, ranks[k]) << code << " row " << k;
            EXPECT_EQ(d.playerNames[k]->ShownText(), names[k]) << code << " row " << k;
        }
        // The thousands separator is a comma in all three languages.
        EXPECT_EQ(d.singleRows[0].chips->text, "45,000") << code;
        EXPECT_EQ(d.singleRows[0].badge->sprite, d.firstPlaceBadge) << code;
        EXPECT_EQ(d.singleRows[0].chipsPicture->sprite, d.moneySackImage) << code;
        EXPECT_EQ(d.singleRows[1].badge->sprite, d.secondPlaceBadge) << code;
        // The highlight is the first child of the row's background.
        EXPECT_TRUE(d.singleRows[0].background->GetChild(0)->activeSelf()) << "the user's row is lit";
        EXPECT_TRUE(d.progressLevelDisplayer[0]->sceneObject().activeSelf()) << code;
        // Taken from the user set in SetUp, 700 / 1000, as the response carries no experience.
        EXPECT_FLOAT_EQ(d.progressLevelDisplayer[0]->value(), 0.7f) << code;
        // The text is compared with its markup. Only the beginning is translated; the word after
        // the number is the same in each language.
        EXPECT_EQ(d.countDownSecondsDisplayerText->text,
                  Text("game_gameOverCountDown") + " <#ffff><size=85>7</size></color> saniye")
            << code;
        d.gameOverDialogSetup("EŞLİ");
        d.updateGameOverDialogData(r, players_);
        d.updateRemainingSecondsToStart("7");
        Shot(std::string("game_over_paired_") + code);
        // Two teams: their sums, the winners first.
        EXPECT_TRUE(d.pairedModeDialog->activeSelf()) << code;
        EXPECT_FALSE(d.singleModeDialog->activeSelf()) << code;
        // 120 + 250 = 370 for the user's team and 250 + 400 = 650 for the other. p1 and p2 have
        // equal totals, so either of them as partner gives these sums.
        EXPECT_EQ(d.pairedRows[0].points->text, "370") << code;
        EXPECT_EQ(d.pairedRows[1].points->text, "650") << code;
        EXPECT_EQ(d.pairedRows[0].rank->text, "1.") << code;
        EXPECT_EQ(d.pairedRows[1].rank->text, "2.") << code;
        EXPECT_TRUE(d.isPlayerFirstPlace) << code;
    }
}

TEST_F(TableDialogScreens, ScoreTableOfSevenHands) {
    auto& d = Game::BuildScoreTableDialog(*canvas_, "EndOfRoundScoreTable", true);
    Records::GameOverResponse r;
    // Each total is the sum of its seven hands, for example 54 + 61 + 102 + 88 + 40 + 37 + 30 =
    // 412. The user comes second here but sits first among the players.
    r.scores = {Entry("p1", 412, 0, {54, 61, 102, 88, 40, 37, 30}), Entry("me", 268, 0, {12, 101, 0, 45, 33, 51, 26}),
                Entry("p2", 530, 0, {80, 66, 91, 75, 101, 62, 55}), Entry("p3", 606, 0, {101, 92, 74, 88, 99, 80, 72})};
    for (auto [lang, code] : kLanguages) {
        Language(lang);
        d.setupScoreDialog("EŞSİZ", 7);
        d.updateScoresOnTable(r, 5, players_);
        d.updateRemainingSecondsToStart("9");
        Shot(std::string("score_table_single_") + code);
        // Seven hand columns, five of them played; every row's name and total.
        ASSERT_EQ(d.turnTexts.size(), 7u);
        for (size_t k = 0; k < 7; ++k)
            EXPECT_TRUE(d.turnTexts[k]->text.starts_with(std::to_string(k + 1) + ".")) << code << ": " << d.turnTexts[k]->text;
        EXPECT_EQ(d.secondsRemainingText->text, "9") << code;
        // Names and totals are collected first and then searched, so the checks don't depend on
        // the order in which the dialog lists its rows.
        std::vector<std::string> names, totals;
        for (size_t row = 0; row < 4; ++row) {
            names.push_back(d.playerNameTexts[row]->ShownText());
            totals.push_back(d.totalScoreSingleTexts[row]->text);
        }
        for (const char* name : {"Ben", "Ayşe Yılmaz", "Mehmet", "Zeynep Öztürk"})
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << code << " " << name;
        // The full totals are expected even though the table is filled with 5 as its round.
        for (const char* total : {"412", "268", "530", "606"})
            EXPECT_NE(std::find(totals.begin(), totals.end(), total), totals.end()) << code << " " << total;
        // The same dialog and response are used again, and only the layout changes.
        d.setupScoreDialog("EŞLİ", 7);
        d.updateScoresOnTable(r, 5, players_);
        Shot(std::string("score_table_paired_") + code);
        EXPECT_TRUE(d.pairedModeDialog->activeSelf()) << code;
        EXPECT_FALSE(d.singleModeDialog->activeSelf()) << code;
    }
}

TEST_F(TableDialogScreens, SettingsAndLevelUp) {
    auto& settings = Game::BuildGameSettingsDialog(*canvas_);
    auto& level = Game::BuildLevelUpDialog(*canvas_);
    for (auto [lang, code] : kLanguages) {
        Language(lang);
        settings.Show();
        Shot(std::string("settings_") + code);
        EXPECT_TRUE(settings.shown()) << code;
        // The panel's anchored x is negative once it has slid in, which needs the steps taken by
        // the picture.
        EXPECT_LT(engine::RectTransform::Of(*settings.dialog)->anchoredPosition().x, 0.f) << "slid in: " << code;
        for (auto* sw : {settings.audio.Get(), settings.invite.Get(), settings.jackpotNotifications.Get(),
                         settings.globalChat.Get()})
            EXPECT_NE(sw, nullptr) << code;
        settings.Dismiss();
        // Gives the dismissed settings dialog time to leave before the level-up picture is taken.
        table_->Step(40);
        Records::LevelUpResponse up;
        up.level = 5;
        up.experience = 100;
        up.nextLevelExp = 400;
        // With these values the chip gift is expected to be visible and the VIP gift hidden.
        up.award = {2500, "0"};
        level.sceneObject().SetActive(true);
        level.Show();
        level.updateLevelUpDialog(up);
        Shot(std::string("level_up_") + code);
        // The chip gift, the level counted up by the animation, the bar.
        EXPECT_TRUE(level.chipGiftText->sceneObject().parent()->activeSelf()) << code;
        EXPECT_FALSE(level.VIPGiftText->sceneObject().parent()->activeSelf()) << code;
        EXPECT_EQ(level.chipGiftText->ShownText(), "2500 Çip") << code;
        // Read after the picture's 150 steps, since the number is counted up over time.
        EXPECT_EQ(level.levelText->text, "5") << code;
        EXPECT_NEAR(level.playerProgressBarRef->xpBar->value(), 0.4f, 1e-3) << code;
        level.Dismiss();
    }
}

// The seats in three languages: four players (one VIP with a badge, one
// owner, one with penalties), each name and balance inside its panel.
TEST_F(TableDialogScreens, SeatsWithTheirPlayers) {
    // These are the seats filled in SetUp; the test only adds balances, marks and penalties to
    // them.
    auto seats = table_->controller->GetPlayers();
    ASSERT_EQ(seats.size(), 4u);
    seats[1]->playerData->vip = true;
    // A twelve-digit balance, the widest of the four, which still has to fit its label below.
    seats[1]->playerData->money = 987'654'321'000LL;
    seats[2]->playerData->isOwner = true;
    seats[2]->playerData->money = 25'000;
    seats[3]->playerData->money = 1'500;
    seats[0]->playerData->money = 120'000;
    seats[3]->penalty = 2;
    for (auto [lang, code] : kLanguages) {
        Language(lang);
        // Changed player data is shown only after this refresh, and it follows the language change
        // because the penalty label contains a translated word.
        for (auto* p : seats) p->UpdatePlayerInfoUI();
        Shot(std::string("seats_") + code);
        const char* names[] = {"Ben", "Ayşe Yılmaz", "Mehmet", "Zeynep Öztürk"};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(seats[i]->name->ShownText(), names[i]) << code;
            // The expected text comes from the formatting function itself, so this checks that the
            // seat shows the right balance, not how money is written.
            EXPECT_EQ(seats[i]->moneyText->ShownText(), Utils::FormatMoney(seats[i]->playerData->money)) << code;
            ExpectWhole({seats[i]->name.Get(), seats[i]->moneyText.Get()}, code);
        }
        EXPECT_TRUE(seats[1]->vipBadgeImage->activeSelf()) << code;
        EXPECT_FALSE(seats[0]->vipBadgeImage->activeSelf()) << code;
        EXPECT_TRUE(seats[2]->privateBadge->sceneObject().activeSelf()) << code;
        EXPECT_EQ(seats[3]->penaltyText->text, "2 " + Text("penaltyText")) << code;
        EXPECT_TRUE(seats[3]->penaltyText->sceneObject().parent()->activeSelf()) << code;
    }
}

}  // namespace
