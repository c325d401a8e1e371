/*
 * Gives the social screens null-tolerant access to texts, sounds and the user's level, edits their
 * item lists, and moves a running session to a Facebook login. The list functions ask ListOf for a
 * stacking list first; dropping and clearing fall back to the container's own children. The login
 * switch prepares shared session state, closes the game connection, then starts the
 * connection-data routine on the calling component, either at once or from the login callback.
 */
#include "social/social_common.hpp"

#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "core/util/utils.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "platform/platform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/stack_list.hpp"

namespace Chat {

// A missing text manager and a missing key both give "", so callers cannot tell the two apart.
std::string Lookup(std::string_view key) {
    auto* texts = LocalizationManager::Get();
    return texts ? texts->GetLocalizedValue(key).value_or("") : "";
}

void PlayClick() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayButtonClickSound();
}
void PlayClose() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayCloseDialogSound();
}
void PlayIncoming() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayIncomingMessageSound();
}

int OwnLevel() {
    const auto& user = Variables::Get().user;
    return user ? user->level : 0;
}

void DestroyChildren(engine::SceneObject& parent) {
    // Counting down to 0 keeps the indexes still to be visited valid whatever happens to later
    // children. Those already marked destroyed are not destroyed twice.
    for (int i = parent.ChildCount() - 1; i >= 0; --i) {
        auto* c = parent.GetChild(i);
        if (c && !c->IsDestroyed()) parent.world().Destroy(*c);
    }
}

namespace {
// The handle is resolved only here, so an owner that died while a login was pending starts no
// routine.
void StartConnectionData(const engine::Handle<engine::Component>& owner, int loginType) {
    if (auto* o = owner.Get())
        o->world().Service<engine::RoutineScheduler>().Start(Utils::getInstance().GetConnectionData(loginType), o);
}
}  // namespace

void SwitchToFacebookLogin(engine::Component& owner, FacebookSwitch how) {
    // The callback and the flag are set before the disconnect, so code that reacts to the closed
    // connection or the fetched record finds them in place.
    Utils::getInstance().onGatewayFetched = std::move(how.onGatewayFetched);
    if (auto* state = Game::GameState::Instance()) state->isChangingLoginState = true;
    Socket().DisconnectFromGame();
    auto& fb = platform::Platform::Facebook();
    const auto self = owner.HandleAs<engine::Component>();
    if (fb.CurrentAccessToken() && fb.IsLoggedIn()) {
        if (how.reportSignUp) Analytics::AnalyticsDataSender::instance().SignUp();
        StartConnectionData(self, Utils::LOGIN_FACEBOOK);
        return;
    }
    // The answer may come after this function has returned, so the lambda keeps a handle and a
    // copy of the guest flag instead of references to the parameters.
    fb.LogInWithReadPermissions({"public_profile", "email", "user_friends"},
                                [self, guest = how.guestWhenRefused](const platform::FacebookLoginResult&) {
                                    // The login state decides the branch; the result argument is
                                    // not read.
                                    if (platform::Platform::Facebook().IsLoggedIn())
                                        StartConnectionData(self, Utils::LOGIN_FACEBOOK);
                                    else if (guest)
                                        StartConnectionData(self, Utils::LOGIN_GUEST);
                                    else
                                        spdlog::info("User cancelled login");
                                });
}

}  // namespace Chat

namespace Chat {
// With five children of which two were destroyed in this frame, the result is 3, while
// ChildCount() may still say 5.
int LiveChildCount(const engine::SceneObject& parent) {
    int n = 0;
    for (const auto& c : parent.children())
        if (!c->IsDestroyed()) ++n;
    return n;
}
engine::SceneObject* FirstLiveChild(const engine::SceneObject& parent) {
    for (const auto& c : parent.children())
        if (!c->IsDestroyed()) return c.get();
    return nullptr;
}
}  // namespace Chat

namespace Chat {
engine::StackList* ListOf(engine::SceneObject* itemsParent) {
    // The list component is looked for on the parent of the items' container, not on the container
    // itself.
    auto* p = itemsParent ? itemsParent->parent() : nullptr;
    return p ? p->GetComponent<engine::StackList>() : nullptr;
}
void AppendItem(engine::SceneObject* itemsParent, engine::SceneObject& item) {
    if (auto* l = ListOf(itemsParent)) l->Append(item);
}
void DropOldestItem(engine::SceneObject* itemsParent) {
    if (auto* l = ListOf(itemsParent)) {
        l->DropOldest();
    } else if (itemsParent) {
        // Taking the first live child matters when several items are dropped in one frame: with A,
        // B, C the first call destroys A and the second B, although A may still be listed.
        if (auto* first = FirstLiveChild(*itemsParent)) itemsParent->world().Destroy(*first);
    }
}
void ClearItems(engine::SceneObject* itemsParent) {
    if (auto* l = ListOf(itemsParent))
        l->Clear();
    else if (itemsParent)
        DestroyChildren(*itemsParent);
}
engine::ScrollRect* ScrollOf(engine::SceneObject* itemsParent) {
    return itemsParent ? itemsParent->GetComponentInParent<engine::ScrollRect>() : nullptr;
}
}  // namespace Chat
