#pragma once
// The jackpot's dialogs: the win dialog (template "JackpotWinDialog", made
// by the session when the player wins the pot), which grows in, shows the
// chips won and closes itself 4 s later; and the information dialog, shown
// and hidden with its panel growing and shrinking. The pot itself is shown
// by the scenes' own displays (the rooms' split-flap counter, the main
// menu's digit strips, the table's pot); a plain label that took the pot
// once when its scene started has no place of its own beside them, so the
// client has none.

#include <cstdint>

#include "core/services/store_services.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/label.hpp"

namespace Store {

class JackpotWin : public ::JackpotWinDialog {
public:
    static constexpr const char* kTemplate = "JackpotWinDialog";
    static constexpr float kGrowSeconds = 0.7f;
    static constexpr float kShownSeconds = 4;

    engine::Handle<engine::Label> amountText;
    engine::Handle<engine::SceneObject> dialog;  // the panel that grows and shrinks

    void Show() override;
    void Dismiss();
    void OnAnimFinished();

protected:
    void Start() override;
};

class JackPotInfoDialog : public engine::Component {
public:
    engine::Handle<engine::SceneObject> dialog;
    void Show();
    void Dismiss();
};

// The scene's pot display (the object named "Jackpot") opens the
// information dialog, built over the scene. Nothing without such an object.
JackPotInfoDialog* AddJackpotInfo(engine::World& world);
// Registers the win dialog's template.
void RegisterJackpotTemplates();
// The information dialog on `parent` (hidden), and a pot label with a
// button that opens it.
JackPotInfoDialog& BuildJackpotInfoDialog(engine::SceneObject& parent);

}  // namespace Store
