#pragma once
// The score table of a table of several hands: one column per hand (room
// for 7) with every player's points, each row's total, names, pictures and
// badges. The table scene holds two: the end-of-round table the controller
// shows when a hand ends and more remain (with the count-down to the next
// hand), and the score board the player opens during a game. A single game
// lays out four player rows, a paired game two team rows (score entries 0
// and 1 are the first team, 2 and 3 the second).
//
// Shown and hidden by showing or hiding its object (no scale animation).
// Whatever the server sends, the table fills what it has cells for: more
// than 7 hands, fewer than four entries, points shorter than the hands
// played, or a player who has left never reach past a cell.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/sprite.hpp"

namespace Game {

class Player;

// Moves a column and a row marker over the score table's cells.
class RowColumnHighlighter : public engine::Component {
public:
    engine::Handle<engine::RectTransform> columnMarker, rowMarker;
    // The x of each column's centre and the y of each row's centre.
    std::vector<float> columnX, rowY;
    int column = -1, row = -1;
    void changeHighLightedColumn(int c);
    void changeHighLightedRow(int r);
};

class ScoreTableDialog : public PopUp {
public:
    static constexpr int kColumns = 7;
    static constexpr int kSingleRows = 4;
    static constexpr int kTeams = 2;
    enum class TypeOfScoreTableDialog : int { SINGLE_MODE_SCORECARD = 0, PAIRED_MODE_SCORECARD = 1 };

    // The colour of the marked header's text.
    static constexpr engine::Color kMarkedHeader = engine::Color::FromRgba8(61, 59, 59, 255);

    engine::Handle<engine::SceneObject> singleModeDialog, pairedModeDialog;
    std::vector<engine::Handle<engine::Label>> turnTexts;          // header labels
    std::vector<engine::Handle<engine::SceneObject>> turnTextsGo;  // header cells
    // Row backgrounds; each has two image children.
    std::vector<engine::Handle<engine::SceneObject>> rowBg_SingleMode, rowBg_PairedMode;
    std::vector<engine::Handle<engine::Image>> playerBadgeImages;
    // Picture frames (scaled when a badge shows) and the pictures in them.
    std::vector<engine::Handle<engine::SceneObject>> pictureFrames;
    std::vector<engine::Handle<engine::Image>> rowImages;
    std::vector<engine::Handle<engine::Label>> totalScoreSingleTexts;  // row 1..4 totals
    std::vector<engine::Handle<engine::Label>> playerNameTexts;        // row 1..4 names
    // [row][column]; the paired layout has the first and the second team.
    std::vector<std::vector<engine::Handle<engine::Label>>> roundScoresText_SingleMode, roundScoresText_PairedMode;
    std::vector<engine::Handle<engine::Label>> totalScorePairTexts;  // first, second team
    engine::SpritePtr GreenBg, GrayBg, miniGreenBg, miniGrayBg;
    engine::Handle<engine::Label> secondsRemainingText;  // optional
    engine::Handle<RowColumnHighlighter> highlighter;     // optional
    TypeOfScoreTableDialog typeOfDialogBeingDisplayed = TypeOfScoreTableDialog::SINGLE_MODE_SCORECARD;

    // Picture loading (the scene sets the download; tests record it).
    std::function<void(const std::string& url, engine::Handle<engine::Image> image)> loadImage;
    // Sends the score-board request (GET_SCOREBOARD on the connection when
    // unset); the controller makes the button interactable again when the
    // answer or a failure arrives.
    std::function<void()> requestScoreBoard;
    engine::Handle<engine::Selectable> scoreBoardButton;

    void setupScoreDialog(const std::string& typeOfGame, int numberOfRoundsCount);
    void updateScoresOnTable(const Records::GameOverResponse& obj, int numberOfRoundsCompleted,
                             const std::vector<Player*>& players);
    void updateScoresOnTable(const Records::TableUsersResponse& obj);
    void DisplayScoreBoard();
    void updateRemainingSecondsToStart(const std::string& secondsRecv);
    void Dismiss() override;

    void clearDialogData();
    void updateBackgroundOfRoundTexts(int numberOfRoundsPlayed);
    void adjustTextColorsByNumberOfHands(int numberOfTurns);

    int visibleColumns() const { return visibleColumns_; }

private:
    bool single() const { return typeOfDialogBeingDisplayed == TypeOfScoreTableDialog::SINGLE_MODE_SCORECARD; }
    void Paint(engine::Handle<engine::SceneObject>& rowBg, const engine::SpritePtr& sprite);
    int visibleColumns_ = kColumns;
};

}  // namespace Game
