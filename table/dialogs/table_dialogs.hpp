#pragma once
// The table scene's dialogs behind one component on its dialog canvas, with
// the entry points the table controllers call as the server's records
// arrive:
//   OnTableMode   the start-game information (bet, single or paired,
//                 raisable, help, hand counter) and the layout of the score
//                 tables and the game-over dialog;
//   OnTableUsers  the names on the score board;
//   OnCountDown   a count-down with game number 0 goes to the game-over
//                 dialog while it is shown, else to the start-game dialog
//                 (unless closed by its button); one for a next hand goes to
//                 the end-of-round table;
//   OnStartGame   hides the start-game dialog, the end-of-round table, the
//                 game-over and level-up dialogs;
//   OnGameOver    the game-over dialog when the table is over (the record
//                 says so or no hands are left), else the end-of-round table
//                 with the hand just finished;
//   OnScoreBoard  the GET_SCOREBOARD answer on the score board.

#include <vector>

#include "core/net/records/records.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"

namespace Game {

class Player;
class ScoreTableDialog;
class GameOverDialog;
class StartGameInfoDialog;
class GameSettingsDialog;
class LevelUpDialog;

class TableDialogs : public engine::Component {
public:
    // The table scene's dialogs, or nullptr.
    static TableDialogs* instance() { return slot_.Get(); }

    engine::Handle<StartGameInfoDialog> startGameInfo;
    engine::Handle<ScoreTableDialog> endOfRoundScoreTable, scoreBoard;
    engine::Handle<GameOverDialog> gameOver;
    engine::Handle<GameSettingsDialog> settings;
    engine::Handle<LevelUpDialog> levelUp;

    void OnTableMode(const Records::TableModeResponse& mode);
    void OnTableUsers(const Records::TableUsersResponse& users);
    void OnCountDown(const Records::CountDownResponse& countDown);
    void OnStartGame();
    // The start-game dialog goes when it is up (a seat emptied between games).
    void DismissStartGameInfo();
    // `handsPlayed`: hands finished at the table, this one included.
    void OnGameOver(const Records::GameOverResponse& result, int handsPlayed, const std::vector<Player*>& players);
    void OnScoreBoard(const Records::GameOverResponse& result, int currentHand, const std::vector<Player*>& players);
    void OnLevelUp(const Records::LevelUpResponse& levelUp);

    bool GameOverShown() const;
    int totalHands() const { return totalHands_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int totalHands_ = 1;
    static inline engine::SingletonSlot<TableDialogs> slot_;
};

// Builds every table dialog under the scene's dialog canvas and the
// component that reaches them.
TableDialogs& BuildTableDialogs(engine::SceneObject& dialogCanvas);

}  // namespace Game
