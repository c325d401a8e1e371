/*
 * Finds texts by key and keeps them current when the language changes. Labels and button captions
 * made here get a LocalizedText that holds their key, while other code hands a function to
 * OnLanguageChanged. That function is kept in a LanguageFollower on the owner's scene object, so
 * its subscription to onLangChanged ends with that object.
 */
#include "lobby/lobby_text.hpp"

#include "core/app/localization_manager.hpp"
#include "engine/ui/ui_factory.hpp"

namespace Lobby::Ui {

std::string Localize(std::string_view key) { return LocalizationManager::Lookup(key).value_or(std::string(key)); }

engine::Label& CreateLocalizedLabel(engine::SceneObject& parent, std::string name, std::string key, float fontSize,
                                    engine::Vec2 size, engine::Vec2 position, engine::Color color,
                                    engine::TextAnchor alignment) {
    // The key is read here and moved away in the next statement, so the two must keep this order.
    auto& label = engine::ui::CreateLabel(parent, std::move(name), Localize(key), fontSize, size, position, color, alignment);
    label.sceneObject().AddComponent<LocalizedText>(std::move(key));
    return label;
}

engine::Button& CreateLocalizedButton(engine::SceneObject& parent, std::string name, std::string key, engine::Vec2 size,
                                      std::string_view sprite, engine::Vec2 position, float fontSize) {
    auto& button = engine::ui::CreateButton(parent, std::move(name), Localize(key), size, sprite, position);
    if (auto* text = button.sceneObject().Find("Text")) {
        if (auto* l = text->GetComponent<engine::Label>()) {
            l->fontSize = fontSize;
            l->bold = true;
        }
        text->AddComponent<LocalizedText>(std::move(key));
    }
    return button;
}

namespace {
// Unsubscribes its language-change callback when its object goes.
class LanguageFollower : public engine::Component {
public:
    std::function<void()> fn;
    engine::Handle<LocalizationManager> manager;
    engine::DelegateId id = 0;

protected:
    void OnDestroy() override {
        // An id of 0 means that no subscription was made, and the manager may be gone before this
        // object.
        if (auto* m = manager.Get(); m && id) m->onLangChanged.Remove(id);
    }
};
}  // namespace

void OnLanguageChanged(engine::Component& owner, std::function<void()> fn) {
    // Runs before the manager check, so the text is set even without a manager, and before fn is
    // moved away below.
    fn();
    auto* manager = LocalizationManager::Get();
    if (!manager) return;
    auto& follower = owner.sceneObject().AddComponent<LanguageFollower>();
    follower.manager = manager->HandleAs<LocalizationManager>();
    auto handle = owner.GetHandle();
    follower.fn = std::move(fn);
    auto* f = &follower;
    auto fh = follower.HandleAs<LanguageFollower>();
    (void)f;
    follower.id = manager->onLangChanged.Add([fh, handle] {
        // The owner can be removed while its scene object and the follower live on, and fn may
        // refer to the owner.
        if (!handle) return;
        if (auto* x = fh.Get()) x->fn();
    });
}

}  // namespace Lobby::Ui
