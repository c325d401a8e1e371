/*
 * Queues chip changes and plays them one at a time. AddToQueue just stores a change; Update or the
 * end of the previous show passes the head of the queue to StartShow, which marks the banner busy
 * and runs Show. Show writes the text, builds the tween sequence and removes the head, and the
 * sequence's completion calls OnAnimationFinished to free the banner.
 */
#include "core/ui/widgets/money_animated_text.hpp"

#include <spdlog/spdlog.h>

#include "core/app/money_text.hpp"

namespace {
engine::Handle<MoneyAnimatedText>& Live() {
    static engine::Handle<MoneyAnimatedText> live;
    return live;
}
}  // namespace

MoneyAnimatedText* MoneyAnimatedText::getInstance() {
    MoneyAnimatedText* banner = Live().Get();
    // The static handle can outlast a world, so a banner from a world that is no longer current
    // counts as none.
    if (!banner || banner->IsDestroyed() || &banner->world() != engine::World::Current()) return nullptr;
    return banner;
}

std::string MoneyAnimatedText::ChangeText(int64_t change) {
    return (change > 0 ? "+" : "-") + MoneyText::FormatMagnitude(change);
}

void MoneyAnimatedText::Awake() {
    Live() = HandleAs<MoneyAnimatedText>();
    // Survives scene changes as a root of its own; a banner placed inside a
    // screen lives with that screen rather than keeping the whole screen.
    if (!sceneObject().parent()) world().DontDestroyOnLoad(sceneObject());
}

void MoneyAnimatedText::OnDestroy() {
    // A newer banner may have taken the handle already; an older one must not clear it.
    if (Live().Get() == this) Live().Reset();
}

void MoneyAnimatedText::AddToQueue(int64_t message) {
    if (message == 0) return;
    MessageQueue.push_back(message);
}

void MoneyAnimatedText::Update() {
    if (!isPlaying && !MessageQueue.empty()) StartShow(MessageQueue.front(), true);
}

void MoneyAnimatedText::OnAnimationFinished() {
    isPlaying = false;
    if (!MessageQueue.empty()) StartShow(MessageQueue.front(), true);
}

void MoneyAnimatedText::button(const std::string& /*message*/) {
    if (isPlaying) return;
    StartShow(750, false);
}

void MoneyAnimatedText::StartShow(int64_t change, bool fromQueue) {
    // A queued change stays in the queue here and `isPlaying` stays false, so a later Update tries
    // it again.
    if (IsDestroyed() || !sceneObject().activeInHierarchy()) return;
    // Set before the routine runs: Show waits for the end of the frame, and the next Update must
    // not start the same head twice.
    isPlaying = true;
    StartRoutine(Show(change, fromQueue));
}

engine::Routine MoneyAnimatedText::Show(int64_t change, bool fromQueue) {
    // One frame for the text to be measured before it moves.
    co_await engine::WaitForEndOfFrame();
    engine::Label* text = animatedText.Get();
    engine::SceneObject* banner = text ? text->sceneObject().parent() : nullptr;
    if (!text || !banner) {
        spdlog::error("MoneyAnimatedText: banner without its text");
        // Dropping the head keeps Update from starting the same failing change again and again.
        if (fromQueue && !MessageQueue.empty()) MessageQueue.pop_front();
        isPlaying = false;
        co_return;
    }
    text->SetText(ChangeText(change));

    // The tweens run over many frames, so these accessors hold handles and tolerate a graphic
    // destroyed meanwhile.
    auto alphaOf = [](engine::Handle<engine::Graphic> g) {
        return [g] { return g.Get() ? g->alpha() : 0.f; };
    };
    auto setAlphaOf = [](engine::Handle<engine::Graphic> g) {
        return [g](float a) {
            if (engine::Graphic* p = g.Get()) p->SetAlpha(a);
        };
    };
    const engine::Handle<engine::Graphic> textGraphic = animatedText;
    const engine::Handle<engine::Graphic> bgGraphic = bg;

    // Dropping (1 s), holding (2.5 s), leaving (1 s) with the text lingering
    // a little longer; the whole show lasts 5 s.
    show_ = engine::tween::NewSequence(engine::TweenTarget(*this));
    show_.Insert(0, engine::tween::Fade(textGraphic, alphaOf(textGraphic), setAlphaOf(textGraphic), 1, 0.3f).SetEase(ease));
    // A tween on a missing background would end the whole show.
    if (bgGraphic.Get()) show_.Insert(0, engine::tween::Fade(bgGraphic, alphaOf(bgGraphic), setAlphaOf(bgGraphic), 1, 0.3f));
    // Both moves are relative, -105 and later +105, so they cancel out and the banner returns to
    // its resting place.
    show_.Insert(0, engine::tween::LocalMove(*banner, {0, -kDrop, 0}, 1).SetRelative().SetEase(engine::Ease::OutExpo));
    show_.Insert(3.5f, engine::tween::LocalMove(*banner, {0, kDrop, 0}, 1).SetRelative().SetEase(engine::Ease::InExpo));
    if (bgGraphic.Get()) show_.Insert(3.5f, engine::tween::Fade(bgGraphic, alphaOf(bgGraphic), setAlphaOf(bgGraphic), 0, 1));
    // Ends last, at 4 + 1 = 5 s, and so sets the length of the show.
    show_.Insert(4.0f, engine::tween::Fade(textGraphic, alphaOf(textGraphic), setAlphaOf(textGraphic), 0, 1));
    show_.OnComplete([self = HandleAs<MoneyAnimatedText>()] {
        if (MoneyAnimatedText* b = self.Get()) b->OnAnimationFinished();
    });
    // A show started by button() leaves the waiting changes alone.
    if (fromQueue && !MessageQueue.empty()) MessageQueue.pop_front();
}
