/*
 * Drives one option switch: a press or a setter moves currentIndex, and the painting helpers put
 * the matching sprites on the buttons or activate the matching language object. Awake settles the
 * kind once from defaultValue, and Redraw branches on that kind later. Presses repaint on their
 * own, while SetDefaultValue and SetDefaultByValue change only the data, so a caller follows them
 * with Redraw. GetCurrentValue reads the answer back from menuList through currentIndex.
 */
#include "lobby/switch_menu.hpp"

#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/sound_manager.hpp"
#include "engine/ui/graphic.hpp"

namespace Lobby::Ui {

namespace {

void Click() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayButtonClickSound();
}

engine::Image* ButtonImage(engine::SceneObject& owner, int group, int index) {
    auto* g = owner.GetChild(group);
    auto* b = g ? g->GetChild(index) : nullptr;
    return b ? b->GetComponent<engine::Image>() : nullptr;
}

// An index outside the list gives null, which Paint takes as "leave the picture alone", so a short
// sprite list is not read past its end.
engine::SpritePtr At(const std::vector<engine::SpritePtr>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : nullptr;
}

void Paint(engine::Image* image, const engine::SpritePtr& sprite) {
    if (image && sprite) image->SetSprite(sprite);
}

}  // namespace

SwitchMenu::Kind SwitchMenu::KindOf(const std::string& v) {
    if (v == "Evet") return Kind::YES_NO_ON_YES;
    if (v == "Hayır") return Kind::YES_NO_ON_NO;
    if (v == "language") return Kind::LANGUAGE;
    return Kind::NUMBERED;
}

void SwitchMenu::Awake() {
    // Read before anything else, because SetDefaultValue overwrites defaultValue with a menuList
    // entry, after which the text no longer has to name the kind.
    kind_ = KindOf(defaultValue);
    switch (kind_) {
        case Kind::YES_NO_ON_NO: PaintYesNo(false); break;
        case Kind::YES_NO_ON_YES: PaintYesNo(true); break;
        case Kind::LANGUAGE: {
            // Language codes start at 1 and list positions at 0: code 2 activates Options[1] and
            // selects index 1.
            const int code = PlayerPreferences::Get().GetLanguage();
            for (size_t i = 0; i < Options.size(); ++i)
                if (auto* o = Options[i].Get()) o->SetActive(static_cast<int>(i) + 1 == code);
            SetDefaultValue(code - 1);
            break;
        }
        case Kind::NUMBERED: break;
    }
}

void SwitchMenu::SetDefaultValue(int i) {
    // IndexOfValue answers -1 for a value that is not listed, so SetDefaultByValue with such a
    // value keeps the current selection and logs nothing.
    if (i < 0) return;
    if (static_cast<size_t>(i) >= menuList.size()) {
        spdlog::error("SwitchMenu: option {} is out of range ({} options)", i, menuList.size());
        return;
    }
    currentIndex = i;
    defaultValue = menuList[static_cast<size_t>(i)];
}

int SwitchMenu::IndexOfValue(int value) const {
    const std::string text = std::to_string(value);
    for (size_t i = 0; i < menuList.size(); ++i)
        if (menuList[i] == text) return static_cast<int>(i);
    return -1;
}

void SwitchMenu::SetDefaultByValue(int value) { SetDefaultValue(IndexOfValue(value)); }

void SwitchMenu::SetMinIndex(int minValue) { minIndex = IndexOfValue(minValue); }

std::string SwitchMenu::GetCurrentValue() const {
    if (currentIndex < 0 || static_cast<size_t>(currentIndex) >= menuList.size()) return {};
    return menuList[static_cast<size_t>(currentIndex)];
}

// Button and sprite positions run opposite ways: button 1 is yes and uses sprite 0 of either list,
// button 0 is no and uses sprite 1. currentIndex follows the button positions, so 1 means yes.
void SwitchMenu::PaintYesNo(bool yes) {
    if (yes) {
        Paint(ButtonImage(sceneObject(), 0, 1), At(disabledSprite, 0));
        Paint(ButtonImage(sceneObject(), 0, 0), At(enabledSprite, 1));
    } else {
        Paint(ButtonImage(sceneObject(), 0, 0), At(disabledSprite, 1));
        Paint(ButtonImage(sceneObject(), 0, 1), At(enabledSprite, 0));
    }
}

void SwitchMenu::OnRightClick() {
    Click();
    PaintYesNo(false);
    currentIndex = 0;
}

void SwitchMenu::OnLeftClick() {
    Click();
    PaintYesNo(true);
    currentIndex = 1;
}

void SwitchMenu::roundCount(int val) {
    Click();
    for (size_t k = 0; k < menuList.size(); ++k)
        Paint(ButtonImage(sceneObject(), 1, static_cast<int>(k)),
              static_cast<int>(k) == val ? At(disabledSprite, val) : At(enabledSprite, static_cast<int>(k)));
    currentIndex = val;
}

void SwitchMenu::ShowLanguage(int index) {
    for (size_t i = 0; i < Options.size(); ++i)
        if (auto* o = Options[i].Get()) o->SetActive(static_cast<int>(i) == index);
}

void SwitchMenu::roundCountFromOptions(int val) {
    const int count = static_cast<int>(Options.size());
    if (count == 0) return;
    int next;
    // Nonzero val steps forward and zero steps back, wrapping at both ends: with three languages,
    // index 2 goes forward to 0 and index 0 goes back to 2.
    if (val != 0)
        next = currentIndex + 1 < count ? currentIndex + 1 : 0;
    else
        next = currentIndex <= 0 ? count - 1 : currentIndex - 1;
    ShowLanguage(next);
    Click();
    // menuList needs an entry for each of Options, otherwise this call refuses the index and
    // currentIndex falls behind the picture shown.
    SetDefaultValue(next);
    if (auto* lm = LocalizationManager::Get()) lm->ChangeLang(next + 1);
}

void SwitchMenu::Redraw() {
    switch (kind_) {
        case Kind::YES_NO_ON_YES:
        case Kind::YES_NO_ON_NO: PaintYesNo(currentIndex == 1); break;
        case Kind::LANGUAGE: ShowLanguage(currentIndex); break;
        case Kind::NUMBERED:
            for (size_t k = 0; k < menuList.size(); ++k)
                Paint(ButtonImage(sceneObject(), 1, static_cast<int>(k)),
                      static_cast<int>(k) == currentIndex ? At(disabledSprite, currentIndex)
                                                          : At(enabledSprite, static_cast<int>(k)));
            break;
    }
}

}  // namespace Lobby::Ui
