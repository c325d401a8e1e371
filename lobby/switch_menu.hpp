#pragma once
// The option switch of the table filter, the create-table dialog and the
// language choice. What kind of switch it is comes from its template's
// defaultValue at wake-up: "Evet" / "Hayır" a yes/no switch (two buttons
// under child 0), "language" the language cycler (one picture per language
// in Options), anything else a numbered row (one button per option under
// child 1). The selected option's button shows disabledSprite, the others
// enabledSprite.

#include <string>
#include <vector>

#include "engine/scene/world.hpp"
#include "engine/ui/sprite.hpp"

namespace Lobby::Ui {

class SwitchMenu : public engine::Component {
public:
    enum class Kind { YES_NO_ON_YES, YES_NO_ON_NO, LANGUAGE, NUMBERED };

    std::vector<std::string> menuList;
    std::string defaultValue;
    int currentIndex = 0;
    int minIndex = -1;
    std::vector<engine::SpritePtr> enabledSprite;
    std::vector<engine::SpritePtr> disabledSprite;
    // Language switch: one object per language, in language-code order.
    std::vector<engine::Handle<engine::SceneObject>> Options;

    static Kind KindOf(const std::string& defaultValue);
    Kind kind() const { return kind_; }

    // i < 0: nothing; i past the list: refused (logged), nothing changes.
    void SetDefaultValue(int i);
    void SetDefaultByValue(int value);
    void SetMinIndex(int minValue);
    int GetCurrentIndex() const { return currentIndex; }
    // The selected option's text ("" when the index is outside the list).
    std::string GetCurrentValue() const;

    // Presses (scene buttons).
    void OnLeftClick();   // yes
    void OnRightClick();  // no
    void roundCount(int val);
    void roundCountFromOptions(int val);

    // Redraws the buttons for the current index (used after SetDefaultValue
    // so that what is shown always matches what will be read).
    void Redraw();

protected:
    void Awake() override;

private:
    int IndexOfValue(int value) const;
    void PaintYesNo(bool yes);
    void ShowLanguage(int index);
    Kind kind_ = Kind::NUMBERED;
};

}  // namespace Lobby::Ui
