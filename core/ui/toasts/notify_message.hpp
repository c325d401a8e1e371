#pragma once
// The two toasts: short banners that show a text for a moment without
// blocking the screen, each with its own queue, shown one at a time in the
// order added. The main toast (NotifyMessage) carries failure texts and game
// notices; the top toast (NotifyTopMessage, at the top of the screen)
// carries jackpot alerts. Both live on the application-wide
// NotificationCanvas and survive scene changes.
//
// Showing (main thread): when idle and a message waits, the toast puts the
// text into its label (in the penalty colour or white), lets the layout
// measure it until the end of the frame, caps the banner at three quarters
// of the screen's width (in canvas units) so a long text wraps, plays the
// animator state "Notify" from its start and takes the message off the
// queue. The state's last event calls OnAnimationFinished, which starts the
// next message at once.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/ui/toasts/toast_queue.hpp"
#include "engine/anim/animator.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"

class NotifyMessage : public engine::Component {
public:
    static constexpr std::string_view kNotifyState = "Notify";
    // Share of the screen width a banner may take before its text wraps.
    static constexpr float kWidthShare = 3 * 0.25f;

    // The live main toast (main thread), or nullptr.
    static NotifyMessage* Get();
    // Queues a main toast. Any thread; returns at once. Does nothing while
    // no main toast exists.
    static void AddToQueue(std::string message, bool penalty);

    engine::Handle<engine::Label> msgText;
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::RectTransform> bannerRect;
    engine::Handle<engine::LayoutElement> layoutElement;
    std::shared_ptr<ToastQueue<MessageObject>> MessageQueue;
    engine::Color red = engine::Color::FromRgba8(255, 0, 0, 255);

    bool GetIsPlaying() const { return isPlaying; }
    void SetIsPlaying(bool playing) { isPlaying = playing; }
    // The end of the "Notify" animation: ends this show, starts the next.
    void OnAnimationFinished();

    // The banner's width limit in canvas units.
    float WidthLimit() const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // This toast's queue, as the show logic sees it.
    virtual std::optional<MessageObject> QueueHead() const;
    virtual void RemoveQueueHead();

    // Starts the show routine for `msg`; `fromQueue` removes the queue's
    // head once its animation starts.
    void StartShow(const MessageObject& msg, bool fromQueue);
    void RegisterAnimationEvent();

    bool isPlaying = false;

private:
    engine::Routine ShowMessage(MessageObject obj, bool fromQueue);
    engine::RoutineHandle showing_;
};

class NotifyTopMessage : public NotifyMessage {
public:
    // The live top toast (main thread), or nullptr.
    static NotifyTopMessage* getInstance();
    // Queues a top toast. Any thread; does nothing while no top toast exists.
    static void AddToQueue(std::string message, bool penalty);

    std::shared_ptr<ToastQueue<TopMessageObject>> TopMessageQueue;

    // Shows `message` at once in white, outside the queue. A show in progress
    // is cut short; a queued message whose animation had not yet started
    // stays queued and shows after this one.
    void button(std::string message);

protected:
    void Awake() override;
    void OnDestroy() override;

    std::optional<MessageObject> QueueHead() const override;
    void RemoveQueueHead() override;
};
