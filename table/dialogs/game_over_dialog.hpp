#pragma once
// The game-over dialog: when the last hand of a table is over it shows the
// final ranking with names, pictures, badges, points, the chips each player
// won, the first- and second-place badges, the user's level bar and the
// count-down to the next game at the table. Its rows grow in one after
// another through its animation, whose events (GameOverRowInflaterTrigger-
// Script on the same object) trigger the next row, play the star sounds and,
// when the user came first, set off fireworks and the coins flying to the
// user's money label. A single game shows four player rows, a paired game
// two team rows (entries 0 and 1 the first team, 2 and 3 the second).
//
// A result with fewer entries than rows fills the rows it has; a player no
// seat holds shows "-"; a next-level experience of 0 leaves the level bar
// empty.

#include <cstdint>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "core/ui/widgets/coin_spawner.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/gradient.hpp"
#include "engine/anim/particles.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/ui/sprite.hpp"
#include "table/seats/load_image_when_active.hpp"

namespace Game {

class Player;

// The place of each entry of a final ranking, from the totals in the order
// the server sends them (equal totals are neighbours): equal neighbours share
// a place, places count 1, 2, 3 and stop at 4. Every place is 0 when all
// entries are equal (no ranking to show).
std::vector<int> GameOverRanks(const std::vector<int32_t>& totals);
// Whether the second place earns its badge and chips picture: not when the
// last second-place entry that has another entry after it won no chips.
bool SecondPlaceShown(const std::vector<int>& ranks, const std::vector<int64_t>& money);
// The level bar's fill: experience / next-level experience, in 0..1; 0 when
// the next level needs no experience (an unknown level).
float LevelProgress(int64_t experience, int64_t nextLevelExp);

class GameOverDialog : public PopUp {
public:
    enum class gameOverDialogType : int { SINGLE_MODE_DIALOG = 0, PAIRED_MODE_DIALOG = 1 };
    enum class coinAnimationType : int {
        COIN_NO_ANIMATION = 0,
        COIN_SMALL_ANIMATION = 1,
        COIN_MEDIUM_ANIMATION = 2,
        COIN_BIG_ANIMATION = 3
    };
    static constexpr int kRows = 4;
    static constexpr int kTeams = 2;

    // The dialog of the scene (the first that runs).
    static GameOverDialog* instance() { return slot_.Get(); }

    engine::Handle<engine::Animator> animator;
    bool isPlayerFirstPlace = false;
    engine::Handle<engine::SceneObject> singleModeDialog, pairedModeDialog;
    std::vector<engine::Handle<engine::Label>> playerNames;
    std::vector<engine::Handle<LoadImageWhenActive>> imageLoaders;      // pictures, by entry
    std::vector<engine::Handle<engine::SceneObject>> pictureFrames;     // by entry
    std::vector<engine::Handle<engine::Image>> playerBadgeImages;       // by entry
    engine::SpritePtr firstPlaceBadge, secondPlaceBadge, moneySackImage, kqCoinsImage;
    // Per single row and per team.
    struct Row {
        engine::Handle<engine::Image> badge;  // place badge
        engine::Handle<engine::Label> rank, points, chips;
        engine::Handle<engine::Image> chipsPicture;
        engine::Handle<engine::SceneObject> background;  // child 0 is the user's highlight
        engine::Handle<engine::SceneObject> greenScore, greenChips;
    };
    std::vector<Row> singleRows, pairedRows;
    // The user's level bar on each row: child 3 is its level badge (with the
    // number at its child 0), child 4 a text.
    std::vector<engine::Handle<engine::Slider>> progressLevelDisplayer;
    engine::Handle<engine::Label> countDownSecondsDisplayerText;
    engine::Handle<engine::SceneObject> coinSpawnPoint;
    int numberOfWinsInARow = 0;
    gameOverDialogType typeOfGameOverDialog = gameOverDialogType::SINGLE_MODE_DIALOG;
    coinAnimationType typeOfcoinAnimationToBePlayed = coinAnimationType::COIN_NO_ANIMATION;
    // The amount of coins the dialog flies: the last coin animation's, for
    // a general award too.
    CoinSpawner::CoinAmount coinAmount = CoinSpawner::CoinAmount::SMALL;
    engine::Handle<engine::SceneObject> startObj, endObj;
    Records::GameOverResponse _gameOverResponse;

    // The leave button (the online controller's LeaveTable).
    std::function<void()> onLeaveTable;

    void gameOverDialogSetup(const std::string& typeOfGameRecv);
    void updateGameOverDialogData(const Records::GameOverResponse& responseRecv, const std::vector<Player*>& players);
    void updateRemainingSecondsToStart(const std::string& secondsRecv);
    void setupSpawnCoinAnimation(engine::SceneObject* startObjRef, engine::SceneObject* endObjRef);
    void playCoinAnimation();
    void leaveTable();
    void continueGame() {}
    void Dismiss() override;
    void clearDialogData();

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void FillSingle(const std::vector<Player*>& players);
    void FillPaired(const std::vector<Player*>& players);
    void ShowLevelBar(int entry);
    void Highlight(Row& row, bool on);
    static inline engine::SingletonSlot<GameOverDialog> slot_;
};

// Bound to the events of the game-over dialog's row animations.
class GameOverRowInflaterTriggerScript : public engine::Component {
public:
    engine::Handle<engine::Animator> rowInflaterAnimator;
    engine::Handle<engine::AudioSource> audioSource;
    std::string oneStars = "one_star", threeStars = "three_stars";
    engine::Handle<engine::ParticleSystem> particleObject, particleObject2, particleObject3;
    engine::Gradient particleColorGradient;
    uint32_t seed = 101;

    void inflateFirstRow() { Trigger("firstRowTrigger"); }
    void inflateSecondRow() { Trigger("secondRowTrigger"); }
    void inflateThirdRow() { Trigger("thirdRowTrigger"); }
    void inflatePairedSecondRow() { Trigger("secondpairedrow"); }
    void playInflateSound();
    void playInflateThreeSound();
    // Only for a user who came first: the three emitters burst and the
    // stored coin flight starts.
    void enableFireworks();

protected:
    void Awake() override;

private:
    void Trigger(const char* name);
};

}  // namespace Game
