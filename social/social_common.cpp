#include "social/social_common.hpp"

#include "core/app/localization_manager.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "engine/scene/world.hpp"

namespace Chat {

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
    for (int i = parent.ChildCount() - 1; i >= 0; --i) {
        auto* c = parent.GetChild(i);
        if (c && !c->IsDestroyed()) parent.world().Destroy(*c);
    }
}

}  // namespace Chat

namespace Chat {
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
