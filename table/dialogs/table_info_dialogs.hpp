#pragma once
// The three smaller dialogs of the table scene (and of the tutorial's):
//   StartGameInfoDialog  before the first game at a table: the table's
//                        rules, a waiting text or the seconds to the start,
//                        and a leave button the server allows or forbids;
//   GameSettingsDialog   the in-game settings panel sliding in from the
//                        right: sound, invitations, jackpot-win notices and
//                        the global chat, kept in the settings store (0 on,
//                        1 off), and the button that leaves the table;
//   LevelUpDialog        on LEVEL_UP at a table: the new level's gift and
//                        the level counted up by one with a sound and stars.

#include <cstdint>
#include <functional>
#include <string>

#include "core/net/records/records.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "core/ui/widgets/on_off_switch.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/anim/particles.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/sprite.hpp"

namespace Game {

class StartGameInfoDialog : public PopUp {
public:
    engine::Handle<engine::Label> countDownSecondsDisplayerText, countDownRemainingSecondsToStartText,
        waitingForPlayersText, betInfoText, esliInfoText, yardimliInfoText, katlamaliInfoText, roundCountInfo;
    engine::Handle<engine::SceneObject> leaveTableButton;
    bool countDownDialogDismissedOnce = false;
    engine::Handle<engine::Image> withHelp, raisable;
    engine::SpritePtr green, red;
    // The leave button's action (the facade's LeaveTable when unset).
    std::function<void()> onLeaveTable;

    void updateBetInfoText(const std::string& text);
    void updateEsliInfoText(const std::string& text);
    void updateKatlamaliText(bool isKatlamali);
    void updateYardimliText(const std::string& stringRecv, const std::string& text);
    void updateRoundCountInfo(int curRound, int totalRound);
    void updateRemainingSecondsToStart(const std::string& seconds);
    void displayWaitingForPlayers();
    // A count-down with game number 0: updates and shows the dialog unless
    // the player closed it (or `blocked`, the game-over dialog being
    // shown); the leave button follows `canLeave` either way.
    void OnCountDown(const std::string& seconds, bool canLeave, bool blocked);
    void Show() override;
    void Dismiss() override;
    void DismissButton();
    void leaveTable();
    void findNewTable() {}
};

class GameSettingsDialog : public PopUp {
public:
    static constexpr float kSlideSeconds = 0.4f;
    engine::Handle<engine::SceneObject> backgroundTouchEventsBlocker;
    engine::Handle<OnOffSwitch> audio, invite, jackpotNotifications, globalChat;
    bool isTutorial = false;
    // The leave button's action (the facade's ExitTable when unset).
    std::function<void()> onExitTable;

    void Show() override;
    void Dismiss() override;
    void DetachFromCanvas();
    void ExitTable();
    void AudioCallback(bool off);
    void InviteCallback(bool off);
    void ShowJackpotNotifications(bool off);
    void ShowGlobalChat(bool off);
    void VibrationCallback(bool off);
    void ShowAdditionalTileCallback(bool off);
    void SpectatorChatCallback(bool off);

    bool shown() const { return shown_; }

protected:
    void Start() override;

private:
    // The panel: the dialog body, moved by its own width.
    engine::RectTransform* Panel() const;
    bool shown_ = false;
};

class LevelUpDialog : public PopUp {
public:
    engine::Handle<engine::Label> chipGiftText, VIPGiftText, levelText;
    engine::Handle<engine::Image> chipGiftImage, VIPGiftImage;
    // The level bar, the players' shared experience bar.
    engine::Handle<PlayerProgressBarScript> playerProgressBarRef;
    int oldLevel = 0, newLevel = 0;
    engine::Handle<engine::ParticleSystem> starParticles;

    void updateLevelUpDialog(const Records::LevelUpResponse& responseLevelUp);
    // Animation events.
    void updateLevelText();
    void enableStarParticleEffect();
    void Dismiss() override;

protected:
    void Awake() override;
};

}  // namespace Game
