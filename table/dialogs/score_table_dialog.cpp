/*
 * Shows the points of each hand and the totals during play, for four-row single games or for
 * teams. setupScoreDialog stores the mode and the number of visible columns, which the later calls
 * rely on. Each update first clears the table, then writes names, totals and points, and last
 * moves the highlighter, if there is one. Cells without data keep the dash that clearing gave
 * them. A second update path takes the seated players alone and fills in just their names.
 */
#include "table/dialogs/score_table_dialog.hpp"

#include <algorithm>

#include "core/app/localization_manager.hpp"
#include "core/net/socket_controller.hpp"
#include "table/dialogs/seat_badge.hpp"
#include "table/seats/player.hpp"

namespace Game {

namespace {

using engine::Color;
using engine::Handle;
using engine::Label;

// Null stands for a bad index as well as an empty handle, so scenes with fewer cells than expected
// are simply filled as far as they go.
template <class T>
T* At(std::vector<Handle<T>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(i)].Get();
}

// Returns the list of one row's cells, so the caller can walk it by hand number.
template <class T>
std::vector<Handle<T>>* RowAt(std::vector<std::vector<Handle<T>>>& rows, int i) {
    if (i < 0 || i >= static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<size_t>(i)];
}

void SetActive(const Handle<engine::SceneObject>& o, bool on) {
    if (auto* p = o.Get()) p->SetActive(on);
}

// The cell a score or header text sits on: its parent, whose image is the
// cell's background.
engine::SceneObject* CellOf(Label* label) { return label ? label->sceneObject().parent() : nullptr; }
// Accepts null and passes it on, so it can be called directly on the result of At.
engine::Image* CellImage(Label* label) {
    auto* cell = CellOf(label);
    return cell ? cell->GetComponent<engine::Image>() : nullptr;
}

void SetText(Label* label, std::string text) {
    if (label) label->SetText(std::move(text));
}

// The points of hand i of an entry, or nothing when the server sent fewer.
const int32_t* PointsAt(const Records::GamePointResponse& entry, int i) {
    if (i < 0 || i >= static_cast<int>(entry.points.size())) return nullptr;
    return &entry.points[static_cast<size_t>(i)];
}

}  // namespace

// The index is stored even when there is no marker. An index outside columnX hides the marker, so
// -1 serves as "no column"; otherwise only x changes and the marker keeps its height.
void RowColumnHighlighter::changeHighLightedColumn(int c) {
    column = c;
    auto* marker = columnMarker.Get();
    if (!marker) return;
    const bool inside = c >= 0 && c < static_cast<int>(columnX.size());
    marker->sceneObject().SetActive(inside);
    if (inside) marker->SetAnchoredPosition({columnX[static_cast<size_t>(c)], marker->anchoredPosition().y});
}

// Mirrors the column method: only y changes, and an index outside rowY hides the marker.
void RowColumnHighlighter::changeHighLightedRow(int r) {
    row = r;
    auto* marker = rowMarker.Get();
    if (!marker) return;
    const bool inside = r >= 0 && r < static_cast<int>(rowY.size());
    marker->sceneObject().SetActive(inside);
    if (inside) marker->SetAnchoredPosition({marker->anchoredPosition().x, rowY[static_cast<size_t>(r)]});
}

// Any text other than the single-game one selects the paired table, so there is always a mode
// afterwards.
void ScoreTableDialog::setupScoreDialog(const std::string& typeOfGame, int numberOfRoundsCount) {
    const bool isSingle = typeOfGame == "EŞSİZ";
    typeOfDialogBeingDisplayed =
        isSingle ? TypeOfScoreTableDialog::SINGLE_MODE_SCORECARD : TypeOfScoreTableDialog::PAIRED_MODE_SCORECARD;
    SetActive(singleModeDialog, isSingle);
    SetActive(pairedModeDialog, !isSingle);
    // Cells of both modes are switched each time, as the mode may differ from the one set up
    // before.
    for (auto& t : totalScoreSingleTexts)
        if (auto* cell = CellOf(t.Get())) cell->SetActive(isSingle);
    for (auto& t : totalScorePairTexts)
        if (auto* cell = CellOf(t.Get())) cell->SetActive(!isSingle);
    for (auto& row : roundScoresText_SingleMode)
        for (auto& t : row)
            if (auto* cell = CellOf(t.Get())) cell->SetActive(isSingle);
    for (auto& row : roundScoresText_PairedMode)
        for (auto& t : row)
            if (auto* cell = CellOf(t.Get())) cell->SetActive(!isSingle);
    // Has to come last: the loops above switch on all cells of the mode, and this switches off
    // those beyond the number of hands again.
    adjustTextColorsByNumberOfHands(numberOfRoundsCount);
}

// Sets visibleColumns_, which updateBackgroundOfRoundTexts later uses to give the headers their
// colour back.
void ScoreTableDialog::adjustTextColorsByNumberOfHands(int numberOfTurns) {
    // A table of more hands than columns shows the columns it has.
    visibleColumns_ = std::clamp(numberOfTurns, 0, kColumns);
    const std::string word = LocalizationManager::Lookup("el").value_or("el");
    auto& rows = single() ? roundScoresText_SingleMode : roundScoresText_PairedMode;
    for (int k = 0; k < kColumns; ++k) {
        const bool used = k < visibleColumns_;
        // Unused columns turn to white at about a fifth of full opacity.
        const Color colour = used ? Color::White() : Color(1, 1, 1, 50.f / 255.f);
        if (auto* header = At(turnTexts, k)) {
            header->SetText(std::to_string(k + 1) + "." + word);
            header->color = colour;
        }
        if (auto* cell = At(turnTextsGo, k)) cell->SetActive(used);
        // Only the rows of the current mode are adjusted, so a change of mode needs this call
        // again.
        for (auto& row : rows) {
            Label* label = At(row, k);
            if (!label) continue;
            label->color = colour;
            if (auto* cell = CellOf(label)) cell->SetActive(used);
        }
    }
}

// Touches only the current mode's rows, plus the names, which both modes share. It also hides the
// row backgrounds, so a caller that wants them has to show them again afterwards.
void ScoreTableDialog::clearDialogData() {
    for (auto& name : playerNameTexts) SetText(name.Get(), "");
    if (single()) {
        for (auto& bg : rowBg_SingleMode) SetActive(bg, false);
        for (auto& t : totalScoreSingleTexts) SetText(t.Get(), "");
        for (auto& row : roundScoresText_SingleMode)
            for (auto& t : row) SetText(t.Get(), "-");
    } else {
        for (auto& bg : rowBg_PairedMode) SetActive(bg, false);
        for (auto& t : totalScorePairTexts) SetText(t.Get(), "");
        for (auto& row : roundScoresText_PairedMode)
            for (auto& t : row) SetText(t.Get(), "-");
    }
}

// Takes the mark off all headers before setting one, so no earlier mark remains when the count
// goes up or starts over.
void ScoreTableDialog::updateBackgroundOfRoundTexts(int numberOfRoundsPlayed) {
    for (int k = 0; k < static_cast<int>(turnTexts.size()); ++k) {
        Label* header = At(turnTexts, k);
        if (!header) continue;
        if (auto* cell = CellImage(header)) cell->SetEnabled(false);
        header->color = k < visibleColumns_ ? Color::White() : Color(1, 1, 1, 50.f / 255.f);
    }
    // When all columns have been played, no header is marked.
    if (numberOfRoundsPlayed >= kColumns) return;
    // With a highlighter the last finished hand is marked (none before the
    // first), without one the next hand.
    const int column = highlighter.Get() ? numberOfRoundsPlayed - 1 : numberOfRoundsPlayed;
    // After 3 hands this is index 2 with a highlighter and index 3 without. Before the first hand
    // a highlighter gives -1, for which At returns null.
    Label* header = At(turnTexts, column);
    if (!header) return;
    if (auto* cell = CellImage(header)) cell->SetEnabled(true);
    header->color = kMarkedHeader;
}

// The background consists of two images, its first two children, and both need the same sprite; a
// missing one is skipped.
void ScoreTableDialog::Paint(Handle<engine::SceneObject>& rowBg, const engine::SpritePtr& sprite) {
    auto* bg = rowBg.Get();
    if (!bg) return;
    for (int c = 0; c < 2; ++c)
        if (auto* child = bg->GetChild(c))
            if (auto* image = child->GetComponent<engine::Image>()) image->SetSprite(sprite);
}

// Draws the whole table anew from a result. The hand count decides how many columns get points,
// whatever the entries contain.
void ScoreTableDialog::updateScoresOnTable(const Records::GameOverResponse& obj, int numberOfRoundsCompleted,
                                           const std::vector<Player*>& players) {
    // The clamped count serves the cells and the highlighter, while the header method gets the raw
    // count and does its own range check.
    const int n = std::clamp(numberOfRoundsCompleted, 0, kColumns);
    clearDialogData();
    updateBackgroundOfRoundTexts(numberOfRoundsCompleted);
    sceneObject().SetActive(true);
    // Comes after clearDialogData, which has just hidden the backgrounds of the current mode.
    for (auto& bg : rowBg_SingleMode) SetActive(bg, single());
    for (auto& bg : rowBg_PairedMode) SetActive(bg, !single());

    const std::string me = SeatInfo::UserId();
    const int entries = std::min(static_cast<int>(obj.scores.size()), kSingleRows);
    // Stays -1 when the user is not in the result, for example when no user id is known.
    int userEntry = -1;
    for (int k = 0; k < entries; ++k) {
        const auto& e = obj.scores[static_cast<size_t>(k)];
        if (!me.empty() && e.id == me) userEntry = k;
        SeatInfo::SetBadge(players, e.id, At(pictureFrames, k) ? pictureFrames[static_cast<size_t>(k)].Get() : nullptr,
                           At(playerBadgeImages, k));
        SetText(At(playerNameTexts, k), SeatInfo::Name(players, e.id));
        // A picture is loaded only when there is an address, a loader and an image to put it in;
        // otherwise the image is left as it is.
        if (auto url = SeatInfo::PictureUrl(players, e.id); url && loadImage && At(rowImages, k))
            loadImage(*url, rowImages[static_cast<size_t>(k)]);
    }

    if (single()) {
        for (int k = 0; k < entries; ++k) {
            const auto& e = obj.scores[static_cast<size_t>(k)];
            Label* total = At(totalScoreSingleTexts, k);
            SetText(total, std::to_string(e.total));
            // With userEntry at -1 no row matches, and all rows turn gray.
            const bool mine = k == userEntry;
            if (k < static_cast<int>(rowBg_SingleMode.size()))
                Paint(rowBg_SingleMode[static_cast<size_t>(k)], mine ? GreenBg : GrayBg);
            const auto& mini = mine ? miniGreenBg : miniGrayBg;
            if (auto* cell = CellImage(total)) cell->SetSprite(mini);
            auto* row = RowAt(roundScoresText_SingleMode, k);
            if (!row) continue;
            for (int i = 0; i < static_cast<int>(row->size()); ++i) {
                Label* label = At(*row, i);
                if (auto* cell = CellImage(label)) cell->SetSprite(mini);
                // Later hands still got their cell sprite above, but their text stays a dash.
                if (i >= n) continue;
                // Fewer points than finished hands also leaves the dash, so a missing value is not
                // mistaken for 0.
                if (const int32_t* p = PointsAt(e, i)) SetText(label, std::to_string(*p));
            }
        }
    } else {
        // Team j is made of entries 2j and 2j + 1; a missing member adds nothing.
        auto member = [&](int k) -> const Records::GamePointResponse* {
            return k < entries ? &obj.scores[static_cast<size_t>(k)] : nullptr;
        };
        // Whole-number division maps entries 0 and 1 to team 0, and 2 and 3 to team 1. The missing
        // user is handled apart, because -1 / 2 would give 0, the first team.
        const int userTeam = userEntry < 0 ? -1 : userEntry / 2;
        for (int j = 0; j < kTeams; ++j) {
            const auto* a = member(2 * j);
            const auto* b = member(2 * j + 1);
            if (!a && !b) continue;
            Label* total = At(totalScorePairTexts, j);
            SetText(total, std::to_string((a ? a->total : 0) + (b ? b->total : 0)));
            // Unlike in a single game, sprites are left alone when the user is in neither team.
            if (userTeam >= 0) {
                const bool mine = j == userTeam;
                if (j < static_cast<int>(rowBg_PairedMode.size()))
                    Paint(rowBg_PairedMode[static_cast<size_t>(j)], mine ? GreenBg : GrayBg);
                if (auto* cell = CellImage(total)) cell->SetSprite(mine ? miniGreenBg : miniGrayBg);
            }
            auto* row = RowAt(roundScoresText_PairedMode, j);
            if (!row) continue;
            for (int i = 0; i < static_cast<int>(row->size()); ++i) {
                Label* label = At(*row, i);
                if (userTeam >= 0)
                    if (auto* cell = CellImage(label)) cell->SetSprite(j == userTeam ? miniGreenBg : miniGrayBg);
                if (i >= n) continue;
                const int32_t* pa = a ? PointsAt(*a, i) : nullptr;
                const int32_t* pb = b ? PointsAt(*b, i) : nullptr;
                // One member's points are enough: 12 and 30 show 42, 12 and nothing show 12, and
                // the dash stays only if both are missing.
                if (pa || pb) SetText(label, std::to_string((pa ? *pa : 0) + (pb ? *pb : 0)));
            }
        }
    }

    if (auto* h = highlighter.Get()) {
        // Before the first hand n is 0, and the resulting -1 hides the column marker.
        h->changeHighLightedColumn(n - 1);
        // Without a user entry the row marker is not moved and stays where it last was.
        if (userEntry >= 0) h->changeHighLightedRow(single() ? userEntry : userEntry / 2);
    }
}

// Lists the players before there are scores. The row counter advances only for taken seats, so
// players in seats 0 and 2 appear in rows 0 and 1 with no gap.
void ScoreTableDialog::updateScoresOnTable(const Records::TableUsersResponse& obj) {
    clearDialogData();
    int row = 0;
    for (const auto& p : obj.players) {
        if (row >= kSingleRows) break;
        if (p.id.empty()) continue;  // an empty seat
        SetText(At(playerNameTexts, row), p.name.empty() ? "-" : p.name);
        ++row;
    }
    // In a paired game the remaining names become dashes; in a single game they stay empty from
    // the clearing.
    if (!single())
        for (; row < kSingleRows; ++row) SetText(At(playerNameTexts, row), "-");
}

// The button is switched off before the request goes out, so further presses cannot repeat it
// while it stays off. A requestScoreBoard callback takes the place of the socket request.
void ScoreTableDialog::DisplayScoreBoard() {
    if (auto* b = scoreBoardButton.Get()) b->SetInteractable(false);
    if (requestScoreBoard) requestScoreBoard();
    else Network::SocketController::getInstance().SendGetScoreBoard();
}

void ScoreTableDialog::updateRemainingSecondsToStart(const std::string& secondsRecv) {
    SetText(secondsRemainingText.Get(), secondsRecv);
}

void ScoreTableDialog::Dismiss() { sceneObject().SetActive(false); }

}  // namespace Game
