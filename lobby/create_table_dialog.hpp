#pragma once
// The room scene's form for opening a table with chosen rules: paired,
// raisable, with help, private, the game count, the bet (the room-spanning
// bet slider) and the table colour. Only VIP players create tables; others
// see a lock screen whose button leads to the VIP shop.

#include <array>
#include <functional>
#include <vector>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/graphic.hpp"

namespace Lobby::Ui {

class SwitchMenu;
class RoomSlider;

class CreateTableDialog : public engine::Component, public Observer::ISubject {
public:
    std::function<void(const Records::CreateTableRequest&)> onCreateTable;
    engine::Handle<SwitchMenu> pairedSwitch, withHelpSwitch, raisableSwitch, isPrivateSwitch, roundCountSwitch;
    std::vector<engine::Handle<engine::SceneObject>> ColorImage;
    std::vector<engine::SpritePtr> ColorEnabledSprite, ColorDisabledSprite, CreateTableButtonSprites;
    engine::Handle<engine::Image> CreateTableButtonImage;
    engine::Handle<engine::Graphic> backgroundColor, backgroundLightColor;
    engine::Handle<RoomSlider> roomSlider;
    Records::Theme themeColor = Records::Theme::BLUE;
    engine::Handle<engine::SceneObject> lockScreen;

    void Show();
    void Dismiss();
    void CreateTableButton();
    void VipButton();
    void ChangeColor(int k);
    // The request the form describes now.
    Records::CreateTableRequest BuildRequest() const;

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Start() override;

private:
    void ShowLock(bool isVip);
};

}  // namespace Lobby::Ui
