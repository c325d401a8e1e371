#pragma once
// The lobby-wide chat tab of the drawer: registered with the server's global
// chat while shown, the latest lines first, the user's own lines at once,
// one line per 3 s, and a tap on another player's bubble opens their
// profile. The "GC" setting switches it off.

#include <deque>
#include <functional>
#include <string>

#include <optional>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "core/ui/widgets/countdown_manager.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_view.hpp"

namespace Chat {

class GlobalChatMessageBubble : public engine::Component {
public:
    engine::Handle<engine::Label> name, message;
    engine::Handle<engine::Image> badge, profileImage;
    // Shows the sender's picture in profileImage.
    engine::Handle<ProfileImage> image;
    engine::Handle<engine::SceneObject> pictureFrame;
    std::optional<Records::GlobalChatMessage> messageInfo;

    void UpdateBubble(const Records::GlobalChatMessage& info);
    void OnProfileClick();
};

class GlobalChatController : public engine::Component,
                             public Observer::ISubject,
                             public TimeKeepers::ICountDownUser {
public:
    enum class BubbleType : int { Blue = 0, White = 1 };
    static constexpr size_t MESSAGE_LIMIT = 100;

    engine::Handle<engine::SceneObject> container;
    engine::Handle<engine::ScrollRect> scrollRect;
    engine::Handle<engine::InputField> _messageInputField;
    engine::Handle<engine::Button> chatButton;
    engine::Handle<engine::SceneObject> loadingParent;
    engine::Handle<engine::SceneObject> _loadingView;
    engine::Handle<engine::SceneObject> autoScrollRefPos;
    engine::Handle<engine::SceneObject> settingIsOffObject;
    std::deque<Records::GlobalChatMessage> latestMessages;
    bool _observersAdded = false;
    bool _canSendMessage = true;
    float bubbleWidth = 760;
    // Opens the settings of the active scene (the drawer is dismissed
    // first); installed at start-up by the client, which knows every
    // scene's settings.
    static inline std::function<void(const std::string& sceneName)> openSettings;

    void SendTypedMessage();
    void OnEndEdit(const std::string& typedTextOnEnd);
    void GotoSettingsButton();
    void AddChatBubble(const Records::GlobalChatMessage& response, bool live);
    int BubbleCount() const;

    // ICountDownUser.
    void RegisterCountdownManager() override;
    void CountDownCallBack() override;
    void Tick() override {}

    // ISubject.
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Send(const std::string& text);
    void StartSpinner();
    void StopSpinner();
    void OnLatest(const Records::GlobalChatMessageLatest& latest);
    void OnLive(const Records::GlobalChatMessage& line);
    engine::Routine ScrollToBottomLater(bool onlyNearEnd);
};

}  // namespace Chat
