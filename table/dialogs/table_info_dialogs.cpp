/*
 * Drives three table dialogs, reaching their labels, buttons and images through handles that may
 * resolve to nothing. The start dialog switches between a waiting text and a seconds text, and
 * each count-down opens it until the player closes it with its button. The settings panel loads
 * stored values into its switches in Start; after that each flip goes through a callback into
 * PlayerPreferences. The level-up dialog is first filled with the old level, and named operations
 * then count it up and play the stars.
 */
#include "table/dialogs/table_info_dialogs.hpp"

#include "core/app/localization_manager.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/sound_manager.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "table/game_controller.hpp"

namespace Game {

namespace {

using engine::Handle;
using engine::Label;

// A handle that resolves to nothing makes this a no-op, so a dialog lacking one label still fills
// in the others.
void SetText(const Handle<Label>& l, std::string text) {
    if (auto* p = l.Get()) p->SetText(std::move(text));
}
template <class G>
void SetActive(const Handle<G>& g, bool on) {
    if (auto* p = g.Get()) p->sceneObject().SetActive(on);
}
void SetActive(const Handle<engine::SceneObject>& o, bool on) {
    if (auto* p = o.Get()) p->SetActive(on);
}
// A key with no translation is returned as the text itself, so a missing entry shows up on screen
// instead of leaving a blank.
std::string Text(const char* key) { return LocalizationManager::Lookup(key).value_or(key); }

void PlayCloseSound() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayCloseDialogSound();
}

}  // namespace

// ------------------------------------------------------------ start game

void StartGameInfoDialog::updateBetInfoText(const std::string& text) { SetText(betInfoText, text); }
void StartGameInfoDialog::updateEsliInfoText(const std::string& text) { SetText(esliInfoText, text); }

void StartGameInfoDialog::updateKatlamaliText(bool isKatlamali) {
    SetText(katlamaliInfoText, Text(isKatlamali ? "raisable" : "katlamasiz"));
    if (auto* i = raisable.Get()) i->SetSprite(isKatlamali ? red : green);
}

// The sprite follows the received value, not the displayed text: exactly "YARDIMSIZ" gives red,
// any other string green.
void StartGameInfoDialog::updateYardimliText(const std::string& stringRecv, const std::string& text) {
    SetText(yardimliInfoText, text);
    if (auto* i = withHelp.Get()) i->SetSprite(stringRecv == "YARDIMSIZ" ? red : green);
}

void StartGameInfoDialog::updateRoundCountInfo(int curRound, int totalRound) {
    SetText(roundCountInfo, std::to_string(curRound) + " / " + std::to_string(totalRound));
}

// The waiting text and the two count-down labels exclude each other; displayWaitingForPlayers sets
// the opposite of these three states.
void StartGameInfoDialog::updateRemainingSecondsToStart(const std::string& seconds) {
    SetActive(waitingForPlayersText, false);
    SetText(countDownSecondsDisplayerText, seconds);
    SetActive(countDownSecondsDisplayerText, true);
    SetActive(countDownRemainingSecondsToStartText, true);
}

void StartGameInfoDialog::displayWaitingForPlayers() {
    SetActive(waitingForPlayersText, true);
    SetActive(countDownSecondsDisplayerText, false);
    SetActive(countDownRemainingSecondsToStartText, false);
}

void StartGameInfoDialog::OnCountDown(const std::string& seconds, bool canLeave, bool blocked) {
    SetActive(leaveTableButton, canLeave);
    if (countDownDialogDismissedOnce || blocked) return;
    updateRemainingSecondsToStart(seconds);
    Show();
}

void StartGameInfoDialog::Show() {
    sceneObject().SetActive(true);
    PopUp::Show();
}

// Undoes Show in reverse order, so the PopUp part runs while the object is still active.
void StartGameInfoDialog::Dismiss() {
    PopUp::Dismiss();
    sceneObject().SetActive(false);
    PlayCloseSound();
}

void StartGameInfoDialog::DismissButton() {
    Dismiss();
    // Dismiss alone leaves this flag as it was, so the next OnCountDown can reopen the dialog.
    // Once set, it makes OnCountDown stop after updating the leave button.
    countDownDialogDismissedOnce = true;
}

// A set callback replaces the facade call; with neither present the press does nothing.
void StartGameInfoDialog::leaveTable() {
    if (onLeaveTable) onLeaveTable();
    else if (auto* facade = GameController::instance()) facade->LeaveTable();
}

// -------------------------------------------------------------- settings

void GameSettingsDialog::Start() {
    auto prefs = PlayerPreferences::Get();
    auto self = HandleAs<GameSettingsDialog>();
    struct Binding {
        Handle<OnOffSwitch>* sw;
        void (GameSettingsDialog::*callback)(bool);
        int stored;
        // Whether Start also runs the callback once with the loaded value. For audio that call
        // applies the stored choice to the listener volume; without it a stored 1 would show as
        // off while the volume stayed as it was.
        bool callOnce;
    };
    const Binding bindings[] = {
        {&audio, &GameSettingsDialog::AudioCallback, prefs.GetAudio(), true},
        {&invite, &GameSettingsDialog::InviteCallback, prefs.GetInvite(), false},
        {&jackpotNotifications, &GameSettingsDialog::ShowJackpotNotifications, prefs.GetShowJackpotWinNotif(), true},
        {&globalChat, &GameSettingsDialog::ShowGlobalChat, prefs.GetShowGlobalChat(), true},
    };
    for (const auto& b : bindings) {
        OnOffSwitch* sw = b.sw->Get();
        // An unset switch skips its whole entry, the callOnce call included.
        if (!sw) continue;
        auto callback = b.callback;
        // The switch keeps this callback after Start returns, so it holds a copied member pointer
        // and a handle instead of references into the local table.
        sw->SetCallBack([self, callback](int page) {
            if (auto* d = self.Get()) (d->*callback)(page != 0);
        });
        // A stored 1 gives on = false, page 1 and, with callOnce, callback(true), which saves 1
        // again.
        const bool on = b.stored == 0;
        sw->State = on;
        sw->SetColor(on);
        if (auto* pages = sw->slider.Get()) {
            pages->startingPage = on ? 0 : 1;
            pages->JumpToPage(on ? 0 : 1);
        }
        if (b.callOnce) (this->*callback)(!on);
    }
}

engine::RectTransform* GameSettingsDialog::Panel() const { return dialogRectTransform.Get(); }

void GameSettingsDialog::Show() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayButtonClickSound();
    SetActive(backgroundTouchEventsBlocker, true);
    PopUp::Show();
    shown_ = true;
    if (auto* panel = Panel()) {
        engine::tween::Kill(world(), panel->sceneObject());
        // The target is relative to where the panel stands: one 300 wide at x = 300 slides to 0. A
        // second Show without a Dismiss between them would move it another width, so the two must
        // alternate.
        engine::tween::AnchorPosX(*panel, panel->anchoredPosition().x - panel->size().x, kSlideSeconds);
    }
}

// Removal waits for the slide: shown_ turns false at once, but the dialog stays with its host and
// the touch blocker stays up until DetachFromCanvas runs. Without a panel there is nothing to
// slide, so it detaches immediately.
void GameSettingsDialog::Dismiss() {
    PlayCloseSound();
    PopUp::Dismiss();
    shown_ = false;
    auto* panel = Panel();
    if (!panel) {
        DetachFromCanvas();
        return;
    }
    auto self = HandleAs<GameSettingsDialog>();
    engine::tween::AnchorPosX(*panel, panel->anchoredPosition().x + panel->size().x, kSlideSeconds)
        .OnComplete([self] {
            // The dialog may be gone before the slide ends, hence the handle check.
            if (auto* d = self.Get()) d->DetachFromCanvas();
        });
}

void GameSettingsDialog::DetachFromCanvas() {
    if (auto* h = DialogHost::Resolve(host)) h->RemoveDialog(sceneObject());
    SetActive(backgroundTouchEventsBlocker, false);
}

void GameSettingsDialog::ExitTable() {
    if (onExitTable) onExitTable();
    else if (auto* facade = GameController::instance()) facade->ExitTable();
}

// The parameter means "off", matching the stored coding: true saves 1 and mutes the listener,
// false saves 0 and restores full volume.
void GameSettingsDialog::AudioCallback(bool off) {
    PlayerPreferences::Get().SaveAudio(off ? 1 : 0);
    engine::audio::Output().SetListenerVolume(off ? 0.f : 1.f);
}
void GameSettingsDialog::InviteCallback(bool off) { PlayerPreferences::Get().SaveInvite(off ? 1 : 0); }
void GameSettingsDialog::ShowJackpotNotifications(bool off) {
    PlayerPreferences::Get().SaveShowJackpotWinNotif(off ? 1 : 0);
}
void GameSettingsDialog::ShowGlobalChat(bool off) { PlayerPreferences::Get().SaveShowGlobalChat(off ? 1 : 0); }
void GameSettingsDialog::VibrationCallback(bool off) { PlayerPreferences::Get().SaveVibration(off ? 1 : 0); }
void GameSettingsDialog::ShowAdditionalTileCallback(bool off) {
    PlayerPreferences::Get().SaveShowAdditionalTile(off ? 1 : 0);
}
void GameSettingsDialog::SpectatorChatCallback(bool off) { PlayerPreferences::Get().SaveAudienceChat(off ? 1 : 0); }

// -------------------------------------------------------------- level up

void LevelUpDialog::Awake() {
    PopUp::Awake();
    auto self = HandleAs<LevelUpDialog>();
    // The names are looked up as strings, so they must stay the same as those the animation events
    // use.
    RegisterOperation("updateLevelText", [self] {
        if (auto* d = self.Get()) d->updateLevelText();
    });
    RegisterOperation("enableStarParticleEffect", [self] {
        if (auto* d = self.Get()) d->enableStarParticleEffect();
    });
}

// Both gift cells, the parents of their labels, are hidden first, so an earlier gift can't linger
// and an award type other than "0" or "1" shows none. For a response with level 8 the dialog
// starts at 7, and updateLevelText later turns it into 8.
void LevelUpDialog::updateLevelUpDialog(const Records::LevelUpResponse& responseLevelUp) {
    auto cell = [](const Handle<Label>& l) -> engine::SceneObject* {
        return l.Get() ? l->sceneObject().parent() : nullptr;
    };
    auto* chipCell = cell(chipGiftText);
    auto* vipCell = cell(VIPGiftText);
    if (chipCell) chipCell->SetActive(false);
    if (vipCell) vipCell->SetActive(false);
    const auto& award = responseLevelUp.award;
    if (award.type == "0") {
        if (chipCell) chipCell->SetActive(true);
        SetText(chipGiftText, std::to_string(award.amount) + " Çip");
    } else if (award.type == "1") {
        if (vipCell) vipCell->SetActive(true);
        SetText(VIPGiftText, std::to_string(award.amount) + " VIP");
    }
    oldLevel = responseLevelUp.level - 1;
    newLevel = oldLevel;
    SetText(levelText, std::to_string(oldLevel));
    // The bar's own level-up fill. It stores both values in the user's
    // record as its old and new experience: the experience goes in both (the
    // session has already taken it); the next level's threshold would read
    // as the user's experience.
    if (auto* bar = playerProgressBarRef.Get())
        bar->ExperienceUpdate(responseLevelUp.experience, responseLevelUp.experience);
}

void LevelUpDialog::updateLevelText() {
    // Counted from oldLevel, not from newLevel, so a repeated event still shows the same level,
    // though the sound plays again.
    newLevel = oldLevel + 1;
    SetText(levelText, std::to_string(newLevel));
    if (auto* s = Sound::SoundManager::Instance()) s->PlayLevelUpSound();
}

void LevelUpDialog::enableStarParticleEffect() {
    if (auto* p = starParticles.Get()) p->Play();
}

// Only hides the object: PopUp::Dismiss is not called and no close sound is played.
void LevelUpDialog::Dismiss() { sceneObject().SetActive(false); }

}  // namespace Game
