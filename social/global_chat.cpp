/*
 * Shows a live feed of chat lines as bubbles and sends the user's own. OnEnable empties the list,
 * registers with the server and asks for the recent lines; the answers come back through the
 * observer bus to Notify, which hands them to OnLatest or OnLive, and both draw through
 * AddChatBubble. Send draws the user's line itself without waiting for the server, which is why
 * AddChatBubble ignores own lines that arrive live. _canSendMessage, shared by Send and the
 * countdown methods, holds further lines back until the wait is over.
 */
#include "social/global_chat.hpp"

#include "core/app/constants.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/session/game_state.hpp"
#include "engine/time/routine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/seats/seat_picture.hpp"
#include <algorithm>

#include "social/chat_drawer.hpp"
#include "social/social_common.hpp"
#include "social/social_text.hpp"
#include "social/social_ui.hpp"

namespace Chat {

using DataHolders::Constants;

namespace {

constexpr float kPad = 18;

// An own bubble gets only a text, so its name, picture, badge and frame handles stay empty and
// UpdateBubble has to test each one. Another player's bubble also gets a button, and its text
// starts at 110 to leave room for the picture.
GlobalChatMessageBubble& CreateGlobalBubble(engine::SceneObject& parent, float width, bool own) {
    auto& img = engine::ui::CreatePanel(parent, own ? "BlueBubble" : "WhiteBubble",
                                        own ? "chat_bubble_blue" : "chat_bubble_white", {width, 100});
    auto& o = img.sceneObject();
    auto& le = o.AddComponent<engine::LayoutElement>();
    auto& bubble = o.AddComponent<GlobalChatMessageBubble>();
    const auto textColor = own ? engine::Color::White() : engine::Color::FromRgba8(40, 40, 48);
    const float textLeft = own ? kPad : 110;
    if (!own) {
        auto& frame = engine::ui::CreateRect(o, "PictureFrame", {80, 80});
        if (auto* rt = frame.GetComponent<engine::RectTransform>()) {
            rt->SetAnchors({0, 1}, {0, 1});
            rt->SetAnchoredPosition({56, -50});
        }
        auto& pic = engine::ui::CreateImage(frame, "Picture", "default_avatar", {150, 150});
        auto& badge = engine::ui::CreateImage(frame, "Badge", "vip_badge", {90, 90}, {0, -70});
        bubble.pictureFrame = frame.GetHandle();
        bubble.profileImage = pic.HandleAs<engine::Image>();
        bubble.image = pic.sceneObject().AddComponent<ProfileImage>().HandleAs<ProfileImage>();
        bubble.badge = badge.HandleAs<engine::Image>();
        auto& name = engine::ui::CreateLabel(o, "Name", "", 28, {width - textLeft - kPad, 34}, {0, 0},
                                             engine::Color::FromRgba8(51, 112, 179), engine::TextAnchor::UpperLeft);
        name.bold = true;
        name.Fit(engine::TextOverflow::Shrink, 20);
        if (auto* rt = name.sceneObject().GetComponent<engine::RectTransform>()) {
            rt->SetAnchors({0, 1}, {1, 1});
            rt->SetPivot({0, 1});
            rt->SetOffsetMin({textLeft, -44});
            rt->SetOffsetMax({-kPad, -10});
        }
        bubble.name = name.HandleAs<engine::Label>();
        auto& tap = o.AddComponent<engine::Button>();
        const auto h = bubble.HandleAs<GlobalChatMessageBubble>();
        tap.onClick.Add([h] {
            if (auto* b = h.Get()) b->OnProfileClick();
        });
    }
    auto& text = engine::ui::CreateLabel(o, "Text", "", 34, {width, 40}, {0, 0}, textColor,
                                         own ? engine::TextAnchor::MiddleRight : engine::TextAnchor::MiddleLeft);
    text.wrap = true;
    text.Fit(engine::TextOverflow::Ellipsis);  // a line past kMaxChatLines is cut
    if (auto* rt = text.sceneObject().GetComponent<engine::RectTransform>()) {
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetOffsetMin({textLeft, kPad});
        rt->SetOffsetMax({-kPad, own ? -kPad : -44.f});
    }
    bubble.message = text.HandleAs<engine::Label>();
    le.preferredHeight = 100;
    return bubble;
}

}  // namespace

void GlobalChatMessageBubble::UpdateBubble(const Records::GlobalChatMessage& info) {
    messageInfo = info;
    if (auto* l = name.Get()) l->SetText(ShownText(info.name));
    auto* m = message.Get();
    if (m) m->SetText(ShownText(info.message));
    // The table's rule for players' pictures: web addresses only, any other
    // shows the default picture.
    if (profileImage.Get() && !info.picURL.empty()) Game::LoadPlayerPicture(info.picURL, profileImage);
    if (auto* b = badge.Get()) {
        auto* state = Game::GameState::Instance();
        // -1 means no badge. Other ids index badgeSprites, so with 5 sprites only 0 to 4 show;
        // without a game state the badge is hidden.
        const bool show = info.badgeID != -1 && state && info.badgeID >= 0 &&
                          static_cast<size_t>(info.badgeID) < state->badgeSprites.size();
        b->sceneObject().SetActive(show);
        if (show) b->SetSprite(state->badgeSprites[static_cast<size_t>(info.badgeID)]);
        if (auto* f = pictureFrame.Get()) {
            // The scale applies to the frame's children too: the picture, created 150 wide,
            // appears 75 wide for id -1 and 52.5 wide for other ids.
            const float s = info.badgeID == -1 ? 0.5f : 0.35f;
            f->SetLocalScale({s, s, 1});
        }
    }
    // Height from the wrapped text.
    if (auto* rt = sceneObject().GetComponent<engine::RectTransform>(); rt && m) {
        const bool named = name.Get() != nullptr;
        // These margins must match the offsets set in CreateGlobalBubble, or the text wraps at
        // another width than the one measured. A bubble 760 wide leaves 760 - 110 - 18 = 632 for
        // another player's text and 760 - 18 - 18 = 724 for an own one.
        const float textWidth = rt->sizeDelta().x - (named ? 110 : kPad) - kPad;
        const float text = std::min(m->PreferredHeightAt(textWidth), kMaxChatLines * m->LineHeight());
        // 34 is the height of the name line. For text 40 high a named bubble gets 40 + 36 + 34 =
        // 110 and an own one 40 + 36 = 76; the minimum of 100 leaves room for the picture beside a
        // short text.
        const float h = std::max(named ? 100.f : 0.f, text + 2 * kPad + (named ? 34 : 0));
        rt->SetSizeDelta({rt->sizeDelta().x, h});
        if (auto* le = sceneObject().GetComponent<engine::LayoutElement>()) le->preferredHeight = h;
    }
}

void GlobalChatMessageBubble::OnProfileClick() {
    if (!messageInfo || messageInfo->id == PrivateChatFriendsDialog::OwnId()) return;
    Socket().SendRequestProfile(messageInfo->id);
}

// ------------------------------------------------------------ tab

void GlobalChatController::OnEnable() {
    latestMessages.clear();
    // OnEnable runs at each showing of the tab, so the flag keeps the component from being added
    // to the bus again.
    if (!_observersAdded) AddObservers();
    ClearItems(container.Get());
    // Any value but 0 means the chat is switched off: the list stays empty, the input is locked
    // and nothing is requested from the server.
    const bool off = PlayerPreferences::Get().GetShowGlobalChat() != 0;
    if (off) {
        if (auto* f = _messageInputField.Get()) f->SetInteractable(false);
        if (auto* s = settingIsOffObject.Get()) s->SetActive(true);
        return;
    }
    StartSpinner();
    Socket().SendRegisterToGlobalChat();
    Socket().SendLatestGlobalChat();
    if (auto* s = settingIsOffObject.Get()) s->SetActive(false);
    if (auto* f = _messageInputField.Get()) f->SetInteractable(true);
}

void GlobalChatController::OnDisable() {
    if (world().IsShuttingDown()) return;
    Socket().SendUnRegisterToGlobalChat();
}

void GlobalChatController::AddObservers() {
    _observersAdded = true;
    auto& bus = Observer::ObserverCenter::Get();
    bus.AddObserver("GLOBAL_CHAT_MESSAGE", *this);
    bus.AddObserver("GLOBAL_CHAT_LATEST", *this);
}

void GlobalChatController::Notify(const std::string& key, const Observer::EventData& response) {
    if (key == "GLOBAL_CHAT_LATEST") {
        if (auto* r = response.As<Records::GlobalChatMessageLatest>()) OnLatest(*r);
    } else if (key == "GLOBAL_CHAT_MESSAGE") {
        if (auto* r = response.As<Records::GlobalChatMessage>()) OnLive(*r);
    }
}

void GlobalChatController::StartSpinner() {
    // A spinner still waiting for its answer is kept, so reopening the tab does not stack a second
    // one.
    if (_loadingView.Get()) return;
    auto* parent = loadingParent.Get();
    auto* spinner = parent ? CreateListSpinner(*parent) : nullptr;
    if (!spinner) return;
    spinner->SetLocalScale({1, 1, 1});
    spinner->SetActive(true);
    _loadingView = spinner->GetHandle();
}

void GlobalChatController::StopSpinner() {
    if (auto* s = _loadingView.Get()) world().Destroy(*s);
    _loadingView = {};
}

int GlobalChatController::BubbleCount() const {
    auto* c = container.Get();
    return c ? LiveChildCount(*c) : 0;
}

void GlobalChatController::AddChatBubble(const Records::GlobalChatMessage& response, bool live) {
    const bool own = response.id == PrivateChatFriendsDialog::OwnId();
    // Send has already drawn the user's line, so the server's copy would be a duplicate. Own lines
    // in the history come with live as false and are drawn.
    if (live && own) return;
    auto* c = container.Get();
    if (!c) return;
    auto& bubble = CreateGlobalBubble(*c, bubbleWidth, own);
    bubble.UpdateBubble(response);
    AppendItem(c, bubble.sceneObject());
}

void GlobalChatController::OnLatest(const Records::GlobalChatMessageLatest& latest) {
    // The front is taken as the oldest line: of 130 received, the first 30 are dropped and the
    // last 100 drawn in order.
    latestMessages.assign(latest.messages.begin(), latest.messages.end());
    while (latestMessages.size() > MESSAGE_LIMIT) latestMessages.pop_front();
    for (const auto& m : latestMessages) AddChatBubble(m, /*live=*/false);
    StopSpinner();
    StartRoutine(ScrollToBottomLater(false));
}

void GlobalChatController::OnLive(const Records::GlobalChatMessage& line) {
    // An own line is recorded here too, although AddChatBubble draws nothing for it. With 100
    // held, one more makes the oldest record and the oldest item in the container go.
    latestMessages.push_back(line);
    AddChatBubble(line, /*live=*/true);
    if (latestMessages.size() > MESSAGE_LIMIT) {
        DropOldestItem(container.Get());
        latestMessages.pop_front();
    }
    StartRoutine(ScrollToBottomLater(true));
}

engine::Routine GlobalChatController::ScrollToBottomLater(bool onlyNearEnd) {
    // The wait gives the new bubbles time to be laid out before their positions are read below.
    co_await engine::WaitForSeconds(0.3);
    auto* s = scrollRect.Get();
    if (!s) co_return;
    if (!onlyNearEnd) {
        auto* p = s;
        engine::tween::To(engine::TweenTarget(*s), [p] { return p->normalizedPosition(); },
                          [p](engine::Vec2 v) { p->SetNormalizedPosition(v); }, engine::Vec2{0, 0}, 0.5f);
        co_return;
    }
    auto* c = container.Get();
    engine::SceneObject* last = nullptr;
    if (c)
        for (const auto& child : c->children())
            if (!child->IsDestroyed()) last = child.get();
    auto* ref = autoScrollRefPos.Get();
    if (!last || !ref) co_return;
    auto* lrt = last->GetComponent<engine::RectTransform>();
    const float h = lrt ? lrt->height() : 0;
    // Follows the feed only if the reader is near its end. With a newest bubble 110 high the limit
    // is 220: at 150 below the reference point the view jumps to the bottom, at 300 below it stays
    // where the reader scrolled it.
    if (ref->position().y - last->position().y < 2 * h) s->SetNormalizedPosition({0, 0});
}

void GlobalChatController::RegisterCountdownManager() {
    // Closes sending until CountDownCallBack opens it again. The flag is needed besides the
    // disabled button because a line can also come from OnEndEdit.
    _canSendMessage = false;
    if (auto* b = chatButton.Get()) b->SetInteractable(false);
    if (auto* m = TimeKeepers::CountdownManager::Instance())
        m->AddCountdownObject(*this, Constants::CHAT_STOP_TIME, m->Now(), false);
}

void GlobalChatController::CountDownCallBack() {
    _canSendMessage = true;
    if (auto* b = chatButton.Get()) b->SetInteractable(true);
}

void GlobalChatController::Send(const std::string& text) {
    auto* field = _messageInputField.Get();
    // Both the send button and the end of editing lead here. A line that comes during the wait is
    // discarded and the field emptied; nothing is queued.
    if (!_canSendMessage) {
        if (field) field->SetTextWithoutNotify("");
        return;
    }
    RegisterCountdownManager();
    if (text.empty()) return;
    // The name stays unset, since an own bubble has no name label. The id is what makes
    // AddChatBubble choose the blue one.
    Records::GlobalChatMessage own;
    if (const auto& user = Variables::Get().user) {
        own.id = user->id;
        own.badgeID = user->badgeID;
        own.picURL = user->picURL;
    }
    own.message = text;
    AddChatBubble(own, /*live=*/false);
    Socket().SendGlobalChat(text);
    if (field) field->SetTextWithoutNotify("");
}

void GlobalChatController::SendTypedMessage() {
    auto* field = _messageInputField.Get();
    Send(field ? field->text() : "");
}

void GlobalChatController::OnEndEdit(const std::string& typedTextOnEnd) { Send(typedTextOnEnd); }

void GlobalChatController::GotoSettingsButton() {
    // The name is copied before the dialog is dismissed and handed on afterwards. In any scene but
    // these three the button does nothing.
    const std::string scene = world().activeScene().name;
    if (scene != Constants::MAIN_SCENE && scene != Constants::ROOM_SCENE && scene != Constants::GAME_SCENE) return;
    if (auto* d = PrivateChatFriendsDialog::instance()) d->Dismiss();
    if (openSettings) openSettings(scene);
}

}  // namespace Chat
