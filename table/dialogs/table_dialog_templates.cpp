/*
 * Builds the object trees of the table's dialogs in code and registers the animations that two of
 * them use. Each builder creates panels, labels and buttons, stores handles to them in the
 * dialog's fields, hides what must not show yet and returns the dialog; no player or score data is
 * filled in here. Vectors are filled in row and column order, so an index means the same row in
 * each of them. Object names matter as well, because animation tracks and some lookups find
 * objects by name or path.
 */
#include "table/dialogs/table_dialog_templates.hpp"

#include <string>

#include "core/app/localization_manager.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/anim/animator.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_info_dialogs.hpp"

namespace Game {

namespace {

using engine::Color;
using engine::Handle;
using engine::Image;
using engine::Label;
using engine::SceneObject;
using engine::TextAnchor;
using engine::Vec2;
namespace ui = engine::ui;

constexpr Color kText = Color::FromRgba8(240, 244, 250);
constexpr Color kGold = Color::FromRgba8(255, 214, 92);
constexpr Color kDim = Color::FromRgba8(170, 182, 200);

// Labels made here ignore raycasts, so a text lying over a button or backdrop does not take the
// click meant for it. The helpers below build their labels through this one and inherit that.
Label& Text(SceneObject& parent, const char* name, std::string text, float size, Vec2 box, Vec2 at,
            Color colour = kText, TextAnchor anchor = TextAnchor::MiddleCenter) {
    auto& l = ui::CreateLabel(parent, name, std::move(text), size, box, at, colour, anchor);
    l.raycastTarget = false;
    return l;
}

Label& KeyText(SceneObject& parent, const char* name, const char* key, float size, Vec2 box, Vec2 at,
               Color colour = kText, TextAnchor anchor = TextAnchor::MiddleCenter) {
    // When the key has no translation the key itself becomes the text, so a missing entry shows up
    // on screen instead of leaving a blank label. Localize then ties the label to the same key.
    auto& l = Text(parent, name, LocalizationManager::Lookup(key).value_or(key), size, box, at, colour, anchor);
    Dialogs::Localize(l, key);
    return l;
}

// A cell: its image is the background, its label child the text.
Label& Cell(SceneObject& parent, const std::string& name, std::string_view sprite, Vec2 size, Vec2 at,
            std::string text, float fontSize = 34) {
    // The function returns the label, not the cell, so a caller that needs the background goes up
    // through the label's parent. The image must therefore stay the label's direct parent.
    auto& cell = ui::CreateImage(parent, name, sprite, size, at);
    cell.type = engine::ImageType::Sliced;
    cell.raycastTarget = false;
    auto& l = Text(cell.sceneObject(), "Text", std::move(text), fontSize, size, {0, 0});
    l.bold = true;
    // The text shrinks to stay inside the cell, with 12 as the smallest size.
    l.Fit(engine::TextOverflow::Shrink, 12);  // the server's points
    return l;
}

// A row background of two halves (left and right image children).
SceneObject& RowBackground(SceneObject& parent, const std::string& name, Vec2 size, Vec2 at) {
    auto& row = ui::CreateRect(parent, name, size, at);
    for (int half = 0; half < 2; ++half) {
        // Each half is size.x / 2 wide and centred a quarter of the width from the middle. A row
        // 1560 wide gets two images of 780 at x -390 and 390, which meet at 0 without gap or
        // overlap. Code that recolours a row has to set both children.
        auto& img = ui::CreateImage(row, half == 0 ? "Left" : "Right", "score_row_gray", {size.x / 2, size.y},
                                    {(half == 0 ? -1.f : 1.f) * size.x / 4, 0});
        img.type = engine::ImageType::Sliced;
        img.raycastTarget = false;
    }
    return row;
}

// A player's picture in its frame, with the badge on the frame's corner.
struct Picture {
    // Plain pointers for the builder's immediate use; the scene owns the objects. Builders turn
    // them into handles before storing them in a dialog.
    SceneObject* frame;
    Image* image;
    Image* badge;
};
Picture PlayerPicture(SceneObject& parent, Vec2 at, float size) {
    auto& frame = ui::CreateImage(parent, "PictureFrame", "avatar_frame", {size, size}, at);
    frame.raycastTarget = false;
    // The picture is a child of the frame and 10 smaller, leaving a border of 5 on each side.
    // Scaling the frame scales the picture with it.
    auto& picture = ui::CreateImage(frame.sceneObject(), "Picture", "", {size - 10, size - 10});
    picture.raycastTarget = false;
    // The first avatar stands in until another picture is set. If the sheet has no sprites the
    // image keeps its empty sprite.
    const auto& avatars = engine::LoadSpriteSheet("avatars");
    if (!avatars.empty()) picture.SetSprite(avatars[0]);
    // The badge hangs on the parent, not on the frame, so shrinking the frame to make room for it
    // leaves the badge at full size. For size 76 it is about 34 wide and sits about 32 right of
    // and 27 below the picture's centre.
    auto& badge = ui::CreateImage(parent, "Badge", "vip_badge", {size * 0.45f, size * 0.45f},
                                  at + Vec2{size * 0.42f, -size * 0.36f});
    badge.raycastTarget = false;
    badge.sceneObject().SetActive(false);
    return {&frame.sceneObject(), &picture, &badge};
}

// The op is a name carried by the event, so renaming one here means renaming it wherever it is
// handled.
engine::AnimEvent At(float t, const char* op) { return {t, op}; }

// A row that grows in: scale 0 to 1 over `seconds`.
engine::AnimTrack Grow(const std::string& path, float seconds) {
    // Only the vertical scale is animated, so a row unfolds from a flat line at its full width.
    return {path, engine::AnimProperty::LocalScaleY, {{0, 0}, {seconds, 1}}};
}

}  // namespace

void RegisterTableDialogAnimations() {
    using engine::AnimatorController;
    using engine::AnimState;
    using engine::AnimTransition;
    // The single layout: row 0 grows in with the dialog, each next row on its
    // trigger; the last one plays the three-star sound and the fireworks.
    AnimatorController single;
    single.name = "GameOverDialogNew";
    single.defaultState = "Row0";
    // Both arrays are indexed by the row that is finishing: state Row0 raises inflateFirstRow and
    // is left on firstRowTrigger, which leads to Row1. Three entries serve four rows because the
    // last row has no successor.
    const char* triggers[] = {"firstRowTrigger", "secondRowTrigger", "thirdRowTrigger"};
    const char* nextOps[] = {"inflateFirstRow", "inflateSecondRow", "inflateThirdRow"};
    for (int r = 0; r < 4; ++r) {
        AnimState s;
        s.name = "Row" + std::to_string(r);
        s.duration = 0.35f;
        // The path has to match the object names that BuildGameOverDialog gives the layout and its
        // rows. Renaming Single or a Row object there leaves this track without its target.
        s.tracks.push_back(Grow("Content/Dialog/Panel/Single/Row" + std::to_string(r), s.duration));
        s.events.push_back(At(0.5f, "playInflateSound"));
        if (r < 3) s.events.push_back(At(1.f, nextOps[r]));
        else {
            s.events.push_back(At(1.f, "playInflateThreeSound"));
            s.events.push_back(At(1.f, "enableFireworks"));
        }
        single.states.push_back(std::move(s));
        // The states advance on a trigger and not on elapsed time, so a row waits in its finished
        // state until the trigger for the next one is set.
        if (r < 3) single.transitions.push_back(AnimTransition{"Row" + std::to_string(r), "Row" + std::to_string(r + 1),
                                                               {{engine::AnimCondition::Mode::Trigger, triggers[r]}}});
    }
    // Earlier rows keep their full size once grown.
    for (size_t i = 1; i < single.states.size(); ++i)
        for (size_t r = 0; r < i; ++r)
            single.states[i].tracks.push_back({"Content/Dialog/Panel/Single/Row" + std::to_string(r),
                                               engine::AnimProperty::LocalScaleY, {{0, 1}}});
    // By now each later state also holds constant tracks for the rows before it: Row2 pins rows 0
    // and 1 at scale 1. The controller is moved away here, so every change to it has to come
    // before this call.
    engine::animator_controllers::Register(std::move(single));

    AnimatorController paired;
    paired.name = "GameOverDialogNewPaired";
    paired.defaultState = "Team0";
    for (int t = 0; t < 2; ++t) {
        AnimState s;
        s.name = "Team" + std::to_string(t);
        s.duration = 0.4f;
        s.tracks.push_back(Grow("Content/Dialog/Panel/Paired/Team" + std::to_string(t), s.duration));
        // Team1 animates only its own row, so the first team's scale is pinned at 1 here for the
        // same reason as the earlier rows in the single layout.
        if (t == 1) s.tracks.push_back({"Content/Dialog/Panel/Paired/Team0", engine::AnimProperty::LocalScaleY, {{0, 1}}});
        s.events.push_back(At(0.5f, "playInflateSound"));
        if (t == 0) s.events.push_back(At(1.f, "inflatePairedSecondRow"));
        else {
            s.events.push_back(At(1.f, "playInflateThreeSound"));
            s.events.push_back(At(1.f, "enableFireworks"));
        }
        paired.states.push_back(std::move(s));
    }
    // Two states need just one transition. The trigger's spelling differs in style from the single
    // layout's triggers and must be matched exactly.
    paired.transitions.push_back(
        AnimTransition{"Team0", "Team1", {{engine::AnimCondition::Mode::Trigger, "secondpairedrow"}}});
    engine::animator_controllers::Register(std::move(paired));

    AnimatorController level;
    level.name = "LevelUpDialog";
    level.defaultState = "Count";
    // This state has no tracks and moves nothing; it is a timer for two events. The level text
    // changes at 0.5, just before the stars start at 0.55.
    AnimState count;
    count.name = "Count";
    count.duration = 1.2f;
    count.events = {At(0.5f, "updateLevelText"), At(0.55f, "enableStarParticleEffect")};
    level.states.push_back(std::move(count));
    engine::animator_controllers::Register(std::move(level));
}

// ------------------------------------------------------------ score table

ScoreTableDialog& BuildScoreTableDialog(SceneObject& parent, const char* name, bool endOfRound) {
    // Rows and columns are placed from these constants. Cells start at x -180 and step by 114, so
    // the seventh is centred at 504 and ends at 556, just short of the total cell that begins at
    // 565. An eighth column would be centred at 618 and overlap the totals.
    constexpr float kRowH = 96;
    constexpr float kFirstRowY = 150;
    constexpr float kCellW = 104, kCellStep = 114, kFirstCellX = -180;
    constexpr float kTotalX = 640;
    auto parts = Dialogs::BuildPopUp<ScoreTableDialog>(parent.world(), &parent, name, 1, {1640, 820});
    // The pop-up builder has already put the dialog component on the root, so it is fetched here
    // and not added.
    auto& d = *parts.root->GetComponent<ScoreTableDialog>();
    SceneObject& panel = parts.panel->sceneObject();
    Dialogs::Header(*parts.panel, "Puan Tablosu", "scoreTable_title");
    auto& close = ui::CreateButton(panel, "Close", "X", {84, 84}, "close_button", {770, 360});
    // The callback holds a handle, not a reference, so a click that comes after the dialog is gone
    // finds null and does nothing. The other dialogs' buttons follow the same pattern.
    close.onClick.Add([h = d.HandleAs<ScoreTableDialog>()] {
        if (auto* s = h.Get()) s->Dismiss();
    });

    d.GreenBg = engine::LoadSprite("score_row_green");
    d.GrayBg = engine::LoadSprite("score_row_gray");
    d.miniGreenBg = engine::LoadSprite("score_cell_green");
    d.miniGrayBg = engine::LoadSprite("score_cell_gray");

    // One row height above the first row, which gives y 246.
    const float headerY = kFirstRowY + kRowH;
    for (int k = 0; k < ScoreTableDialog::kColumns; ++k) {
        auto& header = Cell(panel, "Header" + std::to_string(k), "score_cell_green", {kCellW, 60},
                            {kFirstCellX + k * kCellStep, headerY}, std::to_string(k + 1) + ".el", 28);
        // Only the image is switched off; the cell object and its number stay visible. The image
        // can be enabled later to mark the header, and the cell's handle is kept so that a whole
        // column header can be hidden.
        header.sceneObject().parent()->GetComponent<Image>()->SetEnabled(false);
        d.turnTexts.push_back(header.HandleAs<Label>());
        d.turnTextsGo.push_back(header.sceneObject().parent()->GetHandle());
    }
    KeyText(panel, "TotalHeader", "scoreTable_total", 30, {150, 60}, {kTotalX, headerY}, kGold);

    // Names and pictures: one line per player in both layouts.
    SceneObject& people = ui::CreateRect(panel, "Players", {1600, 800});
    // The two layouts' backgrounds lie under the names.
    auto& singleLayout = ui::CreateRect(panel, "Single", {1600, 800});
    auto& pairedLayout = ui::CreateRect(panel, "Paired", {1600, 800});
    // The layouts were created after the names and would be drawn over them. Moving each one to
    // the names' current index pushes the names back, giving the order Single, Paired, Players.
    // The index has to be read again for the second move because the first one changed it.
    singleLayout.SetSiblingIndex(people.GetSiblingIndex());
    pairedLayout.SetSiblingIndex(people.GetSiblingIndex());
    d.singleModeDialog = singleLayout.GetHandle();
    d.pairedModeDialog = pairedLayout.GetHandle();

    for (int r = 0; r < ScoreTableDialog::kSingleRows; ++r) {
        // Rows go downwards from 150 in steps of 96: 150, 54, -42 and -138. The name, the picture
        // and the background share this y although they have different parents, which works
        // because both parents are the same size and centred on the panel.
        const float y = kFirstRowY - r * kRowH;
        auto& bg = RowBackground(singleLayout, "RowBg" + std::to_string(r), {1560, kRowH - 8}, {0, y});
        d.rowBg_SingleMode.push_back(bg.GetHandle());
        // Pictures and names are built once, under the shared people object, so they stay visible
        // whichever layout is active.
        auto pic = PlayerPicture(people, {-720, y}, 76);
        d.pictureFrames.push_back(pic.frame->GetHandle());
        d.rowImages.push_back(pic.image->HandleAs<Image>());
        d.playerBadgeImages.push_back(pic.badge->HandleAs<Image>());
        auto& nameText = Text(people, "Name", "", 32, {380, 60}, {-460, y}, kText, TextAnchor::MiddleLeft);
        nameText.Fit(engine::TextOverflow::Shrink, 26);
        d.playerNameTexts.push_back(nameText.HandleAs<Label>());
        std::vector<Handle<Label>> cells;
        // All seven cells are created whatever the length of the game, and they start with a dash.
        // Cells are children of the row background, so they disappear together with their layout.
        for (int k = 0; k < ScoreTableDialog::kColumns; ++k)
            cells.push_back(Cell(bg, "Score" + std::to_string(k), "score_cell_gray", {kCellW, kRowH - 22},
                                 {kFirstCellX + k * kCellStep, 0}, "-")
                                .HandleAs<Label>());
        d.roundScoresText_SingleMode.push_back(std::move(cells));
        d.totalScoreSingleTexts.push_back(
            Cell(bg, "Total", "score_cell_gray", {150, kRowH - 22}, {kTotalX, 0}, "").HandleAs<Label>());
    }
    for (int t = 0; t < ScoreTableDialog::kTeams; ++t) {
        // A team row is centred between its two player rows. Team 0 lies at 102, midway between
        // 150 and 54, and team 1 at -90, midway between -42 and -138.
        const float y = kFirstRowY - (2 * t + 0.5f) * kRowH;
        auto& bg = RowBackground(pairedLayout, "TeamBg" + std::to_string(t), {1560, 2 * kRowH - 10}, {0, y});
        d.rowBg_PairedMode.push_back(bg.GetHandle());
        std::vector<Handle<Label>> cells;
        for (int k = 0; k < ScoreTableDialog::kColumns; ++k)
            cells.push_back(Cell(bg, "Score" + std::to_string(k), "score_cell_gray", {kCellW, 2 * kRowH - 40},
                                 {kFirstCellX + k * kCellStep, 0}, "-", 38)
                                .HandleAs<Label>());
        d.roundScoresText_PairedMode.push_back(std::move(cells));
        d.totalScorePairTexts.push_back(
            Cell(bg, "Total", "score_cell_gray", {150, 2 * kRowH - 40}, {kTotalX, 0}, "", 38).HandleAs<Label>());
    }
    // The single layout is the one left active, which agrees with the dialog's initial type.
    // Changing one without the other would make the dialog fill cells that are hidden.
    pairedLayout.SetActive(false);

    // The two variants differ only from here on. The end-of-round table gets the seconds label and
    // no highlighter, the score board the reverse, so code using either handle must allow for an
    // empty one.
    if (endOfRound) {
        KeyText(panel, "NextHandText", "scoreTable_nextHand", 30, {700, 50}, {-120, -330}, kDim);
        auto& seconds = Text(panel, "Seconds", "", 40, {120, 50}, {300, -330}, kGold);
        seconds.Fit(engine::TextOverflow::Shrink, 12);
        seconds.bold = true;
        d.secondsRemainingText = seconds.HandleAs<Label>();
    } else {
        // Column and row markers of the score board.
        auto& markers = panel.AddComponent<RowColumnHighlighter>();
        // The markers are created last and so lie over the cells, which is why they must not take
        // raycasts. The column marker is 464 high and centred at y 36, reaching from 268 down to
        // -196: past the header centres at 246 and below the last row's bottom edge.
        auto& column = ui::CreateImage(panel, "ColumnMarker", "board_frame_highlight", {kCellW + 18, 4 * kRowH + 80},
                                       {kFirstCellX, kFirstRowY - 1.5f * kRowH + 30});
        column.raycastTarget = false;
        column.sceneObject().SetActive(false);
        auto& row = ui::CreateImage(panel, "RowMarker", "row_border", {1580, kRowH}, {0, kFirstRowY});
        row.raycastTarget = false;
        row.sceneObject().SetActive(false);
        markers.columnMarker = column.sceneObject().GetComponentHandle<engine::RectTransform>();
        markers.rowMarker = row.sceneObject().GetComponentHandle<engine::RectTransform>();
        // These centres repeat the formulas used to place the cells. A change to the cell
        // placement has to be made here too, or the markers drift off their targets.
        for (int k = 0; k < ScoreTableDialog::kColumns; ++k) markers.columnX.push_back(kFirstCellX + k * kCellStep);
        for (int r = 0; r < ScoreTableDialog::kSingleRows; ++r) markers.rowY.push_back(kFirstRowY - r * kRowH);
        d.highlighter = markers.HandleAs<RowColumnHighlighter>();
    }
    return d;
}

// -------------------------------------------------------------- game over

GameOverDialog& BuildGameOverDialog(SceneObject& parent) {
    // The level-up builder calls this as well, so the same controller names can be registered more
    // than once in a session.
    RegisterTableDialogAnimations();
    constexpr float kRowH = 118;
    constexpr float kFirstRowY = 170;
    auto parts = Dialogs::BuildPopUp<GameOverDialog>(parent.world(), &parent, "GameOverDialog", 1, {1500, 860});
    SceneObject& root = *parts.root;
    auto& d = *root.GetComponent<GameOverDialog>();
    SceneObject& panel = parts.panel->sceneObject();
    Dialogs::Header(*parts.panel, "Oyun Bitti", "gameOver_title");

    d.firstPlaceBadge = engine::LoadSprite("first_place_badge");
    d.secondPlaceBadge = engine::LoadSprite("second_place_badge");
    d.moneySackImage = engine::LoadSprite("money_sack");
    d.kqCoinsImage = engine::LoadSprite("kq_coins");

    auto& singleLayout = ui::CreateRect(panel, "Single", {1460, 800});
    auto& pairedLayout = ui::CreateRect(panel, "Paired", {1460, 800});
    d.singleModeDialog = singleLayout.GetHandle();
    d.pairedModeDialog = pairedLayout.GetHandle();
    // Created after both layouts, so the names and pictures are drawn over the row backgrounds
    // without any reordering.
    SceneObject& people = ui::CreateRect(panel, "Players", {1460, 800});

    // One recipe serves both the player rows and the taller team rows; only the parent, name,
    // position and height differ. Creation order is drawing order, so the green panels are made
    // before the texts they are meant to lie behind.
    auto makeRow = [&](SceneObject& layout, const std::string& name, float y, float height) {
        GameOverDialog::Row row;
        auto& bg = ui::CreatePanel(layout, name, "score_row_gray", {1420, height}, {0, y});
        bg.raycastTarget = false;
        auto& highlight = ui::CreatePanel(bg.sceneObject(), "Highlight", "score_row_green", {1420, height});
        highlight.raycastTarget = false;
        highlight.sceneObject().SetActive(false);
        row.background = bg.sceneObject().GetHandle();
        // The place picture and the rank text share the same spot at x -650. The picture starts
        // disabled, so the text is what shows at first.
        auto& place = ui::CreateImage(bg.sceneObject(), "PlaceBadge", "first_place_badge", {84, 84}, {-650, 0});
        place.raycastTarget = false;
        place.SetEnabled(false);
        row.badge = place.HandleAs<Image>();
        row.rank = Text(bg.sceneObject(), "Rank", "-", 40, {80, 60}, {-650, 0}, kGold).HandleAs<Label>();
        auto& greenScore = ui::CreatePanel(bg.sceneObject(), "GreenScore", "score_cell_green", {170, height - 24}, {250, 0});
        greenScore.sceneObject().SetActive(false);
        row.greenScore = greenScore.sceneObject().GetHandle();
        auto& pointsCell = ui::CreateRect(bg.sceneObject(), "PointsCell", {170, height - 24}, {250, 0});
        row.points = Text(pointsCell, "Points", "-", 40, {170, 60}, {0, 0}).Fit(engine::TextOverflow::Shrink, 12).HandleAs<Label>();
        auto& greenChips = ui::CreatePanel(bg.sceneObject(), "GreenChips", "score_cell_green", {300, height - 24}, {540, 0});
        greenChips.sceneObject().SetActive(false);
        row.greenChips = greenChips.sceneObject().GetHandle();
        // The picture spans 385 to 455 and the chips text begins at 465, so the two stand side by
        // side on the green panel without touching.
        auto& chipsPicture = ui::CreateImage(bg.sceneObject(), "ChipsPicture", "money_sack", {70, 70}, {420, 0});
        chipsPicture.raycastTarget = false;
        chipsPicture.SetEnabled(false);
        row.chipsPicture = chipsPicture.HandleAs<Image>();
        auto& chipsCell = ui::CreateRect(bg.sceneObject(), "ChipsCell", {230, height - 24}, {580, 0});
        row.chips =
            Text(chipsCell, "Chips", "-", 36, {230, 60}, {0, 0}, kGold).Fit(engine::TextOverflow::Shrink, 12).HandleAs<Label>();
        return row;
    };
    for (int r = 0; r < GameOverDialog::kRows; ++r)
        d.singleRows.push_back(makeRow(singleLayout, "Row" + std::to_string(r), kFirstRowY - r * kRowH, kRowH - 10));
    // With rows of 118 the players stand at 170, 52, -66 and -184, and the teams at 111 and -125,
    // midway between the players of each pair. The half-row offset keeps the shared names aligned
    // with both layouts.
    for (int t = 0; t < GameOverDialog::kTeams; ++t)
        d.pairedRows.push_back(
            makeRow(pairedLayout, "Team" + std::to_string(t), kFirstRowY - (2 * t + 0.5f) * kRowH, 2 * kRowH - 14));
    pairedLayout.SetActive(false);

    for (int r = 0; r < GameOverDialog::kRows; ++r) {
        const float y = kFirstRowY - r * kRowH;
        auto pic = PlayerPicture(people, {-530, y}, 84);
        d.pictureFrames.push_back(pic.frame->GetHandle());
        // The loader sits on the picture's own object, so it becomes active and inactive together
        // with the picture it serves.
        auto& loader = pic.image->sceneObject().AddComponent<LoadImageWhenActive>();
        loader.playerImage = pic.image->HandleAs<Image>();
        d.imageLoaders.push_back(loader.HandleAs<LoadImageWhenActive>());
        d.playerBadgeImages.push_back(pic.badge->HandleAs<Image>());
        d.playerNames.push_back(
            Text(people, "Name", "-", 34, {330, 50}, {-300, y + 22}, kText, TextAnchor::MiddleLeft)
                .Fit(engine::TextOverflow::Shrink, 28)
                .HandleAs<Label>());
        // The level bar: child 3 its level badge (number at child 0), child 4 a text.
        auto& bar = ui::CreateSlider(people, "LevelBar", {300, 22}, 0, 1, {-300, y - 26});
        // The bar only displays progress, so the player must not be able to drag it.
        bar.SetInteractable(false);
        auto& levelBadge = ui::CreateImage(bar.sceneObject(), "LevelBadge", "star", {48, 48}, {-170, 0});
        Text(levelBadge.sceneObject(), "Level", "", 24, {48, 48}, {0, 0}, Color::FromRgba8(40, 30, 10))
            .Fit(engine::TextOverflow::Shrink, 10)
            .bold = true;
        while (bar.sceneObject().ChildCount() < 3) ui::CreateRect(bar.sceneObject(), "Spacer", {1, 1});
        // The badge is moved before the level text is created, so the text is appended after it.
        // Swapping these steps would change the child numbers given above.
        levelBadge.sceneObject().SetSiblingIndex(3);
        Text(bar.sceneObject(), "LevelText", "-", 20, {300, 22}, {0, 0});
        levelBadge.sceneObject().SetActive(false);
        bar.sceneObject().SetActive(false);
        d.progressLevelDisplayer.push_back(bar.HandleAs<engine::Slider>());
    }

    auto& countDown = KeyText(panel, "CountDown", "game_gameOverCountDown", 34, {900, 90}, {-200, -350}, kDim);
    countDown.Fit(engine::TextOverflow::Shrink, 14);
    // Rich text lets markup inside the count-down line take effect instead of being printed as
    // characters.
    countDown.richText = true;
    d.countDownSecondsDisplayerText = countDown.HandleAs<Label>();
    Dialogs::ButtonAt(*parts.panel, "LeaveButton", "Masadan Ayrıl", "button_red", 500,
                      [h = d.HandleAs<GameOverDialog>()] {
                          if (auto* g = h.Get()) g->leaveTable();
                      },
                      "button_leave");

    // The row animation and its events.
    auto& animator = root.AddComponent<engine::Animator>();
    // The animator starts disabled and without a controller. There is one controller per layout,
    // so the choice has to wait until the game type is known, and enabling it earlier would leave
    // nothing to play.
    animator.SetEnabled(false);
    d.animator = animator.HandleAs<engine::Animator>();
    root.AddComponent<engine::AudioSource>();
    auto& inflater = root.AddComponent<GameOverRowInflaterTriggerScript>();
    inflater.particleColorGradient = engine::Gradient{{Color::FromRgba8(255, 214, 92), 0},
                                                      {Color::FromRgba8(255, 92, 140), 0.5f},
                                                      {Color::FromRgba8(92, 200, 255), 1}};
    const Vec2 emitters[] = {{-500, 300}, {500, 300}, {0, 380}};
    // Pointers to the three separate handle fields let the loop below fill them by index. The
    // order matches emitters: left, right, then top centre.
    engine::Handle<engine::ParticleSystem>* slots[] = {&inflater.particleObject, &inflater.particleObject2,
                                                       &inflater.particleObject3};
    for (int i = 0; i < 3; ++i) {
        auto& o = ui::CreateRect(panel, "Fireworks" + std::to_string(i), {10, 10}, emitters[i]);
        auto& p = o.AddComponent<engine::ParticleSystem>();
        // Nothing may burst while the dialog is being built, so the system neither plays on awake
        // nor loops, and its object is switched off below. It has to be activated before the
        // effect can be seen.
        p.playOnAwake = false;
        p.loop = false;
        p.maxParticles = 60;
        p.startSpeed = 420;
        p.gravity = 300;
        p.startLifetime = 1.2f;
        p.sprite = engine::LoadSprite("spark");
        // Seeds 200, 201 and 202 give each emitter its own pattern while keeping that pattern
        // repeatable.
        p.seed = 200u + static_cast<uint32_t>(i);
        o.SetActive(false);
        *slots[i] = p.HandleAs<engine::ParticleSystem>();
    }
    return d;
}

// ----------------------------------------------------- start-game info

StartGameInfoDialog& BuildStartGameInfoDialog(SceneObject& parent) {
    auto parts = Dialogs::BuildPopUp<StartGameInfoDialog>(parent.world(), &parent, "StartGameInfoDialog", 1,
                                                          {1040, 700});
    auto& d = *parts.root->GetComponent<StartGameInfoDialog>();
    SceneObject& panel = parts.panel->sceneObject();
    Dialogs::Header(*parts.panel, "Masa Bilgisi", "startGameInfo_title");
    d.green = engine::LoadSprite("score_cell_green");
    d.red = engine::LoadSprite("button_red");
    // Adds a caption on the left and an empty value label on the right, and returns only the value
    // label. The caption never changes after building apart from its translation, so no handle to
    // it is kept.
    auto line = [&](const char* name, float y, const char* captionKey) {
        KeyText(panel, "Caption", captionKey, 34, {380, 56}, {-250, y}, kDim, TextAnchor::MiddleLeft);
        return Text(panel, name, "", 36, {420, 56}, {230, y}, kText, TextAnchor::MiddleLeft)
            .Fit(engine::TextOverflow::Shrink, 14)
            .HandleAs<Label>();
    };
    d.betInfoText = line("betInfoText", 235, "startGameInfo_bet");
    d.esliInfoText = line("esliInfoText", 170, "startGameInfo_gameType");
    d.roundCountInfo = line("roundCountInfo", 105, "startGameInfo_hands");
    // A yes-or-no line has a coloured square in place of a caption. It yields two handles: the
    // label is returned and the image goes out through the reference. The y values continue the 65
    // step of the lines above: 105, 40, -25.
    auto flag = [&](const char* name, float y, Handle<Image>& image) {
        auto& img = ui::CreateImage(panel, std::string(name) + "Image", "score_cell_green", {36, 36}, {0, y});
        img.raycastTarget = false;
        image = img.HandleAs<Image>();
        return Text(panel, name, "", 36, {420, 56}, {230, y}, kText, TextAnchor::MiddleLeft).HandleAs<Label>();
    };
    d.katlamaliInfoText = flag("katlamaliInfoText", 40, d.raisable);
    d.yardimliInfoText = flag("yardimliInfoText", -25, d.withHelp);
    // The waiting text and the starts-in text with its seconds occupy the same line at y -105, so
    // only one of the two may be active. The dialog begins with waiting, and the count-down pair
    // is hidden below.
    d.waitingForPlayersText =
        KeyText(panel, "Waiting", "startGameInfo_waiting", 36, {900, 60}, {0, -105}, kGold).HandleAs<Label>();
    d.countDownRemainingSecondsToStartText =
        KeyText(panel, "StartsIn", "startGameInfo_startsIn", 36, {600, 60}, {-80, -105}, kGold).HandleAs<Label>();
    auto& seconds = Text(panel, "Seconds", "", 52, {120, 60}, {290, -105}, kGold);
    seconds.Fit(engine::TextOverflow::Shrink, 12);
    seconds.bold = true;
    d.countDownSecondsDisplayerText = seconds.HandleAs<Label>();
    d.countDownRemainingSecondsToStartText->sceneObject().SetActive(false);
    seconds.sceneObject().SetActive(false);
    auto self = d.HandleAs<StartGameInfoDialog>();
    Dialogs::ButtonAt(*parts.panel, "LeaveButton", "Masadan Ayrıl", "button_red", -210,
                      [self] {
                          if (auto* s = self.Get()) s->leaveTable();
                      },
                      "button_leave");
    // The button is found again by name, so this string must equal the one passed to ButtonAt just
    // above.
    d.leaveTableButton = panel.Find("LeaveButton")->GetHandle();
    Dialogs::ButtonAt(*parts.panel, "CloseButton", "Tamam", "button_green", 210,
                      [self] {
                          if (auto* s = self.Get()) s->DismissButton();
                      },
                      "tableDialog_ok");
    return d;
}

// ---------------------------------------------------------------- settings

GameSettingsDialog& BuildGameSettingsDialog(SceneObject& parent) {
    // This dialog does not use the pop-up builder: it is a side panel that slides, so the root,
    // content and backdrop are put together by hand.
    auto& root = Dialogs::Root(parent.world(), &parent, "GameSettingsDialog");
    auto& content = ui::CreateStretched(root, "Content");
    auto& blocker = Dialogs::Backdrop(content, false);
    // While the panel is off screen an active backdrop would cover the table and take its clicks,
    // so it starts inactive.
    blocker.sceneObject().SetActive(false);
    // The panel rests just right of the screen and slides in by its width.
    constexpr Vec2 kSize{560, 1080};
    auto& body = ui::CreateRect(content, "Dialog", kSize);
    auto& rt = *body.GetComponent<engine::RectTransform>();
    // Anchoring to the middle of the right edge keeps the resting place correct at every screen
    // width. At x 280, half of 560, the panel's left side touches the screen edge, and moving to
    // -280 brings it fully into view.
    rt.SetAnchors({1, 0.5f}, {1, 0.5f});
    rt.SetAnchoredPosition({kSize.x / 2, 0});
    auto& panelImage = ui::CreatePanel(body, "Panel", "dialog_bg", kSize);
    SceneObject& panel = panelImage.sceneObject();
    auto& d = root.AddComponent<GameSettingsDialog>();
    // This handle and backgroundTouchEventsBlocker refer to the same backdrop, one to its image
    // and the other to its object. Deactivating the object hides the image as well.
    d.transparentBgImage = blocker.HandleAs<Image>();
    d.dialog = body.GetHandle();
    d.dialogRectTransform = rt.HandleAs<engine::RectTransform>();
    d.backgroundTouchEventsBlocker = blocker.sceneObject().GetHandle();
    KeyText(panel, "Title", "gameSettings_title", 44, {500, 70}, {0, 450}, kGold).bold = true;
    // Pairs a caption with the dialog field that receives its switch, so a further setting needs
    // one more entry and its field.
    struct Line {
        const char* key;
        Handle<OnOffSwitch>* sw;
    };
    const Line lines[] = {{"gameSettings_sound", &d.audio}, {"gameSettings_invite", &d.invite},
                          {"gameSettings_jackpot", &d.jackpotNotifications}, {"gameSettings_globalChat", &d.globalChat}};
    float y = 320;
    for (const auto& l : lines) {
        KeyText(panel, "Caption", l.key, 32, {300, 60}, {-110, y}, kText, TextAnchor::MiddleLeft);
        // If the template yields no object, the caption stays, the handle remains empty and the
        // next line still moves down by 110. Code that reads the switches has to allow for an
        // empty handle.
        if (SceneObject* sw = engine::Resources::Instantiate(OnOffSwitch::kTemplate, &panel)) {
            sw->GetComponent<engine::RectTransform>()->SetAnchoredPosition({170, y});
            *l.sw = sw->GetComponentHandle<OnOffSwitch>();
        }
        y -= 110;
    }
    auto& leave = ui::CreateButton(panel, "ExitButton", "Masadan Ayrıl", {420, 110}, "button_red", {0, -400});
    // The lookup depends on the button factory naming its label child Text.
    Dialogs::Localize(*leave.sceneObject().Find("Text")->GetComponent<Label>(), "button_leave");
    leave.onClick.Add([h = d.HandleAs<GameSettingsDialog>()] {
        if (auto* s = h.Get()) s->ExitTable();
    });
    // A click on the backdrop closes the panel. The backdrop was created before the panel and lies
    // beneath it, so clicks on the panel's own image do not reach this button.
    auto& closeButton = blocker.sceneObject().AddComponent<engine::Button>();
    closeButton.onClick.Add([h = d.HandleAs<GameSettingsDialog>()] {
        if (auto* s = h.Get()) s->Dismiss();
    });
    return d;
}

// ---------------------------------------------------------------- level up

LevelUpDialog& BuildLevelUpDialog(SceneObject& parent) {
    // Registration has to come before SetController at the end of this function, which finds the
    // controller by name.
    RegisterTableDialogAnimations();
    auto parts = Dialogs::BuildPopUp<LevelUpDialog>(parent.world(), &parent, "LevelUpDialog", 1, {900, 640});
    SceneObject& root = *parts.root;
    auto& d = *root.GetComponent<LevelUpDialog>();
    SceneObject& panel = parts.panel->sceneObject();
    Dialogs::Header(*parts.panel, "Seviye Atladın", "levelUp_title");
    auto& star = ui::CreateImage(panel, "LevelStar", "star", {200, 200}, {0, 130});
    star.raycastTarget = false;
    auto& level = Text(star.sceneObject(), "Level", "", 64, {200, 200}, {0, 0}, Color::FromRgba8(60, 40, 10));
    level.Fit(engine::TextOverflow::Shrink, 14);
    level.bold = true;
    d.levelText = level.HandleAs<Label>();
    // The image and the text share one cell that starts hidden. Showing a gift therefore means
    // activating the cell, since activating the image or text alone has no visible effect under an
    // inactive parent.
    auto gift = [&](const char* name, const char* sprite, float y, Handle<Image>& image) {
        auto& cell = ui::CreateRect(panel, std::string(name) + "Cell", {600, 70}, {0, y});
        auto& img = ui::CreateImage(cell, "Image", sprite, {60, 60}, {-200, 0});
        image = img.HandleAs<Image>();
        cell.SetActive(false);
        return Text(cell, name, "", 40, {400, 70}, {40, 0}, kGold, TextAnchor::MiddleLeft)
            .Fit(engine::TextOverflow::Shrink, 14)
            .HandleAs<Label>();
    };
    d.chipGiftText = gift("chipGiftText", "coin_stack", -30, d.chipGiftImage);
    // Both gifts use y -30, so they would overlap if shown together; one cell at a time is
    // expected to be active.
    d.VIPGiftText = gift("VIPGiftText", "vip_badge", -30, d.VIPGiftImage);
    auto& bar = ui::CreateSlider(panel, "LevelBar", {560, 26}, 0, 1, {0, -110});
    bar.SetInteractable(false);
    auto& progress = bar.sceneObject().AddComponent<PlayerProgressBarScript>();
    // The script drives the slider through this handle, so the bar has to exist first.
    progress.xpBar = bar.HandleAs<engine::Slider>();
    d.playerProgressBarRef = progress.HandleAs<PlayerProgressBarScript>();
    auto& stars = star.sceneObject().AddComponent<engine::ParticleSystem>();
    stars.playOnAwake = false;
    stars.loop = false;
    // With a rate of 0 the particles come only from the burst, 40 at time 0, so each play gives a
    // single puff. It does not play on awake because the star event of the Count state marks its
    // moment.
    stars.bursts = {{0, 40}};
    stars.rateOverTime = 0;
    stars.sprite = engine::LoadSprite("star");
    d.starParticles = stars.HandleAs<engine::ParticleSystem>();
    Dialogs::ButtonAt(*parts.panel, "CloseButton", "Tamam", "button_green", 0,
                      [h = d.HandleAs<LevelUpDialog>()] {
                          if (auto* s = h.Get()) s->Dismiss();
                      },
                      "tableDialog_ok");
    // Unlike the game-over animator, this one is left enabled and gets its controller at once,
    // because there is only one sequence to play. The name must equal the one registered above.
    auto& animator = root.AddComponent<engine::Animator>();
    animator.SetController("LevelUpDialog");
    return d;
}

}  // namespace Game
