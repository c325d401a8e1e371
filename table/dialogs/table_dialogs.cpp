/*
 * Hands each server record to the dialogs it concerns and builds those dialogs. BuildTableDialogs
 * creates the component and fills its handles; the On... methods then test each handle before
 * using it, so a dialog that is gone is skipped. OnTableMode keeps the number of hands that
 * OnGameOver later compares with the hands played. Until a mode has arrived that number is 1, so
 * the first finished hand already counts as the last.
 */
#include "table/dialogs/table_dialogs.hpp"

#include "core/app/localization_manager.hpp"
#include "core/util/utils.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialog_templates.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/game_manager.hpp"
#include "table/seats/seat_picture.hpp"

namespace Game {

namespace {
// A key without a text is shown as the key itself, so a missing translation stays visible instead
// of leaving an empty label.
std::string Text(const char* key) { return LocalizationManager::Lookup(key).value_or(key); }
}  // namespace

void TableDialogs::Awake() { slot_.Claim(*this, engine::SingletonMode::IfFree); }
void TableDialogs::OnDestroy() { slot_.Release(*this); }

bool TableDialogs::GameOverShown() const {
    auto* d = gameOver.Get();
    return d && d->sceneObject().activeSelf();
}

void TableDialogs::OnTableMode(const Records::TableModeResponse& mode) {
    totalHands_ = mode.totalGameCount;
    // The score tables and the game-over dialog pick their paired or single layout by this exact
    // string, so it must not go through Text() as the visible labels do.
    const char* type = mode.paired ? "EŞLİ" : "EŞSİZ";
    if (auto* d = startGameInfo.Get()) {
        d->updateBetInfoText(Utils::FormatMoney(mode.bet));
        d->updateEsliInfoText(Text(mode.paired ? "paired" : "single"));
        d->updateKatlamaliText(mode.raisable);
        // The first argument selects the picture's colour, the second is the wording the user
        // reads.
        d->updateYardimliText(mode.withHelp ? "YARDIMLI" : "YARDIMSIZ", Text(mode.withHelp ? "withHelp" : "yardimsiz"));
        d->updateRoundCountInfo(1, mode.totalGameCount);
    }
    for (auto* table : {endOfRoundScoreTable.Get(), scoreBoard.Get()})
        if (table) table->setupScoreDialog(type, mode.totalGameCount);
    if (auto* d = gameOver.Get()) d->gameOverDialogSetup(type);
}

void TableDialogs::OnTableUsers(const Records::TableUsersResponse& users) {
    if (auto* d = scoreBoard.Get()) d->updateScoresOnTable(users);
}

void TableDialogs::OnCountDown(const Records::CountDownResponse& countDown) {
    const std::string seconds = std::to_string(countDown.count);
    // Whether the user may still leave holds for every count-down, also the
    // ones before a later hand.
    if (auto* d = startGameInfo.Get())
        if (auto* leave = d->leaveTableButton.Get()) leave->SetActive(countDown.canLeave);
    // Between hands only the end-of-round table counts down, and only while it is up. The early
    // return keeps the start-game dialog from opening again in the middle of a game.
    if (countDown.gameNumber != 0) {
        auto* table = endOfRoundScoreTable.Get();
        if (table && table->sceneObject().activeSelf()) table->updateRemainingSecondsToStart(seconds);
        return;
    }
    // GameOverShown is true only for a live handle, so gameOver needs no second check here. The
    // flag also tells the start-game dialog to stay closed beneath the game-over dialog.
    const bool overShown = GameOverShown();
    if (overShown) gameOver->updateRemainingSecondsToStart(seconds);
    if (auto* d = startGameInfo.Get()) d->OnCountDown(seconds, countDown.canLeave, overShown);
}

void TableDialogs::DismissStartGameInfo() {
    if (auto* d = startGameInfo.Get(); d && d->sceneObject().activeSelf()) d->Dismiss();
}

void TableDialogs::OnStartGame() {
    DismissStartGameInfo();
    if (auto* d = endOfRoundScoreTable.Get()) d->Dismiss();
    if (auto* d = gameOver.Get(); d && d->sceneObject().activeSelf()) d->Dismiss();
    if (auto* d = levelUp.Get()) d->Dismiss();
}

void TableDialogs::OnGameOver(const Records::GameOverResponse& result, int handsPlayed,
                              const std::vector<Player*>& players) {
    // With five hands in all, handsPlayed 4 fills the end-of-round table and 5 the game-over
    // dialog. A record with isGameEnded set goes to the game-over dialog at any hand.
    if (result.isGameEnded || handsPlayed >= totalHands_) {
        if (auto* d = gameOver.Get()) d->updateGameOverDialogData(result, players);
        return;
    }
    if (auto* d = endOfRoundScoreTable.Get()) d->updateScoresOnTable(result, handsPlayed, players);
}

void TableDialogs::OnScoreBoard(const Records::GameOverResponse& result, int currentHand,
                                const std::vector<Player*>& players) {
    // The hand in play has no points yet, so the board gets the number of finished hands: during
    // hand 3 it fills two columns.
    if (auto* d = scoreBoard.Get()) d->updateScoresOnTable(result, currentHand - 1, players);
}

void TableDialogs::OnLevelUp(const Records::LevelUpResponse& response) {
    auto* d = levelUp.Get();
    if (!d) return;
    // BuildTableDialogs leaves this dialog inactive, so it is switched on before it is shown and
    // filled.
    d->sceneObject().SetActive(true);
    d->Show();
    d->updateLevelUpDialog(response);
}

TableDialogs& BuildTableDialogs(engine::SceneObject& dialogCanvas) {
    auto& o = dialogCanvas.world().CreateObject("TableDialogs");
    auto& dialogs = o.AddComponent<TableDialogs>();
    // The builders return references, but the component keeps handles, whose Get() the methods
    // above can test.
    dialogs.startGameInfo = BuildStartGameInfoDialog(dialogCanvas).HandleAs<StartGameInfoDialog>();
    dialogs.endOfRoundScoreTable =
        BuildScoreTableDialog(dialogCanvas, "EndOfRoundScoreTable", true).HandleAs<ScoreTableDialog>();
    dialogs.scoreBoard = BuildScoreTableDialog(dialogCanvas, "ScoreBoard", false).HandleAs<ScoreTableDialog>();
    dialogs.gameOver = BuildGameOverDialog(dialogCanvas).HandleAs<GameOverDialog>();
    dialogs.settings = BuildGameSettingsDialog(dialogCanvas).HandleAs<GameSettingsDialog>();
    dialogs.levelUp = BuildLevelUpDialog(dialogCanvas).HandleAs<LevelUpDialog>();
    dialogs.levelUp->sceneObject().SetActive(false);
    // The rows show the seated players' pictures.
    for (auto* table : {dialogs.endOfRoundScoreTable.Get(), dialogs.scoreBoard.Get()})
        table->loadImage = LoadPlayerPicture;
    // The score board's request disables the table's button until the answer.
    if (auto* table = GameManager::instance())
        if (auto* button = table->scoreBoardButton.Get())
            dialogs.scoreBoard->scoreBoardButton = button->GetComponentHandle<engine::Selectable>();
    return dialogs;
}

}  // namespace Game
