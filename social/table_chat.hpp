#pragma once
// The chat of one table in the game scene: the chat view in the drawer's
// game-chat tab (typed lines under a 3-second cool-down and a level gate,
// eight quick messages), the popup that carries it and replays the lines
// buffered while it was hidden, the seat bubbles over the table, and the
// badge of the table's chat button.

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <optional>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "core/ui/dialogs/popup.hpp"
#include "core/ui/widgets/countdown_manager.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_transform.hpp"

namespace Chat {

class BlueChatBubbleMessage;

class DynamicChatController : public engine::Component,
                              public Observer::ISubject,
                              public TimeKeepers::ICountDownUser {
public:
    static constexpr int kMinimumLevel = 3;
    static constexpr float kQuickLockSeconds = 2;
    static constexpr const char* kImOutText = "Ben Kaçtım";

    engine::Handle<engine::SceneObject> dynamicListContentHolder;
    engine::Handle<engine::InputField> _messageInputField;
    // The eight quick buttons, in the order hello, good luck, congrats,
    // thanks, excuse me (I'm out), hurry up, how's the deck, no luck.
    std::array<engine::Handle<engine::Button>, 8> quickButtons;
    engine::Handle<engine::RectTransform> dynamicContentHolder;
    int messageLimit = 100;
    bool _canSendMessage = true;
    float bubbleWidth = 760;
    // The height of the on-screen keyboard's area (none on the desktop).
    std::function<float()> keyboardHeight;

    void SendTypedMessage();
    void onEndEdit(const std::string& typedTextOnEnd);
    void HelloButtonPressed();
    void GoodLuckButtonPressed();
    void CongratsButtonPressed();
    void ThanksButtonPressed();
    void ImOutButtonPressed();
    void HurryUpPleaseButtonPressed();
    void HowsTheDeckButtonPressed();
    void NoLuckButtonPressed();
    void InitChatMessages();

    void AddWhiteChatMessage(const std::string& textReceived, const std::string& playerName);
    void AddBlueChatMessage(const std::string& textReceived);
    int BubbleCount() const;

    // ICountDownUser.
    void RegisterCountdownManager() override;
    void CountDownCallBack() override { _canSendMessage = true; }
    // The cool-down is registered without ticks; a stray tick changes nothing.
    void Tick() override {}

    // ISubject.
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Start() override;
    void OnDisable() override { settlePending_ = false; }  // its routine stops with it

private:
    void Quick(const std::string& text);
    void SetQuickButtons(bool on);
    void AfterBubble(engine::SceneObject& bubble, float listHeightBefore);
    void TrimToLimit();
    float ListHeight() const;
    bool subscribed_ = false;
    bool settlePending_ = false;
};

// The popup that carries the chat view in the drawer's game-chat tab.
class GameplayChatDialog : public PopUp {
public:
    engine::Handle<DynamicChatController> dynamicChatController;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Seat bubbles: each line is shown for 2 s over the sender's seat.
class MiniChatMessagePanel : public engine::Component, public Observer::ISubject {
public:
    static constexpr float kShowSeconds = 2;
    // Seat bubbles by seat on screen (0 the user's, then east, north, west).
    std::vector<engine::Handle<engine::SceneObject>> miniDialogs;

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

    // The label of a seat bubble: first child of the first child of its
    // first child.
    static engine::Label* BubbleLabel(engine::SceneObject& bubble);

protected:
    void Start() override;

private:
    engine::Routine ShowAtSeat(std::string text, int side, float duration);
};

// The count badge on the table's chat button: unread private conversations
// plus table lines not yet seen.
class GameSceneChatMessagesNotifier : public engine::Component {
public:
    int privateChatCount = 0;
    int gameChatCount = 0;

    void UpdateStatus(int c);
    void UpdateStatus();
    void ClearGameChatMessageNotifier();

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowTotal();
    engine::DelegateId privateId_ = 0, gameId_ = 0;
};

// Builders of the table chat's objects (their templates).
// The game chat popup with its view under `parent` ("GameChatDialogNavigator").
GameplayChatDialog& CreateGameChatDialog(engine::SceneObject& parent);
// The seat-bubble panel over a table: four bubbles placed at `seatPositions`
// (seat order on screen).
MiniChatMessagePanel& CreateSeatBubbles(engine::SceneObject& parent, const std::array<engine::Vec2, 4>& seatPositions);
// The table's chat button with its badge; pressing it opens the drawer.
GameSceneChatMessagesNotifier& CreateTableChatButton(engine::SceneObject& parent, engine::Vec2 position);

}  // namespace Chat
