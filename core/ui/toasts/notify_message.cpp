/*
 * Takes toast texts from any thread and shows them one at a time on the main thread. AddToQueue
 * reaches a toast's queue through LiveToast, which Awake fills and OnDestroy clears. Update starts
 * a show when the toast is idle; ShowMessage fills the label, waits for the layout, sizes the
 * banner and plays the animation, whose end leads to the next show. NotifyTopMessage reuses this
 * path by overriding QueueHead and RemoveQueueHead, so the shared show code must reach the queue
 * through those two.
 */
#include "core/ui/toasts/notify_message.hpp"

#include "engine/ui/canvas.hpp"

namespace {

// The live toasts. The component handles are read and written on the main
// thread only; the queues are reached from any thread through the locked
// weak pointers, so another thread never touches a component.
template <class Component, class Item>
struct LiveToast {
    engine::Handle<Component> instance;
    std::mutex mutex;
    std::weak_ptr<ToastQueue<Item>> queue;

    // A toast that belongs to a world other than the current one counts as not live.
    Component* Get() const {
        Component* c = instance.Get();
        return c && &c->world() == engine::World::Current() ? c : nullptr;
    }
    void Set(Component& c, const std::shared_ptr<ToastQueue<Item>>& q) {
        instance = c.template HandleAs<Component>();
        std::lock_guard lock(mutex);
        queue = q;
    }
    // Clears each slot only if it still holds this toast's own entry, so a toast destroyed after a
    // newer one called Set leaves the newer registration in place.
    void Release(const Component& c, const std::shared_ptr<ToastQueue<Item>>& q) {
        if (instance.Get() == &c) instance.Reset();
        std::lock_guard lock(mutex);
        if (queue.lock() == q) queue.reset();
    }
    void Add(Item item) {
        std::shared_ptr<ToastQueue<Item>> q;
        {
            std::lock_guard lock(mutex);
            // The shared pointer taken under the lock keeps the queue alive through Enqueue, even
            // if the toast is destroyed in between.
            q = queue.lock();
        }
        if (q) q->Enqueue(std::move(item));
    }
};

LiveToast<NotifyMessage, MessageObject>& Main() {
    static LiveToast<NotifyMessage, MessageObject> live;
    return live;
}
LiveToast<NotifyTopMessage, TopMessageObject>& Top() {
    static LiveToast<NotifyTopMessage, TopMessageObject> live;
    return live;
}

}  // namespace

// ------------------------------------------------------------ NotifyMessage

NotifyMessage* NotifyMessage::Get() { return Main().Get(); }

void NotifyMessage::AddToQueue(std::string message, bool penalty) {
    Main().Add(MessageObject{std::move(message), penalty});
}

void NotifyMessage::Awake() {
    MessageQueue = std::make_shared<ToastQueue<MessageObject>>();
    Main().Set(*this, MessageQueue);
    if (!bannerRect) bannerRect = sceneObject().GetComponentHandle<engine::RectTransform>();
    RegisterAnimationEvent();
}

void NotifyMessage::OnDestroy() {
    if (MessageQueue) Main().Release(*this, MessageQueue);
}

void NotifyMessage::RegisterAnimationEvent() {
    // The name must equal the event name in the "Notify" states; without a match isPlaying would
    // stay true and the queue would stall.
    RegisterOperation("OnAnimationFinished", [this] { OnAnimationFinished(); });
}

std::optional<MessageObject> NotifyMessage::QueueHead() const {
    return MessageQueue ? MessageQueue->Peek() : std::nullopt;
}

void NotifyMessage::RemoveQueueHead() {
    if (MessageQueue) MessageQueue->Dequeue();
}

void NotifyMessage::Update() {
    // The head stays queued until its animation starts, so this flag is what keeps a show from
    // being started again for the same message.
    if (isPlaying) return;
    if (auto head = QueueHead()) StartShow(*head, /*fromQueue=*/true);
}

float NotifyMessage::WidthLimit() const {
    // Canvas units, like the banner's measured width (the screen's pixel
    // width would cap a banner wrongly on any screen that is not 1920 wide).
    return engine::ScreenOf(world()).canvasSize().x * kWidthShare;
}

void NotifyMessage::StartShow(const MessageObject& msg, bool fromQueue) {
    // A routine stopped while it waits for the end of the frame never reaches RemoveQueueHead, so
    // its message stays queued.
    showing_.Stop();
    showing_ = StartRoutine(ShowMessage(msg, fromQueue));
}

// The part before the wait runs inside StartShow, so the label and isPlaying are already set when
// StartShow returns. The message is taken by value because the routine outlives the caller's copy.
engine::Routine NotifyMessage::ShowMessage(MessageObject obj, bool fromQueue) {
    isPlaying = true;
    if (auto* label = msgText.Get()) {
        label->SetText(obj.msg);
        label->color = obj.isPenalty ? red : engine::Color::White();
    }
    // The layout pass of this frame gives the banner the new text's size.
    co_await engine::WaitForEndOfFrame();

    if (auto* rect = bannerRect.Get()) {
        const engine::Vec2 measured = rect->size();
        const float limit = WidthLimit();
        // On a canvas 1920 units wide the limit is 1440: a banner measured at 1800 is capped and
        // wraps, one at 600 keeps its size.
        if (measured.x > limit) {
            if (auto* cap = layoutElement.Get()) {
                cap->preferredWidth = limit;
                cap->SetEnabled(true);
            }
        } else {
            if (auto* cap = layoutElement.Get()) cap->SetEnabled(false);
            rect->SetSize(measured);
        }
    }
    if (auto* anim = animator.Get()) anim->Play(kNotifyState, 0);
    // A text from button was never queued; removing the head for it would drop a waiting message.
    if (fromQueue) RemoveQueueHead();
}

void NotifyMessage::OnAnimationFinished() {
    // The cap must be off before the next text is measured, or the old limit would still shape it.
    if (auto* cap = layoutElement.Get()) cap->SetEnabled(false);
    isPlaying = false;
    if (auto head = QueueHead()) StartShow(*head, /*fromQueue=*/true);
}

// ------------------------------------------------------------ NotifyTopMessage

NotifyTopMessage* NotifyTopMessage::getInstance() { return Top().Get(); }

void NotifyTopMessage::AddToQueue(std::string message, bool penalty) {
    Top().Add(TopMessageObject{std::move(message), penalty});
}

void NotifyTopMessage::Awake() {
    // Its own queue and instance only: the main toast's stay as they are.
    TopMessageQueue = std::make_shared<ToastQueue<TopMessageObject>>();
    Top().Set(*this, TopMessageQueue);
    RegisterAnimationEvent();
}

void NotifyTopMessage::OnDestroy() {
    if (TopMessageQueue) Top().Release(*this, TopMessageQueue);
}

std::optional<MessageObject> NotifyTopMessage::QueueHead() const {
    if (!TopMessageQueue) return std::nullopt;
    auto head = TopMessageQueue->Peek();
    if (!head) return std::nullopt;
    // Converted to the main toast's item type, which the inherited show code takes.
    return MessageObject{head->msg, head->isPenalty};
}

void NotifyTopMessage::RemoveQueueHead() {
    if (TopMessageQueue) TopMessageQueue->Dequeue();
}

void NotifyTopMessage::button(std::string message) {
    StartShow(MessageObject{std::move(message), false}, /*fromQueue=*/false);
}
