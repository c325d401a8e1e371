#pragma once
// The options window: tabs for the inbox, the table filter, the settings
// switches, help and the FAQ. Closing it through Close() makes the table
// filter store its choices. Also the table-filter page
// (QuickPlaySettingsDialog) and the settings page (SettingsDialog).

#include <array>
#include <optional>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/sprite.hpp"

class OnOffSwitch;

namespace Game {
class GameState;
}

namespace Lobby::Ui {

class SwitchMenu;

class OptionsDialog : public engine::Component {
public:
    enum class TabType { MESSAGES = 0, TABLE_PREFS = 1, OVERALL_SETTINGS = 2, HELP = 3 };
    static constexpr const char* kCloseEvent = "ON_QUICK_PLAY_SETTINGS_CHANGED";

    engine::Handle<engine::SceneObject> messages, tableFilter, settings, help, sss;
    engine::Handle<engine::Image> messagesImage, tableFilterImage, settingsImage, helpImage, sssImage;
    engine::SpritePtr enabledSprite, disabledSprite;
    int type = 0;
    engine::Handle<engine::Label> idText;

    void Show(int type);
    void MessagesButton() { OpenTab(0); }
    void TableFilterButton() { OpenTab(1); }
    void OverallSettingsButton() { OpenTab(2); }
    void HelpButton() { OpenTab(3); }
    void SssButton();
    void Close();
    void CloseButton();

private:
    void OpenTab(int tab);
    bool widened_ = false;
};

class QuickPlaySettingsDialog : public engine::Component, public Observer::ISubject {
public:
    enum class Type { CREATE_TABLE = 0, TABLE_SETTINGS = 1 };
    engine::Handle<SwitchMenu> paired, withHelp, raisable;
    Type type = Type::TABLE_SETTINGS;
    std::optional<Records::QuickPlayRequest> Request;
    engine::Handle<Game::GameState> gameState;

    void SetUserPrefs();
    void QuickPlaySettingsDone();

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Awake() override;
    void Start() override;
};

class SettingsDialog : public engine::Component {
public:
    engine::Handle<OnOffSwitch> audio, invite, jackpotWinNotif, friendRequest, globalChat;
    void playTutorial();
    // Reads the five stored values into the switches (0.2 s after start).
    void LoadSwitches();

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace Lobby::Ui
