/*
 * Assembles the tutorial's objects in code and hands their handles to the components that run
 * them. The table layout is built around the tutorial's controller; over it comes a canvas with
 * sixteen step screens generated from one table of looks, a skip control and a game-over dialog.
 * Controls reach the script through TutorialManager::instance() when pressed, while the state
 * machine picks screens by their object names. The table's own dialogs are built by a separate
 * call, because they belong on a dialog canvas that the caller supplies.
 */
#include "tutorial/table/tutorial_scene.hpp"

#include <string>

#include "core/app/localization_manager.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialog_templates.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/scene/table_scene.hpp"
#include "table/seats/load_image_when_active.hpp"
#include "tutorial/table/game_manager_tutorial.hpp"
#include "tutorial/table/game_over_dialog_tutorial.hpp"
#include "tutorial/table/tutorial_manager.hpp"

namespace Tutorial {

namespace ui = engine::ui;
using engine::Color;
using engine::Vec2;

namespace {

// Dark text for the light speech bubble; the gold below tints the arrows and the hand pointer as
// well as the dialog's title and points.
constexpr Color kInk = Color(0.12f, 0.14f, 0.2f, 1);
constexpr Color kGold = Color(1.f, 0.84f, 0.36f, 1);

// What each step screen shows: its text, a Continue control, an arrow
// (pointing right or left at `arrowAt`) and a hand pointer gliding from
// `handFrom` to `handTo`.
struct ScreenLook {
    int step;
    bool continueButton;
    bool arrow;
    bool arrowPointsLeft;
    // Read only when arrow is set; the two hand points likewise only when hand is set. Rows
    // without them leave the places empty. All are centres measured from the middle of the screen.
    Vec2 arrowAt;
    bool hand;
    Vec2 handFrom, handTo;
};

// Where things stand on the table template (see table/scene).
constexpr Vec2 kSlot9{153, -321}, kSlot14{663, -321}, kSlot22{-153, -459};
// The arrows and the hand pointer are placed from these numbers and not from the live objects, so
// a change to the table template has to be repeated here.
constexpr Vec2 kWestPile{-560, -95}, kSouthPile{560, -95}, kDeck{0, 95};
// The rack's request buttons (the table's template).
constexpr Vec2 kTakeBack{225, -214}, kOpenRuns{45, -160}, kOpenPairs{225, -160}, kAutoAdd{45, -214};
constexpr Vec2 kSortRuns{430, -205};
// Distance from a request button's centre to its side edge. Arrows to the left of a button stand
// 30 further out: for step 4 that is 225 - 85 - 30 = 110, at the button's own height of -214.
constexpr float kButtonHalf = 85;

// The Continue column must agree with the steps ChangeStep answers: 1, 2 and 9. The hand appears
// at 3, 5 and 10, where a tile is dragged from a pile to a rack slot. Step 8 has no control or
// pointer, since it waits for an opponent's move. Arrow places follow from their targets: at step
// 3 the arrow stands at -560 + 105 = -455, right of the west pile and pointing back at it.
constexpr ScreenLook kLooks[] = {
    {1, true, false, false, {}, false, {}, {}},
    {2, true, false, false, {}, false, {}, {}},
    {3, false, true, true, {kWestPile.x + 105, kWestPile.y}, true, kWestPile, kSlot9},
    {4, false, true, false, {kTakeBack.x - kButtonHalf - 30, kTakeBack.y}, false, {}, {}},
    {5, false, true, true, {kDeck.x + 110, kDeck.y}, true, kDeck, kSlot14},
    {6, false, true, false, {kOpenRuns.x - kButtonHalf - 30, kOpenRuns.y}, false, {}, {}},
    {7, false, true, false, {kSouthPile.x - 105, kSouthPile.y + 70}, false, {}, {}},
    {8, false, false, false, {}, false, {}, {}},
    {9, true, false, false, {}, false, {}, {}},
    {10, false, true, true, {kDeck.x + 110, kDeck.y}, true, kDeck, kSlot22},
    {11, false, true, false, {kOpenRuns.x - kButtonHalf - 30, kOpenRuns.y}, false, {}, {}},
    {12, false, true, false, {kOpenPairs.x - kButtonHalf - 30, kOpenPairs.y}, false, {}, {}},
    {13, false, true, false, {kAutoAdd.x - kButtonHalf - 30, kAutoAdd.y}, false, {}, {}},
    {14, false, true, true, {kSortRuns.x + kButtonHalf + 45, kSortRuns.y}, false, {}, {}},
    {15, false, true, false, {kOpenRuns.x - kButtonHalf - 30, kOpenRuns.y}, false, {}, {}},
    {16, false, true, false, {kSouthPile.x - 105, kSouthPile.y + 70}, false, {}, {}},
};

// Makes a button whose caption comes from a localization key. If the key has no text, the key
// itself is shown, so a missing entry is visible on screen. The caption's style and its
// LocalizedText are applied to the child named "Text" and are skipped if there is none.
engine::Button& KeyedButton(engine::SceneObject& parent, const char* name, const char* key, const char* sprite,
                            Vec2 size, Vec2 at, float fontSize = 26) {
    auto& button = ui::CreateButton(parent, name, LocalizationManager::Lookup(key).value_or(key), size, sprite, at);
    if (auto* label = button.sceneObject().Find("Text")) {
        if (auto* l = label->GetComponent<engine::Label>()) {
            l->fontSize = fontSize;
            l->bold = true;
        }
        label->AddComponent<LocalizedText>(key);
    }
    return button;
}

// Builds one screen as a child of the state machine's object. The name "Step" plus the number is
// the state's name: the initial state and the manager's changes of screen look it up, so it must
// not be altered on its own. Handles for parts a screen lacks stay empty.
void BuildScreen(engine::SceneObject& machine, const ScreenLook& look) {
    auto& screen = ui::CreateStretched(machine, "Step" + std::to_string(look.step));
    auto& steps = screen.AddComponent<TutorialSteps>();
    steps.step = look.step;
    const bool intro = look.step == 1;
    if (intro) {
        // The opening screen's background takes the first tap.
        auto& bg = ui::CreateImage(screen, "Background", "dim", {1920, 1080}, {0, 0}, Color(0, 0, 0, 0.55f));
        // Anchors in the parent's corners with a zero size delta make the dim cover the whole
        // canvas whatever its shape, in place of the 1920 by 1080 given at creation.
        bg.rectTransform().SetAnchors({0, 0}, {1, 1});
        bg.rectTransform().SetSizeDelta({0, 0});
        // No handler is added here; step 1 binds its controls when its screen shows. The button
        // has to exist already, as steps.bg points to its object.
        bg.sceneObject().AddComponent<engine::Button>();
        steps.bg = bg.sceneObject().GetHandle();
    }
    // The speech bubble, top left above the table; wider on the opening screen.
    // The bubble keeps left of the north board.
    const Vec2 bubbleSize = intro ? Vec2{1100, 260} : Vec2{590, 170};
    // The small bubble spans x from -955 to -365 and y from 363 to 533, just inside the left and
    // top edges of the 1920 by 1080 reference screen.
    const Vec2 bubbleAt = intro ? Vec2{0, 120} : Vec2{-660, 448};
    auto& bubble = ui::CreatePanel(screen, "Bubble", "panel_light", bubbleSize, bubbleAt);
    // The bubble, guide, text, arrow and hand all give up pointer input. They lie over the table,
    // and the hand even starts on the pile to drag from, so otherwise they could catch the move
    // the step asks for.
    bubble.raycastTarget = false;
    auto& girl = ui::CreateImage(bubble.sceneObject(), "Guide", "default_avatar", {110, 110},
                                 {-bubbleSize.x / 2 + 75, 0});
    girl.raycastTarget = false;
    steps.girl = girl.HandleAs<engine::Graphic>();
    const std::string key = "tutorial_step" + std::to_string(look.step);
    // The text leaves room for the guide on the left. In the 590 wide bubble the guide ends at
    // -165, while the text is 420 wide around 70 and so runs from -140 to 280.
    auto& tip = ui::CreateLabel(bubble.sceneObject(), "TipText", LocalizationManager::Lookup(key).value_or(key),
                                intro ? 40 : 27, {bubbleSize.x - 170, bubbleSize.y - 20}, {70, 0}, kInk,
                                engine::TextAnchor::MiddleLeft);
    tip.raycastTarget = false;
    tip.sceneObject().AddComponent<LocalizedText>(key);
    steps.tipText = tip.HandleAs<engine::Label>();
    if (look.continueButton) {
        // Below the bubble's left end, clear of the north board and the west pile.
        const Vec2 at = intro ? Vec2{0, -60} : Vec2{-810, bubbleAt.y - bubbleSize.y / 2 - 45};
        // On the small layout the centre is at 448 - 85 - 45 = 318, so the button's top edge at
        // 350 stays 13 below the bubble.
        auto& cont = KeyedButton(screen, "ContinueButton", "tutorial_continue", "button_green", {220, 64}, at, 30);
        steps.ContinueButton = cont.sceneObject().GetHandle();
        // Step 1 binds its own controls when its screen shows.
        if (!intro)
            cont.onClick.Add([] {
                // The manager is looked up at the press and not captured, so the handler holds no
                // pointer that could outlive it. ChangeStep itself ignores a press during the
                // wait.
                if (auto* m = TutorialManager::instance()) m->ChangeStep();
            });
    }
    if (look.arrow) {
        auto& arrow = ui::CreateImage(screen, "Arrow", look.arrowPointsLeft ? "arrow_left" : "arrow_right", {70, 70},
                                      look.arrowAt, kGold);
        arrow.raycastTarget = false;
        steps.arrow = arrow.HandleAs<engine::Graphic>();
    }
    if (look.hand) {
        auto& hand = ui::CreateImage(screen, "Hand", "glow", {110, 110}, look.handFrom, kGold);
        hand.raycastTarget = false;
        steps.hand = hand.HandleAs<engine::Graphic>();
        // The flag, the picture and the target belong together: the pointer starts at handFrom,
        // and handTarget is a bare rectangle without an image that only marks where the glide
        // ends.
        steps.handAnim = true;
        steps.handTarget = ui::CreateRect(screen, "HandTarget", {10, 10}, look.handTo).GetHandle();
    }
}

// The single layout of the game-over dialog: a title, four rows (rank,
// badge, name, points, money, experience bar) and the continue control.
void BuildGameOverDialog(engine::SceneObject& parent) {
    auto& top = ui::CreateStretched(parent, "GameOverDialogTutorial");
    auto& dialog = top.AddComponent<GameOverDialogTutorial>();
    auto& body = ui::CreatePanel(top, "Body", "dialog_bg", {1100, 760}, {0, 0});
    engine::SceneObject& b = body.sceneObject();
    ui::CreateLabel(b, "Title", LocalizationManager::Lookup("gameover_title").value_or("EL BİTTİ"), 54, {900, 80},
                    {0, 320}, kGold)
        .sceneObject()
        .AddComponent<LocalizedText>("gameover_title");
    // The single and paired layouts occupy the same place, so only one may be active at a time.
    // The dialog starts with the single one.
    auto& single = ui::CreateRect(b, "SingleModeDialog", {1000, 520}, {0, 20});
    auto& paired = ui::CreateRect(b, "PairedModeDialog", {1000, 520}, {0, 20});
    paired.SetActive(false);
    dialog.singleModeDialog = single.GetHandle();
    dialog.pairedModeDialog = paired.GetHandle();
    for (int i = 0; i < 4; ++i) {
        const size_t r = static_cast<size_t>(i);
        // The rows stand at 195, 65, -65 and -195. Being 110 high, they leave gaps of 20 and fit
        // into the 520 high area.
        auto& row = ui::CreatePanel(single, "Row" + std::to_string(i), "score_row_gray", {980, 110}, {0, 195.f - 130.f * i});
        engine::SceneObject& o = row.sceneObject();
        // Made before the row's other parts so that they lie over it. The dialog gets a handle to
        // the row, not to this highlight, which is a hidden child named "OwnRow".
        auto& highlight = ui::CreateImage(o, "OwnRow", "score_row_green", {980, 110});
        highlight.raycastTarget = false;
        highlight.sceneObject().SetActive(false);
        dialog.BgSingle[r] = o.GetHandle();
        auto& green = ui::CreateImage(o, "GreenScore", "glow", {150, 90}, {250, 0}, Color(0.4f, 1, 0.5f, 0.5f));
        green.raycastTarget = false;
        // Here the handle is the light itself. The paired layout differs: its handle is a plain
        // rectangle holding a hidden child named "Light", so the two arrays can't be switched on
        // and off in the same way.
        dialog.GreenScoreBg[r] = green.sceneObject().GetHandle();
        auto& rank = ui::CreateLabel(o, "Rank", "-", 40, {80, 80}, {-430, 0}, Color::White());
        dialog.rankTexts_SingleMode[r] = rank.HandleAs<engine::Label>();
        auto& badge = ui::CreateImage(o, "Badge", "first_place_badge", {70, 70}, {-350, 0});
        dialog.badgeImages_SingleMode[r] = badge.HandleAs<engine::Image>();
        // The player's picture: a built-in avatar, a moment after the row shows.
        auto& picture = ui::CreateImage(o, "Avatar", "default_avatar", {84, 84}, {-265, 0});
        picture.raycastTarget = false;
        auto& loader = picture.sceneObject().AddComponent<Game::LoadImageWhenActive>();
        loader.playerImage = picture.HandleAs<engine::Image>();
        dialog.imageLoaders[r] = loader.HandleAs<Game::LoadImageWhenActive>();
        auto& name = ui::CreateLabel(o, "Name", "-", 34, {300, 50}, {-60, 16}, Color::White(), engine::TextAnchor::MiddleLeft);
        dialog.playerNames[r] = name.HandleAs<engine::Label>();
        auto& bar = ui::CreateSlider(o, "Experience", {280, 18}, 0, 1, {-70, -30});
        // The bar only displays a share from 0 to 1; the player must not be able to drag it.
        bar.interactable = false;
        dialog.progressLevelDisplayer[r] = bar.HandleAs<engine::Slider>();
        auto& points = ui::CreateRect(o, "Points", {150, 60}, {250, 0});
        auto& pointsText = ui::CreateLabel(points, "PointsText", "-", 40, {150, 60}, {0, 0}, kGold);
        dialog.points_SingleMode[r] = pointsText.HandleAs<engine::Label>();
        auto& money = ui::CreateImage(o, "Money", "money_sack", {80, 80}, {410, 0});
        dialog.moneyImages_SingleMode[r] = money.HandleAs<engine::Image>();
    }
    // Two team rows at 130 and -130. They have no name, picture or experience bar, so those
    // handles exist for the single layout only.
    for (int j = 0; j < 2; ++j) {
        const size_t r = static_cast<size_t>(j);
        auto& row = ui::CreatePanel(paired, "Team" + std::to_string(j), "score_row_gray", {980, 200}, {0, 130.f - 260.f * j});
        engine::SceneObject& o = row.sceneObject();
        ui::CreateImage(o, "OwnTeam", "score_row_green", {980, 200}).sceneObject().SetActive(false);
        dialog.BgPaired[r] = o.GetHandle();
        auto& green = ui::CreateRect(o, "GreenScore", {150, 90}, {250, 0});
        ui::CreateImage(green, "Light", "glow", {150, 90}).sceneObject().SetActive(false);
        dialog.GreenScoreBgPaired[r] = green.GetHandle();
        dialog.rankTexts_PairedMode[r] = ui::CreateLabel(o, "Rank", "-", 40, {80, 80}, {-430, 0}).HandleAs<engine::Label>();
        dialog.badgeImages_PairedMode[r] = ui::CreateImage(o, "Badge", "first_place_badge", {70, 70}, {-350, 0}).HandleAs<engine::Image>();
        auto& points = ui::CreateRect(o, "Points", {150, 60}, {250, 0});
        dialog.points_PairedMode[r] = ui::CreateLabel(points, "PointsText", "-", 40, {150, 60}, {0, 0}, kGold).HandleAs<engine::Label>();
        dialog.moneyImages_PairedMode[r] = ui::CreateImage(o, "Money", "money_sack", {80, 80}, {410, 0}).HandleAs<engine::Image>();
    }
    // The dialog keeps both badges and both money pictures, so that it can exchange the ones the
    // rows were built with.
    dialog.firstPlaceBadge = engine::LoadSprite("first_place_badge");
    dialog.secondPlaceBadge = engine::LoadSprite("second_place_badge");
    dialog.moneySackImage = engine::LoadSprite("money_sack");
    dialog.kqCoinsImage = engine::LoadSprite("kq_coins");
    auto& countDown = ui::CreateLabel(b, "CountDown", "", 28, {900, 40}, {0, -270}, Color::White());
    dialog.countDownSecondsDisplayerText = countDown.HandleAs<engine::Label>();
    auto& cont = KeyedButton(b, "GameOverContinueButton", "gameover_continue", "button_green", {300, 80}, {0, -325}, 34);
    dialog.continueButton = cont.HandleAs<engine::Button>();
    // Only the body is hidden. The outer object, which carries the dialog component, stays active,
    // so the component can be found and can show the body later.
    body.sceneObject().SetActive(false);
}

}  // namespace

// The order matters: the controller exists before the table layout that is built around it, and
// the info labels can be found by name only after that layout.
void BuildTutorialScene(engine::World& world) {
    auto& object = world.CreateObject("GameManagerTutorial");
    auto& controller = object.AddComponent<GameManagerTutorial>();
    controller.profileSprites = engine::LoadSpriteSheet("avatars");
    Game::BuildTableLayout(world, controller);
    // The game's facts beside the room name: single or paired, the hand.
    for (auto [name, label] : {std::pair{"pairedInfo", &controller.pairedInfo},
                               std::pair{"totalGameCountInfo", &controller.totalGameCountInfo}})
        if (auto* o = world.Find(name))
            if (auto* l = o->GetComponent<engine::Label>()) *label = l->HandleAs<engine::Label>();

    // The script: its manager, the state machine of the step screens, skip.
    auto& canvas = ui::CreateCanvas(world, "TutorialCanvas", 20);
    engine::SceneObject& root = canvas.sceneObject();
    auto& managerObject = world.CreateObject("TutorialManager");
    auto& manager = managerObject.AddComponent<TutorialManager>();
    auto& machineObject = ui::CreateStretched(root, "TutorialSteps");
    // The screens come before the state machine is added, because its states are these child
    // objects and "Step1" must exist when it starts.
    for (const auto& look : kLooks) BuildScreen(machineObject, look);
    auto& machine = machineObject.AddComponent<engine::StateMachine>();
    machine.initialState = "Step1";
    manager.stateMachine = machine.HandleAs<engine::StateMachine>();
    // A child of the canvas root and not of a step screen, so it stays in place while screens
    // change and during waits that have none.
    auto& skip = KeyedButton(root, "SkipTutorialButton", "tutorial_skip", "button_gray", {260, 60}, {800, 500}, 24);
    skip.onClick.Add([] {
        if (auto* m = TutorialManager::instance()) m->skipTutorial();
    });
    manager.skipButton = skip.sceneObject().GetHandle();

    BuildGameOverDialog(root);
    // The dialog is found again by its name, so the string must match the one used in
    // BuildGameOverDialog.
    if (auto* d = root.Find("GameOverDialogTutorial"))
        controller.gameOverDialog = d->GetComponentHandle<GameOverDialogTutorial>();
}

void BuildTutorialDialogs(engine::SceneObject& dialogCanvas) {
    // The table's own dialogs that the tutorial uses: the start-game
    // information, the end-of-round table, the score board and the level-up
    // dialog (the game-over dialog is the tutorial's own).
    auto& dialogs = dialogCanvas.world().CreateObject("TableDialogs").AddComponent<Game::TableDialogs>();
    dialogs.startGameInfo = Game::BuildStartGameInfoDialog(dialogCanvas).HandleAs<Game::StartGameInfoDialog>();
    dialogs.endOfRoundScoreTable =
        Game::BuildScoreTableDialog(dialogCanvas, "EndOfRoundScoreTable", true).HandleAs<Game::ScoreTableDialog>();
    dialogs.scoreBoard = Game::BuildScoreTableDialog(dialogCanvas, "ScoreBoard", false).HandleAs<Game::ScoreTableDialog>();
    dialogs.levelUp = Game::BuildLevelUpDialog(dialogCanvas).HandleAs<Game::LevelUpDialog>();
    // Switched off through the handle assigned just above, so this line has to stay after it.
    dialogs.levelUp->sceneObject().SetActive(false);
}

}  // namespace Tutorial
