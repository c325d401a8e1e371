#pragma once
// The tutorial's game-over dialog: the result of the tutorial hand in a
// single layout (four player rows) or a paired layout (two team rows), and
// its continue control, which completes the tutorial (analytics, the
// attribution event, the "TUTORIAL" setting, then the main menu over a new
// game connection or the login scene).
//
// Places in the single layout are a dense ranking of the totals in the
// order the server sent them (PlacesOf); the first place takes the badge
// and the money sack, the second the second badge and coins unless the
// score the ranking passed last in the second group has money below 1.

#include <array>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/sprite.hpp"
#include "table/seats/load_image_when_active.hpp"

namespace Tutorial {

// Ranks of scores by total, as the dialog shows them.
struct Places {
    std::vector<int> ranks;  // 1, 2, 3, ... per score, in the scores' order
    bool allTied = false;    // every row shows "-"
    bool moneyBelow1 = false;
};
Places PlacesOf(const std::vector<Records::GamePointResponse>& scores);

class GameOverDialogTutorial : public PopUp {
public:
    enum class gameOverDialogType : int { SINGLE_MODE_DIALOG = 0, PAIRED_MODE_DIALOG = 1 };
    enum class coinAnimationType : int {
        COIN_NO_ANIMATION = 0,
        COIN_SMALL_ANIMATION = 1,
        COIN_MEDIUM_ANIMATION = 2,
        COIN_BIG_ANIMATION = 3
    };

    static GameOverDialogTutorial* instance() { return slot.Get(); }

    bool isPlayerFirstPlace = false;
    engine::Handle<engine::SceneObject> singleModeDialog, pairedModeDialog;
    std::array<engine::Handle<engine::Label>, 4> playerNames;
    // The picture of each row: its address and, in single mode, the built-in
    // picture number of the tutorial's players (which the tutorial shows in
    // place of a download).
    std::array<engine::Handle<Game::LoadImageWhenActive>, 4> imageLoaders;
    engine::SpritePtr firstPlaceBadge, secondPlaceBadge, moneySackImage, kqCoinsImage;
    std::array<engine::Handle<engine::Image>, 4> badgeImages_SingleMode, moneyImages_SingleMode;
    std::array<engine::Handle<engine::Label>, 4> rankTexts_SingleMode, points_SingleMode;
    std::array<engine::Handle<engine::Image>, 2> badgeImages_PairedMode, moneyImages_PairedMode;
    std::array<engine::Handle<engine::Label>, 2> rankTexts_PairedMode, points_PairedMode;
    std::array<engine::Handle<engine::Slider>, 4> progressLevelDisplayer;
    engine::Handle<engine::Label> countDownSecondsDisplayerText;
    engine::Handle<engine::SceneObject> coinSpawnPoint;
    std::array<engine::Handle<engine::SceneObject>, 4> BgSingle, GreenScoreBg;
    std::array<engine::Handle<engine::SceneObject>, 2> BgPaired, GreenScoreBgPaired;
    int numberOfWinsInARow = 0;
    engine::Handle<engine::Button> continueButton;
    gameOverDialogType typeOfGameOverDialog = gameOverDialogType::SINGLE_MODE_DIALOG;
    coinAnimationType typeOfcoinAnimationToBePlayed = coinAnimationType::COIN_NO_ANIMATION;
    engine::Handle<engine::SceneObject> startObj, endObj;
    Records::GameOverResponse gameOverResponse;

    // "EŞSİZ": single layout; "EŞLİ": paired; anything else changes nothing.
    void gameOverDialogSetup(const std::string& typeOfGameRecv);
    void updateGameOverDialogData(const Records::GameOverResponse& responseRecv,
                                  const std::vector<Records::PlayerResponse>& players);
    void updateRemainingSecondsToStart(const std::string& secondsRecv);
    void setupSpawnCoinAnimation(engine::SceneObject* start, engine::SceneObject* end);
    void playCoinAnimation();
    // Completes the tutorial.
    void continueGame();
    // Leaves nothing: the tutorial ends through continue or the skip.
    void leaveTable() {}
    void Dismiss() override;
    bool IsShown() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline engine::SingletonSlot<GameOverDialogTutorial> slot;
    void Clear();
    void ResetPlayerRow(int i);
    void FillSingle(const std::vector<Records::PlayerResponse>& players);
    void FillPaired(const std::vector<Records::PlayerResponse>& players);
    void SetExperience(int row);
};

}  // namespace Tutorial
