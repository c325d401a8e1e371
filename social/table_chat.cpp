#include "social/table_chat.hpp"

#include "core/app/constants.hpp"
#include "core/events/observer_center.hpp"
#include "core/services/store_services.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_kinds.hpp"
#include "core/util/table_lookup.hpp"
#include "core/util/utils.hpp"
#include "engine/time/routine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/stack_list.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "social/chat_bubbles.hpp"
#include "social/chat_drawer.hpp"
#include "social/social_common.hpp"
#include "social/social_text.hpp"

namespace Chat {

using DataHolders::Constants;

namespace {

PrivateChatFriendsDialog* Drawer() { return PrivateChatFriendsDialog::instance(); }

void LogChatUsage() { Analytics::AnalyticsDataSender::instance().ChatUsageCountLogger(); }

// The level notice; a notice still on screen is reused, so that repeated
// refusals do not pile up dialogs.
void ShowLevelNotice(engine::World& world) {
    for (auto* d : world.FindObjectsOfType<::MinimumLevelRequiredDialog>(true))
        if (!d->IsDestroyed() && !d->IsClosing()) return;
    if (auto* c = DialogController::OfDialogCanvas()) c->GetMinimumLevelRequiredDialog();
}

float HeightOf(const engine::SceneObject* o) {
    auto* rt = o ? o->GetComponent<engine::RectTransform>() : nullptr;
    return rt ? rt->height() : 0;
}

}  // namespace

// ------------------------------------------------------------ chat view

void DynamicChatController::Start() {
    if (!subscribed_) AddObservers();
}

void DynamicChatController::AddObservers() {
    subscribed_ = true;
    Observer::ObserverCenter::Get().AddObserver("CHAT_MESSAGE", *this);
}

void DynamicChatController::Notify(const std::string& key, const Observer::EventData& response) {
    if (key != "CHAT_MESSAGE") return;
    auto* m = response.As<Records::ChatMessage>();
    if (!m || m->id == PrivateChatFriendsDialog::OwnId()) return;
    // While the view is hidden the drawer buffers the line and replays it
    // when the view is shown again; drawing it here as well would show and
    // count it twice.
    if (!sceneObject().activeInHierarchy()) return;
    AddWhiteChatMessage(m->message, m->name);
    if (auto* d = Drawer()) d->notifyGameChatMessage.Invoke();
}

int DynamicChatController::BubbleCount() const {
    auto* c = dynamicListContentHolder.Get();
    return c ? LiveChildCount(*c) : 0;
}

void DynamicChatController::TrimToLimit() {
    auto* list = dynamicListContentHolder.Get();
    if (!list) return;
    while (LiveChildCount(*list) > messageLimit) DropOldestItem(list);
}

float DynamicChatController::ListHeight() const {
    auto* list = dynamicListContentHolder.Get();
    if (auto* l = ListOf(list)) return l->Height();
    return HeightOf(list);
}

void DynamicChatController::AfterBubble(engine::SceneObject& bubble, float listHeightBefore) {
    auto* list = dynamicListContentHolder.Get();
    auto* scroll = ScrollOf(list);
    auto* viewport = scroll ? scroll->viewRect() : nullptr;
    // A list taller than its viewport moves up at once by twice the new
    // bubble's height, before the settle step scrolls it to the end.
    if (viewport && listHeightBefore > viewport->height()) {
        if (auto* content = scroll->content.Get()) {
            auto p = content->anchoredPosition();
            content->SetAnchoredPosition({p.x, p.y + 2 * HeightOf(&bubble)});
        }
    }
    if (!sceneObject().activeInHierarchy()) return;  // shown later: it settles then
    // One settle step at a time: lines arriving within the 0.1 s share it,
    // so a burst costs one scroll (each forces a layout pass) instead of one
    // per line.
    if (settlePending_) return;
    settlePending_ = true;
    StartRoutine([](engine::Handle<DynamicChatController> self) -> engine::Routine {
        co_await engine::WaitForSeconds(0.1);
        auto* c = self.Get();
        if (!c) co_return;
        c->settlePending_ = false;
        if (auto* s = ScrollOf(c->dynamicListContentHolder.Get())) s->SetNormalizedPosition({0, 0});
    }(HandleAs<DynamicChatController>()));
}

void DynamicChatController::AddWhiteChatMessage(const std::string& textReceived, const std::string& playerName) {
    auto* list = dynamicListContentHolder.Get();
    if (!list) return;
    auto& b = CreateWhiteDetailedBubble(*list, bubbleWidth);
    b.SetName(playerName);
    b.SetText(textReceived);
    AppendItem(list, b.sceneObject());
    const float h = ListHeight();
    TrimToLimit();
    AfterBubble(b.sceneObject(), h);
}

void DynamicChatController::AddBlueChatMessage(const std::string& textReceived) {
    auto* list = dynamicListContentHolder.Get();
    if (!list) return;
    auto& b = CreateBlueBubble(*list, bubbleWidth);
    b.SetText(textReceived);
    AppendItem(list, b.sceneObject());
    TrimToLimit();
    AfterBubble(b.sceneObject(), ListHeight());
}

void DynamicChatController::RegisterCountdownManager() {
    _canSendMessage = false;
    if (auto* m = TimeKeepers::CountdownManager::Instance())
        m->AddCountdownObject(*this, Constants::CHAT_STOP_TIME, m->Now(), false);
}

void DynamicChatController::SendTypedMessage() {
    auto* field = _messageInputField.Get();
    if (!_canSendMessage) {
        if (field) field->SetTextWithoutNotify("");
        return;
    }
    RegisterCountdownManager();
    PlayClick();
    const std::string text = field ? field->text() : "";
    if (text.empty()) return;
    if (OwnLevel() < kMinimumLevel) {
        if (field) field->SetTextWithoutNotify("");
        ShowLevelNotice(world());
        return;
    }
    LogChatUsage();
    AddBlueChatMessage(text);
    Socket().SendChatMessage(text);
    if (field) field->SetTextWithoutNotify("");
}

void DynamicChatController::onEndEdit(const std::string& typedTextOnEnd) {
    auto* field = _messageInputField.Get();
    if (!_canSendMessage) {
        if (field) field->SetTextWithoutNotify("");
        return;
    }
    RegisterCountdownManager();
    if (typedTextOnEnd.empty()) return;
    // The same level gate as the send button: the keyboard is only another
    // way to send the same line.
    if (OwnLevel() < kMinimumLevel) {
        if (field) field->SetTextWithoutNotify("");
        ShowLevelNotice(world());
        return;
    }
    const std::string stripped = StripOutsideBmp(typedTextOnEnd);
    if (!stripped.empty()) {
        PlayClick();
        LogChatUsage();
        AddBlueChatMessage(field ? field->text() : typedTextOnEnd);
        Socket().SendChatMessage(stripped);
    }
    if (field) field->SetTextWithoutNotify("");
    if (auto* panel = dynamicContentHolder.Get()) {
        const float kb = keyboardHeight ? keyboardHeight() : 0;
        const auto from = panel->offsetMin();
        auto* p = panel;
        engine::tween::To(engine::TweenTarget(*panel), [p] { return p->offsetMin(); },
                          [p](engine::Vec2 v) { p->SetOffsetMin(v); }, engine::Vec2{from.x, from.y - kb}, 1.f)
            .SetEase(engine::Ease::OutBack);
    }
}

void DynamicChatController::SetQuickButtons(bool on) {
    for (auto& b : quickButtons)
        if (auto* x = b.Get()) x->SetInteractable(on);
}

void DynamicChatController::Quick(const std::string& text) {
    PlayClick();
    LogChatUsage();
    Socket().SendChatMessage(text);
    SetQuickButtons(false);
    StartRoutine([](engine::Handle<DynamicChatController> self) -> engine::Routine {
        co_await engine::WaitForSeconds(kQuickLockSeconds);
        if (auto* c = self.Get()) c->SetQuickButtons(true);
    }(HandleAs<DynamicChatController>()));
    AddBlueChatMessage(text);
}

void DynamicChatController::HelloButtonPressed() { Quick(Lookup("chat_hello")); }
void DynamicChatController::GoodLuckButtonPressed() { Quick(Lookup("chat_goodLuck")); }
void DynamicChatController::CongratsButtonPressed() { Quick(Lookup("chat_congratulations")); }
void DynamicChatController::ThanksButtonPressed() { Quick(Lookup("chat_thankYou")); }
void DynamicChatController::ImOutButtonPressed() { Quick(kImOutText); }
void DynamicChatController::HurryUpPleaseButtonPressed() { Quick(Lookup("chat_fastPlease")); }
void DynamicChatController::HowsTheDeckButtonPressed() { Quick(Lookup("chat_elNasil")); }
void DynamicChatController::NoLuckButtonPressed() { Quick(Lookup("chat_sansimYok")); }

void DynamicChatController::InitChatMessages() {
    auto* d = Drawer();
    if (!d) return;
    // Each buffered line raised the badge when it was buffered; the replay
    // does not raise it again, so that a line counts once.
    const std::string own = PrivateChatFriendsDialog::OwnId();
    for (const auto& m : d->store().TakeGameChat()) {
        if (m.id == own)
            AddBlueChatMessage(m.message);
        else
            AddWhiteChatMessage(m.message, m.name);
    }
}

// ------------------------------------------------------------ popup

void GameplayChatDialog::OnEnable() {
    if (auto* d = Drawer(); d && d->clearGameChatMessage) d->clearGameChatMessage();
    if (auto* v = dynamicChatController.Get()) v->InitChatMessages();
}

void GameplayChatDialog::OnDisable() {
    if (world().IsShuttingDown()) return;
    if (auto* d = Drawer(); d && d->clearGameChatMessage) d->clearGameChatMessage();
}

// ------------------------------------------------------------ seat bubbles

engine::Label* MiniChatMessagePanel::BubbleLabel(engine::SceneObject& bubble) {
    auto* a = bubble.GetChild(0);
    auto* b = a ? a->GetChild(0) : nullptr;
    auto* c = b ? b->GetChild(0) : nullptr;
    return c ? c->GetComponent<engine::Label>() : nullptr;
}

void MiniChatMessagePanel::Start() { AddObservers(); }

void MiniChatMessagePanel::AddObservers() { Observer::ObserverCenter::Get().AddObserver("CHAT_MESSAGE", *this); }

void MiniChatMessagePanel::Notify(const std::string& key, const Observer::EventData& response) {
    if (key != "CHAT_MESSAGE") return;
    auto* m = response.As<Records::ChatMessage>();
    if (!m || Utils::getInstance().IsAudience(m->id)) return;
    StartRoutine(ShowAtSeat(CutForSeat(m->message), Utils::getSideOfPlayer(m->id), kShowSeconds));
}

engine::Routine MiniChatMessagePanel::ShowAtSeat(std::string text, int side, float duration) {
    const auto* table = TableLookup::GetTableView();
    const int n = table && table->GetMode() == TableLookup::Mode::Classic ? 4 : 2;
    // A watcher (no side yet) sees the seats as side 0 would, as the side
    // look-up of the sender does.
    const int own = TableLookup::OwnSide();
    for (int i = 0; i < n; ++i) {
        if (side != (i + own) % n) continue;
        if (static_cast<size_t>(i) >= miniDialogs.size()) continue;
        const auto bubble = miniDialogs[static_cast<size_t>(i)];
        if (auto* b = bubble.Get()) {
            if (auto* l = BubbleLabel(*b)) l->SetText(ShownText(text));
            b->SetActive(true);
        }
        co_await engine::WaitForSeconds(duration);
        if (auto* b = bubble.Get()) b->SetActive(false);
    }
}

// ------------------------------------------------------------ chat-button badge

void GameSceneChatMessagesNotifier::OnEnable() {
    if (auto* d = Drawer()) {
        const auto self = HandleAs<GameSceneChatMessagesNotifier>();
        d->clearGameChatMessage = [self] {
            if (auto* n = self.Get()) n->ClearGameChatMessageNotifier();
        };
    }
}

void GameSceneChatMessagesNotifier::Start() {
    auto* d = Drawer();
    if (!d) return;
    const auto self = HandleAs<GameSceneChatMessagesNotifier>();
    privateId_ = d->notifyPrivateChatMessageGlobally.Add([self](int c) {
        if (auto* n = self.Get()) n->UpdateStatus(c);
    });
    gameId_ = d->notifyGameChatMessage.Add([self] {
        if (auto* n = self.Get()) n->UpdateStatus();
    });
    d->NotifyUnreadMessageStatus();
}

void GameSceneChatMessagesNotifier::OnDestroy() {
    auto* d = Drawer();
    if (!d) return;
    d->notifyPrivateChatMessageGlobally.Remove(privateId_);
    d->notifyGameChatMessage.Remove(gameId_);
    d->clearGameChatMessage = nullptr;
}

void GameSceneChatMessagesNotifier::ShowTotal() {
    const int total = privateChatCount + gameChatCount;
    auto* badge = sceneObject().GetChild(0);
    if (!badge) return;
    badge->SetActive(total > 0);
    if (total > 0)
        if (auto* l = badge->GetComponentInChildren<engine::Label>(true)) l->SetText(std::to_string(total));
}

void GameSceneChatMessagesNotifier::UpdateStatus(int c) {
    privateChatCount = c;
    ShowTotal();
}

void GameSceneChatMessagesNotifier::UpdateStatus() {
    gameChatCount += 1;
    ShowTotal();
}

void GameSceneChatMessagesNotifier::ClearGameChatMessageNotifier() {
    auto* badge = sceneObject().GetChild(0);
    auto* label = badge ? badge->GetComponentInChildren<engine::Label>(true) : nullptr;
    if (privateChatCount <= 0) {
        if (label) label->SetText("0");
        if (badge) badge->SetActive(false);
    } else if (label) {
        label->SetText(std::to_string(privateChatCount));
    }
    gameChatCount = 0;
}

}  // namespace Chat
